// A paused world: no physics step and no game time, only the behaviours that run while paused are
// called, what is made meanwhile starts once play goes on, input edges meant for play are dropped,
// and loading a scene ends the pause.
#include "tests/engine/core/test_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using bst::Recorder;
using bst::TestWorld;
using ::testing::ElementsAre;

// A menu over the paused play: it keeps being called.
class MenuRecorder final : public Recorder {
public:
    static constexpr const char* kTypeName = "MenuRecorder";
    bool runsWhilePaused() const override { return true; }
};

TEST(CorePause, OnlyWhatRunsWhilePausedIsCalledAndNoGameTimePasses) {
    TestWorld tw;
    eng::World& w = tw.world();
    w.createObject("Play")->addComponent<Recorder>();
    w.createObject("Menu")->addComponent<MenuRecorder>();
    const eng::ObjectRef doomed = w.createObject("Doomed");
    tw.run(2); // both started
    w.destroy(doomed, 0.05f);
    // A step that sees the space key says so in the trace.
    tw.trace().hook = [&w](Recorder& self, const std::string& callback) {
        if (callback == "step" && w.input().keyPressed("space")) self.world().service<bst::TraceLog>()->lines.push_back("space");
    };
    tw.trace().take();

    const uint64_t steps = w.time().stepCount;
    const double gameTime = w.time().sinceStart;
    w.setPaused(true);
    w.input().pressKey("space");
    w.createObject("Late")->addComponent<Recorder>(); // made while paused
    tw.run(10);
    EXPECT_TRUE(w.paused());
    EXPECT_EQ(w.time().stepCount, steps);
    EXPECT_EQ(w.time().sinceStart, gameTime);
    EXPECT_FLOAT_EQ(w.time().frame, 0.02f) << "what runs while paused still reads the frame's time";
    EXPECT_TRUE(doomed) << "a delayed destroy waits for game time";
    std::vector<std::string> lines = tw.trace().take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Menu:frame"), 10);
    std::erase(lines, "Menu:frame");
    EXPECT_THAT(lines, ElementsAre("Late:create", "Late:enable")) << "no first frame, frame or step for play";

    w.setPaused(false);
    tw.run(3);
    lines = tw.trace().take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "space"), 0) << "a key pressed during the pause is not played after it";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Late:first"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Play:step"), 3);
    EXPECT_FALSE(doomed) << "0.06 s of play have passed since the pause";
}

TEST(CorePause, LoadingASceneEndsThePause) {
    TestWorld tw;
    eng::World& w = tw.world();
    ASSERT_TRUE(w.loadSceneNow("harbour"));
    w.setPaused(true);
    ASSERT_TRUE(w.loadScene("open_sea"));
    tw.run(1); // the requested scene replaces this one at the end of the frame
    EXPECT_EQ(w.sceneName(), "open_sea");
    EXPECT_FALSE(w.paused());
    const uint64_t steps = w.time().stepCount;
    tw.run(1);
    EXPECT_EQ(w.time().stepCount, steps + 1);
}

// Two worlds side by side: pausing one leaves the other playing.
TEST(CorePause, APauseBelongsToItsOwnWorld) {
    TestWorld a;
    TestWorld b;
    a.world().setPaused(true);
    a.run(5);
    b.run(5);
    EXPECT_EQ(a.world().time().stepCount, 0u);
    EXPECT_EQ(b.world().time().stepCount, 5u);
}

} // namespace
