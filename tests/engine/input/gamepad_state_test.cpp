// Game controllers: the left stick's dead zone, the fire and menu buttons, the trigger firing once per
// pull, and unplugging or losing focus letting go of everything.
#include "engine/input/gamepad_state.h"

#include <gtest/gtest.h>

namespace {

using eng::GamepadState;
using Axis = GamepadState::Axis;
using Button = GamepadState::Button;

TEST(GamepadState, LeftStickSteersOutsideItsDeadZoneWithYUp) {
    GamepadState g;
    g.added(4);
    g.axis(4, Axis::LeftX, 5000); // 0.15: inside the 0.22 dead zone
    EXPECT_FALSE(g.steering());
    EXPECT_EQ(g.axes(), glm::vec2(0.f));
    // Both axes at full throw give a raw vector of about (1, 1), 1.41 long. Brought back to length
    // 1 it is about 0.71 on each axis, which is why each is checked against 0.6 and the length
    // against 1.
    g.axis(4, Axis::LeftX, 32767);
    g.axis(4, Axis::LeftY, -32768); // pushed away from the player: SDL's y is negative
    EXPECT_TRUE(g.steering());
    const glm::vec2 a = g.axes();
    EXPECT_GT(a.x, 0.6f);
    EXPECT_GT(a.y, 0.6f) << "up on the stick is up on Vertical";
    EXPECT_NEAR(glm::length(a), 1.f, 1e-3f) << "a corner is full throw, not more";
}

TEST(GamepadState, AAndStartPressTheirKeysOnPressOnly) {
    GamepadState g;
    EXPECT_EQ(g.button(1, Button::A, true), "space");
    EXPECT_EQ(g.button(1, Button::A, false), "");
    EXPECT_EQ(g.button(1, Button::Start, true), "escape");
    EXPECT_EQ(g.button(1, Button::Other, true), "");
}

TEST(GamepadState, FaceButtonsPressTheCardKeys) {
    GamepadState g;
    EXPECT_EQ(g.button(1, Button::X, true), "pad_x");
    EXPECT_EQ(g.button(1, Button::Y, true), "pad_y");
    EXPECT_EQ(g.button(1, Button::B, true), "pad_b");
    EXPECT_EQ(g.button(1, Button::B, false), "");
}

// Firing and re-arming use different levels. Of a full pull, 10000 is 0.31 and does not fire,
// 30000 is 0.92 and fires, and 15000 is 0.46 and does not re-arm, so the rise to 20000 stays
// quiet. Only the drop to 2000, 0.06, readies the next shot. With one shared level, a trigger
// trembling around it would fire repeatedly.
TEST(GamepadState, RightTriggerFiresOncePerPull) {
    GamepadState g;
    EXPECT_EQ(g.axis(2, Axis::RightTrigger, 10000), "") << "a light touch";
    EXPECT_EQ(g.axis(2, Axis::RightTrigger, 30000), "space");
    EXPECT_EQ(g.axis(2, Axis::RightTrigger, 32767), "") << "held: no second shot";
    EXPECT_EQ(g.axis(2, Axis::RightTrigger, 15000), "") << "between the thresholds it still counts as held";
    EXPECT_EQ(g.axis(2, Axis::RightTrigger, 20000), "");
    EXPECT_EQ(g.axis(2, Axis::RightTrigger, 2000), "") << "let go";
    EXPECT_EQ(g.axis(2, Axis::RightTrigger, 30000), "space") << "the next pull fires again";
}

TEST(GamepadState, TheFirstStickOutOfItsZoneSteersAndUnpluggingLetsGo) {
    GamepadState g;
    g.added(1);
    g.added(2);
    EXPECT_EQ(g.connected(), 2u);
    // Pad 1 is connected but has sent no axis value, so it counts as resting and must not hide pad
    // 2.
    g.axis(2, Axis::LeftX, -32767);
    EXPECT_LT(g.axes().x, -0.9f) << "the second pad steers while the first rests";
    g.removed(2);
    EXPECT_FALSE(g.steering()) << "an unplugged pad holds nothing";
    EXPECT_EQ(g.connected(), 1u);
    g.axis(1, Axis::LeftY, 32767);
    ASSERT_TRUE(g.steering());
    // Clears the held stick without forgetting the pad, so the connected count stays at 1.
    g.releaseAll();
    EXPECT_FALSE(g.steering()) << "focus lost";
    EXPECT_EQ(g.connected(), 1u) << "still plugged in";
}

} // namespace
