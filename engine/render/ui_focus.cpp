/*
 * Moves keyboard and gamepad focus over a laid-out interface and presses what holds it. Each move,
 * activate or back call asks reachable for a fresh list of elements and acts on that; between
 * calls only an object reference is kept, so no element pointer outlives its layout. When the
 * remembered widget is not in the list, move and activate merely put the ring on the first entry.
 * Ring changes go through focus, which darkens the old widget before lighting the new one.
 */
#include "engine/render/ui_focus.h"

#include "engine/core/game_object.h"
#include "engine/render/ui_layout.h"
#include "engine/render/ui_pointer.h"
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {

constexpr float kAcrossWeight = 2.f; // sideways distance counts double when choosing by an arrow
constexpr float kConeWidth = 2.f;    // sideways at most twice as far as along the arrow (about 63 degrees)

glm::vec2 centreOf(const UiElement& e) { return 0.5f * (e.min + e.max); }

// The button decides alone when an element has both: one that is not focusable keeps a text field
// on the same object out of reach too.
bool takesKeys(const UiElement& e) {
    if (e.button) return e.button->interactable && e.button->focusable;
    if (e.input) return e.input->interactable;
    return false;
}

// The element of `layout` laid out for `object`, or nullptr.
const UiElement* elementOf(const std::vector<const UiElement*>& set, const ObjectRef& object) {
    for (const UiElement* e : set)
        if (e->object == object) return e;
    return nullptr;
}

void setRing(const ObjectRef& object, bool on) {
    GameObject* g = object.get();
    if (!g) return;
    if (Button* b = g->getComponent<Button>()) b->focusRing = on;
    if (InputField* f = g->getComponent<InputField>()) f->focusRing = on;
}

glm::vec2 directionOf(FocusMove m) {
    switch (m) {
    case FocusMove::Left: return {-1.f, 0.f};
    case FocusMove::Right: return {1.f, 0.f};
    case FocusMove::Up: return {0.f, 1.f};
    case FocusMove::Down: return {0.f, -1.f};
    default: return {0.f, 0.f};
    }
}

// The nearest of `set` from `from` in direction `d` (within the cone): along the direction plus twice
// the sideways offset; nullptr when nothing lies that way.
const UiElement* nearestToward(const std::vector<const UiElement*>& set, const UiElement& from, glm::vec2 d) {
    const glm::vec2 c = centreOf(from);
    const UiElement* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const UiElement* e : set) {
        if (e == &from) continue;
        const glm::vec2 v = centreOf(*e) - c;
        const float along = glm::dot(v, d);
        if (along <= 0.5f) continue;
        // As d is a unit axis, this cross product is the plain sideways distance in pixels.
        const float across = std::fabs(v.x * d.y - v.y * d.x);
        if (across > kConeWidth * along) continue; // mostly sideways: not "that way"
        // A widget 100 along and 40 across scores 180 and loses to one 150 straight ahead; on a
        // tie the earlier drawn stays.
        const float score = along + kAcrossWeight * across;
        if (score < bestScore) {
            bestScore = score;
            best = e;
        }
    }
    return best;
}

} // namespace

std::vector<const UiElement*> UiFocus::reachable(const UiLayout& layout) {
    std::vector<const UiElement*> out;
    int topCanvas = -1;
    for (const UiElement& e : layout.elements()) {
        if (!takesKeys(e) || !e.object.alive()) continue;
        if (e.max.x - e.min.x <= 0.f || e.max.y - e.min.y <= 0.f) continue; // folded away (scale 0)
        const glm::vec2 c = centreOf(e);
        const glm::vec2 w = layout.window();
        if (c.x < 0.f || c.y < 0.f || c.x > w.x || c.y > w.y) continue; // moved off the screen (hidden)
        // Asks the same hit test a click uses: an image drawn over the centre rules the widget
        // out, unless it is a child whose climb leads back to it.
        const bool clickable = e.button ? layout.buttonAt(c) == e.button : layout.inputAt(c) == e.input;
        if (!clickable) continue;
        // Elements arrive in canvas order, so a reachable widget on a higher canvas discards those
        // gathered below; a canvas with none blocks nothing by its number.
        if (e.canvas > topCanvas) {
            topCanvas = e.canvas;
            out.clear();
        }
        if (e.canvas == topCanvas) out.push_back(&e);
    }
    return out;
}

bool UiFocus::move(const UiLayout& layout, FocusMove m) {
    const std::vector<const UiElement*> set = reachable(layout);
    if (set.empty()) return false;
    const UiElement* from = elementOf(set, focused_);
    if (!from) {
        focus(set.front());
        return true;
    }
    const auto at = static_cast<size_t>(std::find(set.begin(), set.end(), from) - set.begin());
    // Both ways wrap round. Adding the size before subtracting keeps the unsigned index from
    // underflowing: from 0 of 3, Previous gives 2.
    if (m == FocusMove::Next) focus(set[(at + 1) % set.size()]);
    else if (m == FocusMove::Previous) focus(set[(at + set.size() - 1) % set.size()]);
    else if (const UiElement* to = nearestToward(set, *from, directionOf(m))) focus(to);
    // True even when nothing lies that way and the ring stays put.
    return true;
}

bool UiFocus::activate(const UiLayout& layout, UiPointer& pointer) {
    const std::vector<const UiElement*> set = reachable(layout);
    if (set.empty()) return false;
    const UiElement* e = elementOf(set, focused_);
    if (!e) {
        focus(set.front());
        return true;
    }
    if (e->button) e->button->press();
    else if (e->input) pointer.focus(e->input);
    return true;
}

bool UiFocus::back(const UiLayout& layout) {
    const std::vector<const UiElement*> set = reachable(layout);
    // Last drawn first, and only within the canvas reachable settled on.
    for (size_t i = set.size(); i-- > 0;)
        if (set[i]->button && set[i]->button->cancel) {
            set[i]->button->press();
            return true;
        }
    return false;
}

void UiFocus::clear() { focus(nullptr); }

void UiFocus::focus(const UiElement* e) {
    // Off before on: if e is the widget already focused, the other order would leave it dark.
    setRing(focused_, false);
    focused_ = e ? e->object : ObjectRef();
    setRing(focused_, true);
}

} // namespace eng
