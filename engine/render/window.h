#pragma once
#include <memory>
#include <string>

namespace eng {

class World;

// The desktop window: SDL2 video with an OpenGL 3.3 core context, and the SDL event pump that feeds
// the world's input (mouse as the pointer, WASD / arrows as the axes, space to fire, focus loss
// releasing everything).
class Window {
public:
    // Nullptr with `error` set when there is no display or no usable GL.
    static std::unique_ptr<Window> open(const std::string& title, int width, int height, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles pending events; false once the window has been closed.
    bool pump(World& world);
    void present(World& world); // clears to the main camera's background and shows the frame
    int width() const { return width_; }
    int height() const { return height_; }

private:
    Window() = default;
    void updateKeyboardAxes(World& world);
    struct Impl;
    std::unique_ptr<Impl> impl_; // SDL handles
    int width_ = 0;              // drawable size, pixels
    int height_ = 0;
    bool mouseHeld_ = false;     // primary button down inside the window
    bool keysHeld_ = false;      // a movement key is down (counts as the pointer held)
};

} // namespace eng
