#pragma once
// Pointers (the mouse and any number of fingers) against the interface. A press that starts on a
// button belongs to that button, and to the pointer that began it, until that pointer is released: it
// shows the button pressed while that pointer stays over it, presses the button when released over
// it, and is never also the joystick's pointer. Other pointers come and go meanwhile without touching
// it (one thumb steers while the other holds the fire button). A press on a text field gives it the
// keyboard (the one that had it commits). A press elsewhere is the joystick's, and commits a text field
// that was being typed into.
#include "engine/core/handle.h"
#include "engine/ui/pointer_target.h"
#include "engine/ui/widgets.h"

#include <glm/glm.hpp>

#include <vector>

namespace eng {

class UiLayout;

class UiPointer {
public:
    // Pointer `id` down at `p` (window pixels, origin bottom left). True when a button or text field
    // took it. A press that `id` still had going is let go first, without pressing.
    bool down(const UiLayout& layout, glm::vec2 p, PointerId id = PointerId::mouse());
    // Pointer `id` moved to `p` while down.
    void move(const UiLayout& layout, glm::vec2 p, PointerId id = PointerId::mouse());
    // Pointer `id` up at `p`. True when its press belonged to a button (pressed now if released over it)
    // or a text field.
    bool up(const UiLayout& layout, glm::vec2 p, PointerId id = PointerId::mouse());
    // Every press let go without pressing (focus lost).
    void cancel();
    // The press of pointer `id` let go without pressing (a finger cancelled by the system).
    void cancel(PointerId id);
    bool capturing() const { return !presses_.empty(); } // some press on the interface is in progress
    bool capturing(PointerId id) const;                   // pointer `id` holds a button or text field

    // The text field being typed into, if any.
    InputField* focused() const { return focused_.get(); }
    // Gives the keyboard to `field` (nullptr: to nobody); the field that had it commits its text.
    void focus(InputField* field);

private:
    struct Press {
        PointerId id;               // the pointer that began it
        CompRef<Button> button;     // the button it started on (or none)
        CompRef<InputField> field;  // the text field it started on (or none)
        bool over = true;           // the pointer is over its button now
    };
    Press* find(PointerId id);
    void showPressed(Button* b) const; // darkened while any pointer holding it is over it

    std::vector<Press> presses_;  // one per pointer holding the interface; a handful at most
    CompRef<InputField> focused_; // the text field receiving typed text
};

// The interface as the input layer sees it: `pointer` against the layout built for this moment. Made
// for one call and dropped (it holds references).
class LaidOutPointer : public PointerTarget {
public:
    LaidOutPointer(UiPointer& pointer, const UiLayout& layout) : pointer_(pointer), layout_(layout) {}
    bool down(PointerId id, glm::vec2 p) override { return pointer_.down(layout_, p, id); }
    void move(PointerId id, glm::vec2 p) override { pointer_.move(layout_, p, id); }
    void up(PointerId id, glm::vec2 p) override { pointer_.up(layout_, p, id); }
    void cancel(PointerId id) override { pointer_.cancel(id); }
    void releaseAll() override {
        pointer_.cancel();
        pointer_.focus(nullptr); // leaving the window finishes the typing
    }

private:
    UiPointer& pointer_;     // presses and keyboard focus
    const UiLayout& layout_; // hit tests
};

} // namespace eng
