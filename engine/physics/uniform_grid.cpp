#include "engine/physics/uniform_grid.h"

#include <bit>
#include <cmath>
#include <stdexcept>

namespace eng::phys {

bool UniformGrid::sameCells(float cellSize, std::span<const Aabb> bounds) const {
    if (!built_ || cellSize != cellSize_ || bounds.size() != ranges_.size()) return false;
    for (size_t m = 0; m < bounds.size(); ++m)
        if (rangeOf(bounds[m]) != ranges_[m]) return false;
    return true;
}

bool UniformGrid::build(float cellSize, std::span<const Aabb> bounds) {
    // The filing depends only on each collider's cell rectangle: when none changed (a ship sails a
    // small part of a cell in a step), the grid is already what it would be rebuilt to.
    if (sameCells(cellSize, bounds)) return false;
    built_ = true;
    cellSize_ = cellSize;
    inverseCell_ = 1.f / cellSize;
    ranges_.resize(bounds.size());
    gridded_.clear();
    oversized_.clear();

    uint64_t entryCount = 0;
    for (uint32_t m = 0; m < bounds.size(); ++m) {
        const CellRange r = rangeOf(bounds[m]);
        ranges_[m] = r;
        const int64_t cells = r.cells();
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
    entryBucket_.resize(entryCount);
    uint32_t e = 0; // entries are visited in the same order by both passes
    for (uint32_t m : gridded_) {
        const CellRange& r = ranges_[m];
        for (int32_t z = r.z0; z <= r.z1; ++z) {
            for (int32_t x = r.x0; x <= r.x1; ++x) {
                const uint32_t b = bucketOf(x, z);
                entryBucket_[e++] = b;
                ++bucketStart_[b + 1];
            }
        }
    }
    for (uint32_t b = 0; b < buckets; ++b)
        bucketStart_[b + 1] += bucketStart_[b];

    cursor_.assign(bucketStart_.begin(), bucketStart_.end() - 1);
    entries_.resize(entryCount);
    e = 0;
    for (uint32_t m : gridded_) {
        const CellRange& r = ranges_[m];
        for (int32_t z = r.z0; z <= r.z1; ++z)
            for (int32_t x = r.x0; x <= r.x1; ++x)
                entries_[cursor_[entryBucket_[e++]]++] = Entry{x, z, m};
    }
    return true;
}

} // namespace eng::phys
