#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <glm/glm.hpp>

namespace game {

// On the main camera of a level scene: glides to a fixed offset above and behind the player's ship.
class CameraMovement final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "CameraMovement";
    static void describe(eng::Describer<CameraMovement>& d);

    float speed = 5.f;        // follow rate: each step covers clamp01(step × speed) of the way
    eng::ObjectRef hero;      // the ship followed

    void onFirstFrame() override;
    void onPhysicsStep() override;
    void SetFieldView(glm::vec2 vec); // zoom the orthographic size to vec.x; vec.y is direction/rate

private:
    float view = 60.f;       // orthographic size at which a zoom stops
    bool doview = false;     // a zoom is running
    float correct = 0.f;     // zoom direction and rate: size changes by 7 × correct per second
};

} // namespace game
