#pragma once
// The mouse (or a finger) against the interface. A press that starts on a button belongs to that button
// until it is released: it shows the button pressed while the pointer stays over it, presses the button
// when released over it, and is never also the joystick's pointer. A press on a text field gives it the
// keyboard (the one that had it commits). A press elsewhere is the joystick's, and commits a text field
// that was being typed into.
#include "engine/core/handle.h"
#include "engine/ui/widgets.h"

#include <glm/glm.hpp>

namespace eng {

class UiLayout;

class UiPointer {
public:
    // Pointer down at `p` (window pixels, origin bottom left). True when a button took it.
    bool down(const UiLayout& layout, glm::vec2 p);
    // Pointer moved to `p` while down.
    void move(const UiLayout& layout, glm::vec2 p);
    // Pointer up at `p`. True when the press belonged to a button (pressed now if released over it).
    bool up(const UiLayout& layout, glm::vec2 p);
    // Everything let go without pressing (focus lost).
    void cancel();
    bool capturing() const { return capturing_; }

    // The text field being typed into, if any.
    InputField* focused() const { return focused_.get(); }
    // Gives the keyboard to `field` (nullptr: to nobody); the field that had it commits its text.
    void focus(InputField* field);

private:
    CompRef<Button> held_;        // the button the press started on
    CompRef<InputField> field_;   // the text field the press started on
    CompRef<InputField> focused_; // the text field receiving typed text
    bool capturing_ = false;      // a press that started on a button or text field is in progress
};

} // namespace eng
