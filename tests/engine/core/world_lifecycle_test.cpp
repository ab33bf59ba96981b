// Behaviour callbacks over a real template tree: creation, enabling, first frame, every frame,
// physics steps, run-time additions and self-removal; and two worlds side by side.
#include "tests/engine/core/test_world.h"
#include "tests/support/case_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using bst::Link;
using bst::Recorder;
using bst::TestWorld;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Lines = std::vector<std::string>;

// Index of the first line equal to `line`, or -1.
long indexOf(const Lines& lines, const std::string& line) {
    const auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : static_cast<long>(it - lines.begin());
}

TEST(CoreLifecycle, CopyCreatesAtOnceStartsNextFrameAndStepsOnlyAfterStarting) {
    TestWorld tw;
    ASSERT_TRUE(tw.copy("Ship"));
    // The whole tree exists before any onCreate runs, root first, then children in order.
    EXPECT_THAT(tw.trace().take(), ElementsAre("Ship:create", "Ship:enable", "Body:create", "Body:enable",
                                               "Mast:create", "Mast:enable"));
    tw.run(1); // one step runs before the first frames: nothing has started yet
    EXPECT_THAT(tw.trace().take(), ElementsAre("Ship:first", "Body:first", "Mast:first", "Ship:frame",
                                               "Body:frame", "Mast:frame"));
    tw.run(1);
    EXPECT_THAT(tw.trace().take(), ElementsAre("Ship:step", "Body:step", "Mast:step", "Ship:frame",
                                               "Body:frame", "Mast:frame"));
}

// A ship created from inside another behaviour's callback starts in the next frame, never in the frame
// that made it, and gets no physics step before its first frame.
class CoreSpawnFrom : public ::testing::TestWithParam<const char*> {};

TEST_P(CoreSpawnFrom, SpawnedShipStartsTheFrameAfterItsCreation) {
    const std::string when = GetParam();
    TestWorld tw;
    bool spawned = false;
    tw.trace().hook = [&](Recorder& self, const std::string& cb) {
        if (spawned || self.tagName() != "Spawner" || cb != when) return;
        spawned = true;
        ASSERT_TRUE(self.world().instantiate(self.getComponent<Link>()->spawn));
    };
    ASSERT_TRUE(tw.copy("Spawner"));
    // frames[0] holds what happened before the first frame, frames[k] what frame k did.
    std::vector<Lines> frames{tw.trace().take()};
    for (int k = 1; k <= 4; ++k) {
        tw.run(1);
        frames.push_back(tw.trace().take());
    }
    int createdIn = -1;
    for (int k = 0; k <= 4; ++k)
        if (indexOf(frames[k], "Ship:create") >= 0) createdIn = k;
    ASSERT_GE(createdIn, 0) << "the spawner never ran its '" << when << "' callback";
    ASSERT_LT(createdIn, 4);
    for (const char* cb : {"Ship:first", "Ship:frame", "Ship:step"})
        EXPECT_EQ(indexOf(frames[createdIn], cb), -1) << cb << " ran in the frame of creation";
    const Lines& next = frames[createdIn + 1];
    EXPECT_EQ(indexOf(next, "Ship:step"), -1) << "a physics step before the first frame";
    ASSERT_GE(indexOf(next, "Ship:first"), 0);
    EXPECT_LT(indexOf(next, "Ship:first"), indexOf(next, "Ship:frame"));
}

INSTANTIATE_TEST_SUITE_P(Callbacks, CoreSpawnFrom, ::testing::Values("create", "first", "frame", "step"),
                         [](const auto& i) { return test_support::caseName(i.param); });

TEST(CoreLifecycle, InactiveObjectDefersCreationToItsFirstActivation) {
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef parent = w.createObject("Parent");
    const eng::ObjectRef child = w.createObject("Child", parent);
    parent->setActive(false);
    child->addComponent<Recorder>();
    parent->addComponent<Recorder>();
    tw.run(3);
    EXPECT_THAT(tw.trace().take(), IsEmpty());

    parent->setActive(true);
    // Both are created (parent first), each then enabled once.
    EXPECT_THAT(tw.trace().take(), ElementsAre("Parent:create", "Parent:enable", "Child:create", "Child:enable"));
    tw.run(1); // the first frame waits for the frame after activation
    EXPECT_THAT(tw.trace().only("first"), ElementsAre("Child:first", "Parent:first"));
}

TEST(CoreLifecycle, EnableAndActivationChangesNotifyOnceAndNeverRepeatCreation) {
    TestWorld tw;
    const eng::ObjectRef ship = tw.copy("Ship");
    tw.run(2);
    tw.trace().take();
    Recorder* body = bst::at<Recorder>(ship, "Body");
    ASSERT_NE(body, nullptr);

    body->setEnabled(false);
    body->setEnabled(false);
    EXPECT_THAT(tw.trace().take(), ElementsAre("Body:disable"));
    tw.run(1);
    EXPECT_EQ(indexOf(tw.trace().take(), "Body:frame"), -1);
    body->setEnabled(true);
    EXPECT_THAT(tw.trace().take(), ElementsAre("Body:enable"));

    // Deactivating the root reaches the whole subtree; reactivating creates nothing again.
    ship->setActive(false);
    EXPECT_THAT(tw.trace().take(), ElementsAre("Ship:disable", "Body:disable", "Mast:disable"));
    tw.run(2);
    EXPECT_THAT(tw.trace().take(), IsEmpty());
    ship->setActive(true);
    tw.run(1);
    const Lines after = tw.trace().take();
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const std::string& l) { return l.ends_with(":enable"); }), 3);
    for (const char* cb : {"Ship:create", "Body:create", "Ship:first", "Body:first"})
        EXPECT_EQ(indexOf(after, cb), -1) << cb;
}

TEST(CoreLifecycle, DisabledBehaviourNeverStartsUntilEnabled) {
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef o = w.createObject("Quiet");
    Recorder* r = o->addComponent<Recorder>();
    tw.trace().take();
    r->setEnabled(false);
    tw.trace().take();
    tw.run(3);
    EXPECT_THAT(tw.trace().take(), IsEmpty());
    r->setEnabled(true);
    tw.run(1);
    EXPECT_THAT(tw.trace().take(), ElementsAre("Quiet:enable", "Quiet:first", "Quiet:frame"));
}

TEST(CoreLifecycle, BehaviourAddedAtRunTimeIsCreatedAtOnce) {
    TestWorld tw;
    const eng::ObjectRef o = tw.world().createObject("Late");
    tw.run(2);
    o->addComponent<Recorder>();
    EXPECT_THAT(tw.trace().take(), ElementsAre("Late:create", "Late:enable"));
    tw.run(1);
    EXPECT_THAT(tw.trace().take(), ElementsAre("Late:first", "Late:frame"));
}

TEST(CoreLifecycle, BehaviourRemovingItselfGetsNoFurtherCallbacks) {
    TestWorld tw;
    const eng::ObjectRef ship = tw.copy("Ship");
    tw.run(1);
    tw.trace().hook = [](Recorder& self, const std::string& cb) {
        if (cb == "step" && self.tagName() == "Body") self.removeSelf();
    };
    tw.trace().take();
    tw.run(1, 0.04f); // two steps: the second must not reach the removed behaviour
    EXPECT_THAT(tw.trace().take(), ElementsAre("Ship:step", "Body:step", "Mast:step", "Ship:step", "Mast:step",
                                               "Ship:frame", "Mast:frame"));
    EXPECT_EQ(bst::at<Recorder>(ship, "Body"), nullptr);
    tw.run(2);
    EXPECT_EQ(indexOf(tw.trace().take(), "Body:frame"), -1);
    // The object itself lives on.
    EXPECT_TRUE(ship->findPath("Body"));
}

TEST(CoreLifecycle, TwoWorldsSideBySideDoNotShareAnything) {
    TestWorld a;
    TestWorld b;
    const eng::ObjectRef shipA = a.copy("Ship");
    a.run(3);
    EXPECT_FALSE(b.world().find("Ship"));
    EXPECT_THAT(b.trace().lines, IsEmpty());
    const eng::ObjectRef shipB = b.copy("Ship");
    b.run(1);
    // Each world has its own clocks and trace.
    EXPECT_EQ(a.world().time().frameCount, 3u);
    EXPECT_EQ(b.world().time().frameCount, 1u);
    EXPECT_EQ(b.trace().only("frame").size(), 3u);
    EXPECT_EQ(a.trace().only("frame").size(), 9u);
    // Destroying in one world leaves the other's handles alone.
    a.world().destroy(shipA);
    EXPECT_FALSE(shipA);
    EXPECT_TRUE(shipB);
    EXPECT_EQ(b.world().find("Ship"), shipB);
    EXPECT_FALSE(shipA == shipB);
}

} // namespace
