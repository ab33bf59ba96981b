// The independent reference scene of --bench-frames in a real (offscreen) GL context: it draws what it
// claims to (a sea of 8,192 triangles, 20 boxes, two captions, one draw each) and they land on screen.
#include "app/lit_reference.h"
#include "tests/engine/render/render_env.h"

#include <gtest/gtest.h>

namespace {

using gfx::pixel;

TEST(LitReference, DrawsTheSeaTwentyBoxesAndTwoCaptionsOnePerDraw) {
    auto window = gfx::openWindow(640, 360);
    std::string error;
    auto lit = app::LitReference::create(window->renderer().textCache().rasterizer(), &error);
    ASSERT_TRUE(lit) << error;
    lit->draw(window->width(), window->height(), 0.f);
    std::vector<uint8_t> rgba;
    window->readPixels(rgba);
    const app::LitReference::Stats& s = lit->stats();
    EXPECT_EQ(s.drawCalls, 1 + app::LitReference::kBoxes + app::LitReference::kTexts);
    EXPECT_EQ(s.triangles, 2 * 64 * 64 + app::LitReference::kBoxes * 12 + 2 * app::LitReference::kTexts);
    const int w = window->width(), h = window->height();
    // The sea fills the view: its blue-green, not the clear colour, in the lower corners.
    for (const int x : {8, w - 8}) {
        const glm::ivec3 sea = pixel(rgba, w, x, 8);
        EXPECT_GT(sea.z, sea.x + 20) << "sea at " << x;
    }
    // The captions, white, in the top left; no white there without them.
    EXPECT_GT(gfx::brightPixels(rgba, w, 20, h - 110, 330, h - 20, 230), 200);
    // The boxes stand in the middle of the view: some pixels there differ from the sea around them.
    int unlike = 0;
    const glm::ivec3 around = pixel(rgba, w, w / 2, 8);
    for (int y = h / 4; y < 3 * h / 4; y += 2)
        for (int x = w / 4; x < 3 * w / 4; x += 2) {
            const glm::ivec3 p = pixel(rgba, w, x, y);
            if (std::abs(p.x - around.x) + std::abs(p.y - around.y) + std::abs(p.z - around.z) > 60) ++unlike;
        }
    EXPECT_GT(unlike, 100) << "boxes on the sea";
    window->swap();
}

} // namespace
