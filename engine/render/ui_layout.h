#pragma once
// Where every interface widget lands on screen. Each Canvas is laid out from its reference resolution
// to the window: the canvas scale blends the width and height ratios (geometrically) by
// matchWidthOrHeight (or fits the reference box inside the window), and each UiRect sits at its anchor plus offset, scaled by the object's local
// scale. The renderer draws this list in order; the pointer tests it from the top. Headless: no GL.
#include "engine/core/handle.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace eng {

class World;
class GameObject;
class Canvas;
class Image;
class Label;
class Button;
class InputField;

struct UiElement {
    ObjectRef object;          // the widget's object
    glm::vec2 min{0.f};        // lower left corner, window pixels (origin bottom left, y up)
    glm::vec2 max{0.f};        // upper right corner
    float scale = 1.f;         // pixels per canvas unit here (font sizes, corner radii)
    int canvas = 0;            // index of its canvas in drawing order
    // Valid only until the world next changes (the frame it was built for).
    Image* image = nullptr;
    Label* label = nullptr;
    Button* button = nullptr;
    InputField* input = nullptr;

    bool contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// How a widget's text is rasterised: its em size and the widest it may be, pixels (0: no limit).
struct TextFit {
    int pixelSize = 0;
    int maxWidth = 0;
};

class UiLayout {
public:
    // A label's text: at its font size, held inside the box when the label shrinks to fit.
    static TextFit labelFit(const UiElement& e);
    // A text field's text: half the box's height, always inside the box beside its padding and caret.
    static TextFit fieldFit(const UiElement& e);
    static float fieldPadding(const UiElement& e) { return 18.f * e.scale; } // pixels left of the text
    // Where a label's rasterised text of `textWidth` pixels starts: at the box's left edge, centred in
    // it, or ending at its right edge, by the label's align.
    static float labelTextLeft(const UiElement& e, float textWidth);

    // Pixels per canvas unit for a canvas of `reference` size shown in a window of `window` pixels.
    static float canvasScale(glm::vec2 reference, float matchWidthOrHeight, glm::vec2 window);
    // Pixels per canvas unit that fit the whole `reference` box inside `window` (the smaller ratio); at
    // the reference's own shape it equals canvasScale for any match.
    static float fitScale(glm::vec2 reference, glm::vec2 window);
    // The scale `canvas` asks for in `window` (its scaleMode; an unknown mode blends).
    static float scaleFor(const Canvas& canvas, glm::vec2 window);

    // Lays out every active canvas; elements come in drawing order (canvases by sortingOrder, then
    // creation; inside a canvas parents before children, in child order).
    void build(World& world, int width, int height);
    const std::vector<UiElement>& elements() const { return elements_; }
    glm::vec2 window() const { return window_; } // the window size it was built for, pixels

    // The topmost element that catches the pointer at `p` (one with an image, a button or a text field);
    // nullptr if none.
    const UiElement* hit(glm::vec2 p) const;
    // The button that a press at `p` lands on: the topmost catching element or the nearest ancestor of it
    // carrying a button. Nullptr when the pointer is over no button.
    Button* buttonAt(glm::vec2 p) const;
    // The text field a press at `p` lands on, found the same way; nullptr when none.
    InputField* inputAt(glm::vec2 p) const;

private:
    void visit(GameObject& object, glm::vec2 parentMin, glm::vec2 parentMax, glm::vec2 scale, float unitScale,
               int canvas, int depth);

    std::vector<UiElement> elements_;                    // drawing order
    glm::vec2 window_{0.f};                              // pixels, as last built
    std::vector<std::pair<uint64_t, Canvas*>> canvases_; // scratch: (order key, canvas)
};

} // namespace eng
