#pragma once
// The game in its window: the frame loop (input, simulation, drawing, pacing, pause while minimised)
// and the screenshot run. The window's size and fullscreen state are written back to window.json
// when the loop ends, so the next launch opens the same way.
#include "app/window_state.h"
#include "engine/render/window.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace app {

class Session;

// What the command line asked of the window.
struct WindowRequest {
    std::string profile;     // --profile ("" = the default one in the data folder)
    std::string windowed;    // --windowed "WxH", already checked; "" when not given
    bool fullscreen = false; // --fullscreen
    int fpsCap = -1;         // --fps-cap; -1 when not given
    bool oneShot = false;    // --screenshot / --bench-frames: a fixed size, nothing remembered
};

// How the window opens: --windowed / --fullscreen, else as it was left (window.json), else 1280 x 720.
// Screenshots and timings open at their given or default size, without vsync, and remember nothing,
// so they do not depend on how the player last left the window.
struct WindowPlan {
    eng::WindowOptions options;        // what to open
    std::string statePath;             // window.json to read and write; "" for none
    std::optional<WindowState> saved;  // what window.json held (none: missing or broken)
    std::string stateNote;             // a log line about a window.json that was ignored
};
WindowPlan planWindow(const WindowRequest& request);

struct WindowLoopOptions {
    int fpsCap = -1;                   // -1 vsync (60 by the clock when refused), 0 uncapped, N a second
    std::string statePath;             // window.json to write at the end; "" remembers nothing
    std::optional<WindowState> saved;  // what it holds now (not rewritten when the window ends the same)
    int64_t maxFrames = -1;            // stop after this many frames drawn (tests); -1 runs until closed
    // Called once the first frame has been drawn and handed to the display, before anything else runs
    // or is torn down (--startup-stamp times the start up to here).
    std::function<void()> firstFrameShown;
};

// Runs until the window closes (or maxFrames). Returns the process exit code.
int runWindow(Session& session, eng::Window& window, const WindowLoopOptions& options);

// Renders `frames` frames of 1/60 s with the game running, then saves the last one as a PNG at `path`.
int runScreenshot(Session& session, eng::Window& window, const std::string& path, int64_t frames);

// The window's state as it is now, for window.json.
WindowState currentWindowState(const eng::Window& window);

} // namespace app
