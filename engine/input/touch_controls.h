#pragma once
// Which control each pointer is driving. Every press is bound, when it begins, to one control and
// stays bound to it until that pointer lifts: a button or text field (the interface's PointerTarget), the floating
// joystick, or nothing. So one thumb can steer while the other holds the fire button, and a finger that
// slides from the joystick over a button never presses it.
//   - a press on a button or text field is the interface's, for any pointer;
//   - the mouse anywhere else is the joystick's (a desktop player has one pointer, so all of the
//     window steers);
//   - a finger elsewhere in the left half is the joystick's, if no other pointer holds it; a finger
//     elsewhere in the right half does nothing (it missed the fire button; steering from there would
//     fight the other thumb).
// Positions are window pixels, origin bottom left, y up. Headless: no SDL, no GL.
#include "engine/input/virtual_joystick.h"
#include "engine/ui/pointer_target.h"

#include <glm/glm.hpp>

#include <vector>

namespace eng {

class TouchControls {
public:
    enum class Control { None, Interface, Joystick };

    TouchControls() = default;
    explicit TouchControls(VirtualJoystick::Config joystick) : joystick_(joystick) {}

    // `ui` is the interface as laid out for the window at this moment, `size` is the window in pixels
    // and `pixelsPerUnit` the canvas scale (the joystick's radius is given in canvas units).
    void down(PointerTarget& ui, PointerId id, glm::vec2 p, glm::vec2 size, float pixelsPerUnit);
    void move(PointerTarget& ui, PointerId id, glm::vec2 p);
    void up(PointerTarget& ui, PointerId id, glm::vec2 p);
    // The system took pointer `id` away (SDL's cancelled finger): let go without pressing anything.
    void cancel(PointerTarget& ui, PointerId id);
    // Focus lost: every pointer let go, nothing pressed; a text field being typed into commits.
    void releaseAll(PointerTarget& ui);

    Control controlOf(PointerId id) const; // None for a pointer that is not down
    // The pointer held: the joystick is held (inside its dead zone too).
    bool steering() const { return joystick_.active(); }
    glm::vec2 axes() const { return joystick_.value(); } // "Horizontal", "Vertical"
    const VirtualJoystick& joystick() const { return joystick_; }

private:
    struct Binding {
        PointerId id;                    // the pointer
        Control control = Control::None; // what it drives until it lifts
    };
    Binding* find(PointerId id);
    void forget(PointerId id);

    VirtualJoystick joystick_;      // the floating joystick
    std::vector<Binding> bindings_; // one per pointer that is down; a handful at most
};

} // namespace eng
