// The interface's quads laid in runs, one instanced draw per shader variant and texture, against one
// draw per quad, on the game's own scenes: the same frame byte for byte (blending goes in the same
// order), in fewer draws.
#include "tests/engine/render/render_env.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

namespace {

struct InterfaceCase {
    const char* scene;  // real content scene
    int frames;         // played before the frames compared
    int width, height;  // window pixels
};

std::string interfaceCaseName(const ::testing::TestParamInfo<InterfaceCase>& i) {
    return test_support::caseName("Scene", i.param.scene, "W", i.param.width, "H", i.param.height);
}

// Pixels that differ in some colour channel.
size_t differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] ? 1 : 0;
    return n;
}

// A world on the real content at `c.scene`, played `c.frames` frames, in a window of the case's size.
class InterfaceScene {
public:
    explicit InterfaceScene(const InterfaceCase& c) : window_(gfx::openWindow(c.width, c.height)) {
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

class BatchedInterface : public ::testing::TestWithParam<InterfaceCase> {};

TEST_P(BatchedInterface, DrawsTheSameFrameAsOneDrawAQuadInFewerDraws) {
    const InterfaceCase& c = GetParam();
    InterfaceScene s(c);
    ASSERT_TRUE(s.loaded()) << s.error();
    const std::vector<uint8_t> batched = s.frame();
    const eng::Renderer::Stats runs = s.renderer().stats();
    s.renderer().setBatchedInterface(false);
    const std::vector<uint8_t> single = s.frame();
    const eng::Renderer::Stats each = s.renderer().stats();
    ASSERT_EQ(batched.size(), single.size());
    EXPECT_EQ(differing(batched, single), 0u) << "the same frame, byte for byte";
    EXPECT_EQ(runs.uiElements, each.uiElements);
    EXPECT_GE(each.uiDraws, each.uiElements) << "one draw a quad (a text field's text and caret are quads too)";
    EXPECT_LT(runs.uiDraws, each.uiDraws) << "quads of one variant and texture in a row share a draw";
    EXPECT_GT(runs.uiDraws, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, BatchedInterface,
                         ::testing::Values(InterfaceCase{"Menu", 30, 640, 360}, InterfaceCase{"Menu", 30, 360, 640},
                                           InterfaceCase{"1", 60, 640, 360}, InterfaceCase{"Reward", 30, 640, 360}),
                         interfaceCaseName);

} // namespace
