// The floating joystick's maths: it appears where pressed, gives direction and magnitude with a radial
// dead zone, clamps at its rim, belongs to the pointer that pressed it, and recentres on release.
#include "engine/input/virtual_joystick.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using eng::PointerId;
using eng::VirtualJoystick;

constexpr float kEps = 1e-4f;
const PointerId kThumb{3, 7};
const PointerId kOther{3, 8};

struct DeadZoneCase {
    glm::vec2 raw;      // stick or drag, in radii
    glm::vec2 expected; // after the dead zone of 0.2
    const char* what;
};

class RadialDeadZone : public ::testing::TestWithParam<DeadZoneCase> {};

TEST_P(RadialDeadZone, ScalesFromTheZonesEdgeToTheRimAndKeepsTheDirection) {
    const DeadZoneCase c = GetParam();
    const glm::vec2 v = eng::radialDeadZone(c.raw, 0.2f);
    EXPECT_NEAR(v.x, c.expected.x, kEps) << c.what;
    EXPECT_NEAR(v.y, c.expected.y, kEps) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RadialDeadZone,
    ::testing::Values(DeadZoneCase{{0.f, 0.f}, {0.f, 0.f}, "centred"},
                      DeadZoneCase{{0.19f, 0.f}, {0.f, 0.f}, "inside the zone"},
                      // Radial, not per axis: 0.15 on each axis is 0.21 long, just out of the zone.
                      DeadZoneCase{{0.15f, 0.15f}, {0.010723f, 0.010723f}, "diagonal just outside"},
                      DeadZoneCase{{0.6f, 0.f}, {0.5f, 0.f}, "halfway from the zone to the rim"},
                      DeadZoneCase{{0.f, -1.f}, {0.f, -1.f}, "full throw down"},
                      DeadZoneCase{{3.f, 4.f}, {0.6f, 0.8f}, "beyond the rim: length 1, same direction"}),
                         [](const auto& i) { return test_support::caseName(i.param.what); });

TEST(RadialDeadZoneEdges, HostileValuesGiveNoDirection) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(eng::radialDeadZone({nan, 0.5f}, 0.2f), glm::vec2(0.f));
    EXPECT_EQ(eng::radialDeadZone({inf, 0.f}, 0.2f), glm::vec2(0.f));
    // A dead zone of 1 or more would divide by zero; it is held below the rim.
    const glm::vec2 v = eng::radialDeadZone({1.f, 0.f}, 1.f);
    EXPECT_TRUE(std::isfinite(v.x));
    EXPECT_NEAR(v.x, 1.f, kEps);
}

TEST(VirtualJoystick, AppearsWhereThePressLandsAndScalesWithTheCanvas) {
    VirtualJoystick j({150.f, 0.1f});
    EXPECT_FALSE(j.active());
    EXPECT_FALSE(j.view().active) << "nothing to draw before a press";
    ASSERT_TRUE(j.press(kThumb, {200.f, 120.f}, 2.f / 3.f)); // 1280 x 720: two thirds of 1080
    const eng::JoystickView v = j.view();
    EXPECT_TRUE(v.active);
    EXPECT_EQ(v.centre, glm::vec2(200.f, 120.f));
    EXPECT_EQ(v.knob, v.centre) << "the knob starts under the thumb";
    EXPECT_NEAR(v.radius, 100.f, kEps) << "150 canvas units at 2/3 pixel each";
    EXPECT_NEAR(v.deadRadius, 10.f, kEps);
    EXPECT_EQ(j.value(), glm::vec2(0.f)) << "a press alone gives no direction";
}

TEST(VirtualJoystick, DragGivesDirectionAndMagnitudeAndClampsAtTheRim) {
    VirtualJoystick j({100.f, 0.2f});
    j.press(kThumb, {500.f, 300.f}, 1.f);
    j.drag(kThumb, {515.f, 300.f}); // 0.15 of the radius: in the dead zone
    EXPECT_EQ(j.value(), glm::vec2(0.f));
    EXPECT_EQ(j.view().knob, glm::vec2(515.f, 300.f)) << "the knob follows inside the zone too";
    j.drag(kThumb, {500.f, 360.f}); // up 0.6
    EXPECT_NEAR(j.value().x, 0.f, kEps);
    EXPECT_NEAR(j.value().y, 0.5f, kEps);
    j.drag(kThumb, {500.f - 300.f, 300.f + 400.f}); // far beyond the rim, up and left
    EXPECT_NEAR(glm::length(j.value()), 1.f, kEps);
    EXPECT_NEAR(j.value().x, -0.6f, kEps);
    EXPECT_NEAR(j.value().y, 0.8f, kEps);
    EXPECT_NEAR(glm::distance(j.view().knob, j.view().centre), 100.f, 1e-3f) << "the knob stops at the rim";
    EXPECT_EQ(j.view().centre, glm::vec2(500.f, 300.f)) << "the base stays where it appeared";
}

TEST(VirtualJoystick, BelongsToThePointerThatPressedItUntilItLifts) {
    VirtualJoystick j({100.f, 0.1f});
    ASSERT_TRUE(j.press(kThumb, {100.f, 100.f}, 1.f));
    EXPECT_FALSE(j.press(kOther, {300.f, 100.f}, 1.f)) << "a second finger does not move it";
    EXPECT_EQ(j.view().centre, glm::vec2(100.f, 100.f));
    j.drag(kOther, {100.f, 200.f});
    EXPECT_EQ(j.value(), glm::vec2(0.f)) << "nor steer it";
    EXPECT_FALSE(j.release(kOther));
    EXPECT_TRUE(j.active());
    j.drag(kThumb, {200.f, 100.f});
    EXPECT_GT(j.value().x, 0.9f);
    EXPECT_TRUE(j.release(kThumb));
    EXPECT_FALSE(j.active());
    EXPECT_EQ(j.value(), glm::vec2(0.f)) << "release recentres";
    j.drag(kThumb, {300.f, 300.f});
    EXPECT_EQ(j.value(), glm::vec2(0.f)) << "a lifted finger steers nothing";
    // Free again: the next press puts it somewhere else.
    ASSERT_TRUE(j.press(kOther, {40.f, 60.f}, 1.f));
    EXPECT_EQ(j.view().centre, glm::vec2(40.f, 60.f));
}

TEST(VirtualJoystick, CancelLetsGoWhoeverHeldIt) {
    VirtualJoystick j;
    j.press(PointerId::mouse(), {10.f, 10.f}, 1.f);
    j.drag(PointerId::mouse(), {200.f, 10.f});
    ASSERT_GT(j.value().x, 0.f);
    j.cancel();
    EXPECT_FALSE(j.active());
    EXPECT_EQ(j.value(), glm::vec2(0.f));
    EXPECT_FALSE(j.heldBy(PointerId::mouse()));
}

TEST(VirtualJoystick, ADegenerateCanvasScaleStillGivesAUsableRadius) {
    VirtualJoystick j({150.f, 0.1f});
    j.press(kThumb, {0.f, 0.f}, 0.f);
    j.drag(kThumb, {1000.f, 0.f});
    EXPECT_TRUE(std::isfinite(j.value().x));
    EXPECT_NEAR(j.value().x, 1.f, kEps);
}

} // namespace
