#include "game/battle/camera_movement.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"

#include <algorithm>

namespace game {

namespace {

const glm::vec3 kFollowOffset{0.f, 78.f, -51.5f}; // from the ship to the camera: above and toward world -z
constexpr float kZoomRate = 7.f;                   // orthographic size per second, times `correct`

} // namespace

void CameraMovement::describe(eng::Describer<CameraMovement>& d) {
    d.field("speed", &CameraMovement::speed);
    d.field("hero", &CameraMovement::hero);
    d.field("view", &CameraMovement::view);
    d.field("doview", &CameraMovement::doview);
    d.field("correct", &CameraMovement::correct);
}

void CameraMovement::onFirstFrame() { view = 60.f; }

void CameraMovement::onPhysicsStep() {
    const float step = world().time().step;
    if (eng::GameObject* ship = hero.get()) {
        // A fixed share of the remaining way each step: smooth, and never past the goal.
        const float t = std::clamp(step * speed, 0.f, 1.f);
        const glm::vec3 p = transform().position();
        const glm::vec3 goal = ship->transform().position() + kFollowOffset;
        transform().setPosition(t >= 1.f ? goal : p + t * (goal - p));
    }
    if (!doview) return;
    auto* camera = getComponent<eng::Camera>();
    if (!camera) return;
    camera->orthographicSize += step * correct * kZoomRate;
    // `correct` 1 zooms up; anything else zooms down. A downward zoom whose rate is 0 or positive
    // would never arrive, so it ends at `view` at once, as one that has already passed it does.
    const bool reached = correct == 1.f ? camera->orthographicSize > view
                                        : camera->orthographicSize < view || correct >= 0.f;
    if (reached) {
        camera->orthographicSize = view;
        doview = false;
    }
}

void CameraMovement::SetFieldView(glm::vec2 vec) {
    view = vec.x;
    correct = vec.y;
    doview = true;
}

} // namespace game
