#include "app/window_loop.h"

#include "app/frame_pacer.h"
#include "app/session.h"
#include "engine/audio/clip_library.h"
#include "engine/audio/mixer.h"
#include "engine/render/window.h"
#include "game/art/clip_synth.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

// A stall (window dragged, debugger) is not replayed as game time.
constexpr float kLongestFrame = 0.25f;
// While minimised the loop sleeps on the event queue; it wakes this often (milliseconds) anyway.
constexpr int kMinimizedWaitMs = 250;

void remember(const WindowLoopOptions& options, const eng::Window& window, eng::Log& log) {
    if (options.statePath.empty()) return;
    const WindowState now = currentWindowState(window);
    if (options.saved && now == *options.saved) return;
    std::string error;
    if (!saveWindowState(options.statePath, now, &error)) log.line(error + "; the window will open as before");
}

} // namespace

WindowPlan planWindow(const WindowRequest& r) {
    WindowPlan plan;
    plan.options.fpsCap = r.oneShot ? 0 : r.fpsCap;
    WindowState state;
    if (!r.oneShot) {
        plan.statePath = windowStatePath(r.profile.empty() ? defaultProfilePath() : r.profile);
        std::string error;
        switch (loadWindowState(plan.statePath, &state, &error)) {
        case WindowStateRead::Loaded: plan.saved = state; break;
        case WindowStateRead::Missing: break;
        case WindowStateRead::Broken: plan.stateNote = error + "; ignored, the window opens at its default size"; break;
        }
    }
    if (!r.windowed.empty()) {
        WindowState given = state;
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
    // Without a sound device the game plays on in silence.
    std::string audioError;
    eng::ClipLibrary clips;
    game::art::addClips(clips);
    std::unique_ptr<eng::Mixer> mixer = eng::Mixer::open(clips, &audioError);
    if (mixer) {
        s.world().audio().sink = mixer.get();
        const char* driver = SDL_GetCurrentAudioDriver();
        s.log().line(std::string("audio: playing through ") + (driver ? driver : "the default device"));
    } else {
        s.log().line("audio: " + audioError + "; playing without sound");
    }

    FramePacer pacer(options.fpsCap, window.swapInterval());
    if (options.fpsCap < 0 && window.swapInterval() == 0)
        s.log().line("display: vsync was refused; frames are paced at 60 a second by the clock");
    auto last = Clock::now();
    int64_t drawn = 0;
    while (window.pump(s.world())) {
        if (window.minimized()) {
            // Nothing is simulated or drawn, and sounds go quiet, until the window comes back; the
            // time spent away is not played afterwards.
            if (mixer) mixer->setGlobalVolume(0.f);
            window.waitForEvents(kMinimizedWaitMs);
            last = Clock::now();
            pacer.restart();
            continue;
        }
        const auto now = Clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (dt > kLongestFrame) dt = kLongestFrame;
        s.world().frame(dt);
        if (mixer) mixer->follow(s.world().audio());
        window.present(s.world());
        if (options.maxFrames >= 0 && ++drawn >= options.maxFrames) break;
        const double wait = pacer.frameEnded(seconds(Clock::now()));
        if (pacer.takeFallbackNotice())
            s.log().line("display: the swap does not wait for vsync here; frames are paced at 60 a second");
        if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    s.world().audio().sink = nullptr;
    remember(options, window, s.log());
    return 0;
}

int runScreenshot(Session& s, eng::Window& window, const std::string& path, int64_t frames) {
    for (int64_t i = 0; i < frames; ++i) {
        window.pump(s.world());
        s.world().frame(1.f / 60.f);
        window.render(s.world());
        if (i + 1 == frames) {
            std::string error;
            if (!window.screenshot(path, &error)) {
                std::fprintf(stderr, "broadside: %s\n", error.c_str());
                return 1;
            }
        }
        window.swap();
    }
    return 0;
}

} // namespace app
