// The sea and its foam shaded at half the window's size and laid over the sea at full size: the frame
// matches the sea shaded at full size but for the filtering, at even and odd window sizes, in the
// hangar and in battles (a picture shifted or stretched by a pixel shows along every shore and hull);
// and drawn into a framebuffer of the caller's own, the sea lands there and that framebuffer stays bound.
#include "tests/engine/render/render_env.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

struct WaterCase {
    const char* scene; // real content scene
    int frames;        // played before the frames compared
    int width, height; // window pixels
};

struct FrameDiff {
    double mean = 0.0;   // mean over pixels of the largest channel difference, levels
    double strong = 0.0; // share of pixels differing by more than 24 levels in some channel
};

FrameDiff compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    FrameDiff d;
    const size_t pixels = a.size() / 4;
    size_t strong = 0;
    for (size_t i = 0; i < pixels; ++i) {
        int most = 0;
        for (size_t k = 0; k < 3; ++k) most = std::max(most, std::abs(a[i * 4 + k] - b[i * 4 + k]));
        d.mean += most;
        strong += most > 24 ? 1 : 0;
    }
    d.mean /= static_cast<double>(pixels);
    d.strong = static_cast<double>(strong) / static_cast<double>(pixels);
    return d;
}

class HalfSizeWater : public ::testing::TestWithParam<WaterCase> {};

TEST_P(HalfSizeWater, MatchesTheSeaShadedAtFullSizeButForItsFiltering) {
    const WaterCase& c = GetParam();
    gfx::ContentWorld cw(BROADSIDE_CONTENT);
    auto window = gfx::openWindow(c.width, c.height);
    std::string error;
    ASSERT_TRUE(cw.world().loadSceneNow(c.scene, &error)) << error;
    for (int i = 0; i < c.frames; ++i) cw.world().frame(1.f / 60.f);
    eng::Renderer& r = window->renderer();
    std::vector<uint8_t> half, full;
    window->render(cw.world());
    window->readPixels(half);
    window->swap();
    EXPECT_TRUE(r.stats().waterHalfSize);
    r.setFullSizeWater(true);
    window->render(cw.world());
    window->readPixels(full);
    window->swap();
    EXPECT_FALSE(r.stats().waterHalfSize);
    r.setFullSizeWater(false);
    ASSERT_EQ(half.size(), full.size());
    const FrameDiff d = compare(half, full);
    EXPECT_LT(d.mean, 0.6) << "levels on average (0.2 to 0.4 here; a picture one pixel off gives 0.8)";
    EXPECT_LT(d.strong, 0.0015) << "share of pixels far apart (a shore's or a hull's outline, at most)";
}

INSTANTIATE_TEST_SUITE_P(Scenes, HalfSizeWater,
                         ::testing::Values(WaterCase{"Menu", 30, 640, 360}, WaterCase{"1", 60, 640, 360},
                                           WaterCase{"1", 60, 641, 359}, WaterCase{"3", 60, 360, 640}),
                         [](const auto& i) {
                             return test_support::caseName("Scene", i.param.scene, "W", i.param.width, "H",
                                                           i.param.height);
                         });

TEST(HalfSizeWaterTarget, TheFrameLandsInTheCallersFramebufferWhichStaysBound) {
    constexpr int kWidth = 320, kHeight = 240; // the smallest window
    eng::WorldConfig cfg;
    cfg.contentDir = gfx::renderFixtures();
    bst::TestWorld tw(cfg);
    auto window = gfx::openWindow(kWidth, kHeight);
    std::string error;
    ASSERT_TRUE(tw.world().loadSceneNow("surf", &error)) << error;
    tw.world().frame(1.f / 60.f);
    std::vector<uint8_t> onWindow, onTarget(static_cast<size_t>(kWidth) * kHeight * 4);
    window->render(tw.world());
    window->readPixels(onWindow);

    GLuint fbo = 0, colour = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    window->renderer().draw(tw.world(), kWidth, kHeight);
    GLint drawn = 0, read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    EXPECT_EQ(drawn, static_cast<GLint>(fbo));
    EXPECT_EQ(read, static_cast<GLint>(fbo));
    EXPECT_TRUE(window->renderer().stats().waterHalfSize);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, onTarget.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &colour);
    glDeleteRenderbuffers(1, &depth);
    glDeleteFramebuffers(1, &fbo);
    ASSERT_EQ(onWindow.size(), onTarget.size());
    size_t differ = 0;
    for (size_t i = 0; i < onWindow.size(); i += 4)
        for (size_t k = 0; k < 3; ++k) differ += onWindow[i + k] != onTarget[i + k] ? 1 : 0;
    EXPECT_EQ(differ, 0u) << "the same frame, byte for byte, in the window and in the caller's framebuffer";
}

} // namespace
