// The order of the per-frame and per-step calls: always the order in which the behaviours were
// attached, whatever order they started in, with destroyed ones gone and behaviours that keep the
// empty default callbacks in between.
#include "tests/engine/core/test_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using bst::Recorder;
using bst::TestWorld;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Only a first frame of its own; its frame and step are the defaults.
class Quiet : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "Quiet";
    int firstFrames = 0; // onFirstFrame calls seen
    void onFirstFrame() override { ++firstFrames; }
};

eng::ObjectRef withRecorder(eng::World& w, const std::string& name, bool active = true) {
    const eng::ObjectRef o = w.createObject(name);
    if (!active) o->setActive(false);
    o->addComponent<Recorder>();
    return o;
}

TEST(CoreCallLists, FramesAndStepsFollowAttachmentNotStartOrder) {
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef late = withRecorder(w, "Late", false); // attached first, starts last
    const eng::ObjectRef quiet = w.createObject("Quiet");
    Quiet* q = quiet->addComponent<Quiet>();
    withRecorder(w, "Early");
    tw.run(3);
    late->setActive(true);
    withRecorder(w, "Newest");
    tw.run(2);
    tw.trace().take();
    tw.run(1);
    EXPECT_THAT(tw.trace().only("step"), ElementsAre("Late:step", "Early:step", "Newest:step"));
    EXPECT_THAT(tw.trace().only("frame"), ElementsAre("Late:frame", "Early:frame", "Newest:frame"));
    EXPECT_EQ(q->firstFrames, 1);
}

TEST(CoreCallLists, DestroyedBehavioursLeaveTheRestInOrder) {
    TestWorld tw;
    eng::World& w = tw.world();
    std::vector<eng::ObjectRef> objects;
    for (int i = 0; i < 12; ++i) objects.push_back(withRecorder(w, fmt::format("R{}", i)));
    tw.run(2);
    // First, last and some between, by object and by component, all in one frame.
    w.destroy(objects[0]);
    w.destroy(objects[11]);
    w.destroy(objects[4]);
    objects[7]->getComponent<Recorder>()->removeSelf();
    w.destroy(objects[8]->getComponent<Recorder>());
    tw.run(1);
    withRecorder(w, "After"); // may reuse a freed slot; still attached last
    tw.run(2);
    tw.trace().take();
    tw.run(1);
    EXPECT_THAT(tw.trace().only("frame"),
                ElementsAreArray({"R1:frame", "R2:frame", "R3:frame", "R5:frame", "R6:frame", "R9:frame",
                                  "R10:frame", "After:frame"}));
}

// Deactivated after starting: no frames while off, frames again in place once back on.
TEST(CoreCallLists, ReactivatedBehaviourKeepsItsPlace) {
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef a = withRecorder(w, "A");
    withRecorder(w, "B");
    tw.run(2);
    a->setActive(false);
    tw.trace().take();
    tw.run(1);
    EXPECT_THAT(tw.trace().only("frame"), ElementsAre("B:frame"));
    a->setActive(true);
    tw.trace().take();
    tw.run(1);
    EXPECT_THAT(tw.trace().only("frame"), ElementsAre("A:frame", "B:frame"));
    EXPECT_THAT(tw.trace().only("first"), ::testing::IsEmpty()) << "a first frame runs once";
}

} // namespace
