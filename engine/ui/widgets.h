#pragma once
// Interface widgets as data: the game writes them, the renderer draws them, the console and the
// pointer press them. Everything here works headless.
#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/core/type_info.h"

namespace eng {

// Root of an interface tree. Children are laid out in canvas units of `referenceResolution`,
// scaled to the window so a phone in landscape and a desktop both fit. With scaleMode "fit" the whole
// reference box fits inside any window shape (4:3, 21:9, portrait) and the canvas's own rectangle is the
// window, so children anchored to an edge or a corner follow that edge.
class Canvas final : public Component {
public:
    static constexpr const char* kTypeName = "Canvas";
    static void describe(Describer<Canvas>& d);
    glm::vec2 referenceResolution{1920.f, 1080.f}; // canvas units across and down
    float matchWidthOrHeight = 0.5f;               // 0 scales by width, 1 by height, between blends
    std::string scaleMode = "blend";               // "blend" (by matchWidthOrHeight) or "fit" (see above)
    int32_t sortingOrder = 0;                      // higher canvases draw on top
};

// Where a widget sits inside its parent's rectangle. The object's local position (x, y) is the offset
// of its pivot from the anchor point, in canvas units (y up).
class UiRect final : public Component {
public:
    static constexpr const char* kTypeName = "UiRect";
    static void describe(Describer<UiRect>& d);
    glm::vec2 anchor{0.5f, 0.5f}; // point of the parent rectangle, 0..1 from bottom left
    glm::vec2 pivot{0.5f, 0.5f};  // point of this rectangle placed at anchor + offset, 0..1
    glm::vec2 size{100.f, 100.f}; // canvas units
    bool stretch = false;         // covers its parent's whole rectangle, moved by the offset (anchor, pivot, size unused)
};

class Label final : public Component {
public:
    static constexpr const char* kTypeName = "Label";
    static void describe(Describer<Label>& d);
    std::string text;                 // UTF-8; "\n" breaks lines
    Color color{1.f, 1.f, 1.f, 1.f};
    float fontSize = 36.f;            // canvas units (glyph height)
    std::string align = "center";     // "left", "center" or "right"
    bool bold = false;
    bool shrinkToFit = false;         // a text wider than the box shrinks (then is cut) to stay inside it
};

class Image final : public Component {
public:
    static constexpr const char* kTypeName = "Image";
    static void describe(Describer<Image>& d);
    Color color{1.f, 1.f, 1.f, 1.f};
    Sprite sprite;                      // "" draws a plain rectangle in `color`
    float fillAmount = 1.f;             // 0..1 of the image shown, by fillMethod
    std::string fillMethod = "none";    // "none", "horizontal", "vertical" or "radial"
};

// Calls an operation of a component on a target object when pressed, optionally with a string.
class Button final : public Component {
public:
    static constexpr const char* kTypeName = "Button";
    static void describe(Describer<Button>& d);
    bool interactable = true;
    ObjectRef target;         // object whose component is called
    std::string component;    // component type on target ("MenuManager")
    std::string op;           // operation name ("ButtonMenu")
    std::string arg;          // passed to operations that take one (string, or a number as text)
    bool focusable = true;    // keys and the d-pad reach it (battle controls with keys of their own: false)
    bool cancel = false;      // the screen's way back: Esc and the gamepad's B press it
    bool pressed = false;     // held down by the pointer right now (drawn darker)
    bool focusRing = false;   // has the keys' focus (drawn with a ring)
    uint32_t presses = 0;     // presses delivered

    // Presses the button: false (with a log line) when it cannot be pressed or its binding fails.
    bool press(std::string* error = nullptr);
};

// Single-line text entry; `commit` (Enter, focus lost, or the console) calls the bound operation.
class InputField final : public Component {
public:
    static constexpr const char* kTypeName = "InputField";
    static void describe(Describer<InputField>& d);
    std::string text;             // UTF-8
    int32_t characterLimit = 0;   // typed characters (code points) at most; 0 = no limit
    bool interactable = true;
    ObjectRef target;             // called on commit, like Button
    std::string component;
    std::string op;
    bool focused = false;         // receiving typed text (caret shown)
    bool focusRing = false;       // has the keys' focus (drawn with a ring)

    // Typing: appends what fits under the limit (counted in code points, never splitting one).
    void type(std::string_view utf8);
    void backspace();             // removes the last code point
    bool commit(std::string* error = nullptr);
};

// Animation controller: bool parameters drive one small clip that moves and turns its object
// relative to where it stood when the clip began (the sinking of a ship's body).
class Animator final : public Behaviour {
public:
    static constexpr const char* kTypeName = "Animator";
    static void describe(Describer<Animator>& d);
    std::string clipParam = "death"; // the bool parameter that starts the clip
    float clipDuration = 3.f;        // seconds
    glm::vec3 clipMove{0.f, -3.f, 0.f};  // local offset reached at the end, world units
    glm::vec3 clipRotate{0.f, 0.f, 0.f}; // Euler degrees added by the end

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    float clipTime() const { return clipTime_; } // seconds into the clip; 0 before it starts
    bool playing() const { return playing_; }

    void onFrame() override;

private:
    std::vector<std::pair<std::string, bool>> params_; // bool parameters set so far
    bool playing_ = false;                            // the clip runs
    float clipTime_ = 0.f;
    glm::vec3 startPosition_{0.f};                    // local pose when the clip began
    glm::quat startRotation_{1, 0, 0, 0};
};

} // namespace eng
