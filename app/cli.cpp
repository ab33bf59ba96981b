#include "app/cli.h"

#include "app/bench_frames.h"
#include "app/console.h"
#include "app/content_check.h"
#include "app/hitch_report.h"
#include "app/session.h"
#include "app/simulate.h"
#include "app/window_loop.h"
#include "app/window_state.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "game/art/meshes.h"
#include "game/art/sprite_art.h"
#ifdef __EMSCRIPTEN__
#include "web/browser_game.h"
#endif

#include <CLI/CLI.hpp>
#include <SDL.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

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
// thing to say is how to run headless. A display whose graphics cannot start is a different fault,
// and --headless is no answer to it.
std::unique_ptr<eng::Window> openWindow(const eng::WindowOptions& options) {
    std::string error;
    eng::WindowFailure failure = eng::WindowFailure::None;
    auto window = eng::Window::open(options, &error, &failure);
    if (!window) {
        for (char& c : error)
            if (c == '\n' || c == '\r') c = ' '; // the advice stays one line
        if (failure == eng::WindowFailure::NoDisplay)
            std::fprintf(stderr,
                         "broadside: no display available (%s). To play without a window, run: broadside --headless "
                         "--console\n",
                         error.c_str());
        else
            std::fprintf(stderr,
                         "broadside: a display is there, but the graphics cannot start (%s). The game needs OpenGL "
                         "3.3, or OpenGL ES 3.0 with BROADSIDE_GLES=1; check the graphics driver.\n",
                         error.c_str());
        return window;
    }
    // The game's ships, captains, effects and icons, built or painted when first drawn.
    game::art::addMeshes(window->renderer().meshLibrary());
    game::art::addSprites(window->renderer().spriteLibrary());
    return window;
}

// A start that cannot go on: the reason on standard error, and on screen when a player is looking at
// a window (not for screenshots and timings, which nobody watches).
int cannotStart(const std::string& why, bool onScreen) {
    std::fprintf(stderr, "broadside: cannot start: %s\n", why.c_str());
    if (onScreen) {
        const std::string text = "Broadside cannot start:\n\n" + why;
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Broadside", text.c_str(), nullptr);
    }
    return 1;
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
    cli.add_option("--pilot", o.pilot, "With --simulate: expert (default) or novice plays the ship")
        ->check(CLI::IsMember({"expert", "novice"}));
    auto* seed = cli.add_option("--seed", o.seed, "Seed of the random numbers (replays exactly)");
    cli.add_option("--profile", o.profile, "Profile database (default: profile.db in your data folder)");
    cli.add_option("--content", o.content, "Content folder (default: found beside the executable)");
    cli.add_option("--log", o.logFile, "Append the diagnostic log to this file");
    cli.add_flag("--log-stderr", o.logStderr, "Copy the diagnostic log to standard error");
    cli.add_option("--lang", o.lang, "System language to use (ru, ar, fr, vi, pt, en, ...)");
    cli.add_option("--scene", o.scene, "Scene to start in")->default_str("firstScene");
    std::string screenshot; // PNG to write after --frames frames in a window
    cli.add_option("--screenshot", screenshot, "Render --frames N frames (default 1) in a window, save the last as this PNG");
    std::vector<std::string> before; // console lines run before the screenshot's frames
    cli.add_option("--before", before,
                   "With --screenshot: run this console line first (repeatable, in order), e.g. \"press b_ships\"");
    cli.set_version_flag("--version", std::string("broadside ") + BROADSIDE_VERSION, "Print the version and exit");
    std::string windowed; // "WxH" from --windowed
    auto* windowedOpt = cli.add_option("--windowed", windowed, "Open in a window of W x H (e.g. 1280x720)")
                            ->check([](const std::string& s) {
                                int w = 0, h = 0;
                                return parseWindowSize(s, &w, &h);
                            });
    bool fullscreen = false; // --fullscreen
    cli.add_flag("--fullscreen", fullscreen, "Open fullscreen (Alt+Enter or F11 toggles it while playing)")
        ->excludes(windowedOpt);
    int fpsCap = -1; // --fps-cap; -1 follows vsync
    cli.add_option("--fps-cap", fpsCap, "Frames a second at most; 0 for no cap (default: the display's vsync)")
        ->check(CLI::Range(0, 1000));
    int64_t benchFrames = 0; // frames to time in a window, then print their figures as JSON
    cli.add_option("--bench-frames", benchFrames,
                   "Render N frames of the starting scene and of a plain reference scene, print the median and "
                   "90th-percentile frame times (ms) as one JSON line, exit")
        ->check(CLI::Range(int64_t{1}, int64_t{1'000'000}));
    std::string hitchScene; // --hitch-report: the scenes entered in turn and timed
    cli.add_option("--hitch-report", hitchScene,
                   "Play the starting scene for 2 s, then enter each of these scenes in turn (SCENE[,SCENE...]) and "
                   "print the time of each of the next --frames N frames (default 120) in it, their median and "
                   "longest (ms), one JSON line per scene, exit");
    bool startupStamp = false; // one frame in the window, then print when it was on screen
    cli.add_flag("--startup-stamp", startupStamp,
                 "Show the first frame, wait for the GPU, print the steady clock then (ns) as one JSON line, "
                 "exit (for timing start-up)");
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
    if (o.headless && (!windowed.empty() || fullscreen || fpsCap >= 0)) {
        std::fprintf(stderr, "broadside: --windowed, --fullscreen and --fps-cap need a window; leave out --headless\n");
        return 2;
    }
    if ((!screenshot.empty() || benchFrames > 0 || startupStamp || !hitchScene.empty()) && o.headless) {
        std::fprintf(stderr, "broadside: --screenshot, --bench-frames, --hitch-report and --startup-stamp need a window; "
                             "leave out --headless\n");
        return 2;
    }
    // A screenshot needs no screen: without a display it renders offscreen.
    if ((!screenshot.empty() || benchFrames > 0 || !hitchScene.empty()) && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER"))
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
    WindowPlan plan;
    if (!o.headless) {
        if (!eng::Window::displayNamed()) {
            // Said before anything is read or created, the data folder included.
            std::fprintf(stderr, "broadside: no display available (DISPLAY is not set). To play without a window, "
                                 "run: broadside --headless --console\n");
            return 2;
        }
        WindowRequest request;
        request.profile = o.profile;
        request.windowed = windowed;
        request.fullscreen = fullscreen;
        request.fpsCap = fpsCap;
        request.oneShot = !screenshot.empty() || benchFrames > 0 || startupStamp || !hitchScene.empty();
        plan = planWindow(request);
        window = openWindow(plan.options);
        if (!window) return 2;
    }

    std::string error;
    auto session = Session::create(o, &error);
    if (!session) {
        std::fprintf(stderr, "broadside: %s\n", error.c_str());
        return 1;
    }
    if (!plan.stateNote.empty()) session->log().line(plan.stateNote);
    const bool watched = !o.headless && screenshot.empty() && benchFrames == 0 && !startupStamp && hitchScene.empty();
    // Every scene of the course is checked now, so a missing or broken file stops the start with its
    // name rather than leaving a blank screen later.
    if (!checkCourseContent(session->world().templates(), o.scene, &error)) return cannotStart(error, watched);
    if (!session->world().loadSceneNow(o.scene, &error)) return cannotStart(error, watched);
    if (o.console) return runConsole(*session);
    if (o.simulate > 0) return simulate(*session, o.simulate, std::cout);
    if (o.headless) return runHeadlessFrames(*session, o.frames);
    if (benchFrames > 0) return runBenchFrames(*session, *window, benchFrames, std::cout);
    if (!hitchScene.empty()) return runHitchReport(*session, *window, hitchScene, o.frames > 0 ? o.frames : 120, std::cout);
    if (!screenshot.empty()) {
        // Sets the screen up (opens a window, levels up) the way a driver would, through the console.
        Console console(session->world());
        for (const std::string& line : before) {
            const std::string answer = console.execute(line);
            const nlohmann::json parsed = nlohmann::json::parse(answer, nullptr, false);
            if (!parsed.is_object() || !parsed.value("ok", false)) {
                std::fprintf(stderr, "broadside: --before \"%s\": %s\n", line.c_str(), answer.c_str());
                return 1;
            }
        }
        return runScreenshot(*session, *window, screenshot, o.frames > 0 ? o.frames : 1);
    }
#ifdef __EMSCRIPTEN__
    // In a page the browser runs the frames; main returns and the game goes on.
    return runInBrowser(std::move(session), std::move(window));
#endif
    WindowLoopOptions loop;
    loop.fpsCap = fpsCap;
    loop.statePath = plan.statePath;
    loop.saved = plan.saved;
    if (startupStamp) {
        // The real frame loop, stopped after its first frame, which is waited for and stamped before
        // the loop closes the sound device and the window (closing is not part of starting).
        loop.maxFrames = 1;
        loop.firstFrameShown = [&window] {
            window->renderer().finish();
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
            std::cout << "{\"first_frame_steady_ns\":" << ns << "}" << std::endl;
        };
        return runWindow(*session, *window, loop);
    }
    return runWindow(*session, *window, loop);
}

} // namespace app
