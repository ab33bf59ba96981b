#pragma once
// Draws the floating joystick over a finished frame: a see-through dark base with a light rim where
// the thumb landed, a fainter ring marking the dead zone, and a light knob under the thumb. One draw,
// a quad over the base, with both circles computed per pixel so they stay round and sharp at any size.
// It sits apart from the Renderer: the joystick is the window's input state, not part of the world.
#include "engine/input/virtual_joystick.h"
#include "engine/render/gl_program.h"

#include <memory>
#include <string>

namespace eng {

class JoystickOverlay {
public:
    // Needs a current GL context. Nullptr with `error` when the shader does not build.
    static std::unique_ptr<JoystickOverlay> create(std::string* error);
    ~JoystickOverlay();
    JoystickOverlay(const JoystickOverlay&) = delete;
    JoystickOverlay& operator=(const JoystickOverlay&) = delete;

    // Draws `view` into the current framebuffer of `width` x `height` pixels; nothing when inactive.
    void draw(const JoystickView& view, int width, int height);

private:
    JoystickOverlay() = default;
    std::unique_ptr<GlProgram> program_; // the two circles
    GLuint vao_ = 0;                     // unit quad, triangle strip
    GLuint vbo_ = 0;
};

} // namespace eng
