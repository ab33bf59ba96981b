// The frame: fixed steps from an accumulator, the documented order of callbacks within a frame, input
// edges delivered to exactly one physics step, and trigger contacts.
#include "tests/engine/core/test_world.h"

#include "engine/render/camera.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using bst::Recorder;
using bst::TestWorld;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

struct StepCase {
    const char* what;
    std::vector<float> dts;    // frame times, seconds
    std::vector<int> steps;    // physics steps expected in each frame
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.what; }

class CoreSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(CoreSteps, FixedStepsComeFromTheAccumulator) {
    TestWorld tw;
    eng::World& w = tw.world();
    std::vector<int> got;
    for (float dt : GetParam().dts) {
        const uint64_t before = w.time().stepCount;
        w.frame(dt);
        got.push_back(static_cast<int>(w.time().stepCount - before));
        EXPECT_FALSE(w.time().inPhysicsStep);
    }
    EXPECT_EQ(got, GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, CoreSteps,
    ::testing::Values(StepCase{"OneStep", {0.02f, 0.02f}, {1, 1}},
                      StepCase{"RemainderCarries", {0.05f, 0.05f}, {2, 3}},
                      StepCase{"ShortFramesAddUp", {0.01f, 0.01f, 0.01f}, {0, 1, 0}},
                      StepCase{"CappedAndExcessDropped", {1.f, 0.02f}, {8, 1}},
                      StepCase{"ZeroTime", {0.f, 0.f}, {0, 0}},
                      StepCase{"NegativeTime", {-1.f, 0.02f}, {0, 1}},
                      StepCase{"NotANumber", {std::numeric_limits<float>::quiet_NaN(), 0.02f}, {0, 1}},
                      StepCase{"Infinite", {std::numeric_limits<float>::infinity(), 0.02f}, {0, 1}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(CoreFrameLoop, CallbacksRunInTheDocumentedOrder) {
    TestWorld tw;
    eng::World& w = tw.world();
    const eng::ObjectRef camera = w.createObject("Camera");
    camera->setTag("MainCamera");
    camera->addComponent<eng::Camera>();
    w.createObject("Old")->addComponent<Recorder>();
    tw.run(1);

    // Made between frames: first frames in the next one.
    const eng::ObjectRef seen = w.instantiate(eng::TemplateRef{"Target"}, glm::vec3(0, 0, 10));
    seen->setName("Seen");
    const eng::ObjectRef doomed = w.instantiate(eng::TemplateRef{"Target"}, glm::vec3(0, 0, 12));
    doomed->setName("Doomed");
    w.destroy(doomed, 0.01f); // due during the next frame, before visibility is worked out
    ASSERT_TRUE(w.loadScene("open_sea"));
    tw.trace().take();

    w.frame(0.04f); // two steps
    EXPECT_THAT(tw.trace().take(),
                ElementsAre("Old:step", "Old:step",                       // 2. physics steps
                            "Seen:first", "Doomed:first",                 // 3. first frames
                            "Old:frame", "Seen:frame", "Doomed:frame",    // 4. every-frame calls
                            "Seen:visible",                               // 6. after 5. removed Doomed
                            "SeaBuoy:create", "SeaBuoy:enable"));         // 8. after the sweep
    EXPECT_EQ(w.sceneName(), "open_sea");
}

// Which physics steps saw an input edge, as "frame.step" labels.
struct EdgeWatcher {
    std::vector<std::string> keys;     // steps that saw "fire"
    std::vector<std::string> releases; // steps that saw the pointer released
    std::vector<std::string> echoes;   // steps that saw "echo", a key pressed from inside a step
    int stepInFrame = 0;               // counts steps within the current frame
};

struct EdgeCase {
    const char* what;
    std::vector<float> dts;  // frames run after the press, seconds
    const char* seenIn;      // the one step that must see the edges
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.what; }

class CoreInputEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(CoreInputEdges, ReachTheNextPhysicsStepExactlyOnce) {
    TestWorld tw;
    eng::World& w = tw.world();
    w.createObject("Gunner")->addComponent<Recorder>();
    tw.run(1); // started
    EdgeWatcher seen;
    uint64_t frameAtStart = w.time().frameCount;
    uint64_t lastFrame = 0;
    tw.trace().hook = [&](Recorder& self, const std::string& cb) {
        if (cb != "step") return;
        eng::Input& in = self.world().input();
        const uint64_t f = self.world().time().frameCount - frameAtStart;
        if (f != lastFrame) seen.stepInFrame = 0;
        lastFrame = f;
        const std::string at = std::to_string(f) + "." + std::to_string(++seen.stepInFrame);
        if (in.keyPressed("fire")) seen.keys.push_back(at);
        if (in.pointerReleased()) seen.releases.push_back(at);
        if (in.keyPressed("echo")) seen.echoes.push_back(at);
        if (seen.keys.size() == 1 && seen.keys.back() == at) in.pressKey("echo"); // for the next step
    };
    w.input().setPointerHeld(true);
    w.input().pressKey("fire");
    w.input().setPointerHeld(false);
    EXPECT_TRUE(w.input().keyPressedThisFrame("fire"));
    EXPECT_FALSE(w.input().keyPressed("fire")) << "edges belong to a step, not to the time between";
    for (float dt : GetParam().dts) w.frame(dt);
    EXPECT_THAT(seen.keys, ElementsAre(GetParam().seenIn));
    EXPECT_THAT(seen.releases, ElementsAre(GetParam().seenIn));
    ASSERT_EQ(seen.echoes.size(), 1u) << "a key pressed during a step belongs to the next one";
    EXPECT_NE(seen.echoes[0], GetParam().seenIn);
    EXPECT_FALSE(w.input().keyPressedThisFrame("fire"));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, CoreInputEdges,
    ::testing::Values(EdgeCase{"NextFrameStep", {0.02f, 0.02f}, "1.1"},
                      EdgeCase{"FirstOfSeveralSteps", {0.06f, 0.02f}, "1.1"},
                      EdgeCase{"AfterFramesWithoutSteps", {0.f, 0.01f, 0.f, 0.01f, 0.02f}, "4.1"}),
    [](const auto& info) { return std::string(info.param.what); });

// Contact lines only ("Buoy:contact(Rock)"), in the order they came.
std::vector<std::string> contactLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(out),
                 [](const std::string& l) { return l.find(":contact(") != std::string::npos; });
    return out;
}

class CoreContacts : public ::testing::Test {
protected:
    eng::ObjectRef put(const char* templ, glm::vec3 at) {
        const eng::ObjectRef o = tw.world().instantiate(eng::TemplateRef{templ}, at);
        EXPECT_TRUE(o) << templ;
        return o;
    }
    std::vector<std::string> contactsAfter(int frames) {
        tw.trace().take();
        tw.run(frames);
        return contactLines(tw.trace().take());
    }
    TestWorld tw; // empty world; tests place fixture templates
};

TEST_F(CoreContacts, TriggerAndSolidTouchOnceWhenTheyBeginToOverlap) {
    put("Buoy", {0, 0, 0});
    const eng::ObjectRef rock = put("Rock", {10, 0, 0});
    put("Rock", {10, 0, 1.5f}); // two solids overlapping: no trigger, no contact
    EXPECT_THAT(contactsAfter(2), IsEmpty());

    rock->transform().setPosition({1.5f, 0, 0});
    EXPECT_THAT(contactsAfter(1), UnorderedElementsAre("Buoy:contact(Rock)", "Rock:contact(Buoy)"));
    EXPECT_THAT(contactsAfter(5), IsEmpty()) << "still overlapping is not a new contact";

    rock->transform().setPosition({10, 0, 0});
    EXPECT_THAT(contactsAfter(2), IsEmpty());
    rock->transform().setPosition({0, 0, 1.9f});
    EXPECT_THAT(contactsAfter(3), UnorderedElementsAre("Buoy:contact(Rock)", "Rock:contact(Buoy)"));
}

TEST_F(CoreContacts, RigidBodyObjectHearsItsCollidersButTheyNeverTouchEachOther) {
    const eng::ObjectRef raft = put("Raft", {0, 0, 0});
    put("Buoy", {20, 0, 0});
    // The sensor and the deck overlap, but they move as one body.
    EXPECT_THAT(contactsAfter(3), IsEmpty());

    raft->transform().setPosition({20.5f, 0, 0});
    EXPECT_THAT(contactsAfter(2), UnorderedElementsAre("Buoy:contact(Sensor)", "Sensor:contact(Buoy)",
                                                       "Raft:contact(Buoy)",  // through the sensor
                                                       "Buoy:contact(Deck)", "Raft:contact(Buoy)")); // the deck
}

TEST_F(CoreContacts, HandlerDestroyingTheOtherSideStopsItsDelivery) {
    const eng::ObjectRef buoy = put("Buoy", {0, 0, 0});
    const eng::ObjectRef rock = put("Rock", {10, 0, 0});
    tw.run(1);
    tw.trace().hook = [&](Recorder& self, const std::string& cb) {
        if (cb.starts_with("contact(")) self.world().destroy(self.tagName() == "Buoy" ? rock : buoy);
    };
    rock->transform().setPosition({1, 0, 0});
    const std::vector<std::string> got = contactsAfter(1);
    ASSERT_EQ(got.size(), 1u) << "only the first side to hear of it may act";
    EXPECT_TRUE(buoy.alive() != rock.alive());
}

TEST_F(CoreContacts, BehavioursThatHaveNotStartedHearNothing) {
    put("Buoy", {0, 0, 0});
    tw.run(1);
    tw.trace().hook = [&](Recorder& self, const std::string& cb) {
        // Made during a step, overlapping the buoy at once: its first frame has not run.
        if (cb == "step" && self.tagName() == "Buoy" && !tw.world().find("Rock"))
            tw.world().instantiate(eng::TemplateRef{"Rock"}, glm::vec3(0.5f, 0, 0));
    };
    const std::vector<std::string> got = contactsAfter(1);
    EXPECT_THAT(got, ::testing::Each(::testing::Not(::testing::HasSubstr("Rock:"))));
}

} // namespace
