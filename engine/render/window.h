#pragma once
#include "engine/render/ui_layout.h"
#include "engine/render/ui_pointer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class World;
class Renderer;

// The desktop window: SDL2 video with an OpenGL 3.3 core context (GL ES 3.0 when BROADSIDE_GLES=1),
// the renderer, and the SDL event pump that feeds the world's input: the mouse presses interface
// buttons, gives text fields the keyboard or, anywhere else, is the pointer; WASD / arrows are the axes,
// space fires, Esc is "escape", and focus loss releases everything.
class Window {
public:
    // Nullptr with `error` set when there is no display, no usable GL or the renderer cannot start.
    static std::unique_ptr<Window> open(const std::string& title, int width, int height, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles pending events; false once the window has been closed.
    bool pump(World& world);
    void render(World& world); // draws the frame into the back buffer
    void swap();               // shows it
    void present(World& world) {
        render(world);
        swap();
    }
    // The frame just rendered (before swap), RGBA8 rows bottom to top.
    void readPixels(std::vector<uint8_t>& rgba) const;
    // Saves the frame just rendered (before swap) as a PNG.
    bool screenshot(const std::string& path, std::string* error) const;

    int width() const { return width_; }
    int height() const { return height_; }
    Renderer& renderer();

private:
    Window() = default;
    void updateKeyboardAxes(World& world);
    glm::vec2 toPixels(int x, int y) const; // window coordinates (y down) to drawable pixels (y up)
    void refreshSize();
    struct Impl;
    std::unique_ptr<Impl> impl_; // SDL handles and the renderer
    int width_ = 0;              // drawable size, pixels
    int height_ = 0;
    bool mouseHeld_ = false;     // primary button down inside the window, not on a button
    bool keysHeld_ = false;      // a movement key is down (counts as the pointer held)
    bool textInput_ = false;     // SDL text input is on (a text field has the keyboard)
    UiLayout layout_;            // laid out afresh for each press, so it matches the world at that moment
    UiPointer pointer_;          // presses that started on a button
};

} // namespace eng
