#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace game {

// Constant spin about the object's own axes.
class Rotate final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "Rotate";
    static void describe(eng::Describer<Rotate>& d) { d.field("RotVector3", &Rotate::RotVector3); }
    void onFrame() override;

    glm::vec3 RotVector3{0.f}; // spin speed about the local x, y, z axes, degrees per second

private:
    // The last frame's turn: frames of one length turn by the same angles, whose quaternion (three
    // sines and cosines) need not be worked out again.
    glm::vec3 lastAngles_{0.f};     // degrees turned in the last frame
    glm::quat lastTurn_{1, 0, 0, 0}; // Transform::fromEuler(lastAngles_)
};

} // namespace game
