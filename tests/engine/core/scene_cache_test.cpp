// Compiled scenes are kept per library and reused while the file's bytes are the same: an edited file
// loads as edited, a broken edit is refused and a good one after it loads, and no world ever sees
// another world's objects or its changes to them.
#include "tests/engine/core/test_world.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A one-scene content folder: scenes/bay.json, whose pier carries a Link with `note`.
class BayContent {
public:
    BayContent() {
        fs::create_directories(dir_.path() / "scenes");
        fs::create_directories(dir_.path() / "templates");
    }
    std::string folder() const { return dir_.path().string(); }
    void write(const std::string& note) const { writeText(sceneText(note)); }
    void writeText(const std::string& text) const {
        std::ofstream out(dir_.path() / "scenes" / "bay.json", std::ios::binary | std::ios::trunc);
        out << text;
    }
    static std::string sceneText(const std::string& note) {
        return R"({"objects": [
  {"name": "Pier", "components": [{"type": "Link", "note": ")" + note + R"(", "count": 3}],
   "children": [{"name": "Post", "position": [1, 2, 3]}]},
  {"name": "Buoy", "tag": "Marker"}
]})";
    }

private:
    test_support::TempDir dir_{"broadside-scene-cache"}; // removed with the test
};

eng::WorldConfig on(const BayContent& content) {
    eng::WorldConfig config;
    config.contentDir = content.folder();
    return config;
}

std::string noteOf(eng::World& w) {
    const bst::Link* link = bst::at<bst::Link>(w.find("Pier"));
    return link ? link->note : "(no pier)";
}

TEST(CoreSceneCache, SameTextIsCompiledOnceAndEveryLoadBuildsFreshObjects) {
    BayContent content;
    content.write("moored");
    bst::TestWorld tw(on(content));
    eng::World& w = tw.world();
    ASSERT_TRUE(w.loadSceneNow("bay"));
    const eng::ObjectRef firstPier = w.find("Pier");
    // A change made in play belongs to that copy only: the next load builds the file's values again.
    bst::at<bst::Link>(firstPier)->note = "adrift";
    w.find("Pier")->findPath("Post")->transform().setLocalPosition({9.f, 9.f, 9.f});
    ASSERT_TRUE(w.loadSceneNow("bay"));
    EXPECT_FALSE(firstPier) << "the old scene's objects are gone";
    EXPECT_EQ(noteOf(w), "moored");
    EXPECT_EQ(bst::at<bst::Link>(w.find("Pier"))->count, 3);
    EXPECT_EQ(w.find("Pier")->findPath("Post")->transform().localPosition(), glm::vec3(1.f, 2.f, 3.f));
    EXPECT_EQ(w.templates().scenesCompiled(), 1u);

    std::string error;
    const auto a = w.templates().loadScene("bay", &error);
    const auto b = w.templates().loadScene("bay", &error);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(w.templates().scenesCompiled(), 1u);
}

TEST(CoreSceneCache, AnEditedFileLoadsAsEditedAndABrokenEditIsRefused) {
    BayContent content;
    content.write("moored");
    bst::TestWorld tw(on(content));
    eng::World& w = tw.world();
    ASSERT_TRUE(w.loadSceneNow("bay"));

    // The same length, one letter apart: only the bytes can tell.
    content.write("mooreD");
    ASSERT_TRUE(w.loadSceneNow("bay"));
    EXPECT_EQ(noteOf(w), "mooreD");
    EXPECT_EQ(w.templates().scenesCompiled(), 2u);

    content.writeText(R"({"objects": [{"name": "Pier", "components": [{"type": "NoSuchType"}]}]})");
    std::string error;
    EXPECT_FALSE(w.loadSceneNow("bay", &error));
    EXPECT_NE(error.find("NoSuchType"), std::string::npos) << error;
    EXPECT_EQ(noteOf(w), "mooreD") << "a refused load leaves the scene in place";
    EXPECT_FALSE(w.loadSceneNow("bay", &error)) << "a refused text is not kept as good";

    content.write("moored");
    ASSERT_TRUE(w.loadSceneNow("bay"));
    EXPECT_EQ(noteOf(w), "moored");
}

TEST(CoreSceneCache, TwoWorldsOnOneFolderShareNoObjects) {
    BayContent content;
    content.write("moored");
    bst::TestWorld first(on(content));
    bst::TestWorld second(on(content));
    ASSERT_TRUE(first.world().loadSceneNow("bay"));
    ASSERT_TRUE(second.world().loadSceneNow("bay"));
    bst::at<bst::Link>(first.world().find("Pier"))->note = "adrift";
    EXPECT_EQ(noteOf(second.world()), "moored");

    std::string error;
    EXPECT_NE(first.world().templates().loadScene("bay", &error).get(),
              second.world().templates().loadScene("bay", &error).get())
        << "each world compiles from its own library";
    ASSERT_TRUE(second.world().loadSceneNow("bay"));
    EXPECT_EQ(noteOf(second.world()), "moored");
    EXPECT_EQ(noteOf(first.world()), "adrift");
}

} // namespace
