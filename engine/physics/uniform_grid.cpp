#include "engine/physics/uniform_grid.h"

#include <bit>
#include <cmath>
#include <stdexcept>

namespace eng::phys {

namespace {
// Cell indices are clamped so far-off (but finite) colliders still get a valid int; clamping is monotone,
// so bounds that overlap still share a cell and nothing is missed, only tested more.
constexpr float kCellLimit = 1073741824.f; // 2^30 cells each way

int64_t cellCount(const CellRange& r) {
    return (int64_t{r.x1} - r.x0 + 1) * (int64_t{r.z1} - r.z0 + 1);
}
} // namespace

int32_t UniformGrid::cellOf(float coord) const {
    const float c = std::floor(coord * inverseCell_);
    return static_cast<int32_t>(std::clamp(c, -kCellLimit, kCellLimit));
}

uint32_t UniformGrid::bucketOf(int32_t x, int32_t z) const {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(z) * 0xd8163841u;
    h ^= h >> 15;
    return h & mask_;
}

void UniformGrid::build(float cellSize, std::span<const Aabb> bounds, std::span<const uint32_t> members) {
    cellSize_ = cellSize;
    inverseCell_ = 1.f / cellSize;
    ranges_.resize(bounds.size());
    members_.assign(members.begin(), members.end());
    gridded_.clear();
    oversized_.clear();

    uint64_t entryCount = 0;
    for (uint32_t m : members) {
        const Aabb& b = bounds[m];
        const CellRange r{cellOf(b.min.x), cellOf(b.min.z), cellOf(b.max.x), cellOf(b.max.z)};
        ranges_[m] = r;
        const int64_t cells = cellCount(r);
        if (cells > kMaxCellsPerCollider) {
            oversized_.push_back(m);
        } else {
            gridded_.push_back(m);
            entryCount += static_cast<uint64_t>(cells);
        }
    }

    if (entryCount > (uint64_t{1} << 31)) throw std::length_error("UniformGrid: more than 2^31 cell entries");
    // About one bucket per entry: few collisions, and the bucket sweep stays proportional to the entries.
    const uint32_t buckets = std::bit_ceil(static_cast<uint32_t>(std::max<uint64_t>(entryCount, 16)));
    mask_ = buckets - 1;
    bucketStart_.assign(buckets + 1, 0);
    for (uint32_t m : gridded_) {
        const CellRange& r = ranges_[m];
        for (int32_t z = r.z0; z <= r.z1; ++z)
            for (int32_t x = r.x0; x <= r.x1; ++x) ++bucketStart_[bucketOf(x, z) + 1];
    }
    for (uint32_t b = 0; b < buckets; ++b) bucketStart_[b + 1] += bucketStart_[b];

    cursor_.assign(bucketStart_.begin(), bucketStart_.end() - 1);
    entries_.resize(entryCount);
    for (uint32_t m : gridded_) {
        const CellRange& r = ranges_[m];
        for (int32_t z = r.z0; z <= r.z1; ++z)
            for (int32_t x = r.x0; x <= r.x1; ++x) entries_[cursor_[bucketOf(x, z)]++] = Entry{x, z, m};
    }
}

} // namespace eng::phys
