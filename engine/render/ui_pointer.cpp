#include "engine/render/ui_pointer.h"

#include "engine/core/game_object.h"
#include "engine/render/ui_layout.h"

namespace eng {

bool UiPointer::down(const UiLayout& layout, glm::vec2 p) {
    cancel();
    if (InputField* f = layout.inputAt(p)) {
        field_ = CompRef<InputField>(f);
        capturing_ = true;
        return true;
    }
    Button* b = layout.buttonAt(p);
    if (!b) {
        focus(nullptr); // pressing elsewhere finishes the typing
        return false;
    }
    held_ = CompRef<Button>(b);
    capturing_ = true;
    b->pressed = b->interactable;
    return true;
}

void UiPointer::focus(InputField* field) {
    InputField* old = focused_.get();
    if (old == field) return;
    focused_ = field ? CompRef<InputField>(field) : CompRef<InputField>();
    if (old) old->commit();
    if (field && field->interactable) field->focused = true;
    else focused_.reset();
}

void UiPointer::move(const UiLayout& layout, glm::vec2 p) {
    if (!capturing_) return;
    if (Button* b = held_.get()) b->pressed = b->interactable && layout.buttonAt(p) == b;
}

bool UiPointer::up(const UiLayout& layout, glm::vec2 p) {
    if (!capturing_) return false;
    capturing_ = false;
    if (InputField* f = field_.get()) {
        field_.reset();
        if (layout.inputAt(p) == f) focus(f);
        return true;
    }
    field_.reset();
    Button* b = held_.get();
    held_.reset();
    if (!b) return true; // the button went away meanwhile: the press still was not the joystick's
    const bool over = layout.buttonAt(p) == b;
    b->pressed = false;
    if (over && b->interactable) b->press();
    return true;
}

void UiPointer::cancel() {
    if (Button* b = held_.get()) b->pressed = false;
    held_.reset();
    field_.reset();
    capturing_ = false;
}

} // namespace eng
