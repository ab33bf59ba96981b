/*
 * Turns the world's canvases into a flat list of window rectangles and answers what lies under a
 * point. build sorts the root canvases and picks a scale for each; visit then walks down the
 * children, handing on rectangle and scale, and appends an element wherever it finds an enabled
 * widget. List order is drawing order, so hit scans from the end, and buttonAt and inputAt climb
 * the parents from what it finds. Text sizes are worked out from a finished element. Everything
 * describes the last build, and the widget pointers are raw, so build again once the world
 * changes.
 */
#include "engine/render/ui_layout.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace eng {

float UiLayout::canvasScale(glm::vec2 reference, float match, glm::vec2 window) {
    // A size of zero or less would break the division or the logarithm, so the scale falls back to
    // 1.
    if (reference.x <= 0.f || reference.y <= 0.f || window.x <= 0.f || window.y <= 0.f) return 1.f;
    const float t = std::clamp(match, 0.f, 1.f);
    const float logW = std::log2(window.x / reference.x);
    const float logH = std::log2(window.y / reference.y);
    // Blending logarithms makes doubling and halving cancel out. Reference 1920x1080 in a
    // 3840x1080 window at match 0.5: logs 1 and 0 blend to 0.5, a scale of about 1.41.
    return std::exp2(logW + (logH - logW) * t);
}

float UiLayout::fitScale(glm::vec2 reference, glm::vec2 window) {
    if (reference.x <= 0.f || reference.y <= 0.f || window.x <= 0.f || window.y <= 0.f) return 1.f;
    // The same 3840x1080 window gives min(2, 1) = 1, leaving room at the sides.
    return std::min(window.x / reference.x, window.y / reference.y);
}

float UiLayout::scaleFor(const Canvas& c, glm::vec2 window) {
    if (c.scaleMode == "fit") return fitScale(c.referenceResolution, window);
    return canvasScale(c.referenceResolution, c.matchWidthOrHeight, window);
}

TextFit UiLayout::labelFit(const UiElement& e) {
    TextFit f;
    if (!e.label) return f;
    f.pixelSize = static_cast<int>(std::lround(e.label->fontSize * e.scale));
    // At least 1, because 0 means no limit and would let text in a collapsed box run free.
    if (e.label->shrinkToFit) f.maxWidth = std::max(1, static_cast<int>(std::floor(std::abs(e.max.x - e.min.x))));
    return f;
}

float UiLayout::labelTextLeft(const UiElement& e, float textWidth) {
    const std::string& align = e.label ? e.label->align : std::string();
    if (align == "left") return e.min.x;
    if (align == "right") return e.max.x - textWidth;
    // Any other align, or no label, centres: 80 pixels of text in a box from 100 to 300 start at
    // 160.
    return e.min.x + 0.5f * (e.max.x - e.min.x - textWidth);
}

// A 400x60 field at scale 1 gets 30 pixel text, at most 400 - 36 - 5 = 359 wide.
TextFit UiLayout::fieldFit(const UiElement& e) {
    TextFit f;
    const float width = std::abs(e.max.x - e.min.x), height = std::abs(e.max.y - e.min.y);
    f.pixelSize = static_cast<int>(std::lround(height * 0.5f));
    // Padding on both sides, and room for the caret after the last letter.
    const float caret = 2.f * e.scale + std::max(2.f, 3.f * e.scale);
    f.maxWidth = std::max(1, static_cast<int>(std::floor(width - 2.f * fieldPadding(e) - caret)));
    return f;
}

void UiLayout::build(World& world, int width, int height) {
    world.layOut(); // the interface as it is to be shown, not as the last frame left it
    elements_.clear();
    canvases_.clear();
    window_ = glm::vec2(static_cast<float>(std::max(width, 0)), static_cast<float>(std::max(height, 0)));
    world.forEachObject([&](GameObject& g) {
        if (g.transform().parent()) return; // nested canvases are laid out as part of their parent
        Canvas* c = g.getComponent<Canvas>();
        if (!c || !c->enabled() || !g.activeInHierarchy()) return;
        canvases_.emplace_back(g.creationOrder(), c);
    });
    // std::sort is not stable, so creation order settles equal sortingOrder and keeps the drawing
    // order repeatable.
    std::sort(canvases_.begin(), canvases_.end(), [](const auto& a, const auto& b) {
        if (a.second->sortingOrder != b.second->sortingOrder) return a.second->sortingOrder < b.second->sortingOrder;
        return a.first < b.first;
    });
    const glm::vec2 window(static_cast<float>(width), static_cast<float>(height));
    for (size_t i = 0; i < canvases_.size(); ++i) {
        Canvas* c = canvases_[i].second;
        const float s = scaleFor(*c, window);
        // Only the children are visited: the canvas object yields no element itself, and its own
        // offset and scale are not applied.
        for (const ObjectRef& child : c->transform().children())
            if (GameObject* g = child.get()) visit(*g, glm::vec2(0.f), window, glm::vec2(s), s, static_cast<int>(i), 0);
    }
}

void UiLayout::visit(GameObject& g, glm::vec2 parentMin, glm::vec2 parentMax, glm::vec2 scale, float unitScale,
                     int canvas, int depth) {
    // An inactive object hides its whole subtree; the depth limit bounds the recursion.
    if (!g.activeSelf() || depth > 64) return;
    const Transform& t = g.transform();
    const glm::vec3 local = t.localPosition();
    const glm::vec3 ls = t.localScale();
    const glm::vec2 own = scale * glm::vec2(ls.x, ls.y); // pixels per canvas unit for this object and below
    glm::vec2 mn, mx;
    const UiRect* r = g.getComponent<UiRect>();
    if (r && r->stretch) {
        // A full-screen panel: whatever the window's shape, it is its parent's rectangle, moved by its
        // offset (the hangar hides a panel by lifting it far off the screen).
        const glm::vec2 offset = glm::vec2(local.x, local.y) * scale;
        // Local scale does not resize a stretched panel, but still reaches its children through
        // own.
        mn = parentMin + offset;
        mx = parentMax + offset;
    } else if (r) {
        const glm::vec2 anchor = parentMin + r->anchor * (parentMax - parentMin);
        // The offset uses the parent's scale, so an object's own scale resizes it about its pivot
        // without moving that. At scale 1 in a 1920 wide parent, anchor x 1, offset -20, pivot x 1
        // and width 200 span 1700 to 1900.
        const glm::vec2 pivot = anchor + glm::vec2(local.x, local.y) * scale;
        const glm::vec2 size = r->size * own;
        mn = pivot - r->pivot * size;
        mx = mn + size;
    } else {
        // No rectangle of its own: it fills its parent, moved by its offset.
        const glm::vec2 offset = glm::vec2(local.x, local.y) * scale;
        const glm::vec2 centre = 0.5f * (parentMin + parentMax) + offset;
        const glm::vec2 half = 0.5f * (parentMax - parentMin) * glm::vec2(ls.x, ls.y);
        mn = centre - half;
        mx = centre + half;
    }
    UiElement e;
    e.object = g.ref();
    // A negative scale swaps the corners; contains needs them in order. Children get the unsorted
    // pair, so mirroring carries on down.
    e.min = glm::min(mn, mx);
    e.max = glm::max(mn, mx);
    // The geometric mean gives text one size under uneven scaling: 2 by 0.5 gives 1. fabs keeps a
    // mirrored axis from making the root invalid.
    e.scale = unitScale * std::sqrt(std::fabs(ls.x * ls.y));
    e.canvas = canvas;
    if (Image* im = g.getComponent<Image>(); im && im->enabled()) e.image = im;
    if (Label* lb = g.getComponent<Label>(); lb && lb->enabled()) e.label = lb;
    if (Button* bt = g.getComponent<Button>(); bt && bt->enabled()) e.button = bt;
    if (InputField* in = g.getComponent<InputField>(); in && in->enabled()) e.input = in;
    if (e.image || e.label || e.button || e.input) elements_.push_back(e);
    for (const ObjectRef& child : t.children())
        if (GameObject* c = child.get()) visit(*c, mn, mx, own, e.scale, canvas, depth + 1);
}

const UiElement* UiLayout::hit(glm::vec2 p) const {
    for (size_t i = elements_.size(); i-- > 0;) {
        const UiElement& e = elements_[i];
        // Labels alone catch nothing, so a caption over a button lets the press through to it.
        if ((e.image || e.button || e.input) && e.contains(p) && e.object.alive()) return &e;
    }
    return nullptr;
}

Button* UiLayout::buttonAt(glm::vec2 p) const {
    const UiElement* e = hit(p);
    if (!e) return nullptr;
    for (GameObject* g = e->object.get(); g; g = g->transform().parent().get()) {
        // The canvas check comes first, so a button on the canvas object itself is not found. A
        // disabled button is passed over, while one that is not interactable is still returned and
        // blocks what lies beneath.
        if (g->getComponent<Canvas>()) break;
        if (Button* b = g->getComponent<Button>(); b && b->enabled()) return b;
    }
    return nullptr;
}

InputField* UiLayout::inputAt(glm::vec2 p) const {
    const UiElement* e = hit(p);
    if (!e) return nullptr;
    for (GameObject* g = e->object.get(); g; g = g->transform().parent().get()) {
        // A button met before the field ends the climb, so one nested in a text field keeps its
        // own presses although UiPointer::down asks for fields first.
        if (g->getComponent<Canvas>() || g->getComponent<Button>()) break;
        if (InputField* f = g->getComponent<InputField>(); f && f->enabled()) return f;
    }
    return nullptr;
}

} // namespace eng
