/*
 * Decides how the game's window opens, runs the frame loop until it closes, and stores the
 * window's state at the end. planWindow merges the command line with the stored state; its
 * statePath and saved values have counterparts in WindowLoopOptions, which runWindow passes to
 * remember once the loop is over. Inside the loop FrameStep plays and draws while FramePacer says
 * how long to sleep, both fed from one steady clock. runScreenshot uses neither and advances the
 * world by a fixed 1/60 s per frame.
 */
#include "app/window_loop.h"

#include "app/frame_pacer.h"
#include "app/frame_step.h"
#include "app/session.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

// Counted from the clock's own epoch, so only the difference between two readings means anything.
// A steady clock never runs backwards when the system time is changed.
double seconds(Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

// While minimised the loop sleeps on the event queue; it wakes this often (milliseconds) anyway.
constexpr int kMinimizedWaitMs = 250;

// Skips the write when the state equals what was loaded. After a missing or broken file `saved` is
// empty, so even the default state is written. A failed write is logged and leaves the exit code
// alone.
void remember(const WindowLoopOptions& options, const eng::Window& window, eng::Log& log) {
    if (options.statePath.empty()) return;
    const WindowState now = currentWindowState(window);
    if (options.saved && now == *options.saved) return;
    std::string error;
    if (!saveWindowState(options.statePath, now, &error)) log.line(error + "; the window will open as before");
}

} // namespace

// Builds the state in layers, each overriding the last: defaults, window.json, --windowed,
// --fullscreen. With 1600x900 fullscreen stored, --windowed 1280x720 gives a 1280x720 window that
// is not fullscreen.
WindowPlan planWindow(const WindowRequest& r) {
    WindowPlan plan;
    plan.options.fpsCap = r.oneShot ? 0 : r.fpsCap;
    WindowState state;
    if (!r.oneShot) {
        plan.statePath = windowStatePath(r.profile.empty() ? defaultProfilePath() : r.profile);
        std::string error;
        switch (loadWindowState(plan.statePath, &state, &error)) {
        // `saved` keeps the file's own values, not the flags applied below, so a size given by
        // flag counts as a change when the loop ends.
        case WindowStateRead::Loaded: plan.saved = state; break;
        case WindowStateRead::Missing: break;
        case WindowStateRead::Broken: plan.stateNote = error + "; ignored, the window opens at its default size"; break;
        }
    }
    if (!r.windowed.empty()) {
        WindowState given = state;
        // Parsed into a copy, so a refused text leaves the size as it was.
        if (parseWindowSize(r.windowed, &given.width, &given.height).empty()) state = given;
        state.fullscreen = false;
    }
    if (r.fullscreen) state.fullscreen = true;
    plan.options.width = state.width;
    plan.options.height = state.height;
    plan.options.fullscreen = state.fullscreen;
    return plan;
}

WindowState currentWindowState(const eng::Window& window) {
    WindowState s;
    s.width = window.windowedSize().x;
    s.height = window.windowedSize().y;
    s.fullscreen = window.fullscreen();
    // A size the next launch would refuse is clamped into range instead.
    s.width = std::clamp(s.width, kMinWindowWidth, kMaxWindowWidth);
    s.height = std::clamp(s.height, kMinWindowHeight, kMaxWindowHeight);
    return s;
}

int runWindow(Session& s, eng::Window& window, const WindowLoopOptions& options) {
    FrameStep step(s, window, seconds(Clock::now()));
    step.restart(seconds(Clock::now())); // the first frame's time starts once the sound device is open
    FramePacer pacer(options.fpsCap, window.swapInterval());
    if (options.fpsCap < 0 && window.swapInterval() == 0)
        s.log().line("display: vsync was refused; frames are paced at 60 a second by the clock");
    int64_t drawn = 0;
    for (;;) {
        const FrameStep::Result result = step.run(seconds(Clock::now()));
        if (result == FrameStep::Result::Closed) break;
        if (result == FrameStep::Result::Paused) {
            // Sleeps on the event queue until the window comes back; the time away is not played.
            window.waitForEvents(kMinimizedWaitMs);
            // The pacer restarts along with the step, so neither measures across the pause.
            step.restart(seconds(Clock::now()));
            pacer.restart();
            continue;
        }
        if (result == FrameStep::Result::Drawn) {
            if (++drawn == 1 && options.firstFrameShown) options.firstFrameShown();
            // Tested after the count, so firstFrameShown has already been called even when
            // maxFrames is 1.
            if (options.maxFrames >= 0 && drawn >= options.maxFrames) break;
        }
        const double wait = pacer.frameEnded(seconds(Clock::now()));
        if (pacer.takeFallbackNotice())
            s.log().line("display: the swap does not wait for vsync here; frames are paced at 60 a second");
        if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    // Both ways out of the loop lead here, while the window still exists to be asked for its
    // state.
    remember(options, window, s.log());
    return 0;
}

int runScreenshot(Session& s, eng::Window& window, const std::string& path, int64_t frames) {
    for (int64_t i = 0; i < frames; ++i) {
        window.pump(s.world());
        s.world().frame(1.f / 60.f);
        window.render(s.world());
        // The last frame is saved before its swap, since a swap may leave the drawn buffer's
        // contents undefined.
        if (i + 1 == frames) {
            std::string error;
            if (!window.screenshot(path, &error)) {
                std::fprintf(stderr, "broadside: %s\n", error.c_str());
                return 1;
            }
        }
        window.swap();
        // The offscreen driver's swap never waits for the GPU: without this, hundreds of queued frames
        // pile up in memory (1.7 GB after 600 frames).
        window.renderer().finish();
    }
    return 0;
}

} // namespace app
