/*
 * Turns one pointer's drag into a steering vector through a radial dead zone that other sticks can
 * share. A press claims the joystick and fixes its centre and pixel radius, drags by that owner
 * recompute knob and value, and release or cancel frees it.
 */
#include "engine/input/virtual_joystick.h"

#include <algorithm>
#include <cmath>

namespace eng {

glm::vec2 radialDeadZone(glm::vec2 raw, float deadZone) {
    if (!std::isfinite(raw.x) || !std::isfinite(raw.y)) return glm::vec2(0.f);
    const float dz = std::clamp(deadZone, 0.f, 0.95f);
    const float length = glm::length(raw);
    if (length <= dz || length <= 0.f) return glm::vec2(0.f);
    // With a dead zone of 0.12, a length of 0.56 gives 0.44 / 0.88 = 0.5. Capping the dead zone at
    // 0.95 keeps this divisor above zero.
    const float scaled = std::min((length - dz) / (1.f - dz), 1.f);
    return raw * (scaled / length);
}

bool VirtualJoystick::press(PointerId id, glm::vec2 p, float pixelsPerUnit) {
    if (active_) return false;
    active_ = true;
    owner_ = id;
    centre_ = p;
    knob_ = p;
    // A degenerate window must not make a zero radius (a division below).
    radiusPx_ = std::max(config_.radius * (pixelsPerUnit > 0.f ? pixelsPerUnit : 1.f), 4.f);
    value_ = glm::vec2(0.f);
    return true;
}

void VirtualJoystick::drag(PointerId id, glm::vec2 p) {
    if (!heldBy(id)) return;
    glm::vec2 offset = p - centre_;
    const float length = glm::length(offset);
    // At radius 150 a drag of 300 pixels is halved, leaving the knob on the rim.
    if (length > radiusPx_) offset *= radiusPx_ / length;
    knob_ = centre_ + offset;
    value_ = radialDeadZone(offset / radiusPx_, config_.deadZone);
}

bool VirtualJoystick::release(PointerId id) {
    if (!heldBy(id)) return false;
    cancel();
    return true;
}

void VirtualJoystick::cancel() {
    active_ = false;
    owner_ = PointerId{};
    // Centre and radius are kept, so view() still reports the last place, with active false.
    knob_ = centre_;
    value_ = glm::vec2(0.f);
}

JoystickView VirtualJoystick::view() const {
    JoystickView v;
    v.active = active_;
    v.centre = centre_;
    v.knob = knob_;
    v.radius = radiusPx_;
    v.deadRadius = radiusPx_ * std::clamp(config_.deadZone, 0.f, 0.95f);
    return v;
}

} // namespace eng
