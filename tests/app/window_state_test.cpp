// The window's remembered state (window.json), the --windowed size rule, how the window is planned
// from the command line and the file, the loop writing the state back, and frame pacing decisions.
#include "app/frame_pacer.h"
#include "app/session.h"
#include "app/window_loop.h"
#include "app/window_state.h"
#include "engine/render/window.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

using test_support::TempDir;

// These tests follow the window's size and mode through one cycle: text or file is parsed,
// planWindow merges it with the request, runWindow saves what it ended with, and a later plan
// reads that back. Every path to the state file is derived from a profile path or a TempDir, so
// tests share no files. The pacing tests open no window; they feed FramePacer made-up clock times
// and check the wait it returns.
void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

struct SizeCase {
    const char* text;
    bool ok;
    int width, height; // when ok
};

// Both bounds are inclusive: width 320 to 7680, height 240 to 4320. Most refusals miss by one
// pixel or break the form in one place, so a failure points at a single rule.
TEST(WindowSize, OnlyWxHInsideTheRangeIsAccepted) {
    const SizeCase cases[] = {
        {"1280x720", true, 1280, 720},   {"320x240", true, 320, 240},  {"7680x4320", true, 7680, 4320},
        {"1920X1080", true, 1920, 1080}, {"319x240", false, 0, 0},     {"320x239", false, 0, 0},
        {"7681x720", false, 0, 0},       {"1280x4321", false, 0, 0},   {"1280*720", false, 0, 0},
        {"x720", false, 0, 0},           {"1280x", false, 0, 0},       {"-1280x720", false, 0, 0},
        {"99999999999x1", false, 0, 0},  {"1280x720x3", false, 0, 0},  {"", false, 0, 0},
        {" 1280x720", false, 0, 0},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.text);
        // No accepted size can be -1, so finding it afterwards proves the parser did not write to
        // the output.
        int w = -1, h = -1;
        const std::string error = app::parseWindowSize(c.text, &w, &h);
        EXPECT_EQ(error.empty(), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
        } else {
            EXPECT_EQ(w, -1) << "untouched on a refusal";
            EXPECT_NE(error.find("320..7680"), std::string::npos) << "the rule is spelt out: " << error;
        }
    }
}

TEST(WindowStateFile, SavesAtomicallyAndReadsBack) {
    TempDir dir;
    const std::string path = app::windowStatePath((dir.path() / "profile.db").string());
    EXPECT_EQ(fs::path(path).filename(), "window.json");
    // An empty path is how "do not remember" is expressed; the one-shot plan below uses it too.
    EXPECT_EQ(app::windowStatePath(":memory:"), "") << "a profile in memory remembers nothing";
    std::string error;
    app::WindowState read;
    // A first launch has no file, and that must be distinguishable from a damaged one, which
    // carries a message.
    EXPECT_EQ(app::loadWindowState(path, &read, &error), app::WindowStateRead::Missing);
    const app::WindowState saved{1600, 900, true};
    ASSERT_TRUE(app::saveWindowState(path, saved, &error)) << error;
    // A leftover .tmp would mean the final rename step did not happen.
    EXPECT_FALSE(fs::exists(path + ".tmp")) << "the temporary file became the real one";
    ASSERT_EQ(app::loadWindowState(path, &read, &error), app::WindowStateRead::Loaded) << error;
    EXPECT_EQ(read, saved);
    // Overwriting replaces the whole file.
    ASSERT_TRUE(app::saveWindowState(path, {800, 600, false}, &error));
    ASSERT_EQ(app::loadWindowState(path, &read, &error), app::WindowStateRead::Loaded);
    EXPECT_EQ(read, (app::WindowState{800, 600, false}));
    // A folder that cannot be written to fails with a reason, and nothing is half written.
    EXPECT_FALSE(app::saveWindowState((dir.path() / "missing" / "window.json").string(), saved, &error));
    EXPECT_NE(error.find("window state"), std::string::npos) << error;
}

TEST(WindowStateFile, ABrokenFileIsIgnoredWithAReason) {
    TempDir dir;
    const fs::path path = dir.path() / "window.json";
    // The cases cover wrong shape, wrong type, a missing key, a fraction, values out of range and
    // raw bytes. The one with 5000 leading spaces is still valid JSON, so it has to be refused for
    // its length. The last needs an explicit length because its first byte is NUL.
    const std::string cases[] = {
        "not json at all",
        "[1280, 720]",
        R"({"width": "big", "height": 720})",
        R"({"width": 1280})",
        R"({"width": 1280.5, "height": 720})",
        R"({"width": 100, "height": 100})",
        R"({"width": 1280, "height": 99999999999999999999})",
        R"({"width": -1280, "height": 720})",
        R"({"width": 1280, "height": 720, "fullscreen": "yes"})",
        std::string(5000, ' ') + R"({"width": 1280, "height": 720})",
        std::string("\0\xff\xfe", 3),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        // The stream is a temporary, so the file is flushed and closed before the load, and each
        // case truncates the one before.
        write(path, text);
        // The starting values are valid but unlike any case, so a partial write from a half-parsed
        // file would show.
        app::WindowState state{1024, 768, true};
        std::string error;
        EXPECT_EQ(app::loadWindowState(path.string(), &state, &error), app::WindowStateRead::Broken);
        EXPECT_EQ(state, (app::WindowState{1024, 768, true})) << "left as it was";
        EXPECT_NE(error.find(path.string()), std::string::npos) << "the message names the file: " << error;
    }
}

TEST(WindowPlan, FlagsOverTheRememberedStateOverTheDefaults) {
    TempDir dir;
    const std::string profile = (dir.path() / "profile.db").string();
    app::WindowRequest r;
    r.profile = profile;
    // Nothing has been saved yet, so the size comes from the defaults and saved stays empty.
    app::WindowPlan p = app::planWindow(r);
    EXPECT_EQ(p.options.width, 1280);
    EXPECT_EQ(p.options.height, 720);
    EXPECT_FALSE(p.options.fullscreen);
    EXPECT_FALSE(p.saved.has_value());

    std::string error;
    ASSERT_TRUE(app::saveWindowState(app::windowStatePath(profile), {1000, 700, true}, &error));
    p = app::planWindow(r);
    EXPECT_EQ(p.options.width, 1000);
    EXPECT_TRUE(p.options.fullscreen) << "opens as it was left";
    ASSERT_TRUE(p.saved.has_value());

    // The remembered state is 1000x700 fullscreen, so this flag has to override the mode as well
    // as the size.
    r.windowed = "900x500";
    p = app::planWindow(r);
    EXPECT_EQ(p.options.width, 900);
    EXPECT_EQ(p.options.height, 500);
    EXPECT_FALSE(p.options.fullscreen) << "--windowed means a window";

    // The flag is cleared first, otherwise 900x500 could hide whether the file was consulted.
    r.windowed.clear();
    r.oneShot = true; // a screenshot
    p = app::planWindow(r);
    EXPECT_EQ(p.options.width, 1280) << "screenshots do not depend on how the player left the window";
    // With no path there is nowhere to write, so a one-shot run cannot overwrite the player's
    // state.
    EXPECT_EQ(p.statePath, "");
    EXPECT_EQ(p.options.fpsCap, 0) << "and do not wait for vsync";

    r.oneShot = false;
    // A damaged file must not stop the launch: the plan falls back to 1280 wide and explains
    // itself in stateNote.
    write(app::windowStatePath(profile), "{broken");
    p = app::planWindow(r);
    EXPECT_EQ(p.options.width, 1280);
    EXPECT_NE(p.stateNote.find("ignored"), std::string::npos) << p.stateNote;
}

TEST(WindowLoop, TheWindowsStateIsWrittenBackWhenTheLoopEnds) {
    // The last argument 0 keeps a driver the caller already chose. Both variables must be set
    // before SDL starts, since it reads them when choosing a driver.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    TempDir dir;
    app::Options o;
    o.profile = (dir.path() / "profile.db").string();
    o.content = BROADSIDE_CONTENT;
    std::string error;
    auto session = app::Session::create(o, &error);
    ASSERT_TRUE(session) << error;
    ASSERT_TRUE(session->world().loadSceneNow("Menu", &error)) << error;
    app::WindowRequest r;
    r.profile = o.profile;
    r.windowed = "800x600";
    r.fpsCap = 0;
    const app::WindowPlan plan = app::planWindow(r);
    auto window = eng::Window::open(plan.options, &error);
    ASSERT_TRUE(window) << error;
    app::WindowLoopOptions loop;
    loop.fpsCap = 0;
    // The loop does no planning of its own, so the path and the earlier state have to be handed
    // over from the plan.
    loop.statePath = plan.statePath;
    loop.saved = plan.saved;
    // Without a frame limit the loop would wait for someone to close the window.
    loop.maxFrames = 3;
    EXPECT_EQ(app::runWindow(*session, *window, loop), 0);
    EXPECT_EQ(session->world().time().frameCount, 3u);
    app::WindowState read;
    ASSERT_EQ(app::loadWindowState(plan.statePath, &read, &error), app::WindowStateRead::Loaded) << error;
    EXPECT_EQ(read, (app::WindowState{800, 600, false}));
    // The next launch opens so.
    r.windowed.clear();
    // With the flag gone, 800x600 can only come from the file the loop wrote, as the default is
    // 1280x720.
    const app::WindowPlan next = app::planWindow(r);
    EXPECT_EQ(next.options.width, 800);
    EXPECT_EQ(next.options.height, 600);
}

TEST(FramePacer, ACapSpacesFramesAndALateFrameEarnsNoBurst) {
    // A cap of 50 gives a period of 1/50 = 0.020 s. The first frame ends at 10.000 and sets the
    // deadline 10.020; the next deadline is 10.040, so ending at 10.025 leaves 0.015 to wait. At
    // 10.200 the schedule is long past, so a full period is counted from now.
    app::FramePacer p(50, 1);
    EXPECT_FALSE(p.vsyncTrusted()) << "a cap asks for no vsync";
    EXPECT_NEAR(p.frameEnded(10.000), 0.020, 1e-9);
    EXPECT_NEAR(p.frameEnded(10.025), 0.015, 1e-9) << "next deadline 10.040";
    EXPECT_NEAR(p.frameEnded(10.200), 0.020, 1e-9) << "far behind: start afresh, no catching up";
    p.restart();
    EXPECT_NEAR(p.frameEnded(50.0), 0.020, 1e-9);
}

TEST(FramePacer, UncappedNeverWaitsAndRefusedVsyncFallsBackToSixty) {
    app::FramePacer uncapped(0, 0);
    EXPECT_EQ(uncapped.frameEnded(1.0), 0.0);
    EXPECT_EQ(uncapped.frameEnded(1.0001), 0.0);
    // Here vsync was wanted but not granted, so the clock must pace the frames instead of letting
    // them run free.
    app::FramePacer refused(-1, 0);
    EXPECT_NEAR(refused.period(), 1.0 / 60.0, 1e-12);
    EXPECT_GT(refused.frameEnded(1.0), 0.0);
}

TEST(FramePacer, VsyncThatDoesNotWaitIsFoundOutAndReplacedByTheClock) {
    app::FramePacer honest(-1, 1);
    double t = 0.0;
    // The loop runs one frame more than kProbeFrames because n intervals need n + 1 frame ends.
    for (int i = 0; i <= app::FramePacer::kProbeFrames; ++i, t += 1.0 / 60.0) EXPECT_EQ(honest.frameEnded(t), 0.0);
    EXPECT_TRUE(honest.vsyncTrusted());
    EXPECT_FALSE(honest.takeFallbackNotice());

    app::FramePacer liar(-1, -1);
    t = 0.0;
    double waited = 0.0;
    // Time advances 0.0005 s per frame whatever wait is returned, imitating a swap that comes back
    // at once.
    for (int i = 0; i <= app::FramePacer::kProbeFrames; ++i, t += 0.0005) waited += liar.frameEnded(t);
    EXPECT_FALSE(liar.vsyncTrusted()) << "2,000 frames a second: the swap is not waiting";
    EXPECT_TRUE(liar.takeFallbackNotice());
    EXPECT_FALSE(liar.takeFallbackNotice()) << "reported once";
    EXPECT_GT(waited, 0.0) << "from then on the clock paces it";
    EXPECT_NEAR(liar.period(), 1.0 / 60.0, 1e-12);
}

} // namespace
