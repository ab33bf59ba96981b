#include "game/battle/controll.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

// The ship's helm: bots sail at full speed and are turned by their AI; the player's ship follows the
// joystick with a throttle that rises while held and decays at all times.

namespace game {

namespace {

constexpr float kParkHeight = 9999.f;      // the steering arrow is hidden this far up, world units
constexpr float kThrottleRise = 2.2f;      // throttle gained per second while the joystick is held
constexpr float kThrottleDecay = 0.8f;     // throttle lost per second at all times

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

} // namespace

void Controll::parkArrow() {
    if (eng::GameObject* arrow = MovementArrow.get())
        arrow->transform().setPosition(transform().position() + glm::vec3(0.f, kParkHeight, 0.f));
}

void Controll::onPhysicsStep() {
    if (sunk) return;
    if (Bot) {
        // Bots always sail at full speed; their AI only turns them.
        transform().translateSelf(glm::vec3(0.f, 0.f, speed * world().time().step * slowCoef));
        return;
    }
    steerPlayer();
}

void Controll::steerPlayer() {
    eng::Input& in = world().input();
    const float step = world().time().step;
    const float h = in.axis("Horizontal");
    const float v = in.axis("Vertical");

    if (in.pointerHeld() && (h != 0.f || v != 0.f)) {
        coef = std::min(coef + step * kThrottleRise, 1.f);
        MovePlayer(glm::vec2(h * 100.f, v * 100.f));
        if (eng::GameObject* arrow = MovementArrow.get()) {
            arrow->transform().setPosition(transform().position());
            arrow->transform().setEulerAngles(glm::vec3(0.f, std::atan2(h, v) * eng::kRadToDeg, 0.f));
        }
    }
    if (in.pointerReleased()) parkArrow();

    transform().translateSelf(glm::vec3(0.f, 0.f, speed * step * coef * slowCoef));

    // Decays even while held, so holding nets 1.4 a second and a released ship coasts 1.25 s.
    if (coef > 0.f) coef -= step * kThrottleDecay;
    else coef = 0.f;

    if (in.keyPressed("space")) DoFire();
}

void Controll::MovePlayer(glm::vec2 move) { MovePlayer(move, world().time().step); }

void Controll::MovePlayer(glm::vec2 move, float seconds) {
    // Only the direction counts: scale so that neither component exceeds 1.
    if (std::fabs(move.x) > 1.f) move *= std::fabs(1.f / move.x);
    if (std::fabs(move.y) > 1.f) move *= std::fabs(1.f / move.y);
    const float target = std::atan2(move.x, move.y) * eng::kRadToDeg;
    // The gain `turnFactor` comes with the ship template. One physics step closes the share `perStep`
    // of the angle; `seconds` of steps leave
    // (1 - perStep)^(seconds / step) of it. A caller once a frame (the AI) thus turns as far in a
    // second at 30, 60 or 144 frames a second as the player's ship does in its 50 steps.
    const float step = world().time().step;
    const float perStep = clamp01(step * turnFactor * mobility);
    const float steps = step > 0.f ? std::max(seconds, 0.f) / step : 0.f;
    if (turnShare_.perStep != perStep || turnShare_.steps != steps)
        turnShare_ = {perStep, steps, perStep >= 1.f ? 1.f : 1.f - std::pow(1.f - perStep, steps)};
    const float t = turnShare_.share;
    const float heading = transform().yaw();
    float d = target - heading;
    d = std::clamp(d - std::floor(d / 360.f) * 360.f, 0.f, 360.f);
    if (d > 180.f) d -= 360.f;
    transform().setEulerAngles(glm::vec3(0.f, heading + t * d, 0.f));
}

} // namespace game
