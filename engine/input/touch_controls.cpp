/*
 * Routes each pointer's events to the interface or the joystick by a binding made at press time. A
 * press is offered to the interface first and to the joystick only if refused; later moves and
 * lifts follow the binding and never choose again by position. Lifting or cancelling removes the
 * binding before the bound control is told.
 */
#include "engine/input/touch_controls.h"

#include <algorithm>

namespace eng {

TouchControls::Binding* TouchControls::find(PointerId id) {
    for (Binding& b : bindings_)
        if (b.id == id) return &b;
    return nullptr;
}

void TouchControls::forget(PointerId id) {
    bindings_.erase(std::remove_if(bindings_.begin(), bindings_.end(), [id](const Binding& b) { return b.id == id; }),
                    bindings_.end());
}

TouchControls::Control TouchControls::controlOf(PointerId id) const {
    for (const Binding& b : bindings_)
        if (b.id == id) return b.control;
    return Control::None;
}

void TouchControls::down(PointerTarget& ui, PointerId id, glm::vec2 p, glm::vec2 size, float pixelsPerUnit) {
    // A second down without an up (events lost): the old press is let go first.
    if (find(id)) cancel(ui, id);
    Control control = Control::None;
    if (ui.down(id, p)) {
        control = Control::Interface;
    } else {
        // In a window 1000 wide a finger at x 499 may steer and one at 500 may not; the mouse
        // skips this test.
        const bool inJoystickHalf = id.isMouse() || p.x < 0.5f * size.x;
        if (inJoystickHalf && joystick_.press(id, p, pixelsPerUnit)) control = Control::Joystick;
    }
    // A press that nothing took is recorded too, as None, so sliding it onto a control later does
    // nothing.
    bindings_.push_back(Binding{id, control});
}

void TouchControls::move(PointerTarget& ui, PointerId id, glm::vec2 p) {
    const Binding* b = find(id);
    if (!b) return;
    if (b->control == Control::Interface) ui.move(id, p);
    else if (b->control == Control::Joystick) joystick_.drag(id, p);
}

void TouchControls::up(PointerTarget& ui, PointerId id, glm::vec2 p) {
    const Binding* b = find(id);
    if (!b) return;
    // Copied out first, because forget() erases from the vector that b points into.
    const Control control = b->control;
    forget(id);
    if (control == Control::Interface) ui.up(id, p);
    else if (control == Control::Joystick) joystick_.release(id);
}

void TouchControls::cancel(PointerTarget& ui, PointerId id) {
    const Binding* b = find(id);
    if (!b) return;
    const Control control = b->control;
    forget(id);
    if (control == Control::Interface) ui.cancel(id);
    else if (control == Control::Joystick) joystick_.release(id);
}

void TouchControls::releaseAll(PointerTarget& ui) {
    bindings_.clear();
    ui.releaseAll();
    joystick_.cancel();
}

} // namespace eng
