#pragma once
#include <glm/glm.hpp>

namespace game {

// The firing arc of an arc cannon: a chain-shot cannon fires ahead, a mine launcher astern, each
// within `halfWidth` degrees of its rest facing (local yaw 0 or 180).
class CannonArc {
public:
    enum class Side { Inside, Outside, Unsure };

    CannonArc() : CannonArc(false, kDefaultHalfWidth) {}
    CannonArc(bool astern, float halfWidth);

    static constexpr float kDefaultHalfWidth = 30.f; // degrees: a cannon's angleCannon unless content says

    bool astern() const { return astern_; }
    float halfWidth() const { return halfWidth_; }

    // The test itself, on the local yaw read back from the cannon's turn, degrees in [0, 360).
    bool outside(float localYaw) const;
    // The same answer from the cannon's local forward axis (near unit length), without working out
    // the angle, where the answer is certain: far enough from the edge that neither the rounding of
    // the yaw read back (to 1e-4 degrees) nor that of the turn written could move it across. Unsure
    // near the edge, near straight up or down, and for a width outside (0, 180).
    Side sideOf(glm::vec3 localForward) const;

private:
    bool astern_ = false;     // centred on local yaw 180 (astern), else on 0 (ahead)
    float halfWidth_ = kDefaultHalfWidth; // degrees either side of the centre
    double edgeCos_ = 0.0;    // cosine of halfWidth_; the edge of the arc as a cosine from the centre
    bool decidable_ = false;  // halfWidth_ lies in (0, 180): sideOf may answer
};

} // namespace game
