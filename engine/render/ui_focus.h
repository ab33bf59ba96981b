#pragma once
// The keyboard's and the gamepad's way through the interface: which widget has the focus ring, where
// arrows, Tab and the d-pad move it, what Enter / Space / A press and what Esc / B go back with. Keys
// reach exactly what a click could reach: a button or text field whose centre the pointer would land
// on (nothing drawn over it), on the topmost canvas that has any, and not marked `focusable: false`
// (battle controls that have keys of their own). Headless: no GL, no SDL.
#include "engine/core/handle.h"

#include <glm/glm.hpp>

#include <vector>

namespace eng {

class UiLayout;
class UiPointer;
struct UiElement;

enum class FocusMove { Next, Previous, Left, Right, Up, Down };

class UiFocus {
public:
    // The widgets keys can reach in `layout`, in drawing order (which is the Tab order).
    static std::vector<const UiElement*> reachable(const UiLayout& layout);

    // Moves the focus (the first reachable widget when none has it yet). False when nothing is
    // reachable: the keys then belong to the game.
    bool move(const UiLayout& layout, FocusMove move);
    // Presses the focused button, or gives the focused text field the keyboard through `pointer`; with
    // nothing focused yet it only shows the ring on the first widget. False when nothing is reachable.
    bool activate(const UiLayout& layout, UiPointer& pointer);
    // Presses the screen's way back (the topmost reachable button marked `cancel`). False when none.
    bool back(const UiLayout& layout);
    // The ring goes (the mouse or a finger is being used instead).
    void clear();
    ObjectRef focused() const { return focused_; }

private:
    void focus(const UiElement* e); // moves the ring onto e (nullptr: nowhere)

    ObjectRef focused_; // the widget with the ring; may have been destroyed since
};

} // namespace eng
