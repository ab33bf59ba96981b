// A camera's minAspect: in a view narrower than it (a phone held upright) the camera keeps the width it
// has at minAspect and shows more above and below, so what the scene frames across stays in view.
#include "tests/engine/core/test_world.h"

#include "engine/render/camera.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct AspectCase {
    bool orthographic; // projection
    float minAspect;   // the camera's setting, 0 = off
    float aspect;      // the view's width / height
    float expectedX;   // viewport x of a point on the 16:9 view's right edge
};

class CameraMinAspect : public ::testing::TestWithParam<AspectCase> {};

TEST_P(CameraMinAspect, ThePointOnTheWideViewsEdgeLandsWhereExpected) {
    const AspectCase& c = GetParam();
    bst::TestWorld tw;
    const eng::ObjectRef eye = tw.world().createObject("Eye");
    auto* camera = eye->addComponent<eng::Camera>();
    camera->orthographic = c.orthographic;
    camera->fieldOfView = 40.f;
    camera->orthographicSize = 10.f;
    camera->minAspect = c.minAspect;

    // The right edge of a 16:9 view at 20 units ahead (the camera sits at the origin facing +z).
    const float wide = 16.f / 9.f;
    const float depth = 20.f;
    const float edge = c.orthographic ? camera->orthographicSize * wide
                                      : std::tan(glm::radians(camera->fieldOfView) * 0.5f) * depth * wide;
    const glm::vec3 p = camera->viewportPoint(glm::vec3(edge, 0.f, depth), c.aspect);
    EXPECT_NEAR(p.x, c.expectedX, 1e-3f);
    // The drawn view and the visibility test agree: the point is seen exactly when it lands inside.
    EXPECT_EQ(camera->sees(glm::vec3(edge * 0.98f, 0.f, depth), 0.f, c.aspect), c.expectedX < 1.02f);
}

INSTANTIATE_TEST_SUITE_P(
    Views, CameraMinAspect,
    ::testing::Values(AspectCase{false, 0.f, 16.f / 9.f, 1.f},           // the wide view itself
                      AspectCase{false, 0.f, 9.f / 16.f, 1.f + 0.5f * (256.f / 81.f - 1.f)}, // off: cut away
                      AspectCase{false, 16.f / 9.f, 9.f / 16.f, 1.f},    // upright phone keeps the width
                      AspectCase{false, 16.f / 9.f, 4.f / 3.f, 1.f},     // 4:3 keeps it too
                      AspectCase{false, 16.f / 9.f, 21.f / 9.f, 0.5f + 0.5f * (16.f / 21.f)}, // wider: unchanged rule
                      AspectCase{true, 0.f, 9.f / 16.f, 1.f + 0.5f * (256.f / 81.f - 1.f)},
                      AspectCase{true, 16.f / 9.f, 9.f / 16.f, 1.f},
                      AspectCase{true, 16.f / 9.f, 21.f / 9.f, 0.5f + 0.5f * (16.f / 21.f)}),
    [](const auto& i) {
        return test_support::caseName(i.param.orthographic ? "Ortho" : "Persp", "Min", i.param.minAspect, "At",
                                      i.param.aspect);
    });

TEST(CameraMinAspect, TheFieldOfViewNeverLeavesItsRange) {
    bst::TestWorld tw;
    auto* camera = tw.world().createObject("Eye")->addComponent<eng::Camera>();
    camera->fieldOfView = 170.f;
    camera->minAspect = 100.f;
    EXPECT_LE(camera->fieldOfViewAt(0.01f), 179.f);
    EXPECT_GE(camera->fieldOfViewAt(0.01f), 170.f);
    camera->minAspect = -3.f; // nonsense from a file: off
    EXPECT_FLOAT_EQ(camera->fieldOfViewAt(0.5f), 170.f);
    EXPECT_FLOAT_EQ(camera->orthographicSizeAt(0.5f), camera->orthographicSize);
    EXPECT_FLOAT_EQ(camera->fieldOfViewAt(0.f), 170.f) << "a zero-height view keeps the content's value";
}

} // namespace
