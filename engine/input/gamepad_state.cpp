/*
 * Turns raw controller events into key names and one steering vector. Axis and button events find
 * the controller's record, creating it on first use, and return a key name for a press or an empty
 * view otherwise. Steering is polled separately: sticks are stored without a dead zone, which is
 * applied at each query.
 */
#include "engine/input/gamepad_state.h"

#include "engine/input/virtual_joystick.h"

#include <algorithm>

namespace eng {

namespace {

// Dividing by 32767 puts -32768 slightly beyond -1, so the clamp brings it back to exactly -1.
float unit(int16_t raw) { return std::clamp(static_cast<float>(raw) / 32767.f, -1.f, 1.f); }

} // namespace

// The reference holds only until pads_ next grows or erases, so callers use it at once.
GamepadState::Pad& GamepadState::pad(int32_t id) {
    for (Pad& p : pads_)
        if (p.id == id) return p;
    pads_.push_back(Pad{id, glm::vec2(0.f), false});
    return pads_.back();
}

void GamepadState::added(int32_t id) { pad(id); }

void GamepadState::removed(int32_t id) {
    pads_.erase(std::remove_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; }), pads_.end());
}

std::string_view GamepadState::axis(int32_t id, Axis axis, int16_t value) {
    Pad& p = pad(id);
    switch (axis) {
    case Axis::LeftX: p.stick.x = unit(value); break;
    case Axis::LeftY: p.stick.y = -unit(value); break; // SDL's y grows downwards
    case Axis::RightTrigger: {
        const float pull = unit(value);
        // Two thresholds keep a wavering trigger from firing repeatedly: with the defaults a pull
        // of 0.6 fires once, easing to 0.5 changes nothing, and 0.35 or less rearms it.
        if (!p.triggerDown && pull >= config_.triggerPress) {
            p.triggerDown = true;
            return "space";
        }
        if (p.triggerDown && pull <= config_.triggerRelease) p.triggerDown = false;
        break;
    }
    case Axis::Other: break;
    }
    return {};
}

std::string_view GamepadState::button(int32_t id, Button button, bool down) {
    pad(id);
    if (!down) return {};
    switch (button) {
    case Button::A: return "space";
    case Button::B: return "pad_b";
    case Button::X: return "pad_x";
    case Button::Y: return "pad_y";
    case Button::Start: return "escape";
    case Button::Other: break;
    }
    return {};
}

void GamepadState::releaseAll() {
    for (Pad& p : pads_) {
        p.stick = glm::vec2(0.f);
        p.triggerDown = false;
    }
}

bool GamepadState::steering() const {
    return std::any_of(pads_.begin(), pads_.end(), [this](const Pad& p) {
        return radialDeadZone(p.stick, config_.stickDeadZone) != glm::vec2(0.f);
    });
}

glm::vec2 GamepadState::axes() const {
    for (const Pad& p : pads_)
        if (const glm::vec2 v = radialDeadZone(p.stick, config_.stickDeadZone); v != glm::vec2(0.f)) return v;
    return glm::vec2(0.f);
}

} // namespace eng
