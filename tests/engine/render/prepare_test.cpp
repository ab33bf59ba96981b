// Renderer::prepare, run in the frame that loads a scene (which shows nothing): it changes no pixel,
// makes the new scene's meshes and pictures ahead of its first shown frame, leaves its texts to that
// frame, and that frame draws exactly what it draws without the preparation.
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

// Plays "Menu" for a few frames, then enters `scene` as a button does (loaded at the end of a frame),
// preparing it or not in that frame, and draws the frame after it.
Entry enter(const char* scene, bool prepare) {
    gfx::ContentWorld cw(BROADSIDE_CONTENT);
    auto window = gfx::openWindow(640, 360);
    eng::World& world = cw.world();
    eng::Renderer& r = window->renderer();
    Entry e;
    std::string error;
    if (!world.loadSceneNow("Menu", &error)) {
        ADD_FAILURE() << error;
        return e;
    }
    for (int i = 0; i < 3; ++i) {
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
    if (prepare) r.prepare(world, window->width(), window->height());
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
    const Entry plain = enter(c.scene, false);
    const Entry prepared = enter(c.scene, true);
    ASSERT_FALSE(prepared.afterLoad.empty());
    EXPECT_TRUE(prepared.afterPrepare == prepared.afterLoad) << "prepare drew a pixel";
    if (c.newPictures) {
        EXPECT_GT(prepared.picturesPrepared, prepared.picturesBefore) << "its interface's pictures, made ahead";
        EXPECT_GT(prepared.meshesPrepared, prepared.meshesBefore) << "its meshes, made ahead";
    }
    EXPECT_EQ(prepared.textsPrepared, prepared.textsBefore) << "texts are left to the frame that shows them";
    EXPECT_EQ(prepared.picturesShown, plain.picturesShown) << "no picture more or less than without preparing";
    ASSERT_EQ(prepared.firstShown.size(), plain.firstShown.size());
    EXPECT_TRUE(prepared.firstShown == plain.firstShown) << "the first shown frame differs";
}

// The battle (sea, foam, islands, the match's interface) and the result screen (sky, one panel).
INSTANTIATE_TEST_SUITE_P(Scenes, PrepareEntry, ::testing::Values(EntryCase{"1", true}, EntryCase{"Reward", false}),
                         [](const auto& i) { return test_support::caseName("Scene", i.param.scene); });

} // namespace
