#include "app/cli.h"

#include "app/console.h"
#include "app/session.h"
#include "app/simulate.h"
#include "engine/audio/mixer.h"
#include "engine/render/window.h"

#include <CLI/CLI.hpp>
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>

namespace app {

namespace {

int runHeadlessFrames(Session& s, int64_t frames) {
    for (int64_t i = 0; i < frames; ++i) s.world().frame(1.f / 60.f);
    return 0;
}

int runConsole(Session& s) {
    Console console(s.world());
    console.eventsSince = [&s] { return s.analyticsEventsSince(); };
    console.run(std::cin, std::cout);
    return 0;
}

// The window comes first, before the profile is touched or content read: without a display the one
// thing to say is how to run headless.
std::unique_ptr<eng::Window> openWindow() {
    std::string error;
    auto window = eng::Window::open("Broadside", 1280, 720, &error);
    if (!window) {
        for (char& c : error)
            if (c == '\n' || c == '\r') c = ' '; // the advice stays one line
        std::fprintf(stderr,
                     "broadside: no display available (%s). To play without a window, run: broadside --headless "
                     "--console\n",
                     error.c_str());
    }
    return window;
}

// Renders `frames` frames of 1/60 s with the game running, then saves the last one as a PNG.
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

int runWindow(Session& s, std::unique_ptr<eng::Window> window) {
    // Without a sound device the game plays on in silence.
    std::string audioError;
    std::unique_ptr<eng::Mixer> mixer = eng::Mixer::open(&audioError);
    if (mixer) s.world().audio().sink = mixer.get();
    else s.log().line("audio: " + audioError + "; playing without sound");
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (window->pump(s.world())) {
        const auto now = Clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (dt > 0.25f) dt = 0.25f; // a stall (window dragged, debugger) is not replayed as game time
        s.world().frame(dt);
        if (mixer) mixer->setGlobalVolume(s.world().audio().globalVolume);
        window->present(s.world());
    }
    s.world().audio().sink = nullptr;
    return 0;
}

} // namespace

int runBroadside(int argc, char** argv) {
    Options o;
    CLI::App cli{"Broadside: an arcade naval battle"};
    cli.add_flag("--headless", o.headless, "Run without a window or sound device");
    cli.add_flag("--console", o.console, "With --headless: read commands from standard input, answer in JSON lines");
    cli.add_option("--frames", o.frames, "With --headless: run this many frames of 1/60 s, then exit")
        ->check(CLI::Range(int64_t{0}, int64_t{100'000'000}));
    cli.add_option("--simulate", o.simulate,
                   "With --headless: play N battles with an autopilot, one JSON line each, then a summary")
        ->check(CLI::Range(int64_t{1}, int64_t{1'000'000}));
    auto* seed = cli.add_option("--seed", o.seed, "Seed of the random numbers (replays exactly)");
    cli.add_option("--profile", o.profile, "Profile database (default: profile.db in your data folder)");
    cli.add_option("--content", o.content, "Content folder (default: found beside the executable)");
    cli.add_option("--log", o.logFile, "Append the diagnostic log to this file");
    cli.add_flag("--log-stderr", o.logStderr, "Copy the diagnostic log to standard error");
    cli.add_option("--lang", o.lang, "System language to use (ru, ar, fr, vi, pt, en, ...)");
    cli.add_option("--scene", o.scene, "Scene to start in")->default_str("firstScene");
    std::string screenshot; // PNG to write after --frames frames in a window
    cli.add_option("--screenshot", screenshot, "Render --frames N frames (default 1) in a window, save the last as this PNG");
    cli.add_option("--analytics-file", o.analyticsFile,
                   "Append delivered analytics events to this JSON-lines file (default: analytics.jsonl beside the profile)");
    cli.add_option("--analytics-url", o.analyticsUrl, "Post analytics events as JSON batches to this HTTP endpoint");
    cli.add_option("--settings", o.settingsFile, "Settings file (default: settings.json beside the profile)");
    cli.add_option("--set", o.settingsOverrides, "Override one setting for this run: KEY=VALUE (repeatable)")
        ->take_all()
        ->expected(1)
        ->check([](const std::string& s) {
            return s.find('=') == std::string::npos || s.front() == '=' ? std::string("--set takes KEY=VALUE")
                                                                      : std::string();
        });
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    o.seedGiven = seed->count() > 0;
    if (o.console && !o.headless) {
        std::fprintf(stderr, "broadside: --console needs --headless\n");
        return 2;
    }
    if (!screenshot.empty() && o.headless) {
        std::fprintf(stderr, "broadside: --screenshot needs a window; leave out --headless\n");
        return 2;
    }
    // A screenshot needs no screen: without a display it renders offscreen.
    if (!screenshot.empty() && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER"))
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (o.headless && !o.console && o.frames < 0 && o.simulate < 0) {
        std::fprintf(stderr, "broadside: --headless needs --console, --frames N or --simulate N\n");
        return 2;
    }
    // A simulation must not spend a real player's gold: it keeps its profile in memory unless told.
    if (o.simulate > 0 && o.profile.empty()) o.profile = ":memory:";
    if (o.headless) {
        // Headless never touches a display or sound card.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    std::unique_ptr<eng::Window> window;
    if (!o.headless) {
        window = openWindow();
        if (!window) return 2;
    }

    std::string error;
    auto session = Session::create(o, &error);
    if (!session) {
        std::fprintf(stderr, "broadside: %s\n", error.c_str());
        return 1;
    }
    if (!session->world().loadSceneNow(o.scene, &error)) {
        std::fprintf(stderr, "broadside: cannot start: %s\n", error.c_str());
        return 1;
    }
    if (o.console) return runConsole(*session);
    if (o.simulate > 0) return simulate(*session, o.simulate, std::cout);
    if (o.headless) return runHeadlessFrames(*session, o.frames);
    if (!screenshot.empty()) return runScreenshot(*session, *window, screenshot, o.frames > 0 ? o.frames : 1);
    return runWindow(*session, std::move(window));
}

} // namespace app
