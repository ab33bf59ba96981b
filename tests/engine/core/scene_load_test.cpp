// Scenes: loading wires references across the file, a requested load replaces the scene at the end
// of the frame, survivors stay, and unknown or broken scenes leave the current one in place.
#include "tests/engine/core/test_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using bst::Link;
using bst::Recorder;
using bst::TestWorld;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Gives the position of the first line that matches exactly, for comparing the order of callbacks.
// A missing line gives -1, which is below every real position, so a less-than check alone cannot
// tell "came earlier" from "never came".
long indexOf(const std::vector<std::string>& lines, const std::string& line) {
    const auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : static_cast<long>(it - lines.begin());
}

// GoogleTest builds a new fixture for each test, so each one starts in its own world with one
// scene loaded and no frame run. A failed ASSERT in SetUp keeps the test body from running.
class CoreScenes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(w.loadSceneNow("harbour")); }
    TestWorld tw;               // with the harbour scene loaded
    // Members are initialised in the order they are declared, so tw has to stay above this
    // reference.
    eng::World& w = tw.world(); // its world
};

TEST_F(CoreScenes, LoadBuildsTheFileAndWiresItsReferences) {
    EXPECT_EQ(w.sceneName(), "harbour");
    EXPECT_EQ(w.scenesLoaded(), 1u);
    const eng::ObjectRef dock = w.find("Dock");
    const eng::ObjectRef flagship = w.find("Flagship");
    ASSERT_TRUE(dock && flagship);
    EXPECT_EQ(bst::at<Link>(dock)->target, dock->child("Crane"));
    EXPECT_THAT(bst::at<Link>(dock)->crew, ElementsAre(w.find("Lighthouse"), flagship->findPath("Body")));
    // The link has to reach the second object tagged Marker; wiring that settled for the first one
    // would fail here.
    EXPECT_EQ(bst::at<Link>(w.find("Lighthouse"))->target, w.findAllWithTag("Marker")[1]); // by id
    // A template instance in a scene keeps its internal wiring and takes its override.
    EXPECT_EQ(bst::at<Link>(flagship)->target, flagship->findPath("Body"));
    EXPECT_EQ(bst::at<Link>(flagship)->note, "flag");
    EXPECT_NEAR(flagship->findPath("Body/Mast")->transform().position().z, 20.f, 1e-4f);
    EXPECT_EQ(w.mainCamera(), w.find("Main Camera"));

    // No frame has run yet, so these callbacks came from within loadSceneNow itself. The order is
    // checked too: a parent comes before its children, as with Dock and Crane, or Flagship, Body
    // and Mast.
    EXPECT_THAT(tw.trace().only("create"),
                ElementsAre("Dock:create", "Crane:create", "Buoy1:create", "Buoy2:create", "Lighthouse:create",
                            "Flagship:create", "Body:create", "Mast:create"));
    // The sleeper is there, inactive and not yet created.
    const auto all = w.allObjectsIncludingInactive();
    const auto sleeper = std::find_if(all.begin(), all.end(), [](const eng::ObjectRef& o) { return o->name() == "Sleeper"; });
    ASSERT_NE(sleeper, all.end());
    EXPECT_FALSE((*sleeper)->activeSelf());
    EXPECT_FALSE(bst::at<Recorder>(*sleeper)->created());
}

TEST_F(CoreScenes, RequestedLoadReplacesTheSceneAtTheEndOfThatFrame) {
    // Lets the first-frame callbacks happen now, so that a "Lighthouse:first" seen after the scene
    // change would be a wrong repeat.
    tw.run(1);
    const eng::ObjectRef dock = w.find("Dock");
    const eng::ObjectRef lighthouse = w.find("Lighthouse");
    const eng::ObjectRef flagship = w.find("Flagship");
    const eng::ObjectRef body = flagship->findPath("Body");
    const eng::ObjectRef mast = body->findPath("Mast");
    const eng::ObjectRef runtime = w.createObject("Tender");
    w.keepAcrossScenes(runtime);
    // Detaching is what saves the body: as a child it would be destroyed along with the flagship.
    // The mast is not marked itself and survives only through the body.
    w.keepAcrossScenes(body); // a child: leaves its parent, keeps where it is
    EXPECT_FALSE(body->transform().parent());
    EXPECT_NEAR(body->transform().position().z, 20.f, 1e-4f);

    bool requested = false;
    tw.trace().hook = [&](Recorder& self, const std::string& cb) {
        // The flag makes the request a single one, as the hook stays installed during the later
        // run as well.
        if (requested || cb != "frame" || self.tagName() != "Dock") return;
        requested = true;
        // The call only records the request: the change is pending, while the world still goes by
        // the old scene's name until the frame ends.
        EXPECT_TRUE(self.world().loadScene("open_sea"));
        EXPECT_TRUE(self.world().sceneChangePending());
        EXPECT_EQ(self.world().sceneName(), "harbour");
    };
    tw.trace().take();
    tw.run(1);
    const std::vector<std::string> lines = tw.trace().take();
    // Everything after the request still ran this frame; the new scene came after all of it.
    ASSERT_GE(indexOf(lines, "Mast:frame"), 0);
    // Both lines must be present before their order means anything, since indexOf gives -1 for a
    // missing one.
    ASSERT_GE(indexOf(lines, "SeaBuoy:create"), 0);
    EXPECT_LT(indexOf(lines, "Mast:frame"), indexOf(lines, "SeaBuoy:create"));
    EXPECT_LT(indexOf(lines, "Buoy2:frame"), indexOf(lines, "SeaBuoy:create"));

    EXPECT_EQ(w.sceneName(), "open_sea");
    EXPECT_FALSE(w.sceneChangePending());
    EXPECT_FALSE(dock);
    EXPECT_FALSE(flagship);
    EXPECT_TRUE(lighthouse) << "marked to survive in the file";
    EXPECT_TRUE(runtime);
    EXPECT_TRUE(body);
    EXPECT_TRUE(mast) << "a survivor keeps its children";
    // The lighthouse and its Link live on, but the handle inside points to a destroyed object and
    // so reads absent instead of dangling.
    EXPECT_FALSE(bst::at<Link>(lighthouse)->target) << "its buoy went with the old scene";
    EXPECT_EQ(bst::at<Recorder>(w.find("Buoy"))->tagName(), "SeaBuoy");
    EXPECT_EQ(w.mainCamera(), w.find("Main Camera"));
    const eng::ObjectRef bell = w.find("Bell");
    ASSERT_TRUE(bell) << "marked to survive in the file, under a parent that went";
    // The bell had to leave its parent to outlive it; the position checked below is its place in
    // the world, so the move to the top level must not shift it.
    EXPECT_FALSE(bell->transform().parent());
    EXPECT_NEAR(bell->transform().position().x, 3.f, 1e-4f);
    EXPECT_NEAR(bell->transform().position().y, 4.f, 1e-4f);
    // Two objects come from open_sea and five are survivors. An old object left behind or a lost
    // survivor would change the sum.
    EXPECT_EQ(w.allObjectsIncludingInactive().size(), 7u); // camera, buoy, lighthouse, tender, body, mast, bell

    tw.run(1);
    const std::vector<std::string> next = tw.trace().take();
    // The new scene's objects were created at the end of the previous frame, so their first-frame
    // callback comes only now. Survivors just go on with their frames and are neither created nor
    // started again.
    EXPECT_GE(indexOf(next, "SeaBuoy:first"), 0);
    EXPECT_GE(indexOf(next, "Lighthouse:frame"), 0);
    EXPECT_EQ(indexOf(next, "Lighthouse:create"), -1);
    EXPECT_EQ(indexOf(next, "Lighthouse:first"), -1);
}

TEST_F(CoreScenes, UnknownSceneIsLoggedAndTheCurrentOneStays) {
    tw.run(1);
    const size_t before = w.liveObjectCount();
    // Scenes are asked for by plain name: besides an unknown and an empty name, a path that climbs
    // to another folder and one with the folder in front are refused too.
    for (const char* name : {"atlantis", "../templates/Ship", "", "scenes/harbour"}) {
        SCOPED_TRACE(name);
        // Starting from the current total, since() returns only what this one request logs, which
        // must be a single line.
        uint64_t cursor = tw.log().written();
        EXPECT_FALSE(w.loadScene(name));
        EXPECT_FALSE(w.sceneChangePending());
        const auto lines = tw.log().since(cursor, &cursor);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], HasSubstr(std::string("'") + name + "'"));
        EXPECT_THAT(lines[0], HasSubstr("harbour"));
        // A frame is run because requests take effect at its end; a refused one must have left
        // nothing behind to carry out there.
        tw.run(1);
        EXPECT_EQ(w.sceneName(), "harbour");
        EXPECT_EQ(w.liveObjectCount(), before);
    }
    std::string error;
    EXPECT_FALSE(w.loadSceneNow("atlantis", &error));
    EXPECT_THAT(error, HasSubstr("atlantis"));
    EXPECT_EQ(w.scenesLoaded(), 1u);
}

TEST_F(CoreScenes, RejectedSceneFileKeepsTheCurrentScene) {
    const size_t before = w.liveObjectCount();
    std::string error;
    EXPECT_FALSE(w.loadSceneNow("broken_scene", &error));
    // The message has to lead to the mistake: the file, the path of the object inside it, and the
    // offending word.
    EXPECT_THAT(error, HasSubstr("scenes/broken_scene.json"));
    EXPECT_THAT(error, HasSubstr("object 'Ghost/Sail'"));
    EXPECT_THAT(error, HasSubstr("'Kraken'"));
    // The refusal must leave no half-built objects and remove none of the current ones.
    EXPECT_EQ(w.liveObjectCount(), before);

    // Requested in a frame, the same refusal comes at the end of the frame.
    EXPECT_TRUE(w.loadScene("broken_scene")); // the file exists; its content is judged when loaded
    // Taken after the request, so only the frame's own lines are read. The request had already
    // returned true, so the log is where this refusal shows up.
    uint64_t cursor = tw.log().written();
    tw.run(1);
    const auto lines = tw.log().since(cursor, &cursor);
    ASSERT_FALSE(lines.empty());
    EXPECT_THAT(lines.back(), HasSubstr("Kraken"));
    EXPECT_EQ(w.sceneName(), "harbour");
    EXPECT_TRUE(w.find("Dock"));
    EXPECT_EQ(w.liveObjectCount(), before);
    // The failed request is dropped, not kept and tried again each frame.
    EXPECT_FALSE(w.sceneChangePending());
}

// Stands outside the fixture because it needs a world with no scene in it.
TEST(CoreSceneStart, LoadingIntoAnEmptyWorldAndReloadingTheSameScene) {
    TestWorld tw;
    eng::World& w = tw.world();
    ASSERT_TRUE(w.loadSceneNow("open_sea"));
    const eng::ObjectRef buoy = w.find("Buoy");
    tw.run(1);
    // Asking for the scene already loaded is not skipped: the old objects go and the file is built
    // again, which gives scenesLoaded() 2 and one create line per load, while the live count stays
    // at one scene's two objects.
    ASSERT_TRUE(w.loadScene("open_sea"));
    tw.run(1);
    EXPECT_FALSE(buoy) << "a reload builds fresh objects";
    EXPECT_TRUE(w.find("Buoy"));
    EXPECT_EQ(w.scenesLoaded(), 2u);
    EXPECT_EQ(w.liveObjectCount(), 2u);
    EXPECT_THAT(tw.trace().only("create"), ElementsAre("SeaBuoy:create", "SeaBuoy:create"));
}

} // namespace
