// Entering a scene in a real window: the frame that loads it shows nothing new, and the first frame
// shown is drawn after the scene's first frame has run, so the player never sees it half set up (the
// hangar with its shop panels not yet parked, the result screen before its figures are filled in).
#include "app/frame_step.h"
#include "app/session.h"
#include "engine/core/template_library.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_layout.h"
#include "engine/render/window.h"
#include "engine/ui/widgets.h"
#include "tests/support/game_session.h"
#include "tests/support/shipped_profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 1280, kHeight = 720;

class SceneEntry : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        session = test_support::windowedGame(5);
        ASSERT_TRUE(session);
        test_support::shippedFirstStart(session->store(), session->world().random());
        window = test_support::windowFor(kWidth, kHeight);
        ASSERT_TRUE(window);
        step = std::make_unique<app::FrameStep>(*session, *window, now);
    }
    void TearDown() override {
        step.reset();
        window.reset();
        session.reset();
    }
    app::FrameStep::Result run() {
        now += 1.0 / 60.0;
        return step->run(now);
    }
    // Interface elements of the last drawn frame whose label reads `text` and reach into the window.
    int shownLabels(const std::string& text) const {
        int n = 0;
        for (const eng::UiElement& e : window->renderer().layout().elements())
            if (e.label && e.label->text == text && e.max.x > 0.f && e.max.y > 0.f && e.min.x < kWidth &&
                e.min.y < kHeight)
                ++n;
        return n;
    }

    std::unique_ptr<app::Session> session;
    std::unique_ptr<eng::Window> window;
    std::unique_ptr<app::FrameStep> step;
    double now = 100.0; // seconds on the test's own clock
};

TEST_F(SceneEntry, TheLoadingFrameIsHeldAndTheHangarFirstShowsWithItsShopsParked) {
    std::string error;
    ASSERT_TRUE(session->world().loadSceneNow("Reward", &error)) << error;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(run(), app::FrameStep::Result::Drawn);
    session->world().loadScene("Menu"); // as the HANGAR button asks for it
    const uint64_t texts = window->renderer().textCache().rasterizations();
    const app::FrameStep::Result loading = run();
    EXPECT_EQ(loading, app::FrameStep::Result::Held) << "the frame that loads the hangar";
    if (loading == app::FrameStep::Result::Drawn) {
        EXPECT_EQ(shownLabels("UPGRADES"), 0) << "shown half set up";
    }
    EXPECT_EQ(session->world().sceneName(), "Menu");
    EXPECT_EQ(window->renderer().textCache().rasterizations(), texts) << "no text made for a frame not shown";
    ASSERT_EQ(run(), app::FrameStep::Result::Drawn);
    EXPECT_EQ(shownLabels("BATTLE!"), 1) << "the main panel";
    EXPECT_EQ(shownLabels("UPGRADES"), 0) << "the hull shop is parked before the hangar is first shown";
    EXPECT_EQ(shownLabels("BACK"), 0) << "so are the other shops";
    EXPECT_EQ(run(), app::FrameStep::Result::Drawn) << "and the frames after it are shown";
}

TEST_F(SceneEntry, FramesThatLoadNothingAreAllShown) {
    std::string error;
    ASSERT_TRUE(session->world().loadSceneNow("Menu", &error)) << error;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(run(), app::FrameStep::Result::Drawn) << "frame " << i;
    const eng::World& world = session->world();
    EXPECT_TRUE(app::showsFrame(world, world.scenesLoaded()));
    EXPECT_FALSE(app::showsFrame(world, world.scenesLoaded() - 1));
}

// The hangar reads the course's scenes ahead, one a frame once it has been shown a few frames, so the
// battle's loading frame finds its file compiled; each session reads into its own library.
TEST_F(SceneEntry, TheCourseIsReadAheadOneSceneAFrameAfterTheHangarsFirstFrames) {
    std::string error;
    ASSERT_TRUE(session->world().loadSceneNow("Menu", &error)) << error;
    auto other = test_support::headlessGame(5);
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->world().loadSceneNow("Menu", &error)) << error;
    const eng::TemplateLibrary& library = session->world().templates();
    const size_t before = library.scenesCompiled();
    for (uint64_t i = 0; i < app::ScenesAhead::kAfterFrames; ++i) {
        ASSERT_EQ(run(), app::FrameStep::Result::Drawn);
        EXPECT_EQ(library.scenesCompiled(), before) << "read during the hangar's first frames, frame " << i;
    }
    size_t frames = 0;
    for (; frames < 20 && !session->scenesAhead().done(); ++frames) {
        const size_t was = library.scenesCompiled();
        ASSERT_EQ(run(), app::FrameStep::Result::Drawn);
        EXPECT_LE(library.scenesCompiled(), was + 1) << "more than one scene read in a frame";
    }
    EXPECT_TRUE(session->scenesAhead().done());
    EXPECT_EQ(library.scenesCompiled(), before + 5) << "the two matches' scenes, the battles and the result screen";
    EXPECT_EQ(other->world().templates().scenesCompiled(), 1u) << "another session's library was read into";
    const size_t ahead = library.scenesCompiled();
    session->world().loadScene("1");
    EXPECT_EQ(run(), app::FrameStep::Result::Held);
    EXPECT_EQ(session->world().sceneName(), "1");
    EXPECT_EQ(library.scenesCompiled(), ahead) << "the battle's file was compiled again as it loaded";
}

TEST_F(SceneEntry, AScenePastTheCourseReadsNothingAhead) {
    std::string error;
    ASSERT_TRUE(session->world().loadSceneNow("benchPlain", &error)) << error;
    const size_t before = session->world().templates().scenesCompiled();
    for (int i = 0; i < 12; ++i) ASSERT_EQ(run(), app::FrameStep::Result::Drawn);
    EXPECT_EQ(session->world().templates().scenesCompiled(), before);
    EXPECT_FALSE(session->scenesAhead().done());
}

} // namespace
