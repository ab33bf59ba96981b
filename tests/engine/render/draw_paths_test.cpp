// The cheaper ways of laying a frame against the plain ones they replace, on the game's own scenes:
// - the water picture laid over the whole window before the meshes, then its flat depth alone, where
//   the sea fills the view, against the picture laid over the meshes with its depth (the same frame
//   but for a few pixels along the waterlines, where the two depths meet);
// - the interface's quads laid in runs, one instanced draw per shader variant and texture, against one
//   draw per quad (the same frame byte for byte: blending goes in the same order).
#include "tests/engine/render/render_env.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

struct PathCase {
    const char* scene;  // real content scene
    int frames;         // played before the frames compared
    int width, height;  // window pixels
    bool seaFillsView;  // the sea fills the view (no horizon): the water is laid first
};

std::string pathCaseName(const ::testing::TestParamInfo<PathCase>& i) {
    return test_support::caseName("Scene", i.param.scene, "W", i.param.width, "H", i.param.height);
}

struct FrameDiff {
    size_t differing = 0; // pixels that differ in some channel
    double mean = 0.0;    // mean over pixels of the largest channel difference, levels
};

FrameDiff compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    FrameDiff d;
    const size_t pixels = a.size() / 4;
    for (size_t i = 0; i < pixels; ++i) {
        int most = 0;
        for (size_t k = 0; k < 3; ++k) most = std::max(most, std::abs(a[i * 4 + k] - b[i * 4 + k]));
        d.mean += most;
        d.differing += most > 0 ? 1 : 0;
    }
    d.mean /= static_cast<double>(pixels);
    return d;
}

// A world on the real content at `c.scene`, played `c.frames` frames, in a window of the case's size.
class DrawPathScene {
public:
    explicit DrawPathScene(const PathCase& c) : window_(gfx::openWindow(c.width, c.height)) {
        std::string error;
        loaded_ = cw_.world().loadSceneNow(c.scene, &error);
        error_ = error;
        for (int i = 0; i < c.frames; ++i) cw_.world().frame(1.f / 60.f);
    }
    bool loaded() const { return loaded_; }
    const std::string& error() const { return error_; }
    eng::Renderer& renderer() { return window_->renderer(); }
    std::vector<uint8_t> frame() {
        std::vector<uint8_t> rgba;
        window_->render(cw_.world());
        window_->readPixels(rgba);
        window_->swap();
        return rgba;
    }

private:
    gfx::ContentWorld cw_{BROADSIDE_CONTENT};
    std::unique_ptr<eng::Window> window_;
    bool loaded_ = false;
    std::string error_;
};

class WaterLaidFirst : public ::testing::TestWithParam<PathCase> {};

TEST_P(WaterLaidFirst, MatchesTheWaterLaidOverTheMeshesButAlongTheWaterlines) {
    const PathCase& c = GetParam();
    DrawPathScene s(c);
    ASSERT_TRUE(s.loaded()) << s.error();
    const std::vector<uint8_t> first = s.frame();
    EXPECT_EQ(s.renderer().stats().waterLaidFirst, c.seaFillsView);
    EXPECT_TRUE(s.renderer().stats().waterHalfSize);
    s.renderer().setWaterFirst(false);
    const std::vector<uint8_t> over = s.frame();
    EXPECT_FALSE(s.renderer().stats().waterLaidFirst);
    ASSERT_EQ(first.size(), over.size());
    const FrameDiff d = compare(first, over);
    if (!c.seaFillsView) {
        EXPECT_EQ(d.differing, 0u) << "where the horizon shows the water is laid as before";
        return;
    }
    // A picture read a pixel off gives a mean of about 0.8 levels; a missing depth shows every hull's
    // underwater half (thousands of pixels).
    const double share = static_cast<double>(d.differing) / static_cast<double>(first.size() / 4);
    EXPECT_LT(share, 0.0006) << d.differing << " pixels differ (a waterline's pixel here and there, at most)";
    EXPECT_LT(d.mean, 0.05) << "levels on average";
}

INSTANTIATE_TEST_SUITE_P(Scenes, WaterLaidFirst,
                         ::testing::Values(PathCase{"1", 60, 640, 360, true}, PathCase{"2", 60, 641, 359, true},
                                           PathCase{"3", 60, 640, 360, true}, PathCase{"Menu", 30, 640, 360, true},
                                           PathCase{"Menu", 30, 360, 640, false}),
                         pathCaseName);

class BatchedInterface : public ::testing::TestWithParam<PathCase> {};

TEST_P(BatchedInterface, DrawsTheSameFrameAsOneDrawAQuadInFewerDraws) {
    const PathCase& c = GetParam();
    DrawPathScene s(c);
    ASSERT_TRUE(s.loaded()) << s.error();
    const std::vector<uint8_t> batched = s.frame();
    const eng::Renderer::Stats runs = s.renderer().stats();
    s.renderer().setBatchedInterface(false);
    const std::vector<uint8_t> single = s.frame();
    const eng::Renderer::Stats each = s.renderer().stats();
    ASSERT_EQ(batched.size(), single.size());
    EXPECT_EQ(compare(batched, single).differing, 0u) << "the same frame, byte for byte";
    EXPECT_EQ(runs.uiElements, each.uiElements);
    EXPECT_GE(each.uiDraws, each.uiElements) << "one draw a quad (a text field's text and caret are quads too)";
    EXPECT_LT(runs.uiDraws, each.uiDraws) << "quads of one variant and texture in a row share a draw";
    EXPECT_GT(runs.uiDraws, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, BatchedInterface,
                         ::testing::Values(PathCase{"Menu", 30, 640, 360, true}, PathCase{"Menu", 30, 360, 640, false},
                                           PathCase{"1", 60, 640, 360, true}, PathCase{"Reward", 30, 640, 360, true}),
                         pathCaseName);

} // namespace
