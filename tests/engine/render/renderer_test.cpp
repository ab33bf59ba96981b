// The renderer in a real (offscreen) GL context: what the camera sees lands where it should, in the
// colour it should, on desktop GL and on GL ES; the game's own scenes draw every mesh they name.
#include "tests/engine/render/render_env.h"

#include "engine/render/camera.h"
#include "tests/support/case_name.h"

#include <gmock/gmock.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using gfx::pixel;

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::WorldConfig cfg;
        cfg.contentDir = gfx::renderFixtures();
        tw = std::make_unique<bst::TestWorld>(cfg);
        window = gfx::openWindow(640, 360);
        std::string error;
        ASSERT_TRUE(tw->world().loadSceneNow("redcube", &error)) << error;
    }
    // Runs a frame, draws it and reads it back.
    void frame() {
        window->pump(tw->world());
        tw->world().frame(1.f / 60.f);
        window->render(tw->world());
        window->readPixels(rgba);
        window->swap();
    }
    std::unique_ptr<bst::TestWorld> tw;
    std::unique_ptr<eng::Window> window;
    std::vector<uint8_t> rgba; // last frame, bottom row first
};

TEST_F(RenderFixture, RedCubeAtTheCentreIsRed) {
    frame();
    const glm::ivec3 c = pixel(rgba, window->width(), window->width() / 2, window->height() / 2);
    EXPECT_GT(c.x, 80) << "lit red";
    EXPECT_LT(c.y, c.x / 3);
    EXPECT_LT(c.z, c.x / 3);
    const glm::ivec3 corner = pixel(rgba, window->width(), 4, 4);
    EXPECT_LT(corner.x + corner.y + corner.z, 150) << "the dark background round it";
}

TEST_F(RenderFixture, WorldPlusXShowsOnTheRightOfTheScreen) {
    frame();
    // The green cube stands at x = +4, 10 units ahead: with a 40 degree vertical view at 16:9 it lands
    // 0.62 of the half width right of the centre; the blue one mirrors it on the left.
    const int w = window->width(), h = window->height();
    const float offset = 4.f / (10.f * std::tan(glm::radians(20.f)) * (static_cast<float>(w) / static_cast<float>(h)));
    const int right = static_cast<int>((0.5f + 0.5f * offset) * static_cast<float>(w));
    const int left = static_cast<int>((0.5f - 0.5f * offset) * static_cast<float>(w));
    const glm::ivec3 r = pixel(rgba, w, right, h / 2);
    const glm::ivec3 l = pixel(rgba, w, left, h / 2);
    EXPECT_GT(r.y, 2 * std::max(r.x, r.z)) << "green on the right: " << r.x << "," << r.y << "," << r.z;
    EXPECT_GT(l.z, 2 * std::max(l.x, l.y)) << "blue on the left: " << l.x << "," << l.y << "," << l.z;
}

TEST_F(RenderFixture, UnknownMeshIsReportedOnceAndDrawsNothing) {
    frame();
    frame();
    int lines = 0;
    for (const std::string& l : tw->log().last(100))
        if (l.find("noSuchMesh") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(window->renderer().stats().meshInstances, 3) << "the three cubes";
}

TEST_F(RenderFixture, ObjectsOutsideTheViewAreCulled) {
    eng::GameObject* red = tw->world().find("Red").get();
    ASSERT_TRUE(red);
    red->transform().setPosition({0.f, 0.f, -30.f}); // behind the camera
    frame();
    EXPECT_EQ(window->renderer().stats().meshInstances, 2);
    EXPECT_GE(window->renderer().stats().culled, 1);
    const glm::ivec3 c = pixel(rgba, window->width(), window->width() / 2, window->height() / 2);
    EXPECT_LT(c.x, 80) << "nothing red at the centre any more";
}

TEST_F(RenderFixture, OrthographicCameraKeepsSizeWhateverTheDistance) {
    eng::GameObject* cam = tw->world().mainCamera().get();
    ASSERT_TRUE(cam);
    auto* c = cam->getComponent<eng::Camera>();
    c->orthographic = true;
    c->orthographicSize = 2.f; // half the view's height: the 2-unit cube fills half of it
    cam->transform().setPosition({0.f, 0.f, -50.f});
    frame();
    const int w = window->width(), h = window->height();
    EXPECT_GT(pixel(rgba, w, w / 2, h / 2 + h / 4 - 6).x, 80) << "just inside the cube's top edge";
    EXPECT_LT(pixel(rgba, w, w / 2, h / 2 + h / 4 + 6).x, 80) << "just outside it";
}

// Every shader is written once for both APIs; a GL ES 3.0 context must build and draw them too.
TEST(RenderGles, TheSameShadersDrawOnGlEs) {
    setenv("BROADSIDE_GLES", "1", 1);
    eng::WorldConfig cfg;
    cfg.contentDir = gfx::renderFixtures();
    bst::TestWorld tw(cfg);
    std::unique_ptr<eng::Window> window;
    try {
        window = gfx::openWindow(320, 180);
    } catch (const std::exception& e) {
        unsetenv("BROADSIDE_GLES");
        FAIL() << e.what();
    }
    unsetenv("BROADSIDE_GLES");
    EXPECT_FALSE(window->renderer().desktopGl());
    ASSERT_TRUE(tw.world().loadSceneNow("redcube"));
    tw.world().frame(1.f / 60.f);
    window->render(tw.world());
    std::vector<uint8_t> rgba;
    window->readPixels(rgba);
    const glm::ivec3 c = pixel(rgba, window->width(), window->width() / 2, window->height() / 2);
    EXPECT_GT(c.x, 80);
    EXPECT_LT(c.y, c.x / 3);
}

// The real battle and result scenes: every mesh and picture they name exists, and a battle draws its
// sea, islands and ships in a modest number of draw calls (batched by mesh).
class RenderContent : public ::testing::TestWithParam<const char*> {};

TEST_P(RenderContent, SceneDrawsEverythingItNames) {
    gfx::ContentWorld cw(BROADSIDE_CONTENT);
    auto window = gfx::openWindow(640, 360);
    std::string error;
    ASSERT_TRUE(cw.world().loadSceneNow(GetParam(), &error)) << error;
    for (int i = 0; i < 90; ++i) {
        cw.world().frame(1.f / 60.f);
        window->render(cw.world());
        window->swap();
    }
    for (const std::string& l : cw.log().last(4000)) {
        EXPECT_THAT(l, ::testing::Not(::testing::HasSubstr("there is no mesh")));
        EXPECT_THAT(l, ::testing::Not(::testing::HasSubstr("there is no picture")));
    }
    EXPECT_GT(window->renderer().stats().uiElements, 3);
    // Panels parked off screen are not drawn, so their pictures are checked here instead.
    const std::vector<std::string> shaderDrawn = {"roundedPanel", "roundedFrame", "fireButton"};
    cw.world().forEachObject([&](eng::GameObject& g) {
        if (const auto* im = g.getComponent<eng::Image>(); im && !im->sprite.name.empty()) {
            std::vector<uint8_t> rgba;
            const bool known = window->renderer().spriteLibrary().draw(im->sprite.name, 16, rgba) ||
                               std::count(shaderDrawn.begin(), shaderDrawn.end(), im->sprite.name) > 0;
            EXPECT_TRUE(known) << g.name() << " shows '" << im->sprite.name << "', which nobody paints";
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Scenes, RenderContent, ::testing::Values("1", "2", "3", "Reward"),
                         [](const auto& i) { return test_support::caseName("Scene", i.param); });

TEST(RenderBattle, ShipsAreBatchedByMesh) {
    gfx::ContentWorld cw(BROADSIDE_CONTENT);
    auto window = gfx::openWindow(640, 360);
    ASSERT_TRUE(cw.world().loadSceneNow("1"));
    for (int i = 0; i < 30; ++i) cw.world().frame(1.f / 60.f);
    window->render(cw.world());
    const auto& st = window->renderer().stats();
    EXPECT_GT(st.meshInstances, 10) << "hull, sails, captain and more of the player's ship at least";
    EXPECT_EQ(st.opaqueBatches, st.opaqueMeshes) << "instances of one mesh share one draw";
}

} // namespace

namespace {

// Mean brightness (r + g + b) / 3 of the pixels on a circle of `radius` pixels round the centre.
double ringBrightness(const std::vector<uint8_t>& rgba, int width, int height, double radius) {
    double sum = 0.0;
    constexpr int kSamples = 180;
    for (int i = 0; i < kSamples; ++i) {
        const double a = 6.283185307 * i / kSamples;
        const glm::ivec3 p = pixel(rgba, width, static_cast<int>(width / 2 + radius * std::cos(a)),
                                   static_cast<int>(height / 2 + radius * std::sin(a)));
        sum += (p.x + p.y + p.z) / 3.0;
    }
    return sum / kSamples;
}

TEST(RenderSea, SurfFoamsJustOffTheShoreAndTheSkyIsSkippedWhenTheSeaFillsTheView) {
    eng::WorldConfig cfg;
    cfg.contentDir = gfx::renderFixtures();
    bst::TestWorld tw(cfg);
    auto window = gfx::openWindow(640, 360);
    std::string error;
    ASSERT_TRUE(tw.world().loadSceneNow("surf", &error)) << error;
    std::vector<uint8_t> rgba;
    auto frame = [&] {
        tw.world().frame(1.f / 60.f);
        window->render(tw.world());
        window->readPixels(rgba);
        window->swap();
    };
    frame();
    // From 60 units up with a 40 degree view, 360 pixels span 43.7 units: 8.24 pixels a unit.
    const double unit = 360.0 / (2.0 * 60.0 * std::tan(glm::radians(20.0)));
    double surf = 0.0; // the brightest ring in the band the surf covers, 0.3 to 1 unit off the rocks
    for (double r = 8.3; r <= 9.0; r += 0.1) surf = std::max(surf, ringBrightness(rgba, 640, 360, r * unit));
    const double openSea = ringBrightness(rgba, 640, 360, 17.0 * unit);
    EXPECT_GT(surf, openSea + 15.0) << "white surf just off the shore";
    EXPECT_EQ(window->renderer().stats().foamQuads, 1) << "one quad for the one island, none for the open sea";
    EXPECT_FALSE(window->renderer().stats().skyDrawn) << "looking straight down, no sky can show";

    tw.world().find("Island")->setActive(false);
    frame();
    for (double r = 8.3; r <= 9.0; r += 0.1)
        EXPECT_NEAR(ringBrightness(rgba, 640, 360, r * unit), openSea, 10.0) << "without the island, no surf";
    EXPECT_EQ(window->renderer().stats().foamQuads, 0);
}

TEST_F(RenderFixture, SkyIsDrawnWhereThereIsNoSea) {
    frame();
    EXPECT_TRUE(window->renderer().stats().skyDrawn);
}

} // namespace
