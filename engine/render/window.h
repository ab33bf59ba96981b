#pragma once
#include "engine/input/gamepad_state.h"
#include "engine/input/touch_controls.h"
#include "engine/input/virtual_joystick.h"
#include "engine/render/ui_layout.h"
#include "engine/render/ui_pointer.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

union SDL_Event;

namespace eng {

class World;
class Renderer;

// How the window opens. Sizes are in screen units (what the desktop calls the window's size; on a
// high-density screen the drawable has more pixels).
struct WindowOptions {
    std::string title = "Broadside"; // title bar
    int width = 1280;                // windowed size
    int height = 720;
    bool fullscreen = false;         // desktop fullscreen (the desktop's own mode, no mode switch)
    // Frame pacing: -1 follows the display (adaptive vsync where the driver has it, else plain vsync),
    // 0 asks for no vsync, N > 0 asks for no vsync and leaves a cap of N frames a second to the loop.
    int fpsCap = -1;
};

// Why open() failed: a missing display wants --headless; a display whose graphics cannot start
// wants a driver, not --headless.
enum class WindowFailure { None, NoDisplay, NoGraphics };

// The desktop window: SDL2 video with an OpenGL 3.3 core context (GL ES 3.0 when BROADSIDE_GLES=1),
// the renderer, and the SDL event pump that feeds the world's input:
//   - the mouse and every finger: presses on buttons and text fields go to the interface, a finger
//     in the left half (the mouse anywhere) holds the floating joystick (see TouchControls); SDL's
//     touch-to-mouse copies are switched off so a tap counts once;
//   - keyboard: WASD / arrows are the axes and count as the pointer held, space fires ("space"),
//     Esc is "escape", Alt+Enter and F11 toggle fullscreen; while a text field has the keyboard, keys
//     edit it instead (Backspace, Enter / Esc to finish, Ctrl+V to paste);
//   - game controllers, plugged in at any time: left stick steers, A / right trigger fire, Start is
//     "escape" (see GamepadState);
//   - focus loss and minimising release every key, finger, button and stick cleanly.
// Axes come from the joystick while it is held, else a controller's stick, else the keys.
class Window {
public:
    // Nullptr with `error` set (and `failure`, when given, saying why) when there is no display, no
    // usable GL or the renderer cannot start.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string* error,
                                        WindowFailure* failure = nullptr);
    static std::unique_ptr<Window> open(const std::string& title, int width, int height, std::string* error);
    // A display is named (DISPLAY or WAYLAND_DISPLAY) or a video driver was chosen (SDL_VIDEODRIVER):
    // without one, open() fails with NoDisplay.
    static bool displayNamed();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles pending events; false once the window has been closed.
    bool pump(World& world);
    void render(World& world); // draws the frame into the back buffer (with the joystick over it)
    void swap();               // shows it
    void present(World& world) {
        render(world);
        swap();
    }
    // The frame just rendered (before swap), RGBA8 rows bottom to top.
    void readPixels(std::vector<uint8_t>& rgba) const;
    // Saves the frame just rendered (before swap) as a PNG.
    bool screenshot(const std::string& path, std::string* error) const;

    int width() const { return width_; }   // drawable size, pixels
    int height() const { return height_; }
    Renderer& renderer();
    // The graphics context was lost and is back (a browser takes it away from a page in the
    // background or low on memory): every program, mesh and texture is made again; the world is not
    // touched. False, with `error`, when the renderer cannot start again.
    bool rebuildRenderer(std::string* error);

    // ---- window state
    bool fullscreen() const { return fullscreen_; }
    void setFullscreen(bool on);
    glm::ivec2 windowedSize() const { return windowedSize_; } // screen units, as it is when not fullscreen
    bool minimized() const { return minimized_; }
    // Blocks until an event is waiting (or `timeoutMs` passed); the event stays for pump().
    void waitForEvents(int timeoutMs);
    // The swap interval the driver accepted: -1 adaptive vsync, 1 vsync, 0 none (frames are then
    // paced by the loop's clock, e.g. under Xvfb, which refuses vsync).
    int swapInterval() const { return swapInterval_; }

    // ---- input state (drawing, tests)
    const TouchControls& touch() const { return touch_; }
    const GamepadState& gamepads() const { return gamepads_; }
    // The joystick is drawn: a pointer holds it and the scene steers by the axes.
    bool joystickShown() const { return touch_.joystick().active() && steeringScene_; }

private:
    Window() = default;
    void handle(World& world, const SDL_Event& e, bool& open);
    void handleWindowEvent(World& world, const SDL_Event& e);
    void handleKey(World& world, const SDL_Event& e);
    void pointerDown(PointerId id, glm::vec2 p, World& world);
    void pointerMove(PointerId id, glm::vec2 p, World& world);
    void pointerUp(PointerId id, glm::vec2 p, World& world);
    const UiLayout& layout(World& world); // built once per pump, again after a press changed the world
    void releaseAll(World& world);
    void updateAxes(World& world);
    void trackSteering(World& world);
    glm::vec2 toPixels(int x, int y) const;      // window coordinates (y down) to drawable pixels (y up)
    glm::vec2 fingerToPixels(float x, float y) const; // SDL's 0..1 touch coordinates to drawable pixels
    void refreshSize();
    void chooseSwapInterval(int fpsCap);

    struct Impl;
    std::unique_ptr<Impl> impl_;   // SDL handles, the renderer, the joystick overlay, open controllers
    int width_ = 0;                // drawable size, pixels
    int height_ = 0;
    glm::ivec2 windowedSize_{1280, 720}; // screen units, remembered while not fullscreen
    bool fullscreen_ = false;      // desktop fullscreen now
    bool minimized_ = false;       // iconified: the loop stops simulating and drawing
    int swapInterval_ = 0;         // accepted by the driver
    uint8_t movementKeys_ = 0;     // bits of the movement keys down (kKeyRight ..), from key events
    bool axesHeld_ = false;        // some source gave the axes at the last pump (they centre on release)
    bool textInput_ = false;       // SDL text input is on (a text field has the keyboard)
    bool layoutValid_ = false;     // layout_ matches the world for this pump
    bool steeringScene_ = false;   // something read the axes lately
    uint64_t axisReadsSeen_ = 0;   // the input's axis read count at the last pump
    uint64_t steerFrame_ = 0;      // world frame at which the axes were last seen read
    UiLayout layout_;              // the interface as it is now, for hit tests
    UiPointer ui_;                 // presses on buttons and text fields, and the keyboard focus
    TouchControls touch_;          // mouse and fingers: which of the interface and the joystick each drives
    GamepadState gamepads_;        // game controllers
};

} // namespace eng
