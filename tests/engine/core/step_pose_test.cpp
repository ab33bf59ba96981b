// The poses drawing blends between: before and after the last physics step, for objects the step
// moved, left alone, made during it or made after it, and objects moved again by a frame call.
#include "tests/engine/core/test_world.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

namespace {

using bst::Recorder;
using bst::TestWorld;

struct StepPoseCase {
    const char* name;
    bool madeInStep; // the object is made by inStep rather than before the step
    // Runs inside the physics step on `o` (already made), or makes it there when `o` is empty.
    std::function<void(eng::World&, eng::ObjectRef&)> inStep;
    std::function<void(eng::ObjectRef&)> afterStep; // frame calls after the step
    bool stepped;                                   // steppedPose()
    glm::vec3 before;                               // poseBeforeStep().position
    glm::vec3 after;                                // poseAfterStep().position
    bool fromStep;                                  // positionFromStep()
};

class CoreStepPose : public ::testing::TestWithParam<StepPoseCase> {};

// The object starts at (1, 0, 0), made before the step (unless the case makes it in the step); the
// world then runs one frame of exactly one step.
TEST_P(CoreStepPose, PosesDescribeTheLastStep) {
    const StepPoseCase& c = GetParam();
    TestWorld tw;
    eng::World& w = tw.world();
    eng::ObjectRef o;
    if (!c.madeInStep) {
        o = w.createObject("Probe");
        o->transform().setLocalPosition({1, 0, 0});
    }
    const eng::ObjectRef driver = w.createObject("Driver");
    driver->addComponent<Recorder>();
    tw.run(1, 0.f); // the driver starts; no step yet
    ASSERT_EQ(w.time().stepCount, 0u);
    tw.trace().hook = [&](Recorder&, const std::string& cb) {
        if (cb == "step" && c.inStep) c.inStep(w, o);
    };
    w.frame(0.02f);
    ASSERT_EQ(w.time().stepCount, 1u);
    tw.trace().hook = nullptr;
    if (c.afterStep) c.afterStep(o);
    const eng::Transform& t = o->transform();
    EXPECT_EQ(t.steppedPose(), c.stepped);
    if (c.stepped) {
        EXPECT_EQ(t.poseBeforeStep().position, c.before);
        EXPECT_EQ(t.poseAfterStep().position, c.after);
    }
    EXPECT_EQ(t.positionFromStep(), c.fromStep);
}

const auto moveTo = [](glm::vec3 p) { return [p](eng::ObjectRef& o) { o->transform().setLocalPosition(p); }; };

INSTANTIATE_TEST_SUITE_P(
    Cases, CoreStepPose,
    ::testing::Values(
        StepPoseCase{"left alone", false, nullptr, nullptr, true, {1, 0, 0}, {1, 0, 0}, true},
        StepPoseCase{"moved twice in the step", false,
                     [](eng::World&, eng::ObjectRef& o) {
                         o->transform().setLocalPosition({2, 0, 0});
                         o->transform().setPosition({3, 0, 0});
                     },
                     nullptr, true, {1, 0, 0}, {3, 0, 0}, true},
        StepPoseCase{"moved in the step, then by a frame call", false,
                     [](eng::World&, eng::ObjectRef& o) { o->transform().setLocalPosition({2, 0, 0}); },
                     moveTo({5, 0, 0}), true, {1, 0, 0}, {2, 0, 0}, false},
        StepPoseCase{"moved only by a frame call", false, nullptr, moveTo({5, 0, 0}), true, {1, 0, 0}, {1, 0, 0}, false},
        StepPoseCase{"made in the step", true,
                     [](eng::World& w, eng::ObjectRef& o) {
                         o = w.createObject("Probe");
                         o->transform().setLocalPosition({4, 0, 0});
                     },
                     nullptr, true, {4, 0, 0}, {4, 0, 0}, true}),
    [](const ::testing::TestParamInfo<StepPoseCase>& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// An object made after the last step ended has lived through no step end: drawn where it stands until
// the next step, and a step that leaves it alone then blends nothing.
TEST(CoreStepPose, MadeAfterTheStepWaitsForTheNextOne) {
    TestWorld tw;
    eng::World& w = tw.world();
    w.frame(0.02f);
    const eng::ObjectRef o = w.createObject("Late");
    o->transform().setLocalPosition({7, 0, 0});
    EXPECT_FALSE(o->transform().steppedPose());
    w.frame(0.02f);
    EXPECT_TRUE(o->transform().steppedPose());
    EXPECT_EQ(o->transform().poseBeforeStep().position, glm::vec3(7, 0, 0));
    EXPECT_EQ(o->transform().poseAfterStep().position, glm::vec3(7, 0, 0));
}

// Of two steps in one frame, the poses describe the second: a move in the first only is no blend.
TEST(CoreStepPose, TwoStepsInOneFrameDescribeTheSecond) {
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef o = w.createObject("Probe");
    const eng::ObjectRef driver = w.createObject("Driver");
    driver->addComponent<Recorder>();
    tw.run(1, 0.f);
    int steps = 0;
    tw.trace().hook = [&](Recorder&, const std::string& cb) {
        if (cb == "step" && ++steps == 1) o->transform().setLocalPosition({2, 0, 0});
    };
    w.frame(0.04f);
    ASSERT_EQ(steps, 2);
    EXPECT_EQ(o->transform().poseBeforeStep().position, glm::vec3(2, 0, 0));
    EXPECT_EQ(o->transform().poseAfterStep().position, glm::vec3(2, 0, 0));
}

} // namespace
