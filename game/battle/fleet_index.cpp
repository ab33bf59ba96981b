#include "game/battle/fleet_index.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr float kReachSlack = 1.01f;      // widens the square past any rounding of the caller's reach
constexpr float kSquareSlack = 1e-3f;     // world units, likewise for positions near a square's edge
constexpr float kMagnitudeSlack = 1e-6f;  // per world unit from the origin, several float steps
constexpr double kFarthestSquare = 1e9;   // squares beyond this many cells from the origin are not filed

} // namespace

uint64_t FleetIndex::key(int64_t column, int64_t row) {
    // Offset by 2^31 so that the keys of one column ascend with the row, negative rows included.
    const auto biased = [](int64_t v) { return static_cast<uint64_t>(v + (int64_t{1} << 31)); };
    return (biased(column) << 32) | biased(row);
}

bool FleetIndex::squareOf(glm::vec3 at, int64_t& column, int64_t& row) const {
    const double c = std::floor(static_cast<double>(at.x) / cell_);
    const double r = std::floor(static_cast<double>(at.z) / cell_);
    if (!(std::fabs(c) < kFarthestSquare && std::fabs(r) < kFarthestSquare)) return false; // NaN too
    column = static_cast<int64_t>(c);
    row = static_cast<int64_t>(r);
    return true;
}

bool FleetIndex::refresh(eng::World& world, const std::vector<eng::ObjectRef>& ships, float cell) {
    if (moves_ == world.watchedMoves() && list_ == ships) return usable_;
    list_ = ships;
    moves_ = world.watchedMoves();
    cell_ = cell > 0.f && std::isfinite(cell) ? cell : 1.f;
    usable_ = true;
    filed_.clear();
    unfiled_.clear();
    ++filings_;
    for (size_t i = 0; i < ships.size(); ++i) {
        eng::GameObject* g = ships[i].get();
        if (!g) continue; // gone for good: a destroyed object's handles never resolve again
        if (g->transform().parent()) usable_ = false;
        g->setWatched(true);
        int64_t column = 0, row = 0;
        if (squareOf(g->transform().position(), column, row)) filed_.emplace_back(key(column, row), static_cast<uint32_t>(i));
        else unfiled_.push_back(static_cast<uint32_t>(i));
    }
    std::sort(filed_.begin(), filed_.end());
    // Watching them may have counted nothing yet, but a later filing must see moves from here on.
    moves_ = world.watchedMoves();
    return usable_;
}

void FleetIndex::near(glm::vec3 here, float reach, std::vector<uint32_t>& out) const {
    out.clear();
    // Past rounding of the reach, of here +- r and of the ships' offsets, which grows with the distance
    // from the origin (a float carries 24 bits).
    const float r = reach * kReachSlack + kSquareSlack + (std::fabs(here.x) + std::fabs(here.z)) * kMagnitudeSlack;
    int64_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    const bool bounded = std::isfinite(r) && squareOf(here - glm::vec3(r, 0.f, r), c0, r0) &&
                         squareOf(here + glm::vec3(r, 0.f, r), c1, r1);
    if (!bounded || static_cast<double>(c1 - c0 + 1) * static_cast<double>(r1 - r0 + 1) > static_cast<double>(list_.size())) {
        for (uint32_t i = 0; i < list_.size(); ++i) out.push_back(i);
        return;
    }
    for (int64_t c = c0; c <= c1; ++c) {
        auto it = std::lower_bound(filed_.begin(), filed_.end(), std::make_pair(key(c, r0), uint32_t{0}));
        const uint64_t last = key(c, r1);
        for (; it != filed_.end() && it->first <= last; ++it) out.push_back(it->second);
    }
    out.insert(out.end(), unfiled_.begin(), unfiled_.end());
    std::sort(out.begin(), out.end());
}

} // namespace game
