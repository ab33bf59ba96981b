/*
 * Tracks which pointer holds which button or text field, and which field is being typed into. down
 * records a press, move updates whether it is still over its button, and up or cancel removes it;
 * up presses the button, or focuses the field, only if released over the same widget. Widgets are
 * held by reference and looked up again on every use, since they may vanish mid-press.
 */
#include "engine/render/ui_pointer.h"

#include "engine/core/game_object.h"
#include "engine/render/ui_layout.h"

#include <algorithm>

namespace eng {

UiPointer::Press* UiPointer::find(PointerId id) {
    for (Press& p : presses_)
        if (p.id == id) return &p;
    return nullptr;
}

bool UiPointer::capturing(PointerId id) const {
    return std::any_of(presses_.begin(), presses_.end(), [id](const Press& p) { return p.id == id; });
}

bool UiPointer::down(const UiLayout& layout, glm::vec2 p, PointerId id) {
    // Keeps one press per pointer, which find relies on.
    cancel(id);
    if (InputField* f = layout.inputAt(p)) {
        presses_.push_back(Press{id, {}, CompRef<InputField>(f), true});
        return true;
    }
    Button* b = layout.buttonAt(p);
    if (!b) {
        focus(nullptr); // pressing elsewhere finishes the typing
        return false;
    }
    presses_.push_back(Press{id, CompRef<Button>(b), {}, true});
    showPressed(b);
    return true;
}

void UiPointer::focus(InputField* field) {
    InputField* old = focused_.get();
    if (old == field) return;
    focused_ = field ? CompRef<InputField>(field) : CompRef<InputField>();
    if (old) old->commit();
    // A field that is not interactable gets no keyboard, yet the previous one has already
    // committed.
    if (field && field->interactable) field->focused = true;
    else focused_.reset();
}

void UiPointer::move(const UiLayout& layout, glm::vec2 p, PointerId id) {
    Press* press = find(id);
    if (!press) return;
    Button* b = press->button.get();
    if (!b) return;
    press->over = layout.buttonAt(p) == b;
    showPressed(b);
}

bool UiPointer::up(const UiLayout& layout, glm::vec2 p, PointerId id) {
    Press* found = find(id);
    if (!found) return false;
    // Copied because erase invalidates found. Erasing before the button acts means this press no
    // longer counts in showPressed or capturing.
    const Press press = *found;
    presses_.erase(presses_.begin() + (found - presses_.data()));
    if (InputField* f = press.field.get()) {
        if (layout.inputAt(p) == f) focus(f);
        return true;
    }
    Button* b = press.button.get();
    if (!b) return true; // the widget went away meanwhile: the press still was not the joystick's
    const bool over = layout.buttonAt(p) == b;
    showPressed(b);
    if (over && b->interactable) b->press();
    return true;
}

void UiPointer::showPressed(Button* b) const {
    bool held = false;
    // Checks every press: with two fingers on one button, lifting one leaves it dark.
    for (const Press& p : presses_) held = held || (p.button.get() == b && p.over);
    b->pressed = held && b->interactable;
}

void UiPointer::cancel(PointerId id) {
    Press* found = find(id);
    if (!found) return;
    const Press press = *found;
    presses_.erase(presses_.begin() + (found - presses_.data()));
    if (Button* b = press.button.get()) showPressed(b);
}

void UiPointer::cancel() {
    for (const Press& p : presses_)
        if (Button* b = p.button.get()) b->pressed = false;
    presses_.clear();
}

} // namespace eng
