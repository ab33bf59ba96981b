#pragma once
// Broad phase: a uniform grid over x–z, rebuilt from scratch with a counting sort each step in which
// some collider's cells changed.
//
// Why rebuilt rather than updated: nearly everything moves every step, and a counting sort of
// (cell, collider) entries is a few linear passes over flat arrays with no per-object bookkeeping. Cells are
// hashed into a power-of-two bucket table sized to the entry count, so the world needs no bounds and empty
// sea costs nothing. Buffers only grow, so steady state allocates nothing.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

namespace eng::phys {

struct Aabb {
    glm::vec3 min{0.f}; // smallest corner, world units
    glm::vec3 max{0.f}; // largest corner, world units
};

// Non-short-circuit &: most candidate pairs fail here, on an unpredictable axis, so one combined branch
// beats six.
inline bool boundsOverlap(const Aabb& a, const Aabb& b) {
    return (a.min.x <= b.max.x) & (b.min.x <= a.max.x) & (a.min.y <= b.max.y) & (b.min.y <= a.max.y) &
           (a.min.z <= b.max.z) & (b.min.z <= a.max.z);
}

// Inclusive rectangle of cells a collider covers.
struct CellRange {
    int32_t x0 = 0; // first cell along x
    int32_t z0 = 0; // first cell along z
    int32_t x1 = 0; // last cell along x
    int32_t z1 = 0; // last cell along z
    bool contains(int32_t x, int32_t z) const { return x0 <= x && x <= x1 && z0 <= z && z <= z1; }
    int64_t cells() const { return (int64_t{x1} - x0 + 1) * (int64_t{z1} - z0 + 1); }
    bool operator==(const CellRange&) const = default;
};

class UniformGrid {
public:
    // Colliders covering more cells than this are kept aside and tested against everything: an enormous
    // collider would otherwise add entries quadratic in its size. The limit keeps entries at most this
    // many per collider, so build stays linear in the collider count.
    static constexpr int64_t kMaxCellsPerCollider = 256;

    // Files every collider (index into `bounds`) into cells of edge `cellSize` (> 0). False when every
    // collider covers the cells it covered at the last build: the filing, and so every pair and cell
    // visit below, is then the same as before.
    bool build(float cellSize, std::span<const Aabb> bounds);

    // Calls visit(i, j) once for every pair of colliders whose cell ranges share a cell (i != j, any order).
    // Callers still test bounds and shapes: sharing a cell does not mean touching.
    template <class Visit> void forEachPair(Visit&& visit) const;

    // Calls visit(i) for every gridded collider filed in cell (x, z).
    template <class Visit> void forEachInCell(int32_t x, int32_t z, Visit&& visit) const;

    // Cell index along x or z. Clamped to +-2^30 so far-off (but finite) colliders still get a valid int;
    // clamping is monotone, so bounds that overlap still share a cell: nothing is missed, only tested more.
    // Floors by truncating and correcting: std::floor is a library call without SSE4.1, and this runs
    // four times per collider per build.
    int32_t cellOf(float coord) const {
        constexpr float kLimit = 1073741824.f;
        const float c = std::clamp(coord * inverseCell_, -kLimit, kLimit);
        const auto t = static_cast<int32_t>(c);
        return t - (c < static_cast<float>(t) ? 1 : 0);
    }
    CellRange rangeOf(const Aabb& b) const {
        return {cellOf(b.min.x), cellOf(b.min.z), cellOf(b.max.x), cellOf(b.max.z)};
    }
    const CellRange& rangeOf(uint32_t collider) const { return ranges_[collider]; }
    float cellSize() const { return cellSize_; }
    std::span<const uint32_t> oversized() const { return oversized_; }

private:
    struct Entry {
        int32_t x;       // cell along x
        int32_t z;       // cell along z
        uint32_t member; // collider index
    };
    // Every collider covers the cells it covered at the last build, with the same cell size.
    bool sameCells(float cellSize, std::span<const Aabb> bounds) const;
    uint32_t bucketOf(int32_t x, int32_t z) const {
        uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(z) * 0xd8163841u;
        return (h ^ (h >> 15)) & mask_;
    }

    bool built_ = false;                // build has run: the lists below describe its colliders
    float cellSize_ = 8.f;              // cell edge, world units
    float inverseCell_ = 1.f / 8.f;     // 1 / cellSize_, cells per world unit
    uint32_t mask_ = 0;                 // bucket count - 1; the count is a power of two
    std::vector<CellRange> ranges_;     // per collider
    std::vector<uint32_t> gridded_;     // colliders filed in cells
    std::vector<uint32_t> oversized_;   // colliders covering more than kMaxCellsPerCollider cells
    std::vector<uint32_t> bucketStart_; // entries of bucket b are [bucketStart_[b], bucketStart_[b + 1])
    std::vector<uint32_t> cursor_;      // write position per bucket during build
    std::vector<uint32_t> entryBucket_; // bucket of each entry in filing order, kept between build passes
    std::vector<Entry> entries_;        // (cell, member) sorted by bucket
};

template <class Visit> void UniformGrid::forEachPair(Visit&& visit) const {
    // A pair sharing several cells is reported only from the cell at the larger of the two minimum corners:
    // both ranges contain that cell, and exactly one shared cell has those coordinates. Buckets can hold
    // several cells (hash collisions), so entries are matched on their own cell too.
    const uint32_t buckets = bucketStart_.empty() ? 0 : mask_ + 1;
    for (uint32_t b = 0; b < buckets; ++b) {
        const uint32_t end = bucketStart_[b + 1];
        for (uint32_t i = bucketStart_[b]; i + 1 < end; ++i) {
            const Entry& e = entries_[i];
            const CellRange& ri = ranges_[e.member];
            for (uint32_t j = i + 1; j < end; ++j) {
                const Entry& f = entries_[j];
                if (f.x != e.x || f.z != e.z) continue;
                const CellRange& rj = ranges_[f.member];
                if (std::max(ri.x0, rj.x0) != e.x || std::max(ri.z0, rj.z0) != e.z) continue;
                visit(e.member, f.member);
            }
        }
    }
    for (size_t k = 0; k < oversized_.size(); ++k) {
        for (size_t l = k + 1; l < oversized_.size(); ++l)
            visit(oversized_[k], oversized_[l]);
        for (uint32_t m : gridded_)
            visit(oversized_[k], m);
    }
}

template <class Visit> void UniformGrid::forEachInCell(int32_t x, int32_t z, Visit&& visit) const {
    if (entries_.empty()) return;
    const uint32_t b = bucketOf(x, z);
    for (uint32_t i = bucketStart_[b]; i < bucketStart_[b + 1]; ++i) {
        const Entry& e = entries_[i];
        if (e.x == x && e.z == z) visit(e.member);
    }
}

} // namespace eng::phys
