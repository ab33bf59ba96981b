#include "game/battle/cannon_arc.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace game {

namespace {

// The forward axis read as the cosine of its angle from the arc's centre may be off by this much
// and still give a certain answer. The yaw read back is rounded to 1e-4 degrees and the turn
// written is a few float roundings from the bearing: together under 4e-6 radians, so under 4e-6 in
// the cosine; the margin is 25 times that (0.006 degrees at the edge, at most).
constexpr double kCosMargin = 1e-4;
constexpr float kSteepForward = 0.9f; // |y| of the forward axis above which the answer is left unsure
constexpr double kShortLevel = 0.1;   // level length of the forward axis below which likewise

} // namespace

CannonArc::CannonArc(bool astern, float halfWidth)
    : astern_(astern), halfWidth_(halfWidth), edgeCos_(std::cos(static_cast<double>(halfWidth) * (glm::pi<double>() / 180.0))),
      decidable_(halfWidth > 0.f && halfWidth < 180.f) {}

bool CannonArc::outside(float y) const {
    if (astern_) return y > 180.f + halfWidth_ || y < 180.f - halfWidth_;
    return y > halfWidth_ && y < 360.f - halfWidth_;
}

CannonArc::Side CannonArc::sideOf(glm::vec3 f) const {
    if (!decidable_ || !(std::fabs(f.y) < kSteepForward)) return Side::Unsure;
    const double level = std::sqrt(static_cast<double>(f.x) * f.x + static_cast<double>(f.z) * f.z);
    if (!(level > kShortLevel)) return Side::Unsure;
    const double fromCentre = (astern_ ? -static_cast<double>(f.z) : static_cast<double>(f.z)) / level;
    if (fromCentre < edgeCos_ - kCosMargin) return Side::Outside;
    if (fromCentre > edgeCos_ + kCosMargin) return Side::Inside;
    return Side::Unsure;
}

} // namespace game
