// The libraries' meshes and pictures made ahead, one of each a frame once a scene has been shown a few
// frames (and the sky's pass run once over no pixel): the next scene entered then paints fewer and
// shows the same pixels.
#include "tests/engine/render/render_env.h"


#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::vector<uint8_t> firstShown; // the new scene's first shown frame
    size_t picturesBefore = 0;       // Renderer::picturesMade when it is loaded
    size_t picturesShown = 0;        // after its first shown frame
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
    bool ahead = false;    // Renderer::setMakeAhead
    int hangarFrames = 3;  // frames drawn in the hangar before the change
};

// Plays "Menu" for a few frames, then enters `scene` as a button does (loaded at the end of a frame,
// which is not shown) and draws the frame after it.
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
    e.picturesBefore = r.picturesMade();
    world.frame(1.f / 60.f);
    window->render(world);
    window->readPixels(e.firstShown);
    e.picturesShown = r.picturesMade();
    return e;
}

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
    // Then one of each a frame, but for the frames that draw, instead, the interface variants the first
    // frames drew with the complete one, and the one that runs the sky's pass, which the hangar never draws.
    for (size_t i = after; i < meshes.size(); ++i) {
        EXPECT_LE(meshes[i], meshes[i - 1] + 1) << "frame " << i;
        EXPECT_LE(pictures[i], pictures[i - 1] + 1) << "frame " << i;
    }
    const size_t frames = meshes.size() - after;
    const size_t interface = r.interfaceRehearsals();
    EXPECT_GT(interface, 0u) << "the hangar's first frames drew its interface with the complete variant";
    EXPECT_EQ(meshes.back() - meshes[after - 1], frames - 1 - interface);
    EXPECT_EQ(pictures.back() - pictures[after - 1], frames - 1 - interface);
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
    const Way ahead{.ahead = true, .hangarFrames = 60};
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

// Once everything is made, the states the hangar never draws in (see-through meshes, sprites and
// texts in the scene, the foam's variants) are drawn over no pixel, one step a frame: the frames are
// the same as a run that makes nothing ahead (whose interface draws with each mode's own variant from
// the first frame on), before, during and after.
TEST(MadeAhead, RehearsedStatesDrawNoPixel) {
    struct Run {
        std::vector<std::vector<uint8_t>> frames; // the first (its interface drawn by the complete variant), then every tenth
        std::vector<unsigned> rehearsals;         // after every frame
        std::vector<unsigned> states;             // of them, the states the hangar never draws in
    };
    auto play = [](bool ahead) {
        gfx::ContentWorld cw(BROADSIDE_CONTENT);
        auto window = gfx::openWindow(640, 360);
        window->renderer().setMakeAhead(ahead);
        Run run;
        EXPECT_TRUE(cw.world().loadSceneNow("Menu"));
        for (int i = 0; i < 160; ++i) {
            cw.world().frame(1.f / 60.f);
            window->render(cw.world());
            const eng::Renderer& r = window->renderer();
            run.rehearsals.push_back(r.rehearsals());
            run.states.push_back(r.rehearsals() - r.interfaceRehearsals());
            if (i == 0 || i % 10 == 9) window->readPixels(run.frames.emplace_back());
            window->swap();
        }
        return run;
    };
    const Run ahead = play(true);
    const Run plain = play(false);
    EXPECT_EQ(plain.rehearsals.back(), 0u);
    ASSERT_GT(ahead.rehearsals.back(), 1u) << "the hangar had time to rehearse";
    const auto first = static_cast<size_t>(std::find_if(ahead.states.begin(), ahead.states.end(),
                                                        [](unsigned n) { return n > 0; }) -
                                           ahead.states.begin());
    EXPECT_GT(first, 10u) << "only once the meshes, pictures and variants are made";
    for (size_t i = 1; i < ahead.rehearsals.size(); ++i)
        EXPECT_LE(ahead.rehearsals[i], ahead.rehearsals[i - 1] + 1) << "one a frame, frame " << i;
    ASSERT_EQ(ahead.frames.size(), plain.frames.size());
    for (size_t f = 0; f < ahead.frames.size(); ++f)
        EXPECT_LE(differingPixels(ahead.frames[f], plain.frames[f]), kVaryingPixels) << "frame " << (f ? 10 * f - 1 : 0);
}

} // namespace
