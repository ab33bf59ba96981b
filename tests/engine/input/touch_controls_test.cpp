// A finger is kept per control: each press is bound, when it begins, to the button or text field
// under it, or to the floating joystick (a finger in the left half, the mouse anywhere), and keeps
// that binding until it lifts. Run against the interface fixture (tests/fixtures/render/scenes/hud):
// a fire button at the bottom right, a button at the bottom left partly under a cover, a text field
// at the top left. Laid out for 1920 x 1080, one pixel per canvas unit.
#include "engine/input/touch_controls.h"

#include "engine/render/ui_layout.h"
#include "engine/render/ui_pointer.h"
#include "tests/engine/core/test_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using eng::PointerId;
using Control = eng::TouchControls::Control;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr glm::vec2 kSize{1920.f, 1080.f};
const PointerId kLeftThumb{1, 10};
const PointerId kRightThumb{1, 11};
const glm::vec2 kFire{1750.f, 170.f};       // on the fire button
const glm::vec2 kOpenLeft{500.f, 500.f};    // left half, no widget
const glm::vec2 kOpenRight{1200.f, 500.f};  // right half, no widget
const glm::vec2 kLeftButton{330.f, 190.f};  // the uncovered corner of "Hidden", a button in the left half
const glm::vec2 kField{200.f, 880.f};       // the text field

class TouchControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::WorldConfig cfg;
        cfg.contentDir = std::string(BROADSIDE_FIXTURES) + "/render";
        tw = std::make_unique<bst::TestWorld>(cfg);
        std::string error;
        ASSERT_TRUE(tw->world().loadSceneNow("hud", &error)) << error;
        target = bst::at<bst::OpTarget>(tw->world().find("Target"));
        fire = bst::at<eng::Button>(tw->world().find("Fire"));
        ASSERT_TRUE(target && fire);
        layout.build(tw->world(), static_cast<int>(kSize.x), static_cast<int>(kSize.y));
    }
    void down(PointerId id, glm::vec2 p) { touch.down(interface, id, p, kSize, 1.f); }
    void move(PointerId id, glm::vec2 p) { touch.move(interface, id, p); }
    void up(PointerId id, glm::vec2 p) { touch.up(interface, id, p); }

    std::unique_ptr<bst::TestWorld> tw;
    bst::OpTarget* target = nullptr; // what the buttons call
    eng::Button* fire = nullptr;     // calls Ping
    eng::UiLayout layout;
    eng::UiPointer ui;                         // presses and keyboard focus, as the window keeps them
    eng::LaidOutPointer interface{ui, layout}; // what the touch controls hand pointers to
    eng::TouchControls touch{eng::VirtualJoystick::Config{150.f, 0.1f}};
};

struct RouteCase {
    PointerId pointer;
    glm::vec2 at;
    Control expected;
    const char* what;
};

TEST_F(TouchControlsTest, EachPressIsBoundToWhatItLandsOn) {
    const RouteCase cases[] = {
        {kLeftThumb, kOpenLeft, Control::Joystick, "a finger on open water in the left half"},
        {kLeftThumb, kOpenRight, Control::None, "a finger that missed the fire button"},
        {PointerId::mouse(), kOpenRight, Control::Joystick, "the mouse steers from anywhere"},
        {kLeftThumb, kFire, Control::Interface, "the fire button"},
        {PointerId::mouse(), kFire, Control::Interface, "the fire button, with the mouse"},
        {kLeftThumb, kLeftButton, Control::Interface, "a button in the joystick's half is still a button"},
        {kLeftThumb, kField, Control::Interface, "the text field"},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.what);
        down(c.pointer, c.at);
        EXPECT_EQ(touch.controlOf(c.pointer), c.expected);
        EXPECT_EQ(touch.steering(), c.expected == Control::Joystick);
        if (c.expected == Control::Joystick) {
            EXPECT_EQ(touch.joystick().view().centre, c.at) << "it appears there";
        }
        touch.cancel(interface, c.pointer);
        EXPECT_EQ(touch.controlOf(c.pointer), Control::None);
        EXPECT_FALSE(touch.steering());
    }
    EXPECT_THAT(target->calls, IsEmpty()) << "cancelled presses press nothing";
}

TEST_F(TouchControlsTest, OneThumbSteersWhileTheOtherFires) {
    down(kLeftThumb, kOpenLeft);
    move(kLeftThumb, kOpenLeft + glm::vec2(150.f, 0.f));
    ASSERT_TRUE(touch.steering());
    const glm::vec2 steer = touch.axes();
    EXPECT_NEAR(steer.x, 1.f, 1e-4f);

    down(kRightThumb, kFire);
    EXPECT_EQ(touch.controlOf(kRightThumb), Control::Interface);
    EXPECT_TRUE(fire->pressed);
    EXPECT_EQ(touch.axes(), steer) << "the fire press does not disturb the steering";
    move(kLeftThumb, kOpenLeft + glm::vec2(0.f, 150.f)); // the left thumb swings round meanwhile
    EXPECT_NEAR(touch.axes().y, 1.f, 1e-4f);
    EXPECT_TRUE(fire->pressed) << "and steering does not lift the fire button";
    up(kRightThumb, kFire + glm::vec2(5.f, -5.f));
    EXPECT_THAT(target->calls, ElementsAre("Ping"));
    EXPECT_FALSE(fire->pressed);
    EXPECT_TRUE(touch.steering()) << "still steering after the shot";

    // Firing again while steering, then the steering thumb lifts first.
    down(kRightThumb, kFire);
    up(kLeftThumb, kOpenLeft);
    EXPECT_FALSE(touch.steering());
    EXPECT_TRUE(fire->pressed);
    up(kRightThumb, kFire);
    EXPECT_THAT(target->calls, ElementsAre("Ping", "Ping"));
}

TEST_F(TouchControlsTest, AFingerNeverSwitchesControlsMidPress) {
    // From the joystick over the fire button: it keeps steering and presses nothing.
    down(kLeftThumb, kOpenLeft);
    move(kLeftThumb, kFire);
    EXPECT_FALSE(fire->pressed);
    EXPECT_NEAR(glm::length(touch.axes()), 1.f, 1e-4f) << "dragged far to the right: full deflection";
    up(kLeftThumb, kFire);
    EXPECT_THAT(target->calls, IsEmpty());
    EXPECT_FALSE(touch.steering());

    // From the fire button into the joystick's half: it is still the button's, and lifting off it
    // presses nothing.
    down(kRightThumb, kFire);
    move(kRightThumb, kOpenLeft);
    EXPECT_FALSE(touch.steering());
    EXPECT_FALSE(fire->pressed) << "no longer under the finger";
    move(kRightThumb, kFire);
    EXPECT_TRUE(fire->pressed) << "back over it";
    move(kRightThumb, kOpenLeft);
    up(kRightThumb, kOpenLeft);
    EXPECT_THAT(target->calls, IsEmpty());
}

TEST_F(TouchControlsTest, ASecondFingerInTheLeftHalfDoesNotTakeTheJoystick) {
    down(kLeftThumb, kOpenLeft);
    down(kRightThumb, kOpenLeft + glm::vec2(-300.f, 200.f));
    EXPECT_EQ(touch.controlOf(kRightThumb), Control::None);
    EXPECT_EQ(touch.joystick().view().centre, kOpenLeft);
    move(kRightThumb, glm::vec2(0.f));
    EXPECT_EQ(touch.axes(), glm::vec2(0.f));
    up(kRightThumb, glm::vec2(0.f));
    EXPECT_TRUE(touch.steering()) << "its lifting does not release the first thumb's joystick";
}

TEST_F(TouchControlsTest, TwoFingersOnOneButtonEachPressItAndItStaysDownWhileOneIsOnIt) {
    down(kLeftThumb, kFire);
    down(kRightThumb, kFire + glm::vec2(20.f, 0.f));
    move(kLeftThumb, kOpenRight);
    EXPECT_TRUE(fire->pressed) << "the other finger is still on it";
    up(kLeftThumb, kOpenRight);
    EXPECT_THAT(target->calls, IsEmpty());
    up(kRightThumb, kFire);
    EXPECT_THAT(target->calls, ElementsAre("Ping"));
    EXPECT_FALSE(fire->pressed);
}

TEST_F(TouchControlsTest, ReleaseAllLetsGoOfEverythingAndPressesNothing) {
    down(kLeftThumb, kOpenLeft);
    move(kLeftThumb, kOpenLeft + glm::vec2(0.f, -200.f));
    down(kRightThumb, kFire);
    ASSERT_TRUE(touch.steering() && fire->pressed);
    touch.releaseAll(interface);
    EXPECT_FALSE(touch.steering());
    EXPECT_EQ(touch.axes(), glm::vec2(0.f));
    EXPECT_FALSE(fire->pressed);
    EXPECT_EQ(touch.controlOf(kLeftThumb), Control::None);
    EXPECT_EQ(touch.controlOf(kRightThumb), Control::None);
    // Lifts that arrive after the focus came back find nothing to press.
    up(kRightThumb, kFire);
    up(kLeftThumb, kOpenLeft);
    EXPECT_THAT(target->calls, IsEmpty());
}

TEST_F(TouchControlsTest, ATextFieldTakesTheKeyboardAndAJoystickPressCommitsIt) {
    auto* field = bst::at<eng::InputField>(tw->world().find("Name"));
    ASSERT_TRUE(field);
    down(kLeftThumb, kField);
    up(kLeftThumb, kField);
    ASSERT_EQ(ui.focused(), field);
    field->type("Grace O'Malley");
    EXPECT_EQ(field->text, "Grace O'") << "the field's limit of 8 code points";
    down(kLeftThumb, kOpenLeft);
    EXPECT_EQ(ui.focused(), nullptr);
    EXPECT_THAT(target->calls, ElementsAre("Say(Grace O')"));
    EXPECT_TRUE(touch.steering()) << "and that press steers as usual";
}

TEST_F(TouchControlsTest, ALostUpThenADownOfTheSamePointerStartsAfresh) {
    down(PointerId::mouse(), kFire);
    down(PointerId::mouse(), kOpenRight); // the up went missing (window left meanwhile)
    EXPECT_FALSE(fire->pressed);
    EXPECT_EQ(touch.controlOf(PointerId::mouse()), Control::Joystick);
    up(PointerId::mouse(), kFire);
    EXPECT_THAT(target->calls, IsEmpty());
    EXPECT_FALSE(touch.steering());
}

} // namespace
