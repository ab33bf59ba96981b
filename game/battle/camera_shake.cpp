#include "game/battle/camera_shake.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

#include <cmath>

namespace game {

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kSecondWobble = 1.37f; // the depth wobble's rate against the sideways one: no repeating figure
constexpr float kSecondPhase = 1.1f;   // radians: the two wobbles never cross zero together

} // namespace

void CameraShake::describe(eng::Describer<CameraShake>& d) {
    d.field("amplitude", &CameraShake::amplitude);
    d.field("seconds", &CameraShake::seconds);
    d.field("frequency", &CameraShake::frequency);
    d.op("Shake", &CameraShake::Shake);
}

void CameraShake::Shake() {
    if (!(seconds > 0.f) || !(amplitude > 0.f)) return;
    left = seconds;
    apply(offset());
}

glm::vec3 CameraShake::offset() const {
    if (!shaking()) return glm::vec3(0.f);
    const float t = seconds - left;          // seconds into the shake
    const float envelope = left / seconds;   // full at the hit, nothing at the end
    const float a = amplitude * envelope;
    return {a * std::sin(kTwoPi * frequency * t),
            0.f,
            a * std::sin(kTwoPi * frequency * kSecondWobble * t + kSecondPhase)};
}

void CameraShake::onFrame() {
    if (!shaking()) return;
    left -= world().time().frame;
    if (left <= 0.f) left = 0.f;
    apply(offset());
}

void CameraShake::apply(glm::vec3 o) const {
    eng::GameObject* cam = world().mainCamera().get();
    if (auto* camera = cam ? cam->getComponent<eng::Camera>() : nullptr) camera->drawOffset = o;
}

} // namespace game
