// Handles and destruction: destroyed objects read absent at once, take their children with them,
// leave finds and tag lists, keep their memory until the end of the frame, and can wait for a delay.
#include "tests/engine/core/test_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using bst::Link;
using bst::Recorder;
using bst::TestWorld;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(CoreHandles, DestroyMarksTheWholeTreeAtOnce) {
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef ship = tw.copy("Ship");
    tw.run(1);
    const eng::ObjectRef body = ship->findPath("Body");
    const eng::ObjectRef mast = ship->findPath("Body/Mast");
    const eng::CompRef<Recorder> bodyRecorder = bst::at<Link>(ship)->recorder;
    ASSERT_TRUE(body && mast && bodyRecorder);
    const size_t before = w.liveObjectCount();

    w.destroy(body); // a child: takes its own child, leaves its parent
    EXPECT_FALSE(body);
    EXPECT_FALSE(mast);
    EXPECT_FALSE(bodyRecorder);
    EXPECT_EQ(bodyRecorder.get(), nullptr);
    EXPECT_EQ(w.liveObjectCount(), before - 2);
    EXPECT_FALSE(ship->findPath("Body"));
    EXPECT_EQ(ship->transform().children().size(), 1u); // only the hull is left
    EXPECT_FALSE(w.find("Mast"));

    w.destroy(ship);
    EXPECT_FALSE(ship);
    EXPECT_FALSE(w.find("Ship"));
    EXPECT_THAT(w.findAllWithTag("Ship"), IsEmpty());
    EXPECT_EQ(w.countWithTag("Ship"), 0u);
    EXPECT_THAT(w.allObjectsIncludingInactive(), IsEmpty());
    tw.trace().take();
    tw.run(2);
    EXPECT_THAT(tw.trace().take(), IsEmpty());
}

TEST(CoreHandles, ObjectDestroyedMidFrameGetsNoLaterCallbackThatFrame) {
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef first = w.createObject("First");
    const eng::ObjectRef second = w.createObject("Second");
    first->addComponent<Recorder>();
    second->addComponent<Recorder>();
    tw.run(1);
    tw.trace().hook = [&](Recorder& self, const std::string& cb) {
        if (self.tagName() == "First" && cb == "step") w.destroy(second);
    };
    tw.trace().take();
    tw.run(1);
    EXPECT_THAT(tw.trace().take(), ElementsAre("First:step", "First:frame"));
}

TEST(CoreHandles, MemoryOutlivesTheMarkUntilTheSweep) {
    // A behaviour destroying its own object may still read itself for the rest of the callback; the
    // sanitizer build fails this test if the memory goes early.
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef o = w.createObject("Selfish");
    o->addComponent<Recorder>()->label = "me";
    tw.run(1);
    std::string seen;
    tw.trace().hook = [&](Recorder& self, const std::string& cb) {
        if (cb != "step") return;
        w.destroy(self.objectRef());
        seen = self.object().name() + "/" + self.label;
        self.object().setName("Renamed"); // a destroyed object renamed: must not re-enter the index
    };
    tw.run(1);
    EXPECT_EQ(seen, "Selfish/me");
    EXPECT_FALSE(w.find("Renamed"));
    EXPECT_FALSE(w.find("Selfish"));
}

TEST(CoreHandles, ReusedSlotNeverRevivesAnOldHandle) {
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef old = w.createObject("Old");
    const eng::ObjectId oldId = old.id();
    w.destroy(old);
    // Until the sweep the slot is not handed out again.
    const eng::ObjectRef early = w.createObject("Early");
    EXPECT_NE(early.id().index, oldId.index);
    tw.run(1);
    const eng::ObjectRef fresh = w.createObject("Fresh");
    ASSERT_EQ(fresh.id().index, oldId.index) << "the freed slot should be reused";
    EXPECT_NE(fresh.id().generation, oldId.generation);
    EXPECT_FALSE(old);
    EXPECT_TRUE(fresh);
    EXPECT_FALSE(old == fresh);
    EXPECT_EQ(fresh->name(), "Fresh");
}

// One slot handed out again and again: every earlier handle stays absent after each sweep, each
// reuse comes under a new generation, and a handle still names its world.
TEST(CoreHandles, EveryReuseOfASlotTakesANewGeneration) {
    TestWorld tw;
    eng::World& w = tw.world();
    std::vector<eng::ObjectRef> earlier;
    eng::ObjectRef now = w.createObject("Gen0");
    const uint32_t slot = now.id().index;
    for (int round = 1; round <= 5; ++round) {
        w.destroy(now);
        tw.run(1); // the sweep frees the slot
        earlier.push_back(now);
        now = w.createObject(fmt::format("Gen{}", round));
        ASSERT_EQ(now.id().index, slot);
        EXPECT_GT(now.id().generation, earlier.back().id().generation);
        for (const eng::ObjectRef& old : earlier) {
            EXPECT_EQ(old.get(), nullptr) << "round " << round;
            EXPECT_EQ(old.world(), &w);
        }
        EXPECT_EQ(now->name(), fmt::format("Gen{}", round));
    }
    EXPECT_EQ(w.resolve(earlier.front().id()), nullptr);
    EXPECT_EQ(w.resolve(eng::ObjectId{}), nullptr) << "the empty id";
    EXPECT_EQ(w.resolve(eng::ObjectId{slot + 1000, 1}), nullptr) << "past the table";
}

TEST(CoreHandles, ComponentReferenceReadsAbsentOnceTheComponentGoes) {
    TestWorld tw;
    const eng::ObjectRef ship = tw.copy("Ship");
    Link* link = bst::at<Link>(ship);
    ASSERT_TRUE(link->recorder);
    tw.world().destroy(link->recorder.get());
    EXPECT_FALSE(link->recorder);
    EXPECT_TRUE(link->target); // the object stays
    tw.run(1);
    EXPECT_EQ(bst::at<Recorder>(ship, "Body"), nullptr);
    EXPECT_TRUE(ship->findPath("Body"));
}

// A delay counts frame time from the moment of the request, whether it came from inside a callback
// or from outside the frame.
class CoreDelayedDestroy : public ::testing::TestWithParam<bool> {};

TEST_P(CoreDelayedDestroy, ObjectGoesOnceTheDelayHasPassed) {
    const bool fromCallback = GetParam();
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef doomed = w.createObject("Doomed");
    const eng::ObjectRef asker = w.createObject("Asker");
    asker->addComponent<Recorder>();
    tw.run(1, 0.5f);
    bool asked = false;
    if (fromCallback) {
        tw.trace().hook = [&](Recorder&, const std::string& cb) {
            if (cb == "frame" && !asked) {
                asked = true;
                w.destroy(doomed, 3.f);
            }
        };
        tw.run(1, 0.5f); // the request is made during this frame; it counts from then
    } else {
        w.destroy(doomed, 3.f);
    }
    EXPECT_TRUE(doomed) << "a delayed destroy must not mark at once";
    for (int k = 1; k <= 5; ++k) {
        tw.run(1, 0.5f);
        EXPECT_TRUE(doomed) << "gone after only " << k * 0.5f << " s";
    }
    tw.run(1, 0.5f);
    EXPECT_FALSE(doomed) << "still there after 3 s";
}

INSTANTIATE_TEST_SUITE_P(Requests, CoreDelayedDestroy, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "FromCallback" : "BetweenFrames"; });

TEST(CoreHandles, DelayedDestroyOfAnAlreadyDestroyedObjectIsHarmless) {
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef o = w.createObject("Twice");
    w.destroy(o, 1.f);
    w.destroy(o);
    tw.run(100);
    EXPECT_FALSE(o);
    EXPECT_EQ(w.liveObjectCount(), 0u);
}

} // namespace
