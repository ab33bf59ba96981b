// Work done before a scene's first shown frame. Renderer::prepare, run in the frame that loads a scene
// (which shows nothing): it changes no pixel, makes the new scene's meshes, pictures and its first few
// texts, and the first shown frame draws exactly what it draws without the preparation.
// The libraries' meshes and pictures made ahead, one of each a frame once a scene has been shown a
// few frames: the next scene then paints fewer and draws the same pixels.
#include "tests/engine/render/render_env.h"

#include "tests/support/case_name.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Entry {
    std::vector<uint8_t> afterLoad;   // the back buffer once the loading frame has run, filled by the test
    std::vector<uint8_t> afterPrepare; // the same after prepare (nothing drawn when not prepared)
    std::vector<uint8_t> firstShown;  // the new scene's first shown frame
    size_t meshesBefore = 0, meshesPrepared = 0;     // Renderer::meshesBuilt at the load, after prepare
    size_t picturesBefore = 0, picturesPrepared = 0; // Renderer::picturesMade likewise
    uint64_t textsBefore = 0, textsPrepared = 0;     // texts rasterised likewise
    size_t picturesShown = 0;                        // after the first shown frame
};

// Pixels whose colour differs between two frames of the same size. Two runs of one build can differ in
// a pixel or two where the battle's minimap dots overlap (their order varies), so frames said to be the
// same are allowed this many.
constexpr int kVaryingPixels = 4;
int differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] || a[i + 3] != b[i + 3]) ++n;
    return n;
}

struct Way {
    bool prepare = false;  // Renderer::prepare in the loading frame
    bool ahead = false;    // Renderer::setMakeAhead
    int hangarFrames = 3;  // frames drawn in the hangar before the change
};

// Plays "Menu" for a few frames, then enters `scene` as a button does (loaded at the end of a frame),
// preparing it or not in that frame, and draws the frame after it.
Entry enter(const char* scene, Way way) {
    gfx::ContentWorld cw(BROADSIDE_CONTENT);
    auto window = gfx::openWindow(640, 360);
    eng::World& world = cw.world();
    eng::Renderer& r = window->renderer();
    r.setMakeAhead(way.ahead);
    Entry e;
    std::string error;
    if (!world.loadSceneNow("Menu", &error)) {
        ADD_FAILURE() << error;
        return e;
    }
    for (int i = 0; i < way.hangarFrames; ++i) {
        world.frame(1.f / 60.f);
        window->render(world);
        window->swap();
    }
    world.loadScene(scene);
    world.frame(1.f / 60.f);
    EXPECT_EQ(world.sceneName(), scene);
    // A colour no scene draws everywhere, so that a pass touching any pixel shows.
    glClearColor(1.f, 0.f, 1.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    window->readPixels(e.afterLoad);
    e.meshesBefore = r.meshesBuilt();
    e.picturesBefore = r.picturesMade();
    e.textsBefore = r.textCache().rasterizations();
    if (way.prepare) r.prepare(world, window->width(), window->height());
    window->readPixels(e.afterPrepare);
    e.meshesPrepared = r.meshesBuilt();
    e.picturesPrepared = r.picturesMade();
    e.textsPrepared = r.textCache().rasterizations();
    world.frame(1.f / 60.f);
    window->render(world);
    window->readPixels(e.firstShown);
    e.picturesShown = r.picturesMade();
    return e;
}

struct EntryCase {
    const char* scene;
    bool newPictures; // shows pictures that the hangar before it did not
};

class PrepareEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(PrepareEntry, ChangesNoPixelMakesPicturesAheadAndTheFirstShownFrameIsTheSame) {
    const EntryCase& c = GetParam();
    const Entry plain = enter(c.scene, Way{});
    const Entry prepared = enter(c.scene, Way{.prepare = true});
    ASSERT_FALSE(prepared.afterLoad.empty());
    EXPECT_EQ(differingPixels(prepared.afterPrepare, prepared.afterLoad), 0) << "prepare drew a pixel";
    if (c.newPictures) {
        EXPECT_GT(prepared.picturesPrepared, prepared.picturesBefore) << "its interface's pictures, made ahead";
        EXPECT_GT(prepared.meshesPrepared, prepared.meshesBefore) << "its meshes, made ahead";
    }
    EXPECT_GT(prepared.textsPrepared, prepared.textsBefore) << "the interface's first texts, made ahead";
    EXPECT_LE(prepared.textsPrepared - prepared.textsBefore, eng::Renderer::kPreparedTexts) << "and only those";
    EXPECT_EQ(prepared.picturesShown, plain.picturesShown) << "no picture more or less than without preparing";
    ASSERT_EQ(prepared.firstShown.size(), plain.firstShown.size());
    EXPECT_LE(differingPixels(prepared.firstShown, plain.firstShown), kVaryingPixels) << "the first shown frame differs";
}

// The battle (sea, foam, islands, the match's interface) and the result screen (sky, one panel).
INSTANTIATE_TEST_SUITE_P(Scenes, PrepareEntry, ::testing::Values(EntryCase{"1", true}, EntryCase{"Reward", false}),
                         [](const auto& i) { return test_support::caseName("Scene", i.param.scene); });

TEST(MadeAhead, OneMeshAndOnePictureAFrameOnceASceneHasBeenShownAFewFrames) {
    gfx::ContentWorld cw(BROADSIDE_CONTENT);
    auto window = gfx::openWindow(640, 360);
    eng::Renderer& r = window->renderer();
    ASSERT_TRUE(cw.world().loadSceneNow("Menu"));
    std::vector<size_t> meshes, pictures; // after each frame
    for (int i = 0; i < 12; ++i) {
        cw.world().frame(1.f / 60.f);
        window->render(cw.world());
        window->swap();
        meshes.push_back(r.meshesBuilt());
        pictures.push_back(r.picturesMade());
    }
    const auto after = static_cast<size_t>(eng::Renderer::kAheadAfterFrames);
    for (size_t i = 1; i < after; ++i) {
        EXPECT_EQ(meshes[i], meshes[0]) << "frame " << i << ": the scene's own first frames make nothing ahead";
        EXPECT_EQ(pictures[i], pictures[0]) << "frame " << i;
    }
    // Then one of each a frame, but for the one frame that runs the sky's pass, which the hangar never
    // draws, instead.
    for (size_t i = after; i < meshes.size(); ++i) {
        EXPECT_LE(meshes[i], meshes[i - 1] + 1) << "frame " << i;
        EXPECT_LE(pictures[i], pictures[i - 1] + 1) << "frame " << i;
    }
    const size_t frames = meshes.size() - after;
    EXPECT_EQ(meshes.back() - meshes[after - 1], frames - 1);
    EXPECT_EQ(pictures.back() - pictures[after - 1], frames - 1);
    for (int i = 0; i < 80; ++i) {
        cw.world().frame(1.f / 60.f);
        window->render(cw.world());
        window->swap();
    }
    EXPECT_EQ(r.meshesBuilt(), r.meshLibrary().names().size()) << "every mesh of the library, in time";
    size_t paintable = 0;
    for (const std::string& n : r.spriteLibrary().names())
        if (n != "roundedPanel" && n != "roundedFrame" && n != "fireButton") ++paintable; // drawn by the shader
    EXPECT_GE(r.picturesMade(), paintable) << "and every picture";
}

TEST(MadeAhead, TheNextSceneThenPaintsLessAndShowsTheSamePixels) {
    const Way ahead{.prepare = true, .ahead = true, .hangarFrames = 60};
    const Entry made = enter("1", ahead);
    Way later = ahead;
    later.ahead = false;
    const Entry plain = enter("1", later);
    EXPECT_GT(made.picturesBefore, plain.picturesBefore) << "pictures the hangar never showed, made ahead";
    EXPECT_LT(made.picturesShown - made.picturesBefore, plain.picturesShown - plain.picturesBefore)
        << "so entering the battle paints fewer";
    ASSERT_EQ(made.firstShown.size(), plain.firstShown.size());
    EXPECT_LE(differingPixels(made.firstShown, plain.firstShown), kVaryingPixels) << "the battle's first shown frame differs";
}

} // namespace
