// Becoming visible and invisible to the main camera: the active object tagged "MainCamera" that carries
// a Camera. Each change is announced once, after the every-frame calls.
#include "tests/engine/core/test_world.h"

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "tests/support/case_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using bst::TestWorld;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Lines of the visibility callbacks only.
std::vector<std::string> sightings(bst::TraceLog& trace) {
    std::vector<std::string> out;
    for (const auto& l : trace.take())
        if (l.ends_with(":visible") || l.ends_with(":invisible")) out.push_back(l);
    return out;
}

eng::ObjectRef makeCamera(eng::World& w, const char* name, bool tagged = true) {
    const eng::ObjectRef cam = w.createObject(name);
    if (tagged) cam->setTag("MainCamera");
    cam->addComponent<eng::Camera>();
    return cam;
}

TEST(CoreVisibility, EnteringAndLeavingTheViewIsAnnouncedOnce) {
    TestWorld tw;
    eng::World& w = tw.world();
    makeCamera(w, "Eye");
    const eng::ObjectRef target = w.instantiate(eng::TemplateRef{"Target"}, glm::vec3(0, 0, 10));
    tw.run(1);
    EXPECT_THAT(sightings(tw.trace()), ElementsAre("Target:visible"));
    EXPECT_TRUE(bst::at<eng::MeshRenderer>(target)->visible());
    tw.run(3);
    EXPECT_THAT(sightings(tw.trace()), IsEmpty());

    target->transform().setPosition({0, 0, -10}); // behind the camera
    tw.run(2);
    EXPECT_THAT(sightings(tw.trace()), ElementsAre("Target:invisible"));
    target->transform().setPosition({0, 0, 10});
    tw.run(1);
    EXPECT_THAT(sightings(tw.trace()), ElementsAre("Target:visible"));

    target->setActive(false); // nothing to see; the behaviour is off too, so it hears nothing
    tw.run(1);
    EXPECT_FALSE(bst::at<eng::MeshRenderer>(target)->visible());
    target->setActive(true);
    tw.run(1);
    EXPECT_THAT(sightings(tw.trace()), ElementsAre("Target:visible"));
}

struct Spot {
    glm::vec3 at;  // target position; the camera is at the origin facing +z, 60 degrees high, 16:9
    bool visible;
};

class CoreViewVolume : public ::testing::TestWithParam<Spot> {};

TEST_P(CoreViewVolume, PerspectiveViewSeesWhatIsInsideItsSides) {
    TestWorld tw;
    eng::World& w = tw.world();
    makeCamera(w, "Eye");
    const eng::ObjectRef target = w.instantiate(eng::TemplateRef{"Target"}, GetParam().at);
    tw.run(1);
    EXPECT_EQ(bst::at<eng::MeshRenderer>(target)->visible(), GetParam().visible);
}

INSTANTIATE_TEST_SUITE_P(Spots, CoreViewVolume,
                         ::testing::Values(Spot{{0, 0, 10}, true}, Spot{{0, 0, -10}, false},
                                           Spot{{9, 0, 10}, true},     // 42 degrees: inside the 45.7 wide half-angle
                                           Spot{{20, 0, 10}, false},   // 63 degrees
                                           Spot{{0, 6, 10}, true},     // 31 degrees up, the sphere reaches in
                                           Spot{{0, 9, 10}, false},    // 42 degrees up, beyond 30
                                           Spot{{0, 0, 0.5f}, true},   // straddles the near plane
                                           Spot{{0, 0, 1002}, false},  // beyond the far plane
                                           Spot{{0, 0, 1000.5f}, true}),
                         [](const auto& i) { return test_support::caseName("At", i.param.at.x, i.param.at.y, i.param.at.z, i.param.visible ? "Seen" : "Unseen"); });

TEST(CoreVisibility, OnlyTheActiveTaggedCameraCounts) {
    TestWorld tw;
    eng::World& w = tw.world();
    makeCamera(w, "Untagged", false);
    const eng::ObjectRef target = w.instantiate(eng::TemplateRef{"Target"}, glm::vec3(0, 0, 10));
    tw.run(2);
    EXPECT_THAT(sightings(tw.trace()), IsEmpty());
    EXPECT_FALSE(w.mainCamera());

    // A tagged object without a Camera is not a camera; the first with one is.
    w.createObject("Tagged only")->setTag("MainCamera");
    const eng::ObjectRef away = makeCamera(w, "Away");
    away->transform().setEulerAngles({0, 180, 0});
    const eng::ObjectRef toward = makeCamera(w, "Toward");
    EXPECT_EQ(w.mainCamera(), away);
    tw.run(1);
    EXPECT_THAT(sightings(tw.trace()), IsEmpty());

    away->setActive(false);
    EXPECT_EQ(w.mainCamera(), toward);
    tw.run(1);
    EXPECT_THAT(sightings(tw.trace()), ElementsAre("Target:visible"));

    w.destroy(toward);
    tw.run(1);
    EXPECT_THAT(sightings(tw.trace()), ElementsAre("Target:invisible")) << "no camera sees nothing";
    EXPECT_FALSE(bst::at<eng::MeshRenderer>(target)->visible());
}

TEST(CoreVisibility, ScaleAndRendererEnableCount) {
    TestWorld tw;
    eng::World& w = tw.world();
    makeCamera(w, "Eye");
    const eng::ObjectRef target = w.instantiate(eng::TemplateRef{"Target"}, glm::vec3(14, 0, 10)); // just outside
    tw.run(1);
    EXPECT_THAT(sightings(tw.trace()), IsEmpty());
    target->transform().setLocalScale({5, 5, 5}); // a bigger sphere reaches into the view
    tw.run(1);
    EXPECT_THAT(sightings(tw.trace()), ElementsAre("Target:visible"));
    bst::at<eng::MeshRenderer>(target)->setEnabled(false);
    tw.run(1);
    EXPECT_THAT(sightings(tw.trace()), ElementsAre("Target:invisible"));
}

} // namespace

// The pass asks only renderers whose object got a listening behaviour: one added after the renderer,
// to an object that had none, still hears the next change, and one removed again hears nothing.
TEST(CoreVisibility, AListenerAddedAfterTheRendererHearsTheView) {
    TestWorld tw;
    eng::World& w = tw.world();
    makeCamera(w, "Eye");
    const eng::ObjectRef buoy = w.createObject("Buoy");
    buoy->transform().setPosition({0, 0, 10});
    buoy->addComponent<eng::MeshRenderer>();
    tw.run(2);
    EXPECT_THAT(sightings(tw.trace()), IsEmpty()) << "nobody listens yet";

    bst::Recorder* ear = buoy->addComponent<bst::Recorder>();
    tw.run(1);
    EXPECT_THAT(sightings(tw.trace()), ElementsAre("Buoy:visible"));
    buoy->transform().setPosition({0, 0, -10});
    tw.run(1);
    EXPECT_THAT(sightings(tw.trace()), ElementsAre("Buoy:invisible"));

    w.destroy(ear);
    tw.run(1);
    buoy->transform().setPosition({0, 0, 10});
    tw.run(2);
    EXPECT_THAT(sightings(tw.trace()), IsEmpty()) << "the listener is gone";
    EXPECT_TRUE(bst::at<eng::MeshRenderer>(buoy)->visible()) << "an unheard renderer answers as the camera stands";
}

namespace {

eng::ObjectRef buoyAt(eng::World& w, const char* name, glm::vec3 at) {
    const eng::ObjectRef b = w.createObject(name);
    b->transform().setPosition(at);
    b->addComponent<eng::MeshRenderer>();
    return b;
}

} // namespace

// Listeners attached from inside an announcement: a renderer attached after the one announcing is
// asked in the same pass, one attached before it waits for the next pass, and nobody is asked twice.
TEST(CoreVisibility, ListenersAddedDuringThePassKeepAttachmentOrder) {
    TestWorld tw;
    eng::World& w = tw.world();
    makeCamera(w, "Eye");
    const eng::ObjectRef before = buoyAt(w, "Before", {0, 0, 10});
    const eng::ObjectRef speaker = buoyAt(w, "Speaker", {0, 0, 10});
    const eng::ObjectRef after = buoyAt(w, "After", {0, 0, 10});
    speaker->addComponent<bst::Recorder>();
    tw.run(1);
    EXPECT_THAT(sightings(tw.trace()), ElementsAre("Speaker:visible"));
    speaker->transform().setPosition({0, 0, -10});
    tw.run(1);
    EXPECT_THAT(sightings(tw.trace()), ElementsAre("Speaker:invisible"));

    tw.trace().hook = [&](bst::Recorder& self, const std::string& callback) {
        if (self.tagName() != "Speaker" || callback != "visible") return;
        before->addComponent<bst::Recorder>();
        after->addComponent<bst::Recorder>();
    };
    speaker->transform().setPosition({0, 0, 10});
    tw.run(1);
    tw.trace().hook = nullptr;
    EXPECT_THAT(sightings(tw.trace()), ElementsAre("Speaker:visible", "After:visible"));
    tw.run(1);
    EXPECT_THAT(sightings(tw.trace()), ElementsAre("Before:visible"));
}

// The renderer goes on hearing while any listener of its object is left; removing the last one, or
// the renderer itself, silences it.
TEST(CoreVisibility, ARendererHearsWhileAnyListenerIsLeft) {
    TestWorld tw;
    eng::World& w = tw.world();
    makeCamera(w, "Eye");
    const eng::ObjectRef buoy = buoyAt(w, "Buoy", {0, 0, 10});
    bst::Recorder* first = buoy->addComponent<bst::Recorder>();
    first->label = "First";
    bst::Recorder* second = buoy->addComponent<bst::Recorder>();
    second->label = "Second";
    tw.run(1);
    EXPECT_THAT(sightings(tw.trace()), ElementsAre("First:visible", "Second:visible"));

    w.destroy(first);
    buoy->transform().setPosition({0, 0, -10});
    tw.run(1);
    EXPECT_THAT(sightings(tw.trace()), ElementsAre("Second:invisible"));

    w.destroy(bst::at<eng::MeshRenderer>(buoy));
    buoy->transform().setPosition({0, 0, 10});
    tw.run(2);
    EXPECT_THAT(sightings(tw.trace()), IsEmpty()) << "no renderer, nothing to see";
    buoy->addComponent<eng::MeshRenderer>();
    tw.run(1);
    EXPECT_THAT(sightings(tw.trace()), ElementsAre("Second:visible")) << "a new renderer with a listener already there";
}
