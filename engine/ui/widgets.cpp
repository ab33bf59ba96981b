#include "engine/ui/widgets.h"

#include "engine/core/game_object.h"
#include "engine/core/operations.h"
#include "engine/core/world.h"

#include <fmt/format.h>

namespace eng {

namespace {

// Start of each UTF-8 code point; invalid bytes count as one each so nothing is ever split badly.
size_t codePoints(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

size_t nextCodePointEnd(std::string_view s, size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

// A binding without a target calls its own object; a target that was set and has since been destroyed
// stays a failure rather than quietly landing on the widget's own object.
ObjectRef bindingTarget(const Component& self, const ObjectRef& target) {
    return target.empty() ? self.objectRef() : target;
}

// Text handed to an operation: as a number to numeric operations when it reads as one, else as text
// (the conversion then reports a mismatch).
Json argumentFor(ObjectRef to, const std::string& component, const std::string& op, const std::string& text) {
    GameObject* g = to.get();
    Component* c = g ? g->getComponent(component) : nullptr;
    const OpInfo* o = c && c->type() ? c->type()->op(op) : nullptr;
    if (!o || o->arg == ArgKind::String || o->arg == ArgKind::None || text.empty()) return text;
    const Json parsed = Json::parse(text, nullptr, false);
    return !parsed.is_discarded() && parsed.is_number() ? parsed : Json(text);
}

bool invoke(Component& self, ObjectRef target, const std::string& component, const std::string& op,
            const Json& arg, std::string* error) {
    std::string e;
    if (!callOperation(target, component, op, arg, nullptr, &e)) {
        self.world().log().line(fmt::format("{} '{}': {}", self.type() ? self.type()->name : "widget",
                                            self.object().name(), e));
        if (error) *error = e;
        return false;
    }
    return true;
}

} // namespace

void Canvas::describe(Describer<Canvas>& d) {
    d.field("referenceResolution", &Canvas::referenceResolution);
    d.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight).field("sortingOrder", &Canvas::sortingOrder);
    d.field("scaleMode", &Canvas::scaleMode);
}

void UiRect::describe(Describer<UiRect>& d) {
    d.field("anchor", &UiRect::anchor).field("pivot", &UiRect::pivot).field("size", &UiRect::size);
    d.field("stretch", &UiRect::stretch);
}

void Label::describe(Describer<Label>& d) {
    d.field("text", &Label::text).field("color", &Label::color).field("fontSize", &Label::fontSize);
    d.field("align", &Label::align).field("bold", &Label::bold).field("shrinkToFit", &Label::shrinkToFit);
}

void Image::describe(Describer<Image>& d) {
    d.field("color", &Image::color).field("sprite", &Image::sprite).field("fillAmount", &Image::fillAmount);
    d.field("fillMethod", &Image::fillMethod);
}

void Button::describe(Describer<Button>& d) {
    d.field("interactable", &Button::interactable).field("target", &Button::target);
    d.field("component", &Button::component).field("op", &Button::op).field("arg", &Button::arg);
    d.field("focusable", &Button::focusable).field("cancel", &Button::cancel);
}

bool Button::press(std::string* error) {
    if (!interactable || !activeAndEnabled()) {
        if (error) *error = "button is not interactable";
        return false;
    }
    ++presses;
    const ObjectRef to = bindingTarget(*this, target);
    return invoke(*this, to, component, op, argumentFor(to, component, op, arg), error);
}

void InputField::describe(Describer<InputField>& d) {
    d.field("text", &InputField::text).field("characterLimit", &InputField::characterLimit);
    d.field("interactable", &InputField::interactable).field("target", &InputField::target);
    d.field("component", &InputField::component).field("op", &InputField::op);
}

void InputField::type(std::string_view utf8) {
    if (!interactable) return;
    if (characterLimit <= 0) {
        text.append(utf8);
        return;
    }
    size_t have = codePoints(text);
    for (size_t i = 0; i < utf8.size() && have < static_cast<size_t>(characterLimit);) {
        const size_t end = nextCodePointEnd(utf8, i);
        text.append(utf8.substr(i, end - i));
        ++have;
        i = end;
    }
}

void InputField::backspace() {
    if (text.empty()) return;
    size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    text.erase(i);
}

bool InputField::commit(std::string* error) {
    focused = false;
    if (op.empty()) return true; // a field without a binding just keeps its text
    // The operation gets what was typed (ignored by one that takes nothing).
    const ObjectRef to = bindingTarget(*this, target);
    return invoke(*this, to, component, op, argumentFor(to, component, op, text), error);
}

void Animator::describe(Describer<Animator>& d) {
    d.field("clipParam", &Animator::clipParam).field("clipDuration", &Animator::clipDuration);
    d.field("clipMove", &Animator::clipMove).field("clipRotate", &Animator::clipRotate);
}

void Animator::SetBool(std::string_view name, bool value) {
    const bool was = GetBool(name);
    bool found = false;
    for (auto& [n, v] : params_)
        if (n == name) {
            v = value;
            found = true;
        }
    if (!found) params_.emplace_back(std::string(name), value);
    // The clip starts when its parameter turns true; setting it true again does not replay it.
    if (name == clipParam && value && !was && !playing_) {
        playing_ = true;
        clipTime_ = 0.f;
        startPosition_ = transform().localPosition();
        startRotation_ = transform().localRotation();
    }
}

bool Animator::GetBool(std::string_view name) const {
    for (const auto& [n, v] : params_)
        if (n == name) return v;
    return false;
}

void Animator::onFrame() {
    if (!playing_) return;
    clipTime_ = std::min(clipTime_ + world().time().frame, clipDuration);
    const float t = clipDuration > 0.f ? clipTime_ / clipDuration : 1.f;
    transform().setLocalPosition(startPosition_ + clipMove * t);
    transform().setLocalRotation(startRotation_ * Transform::fromEuler(clipRotate * t));
    // Done: the final pose stays, but the object is no longer pinned to it.
    if (t >= 1.f) playing_ = false;
}

} // namespace eng
