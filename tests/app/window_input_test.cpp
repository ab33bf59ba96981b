// A real window on the real battle scene "1", driven by synthetic SDL events as a player's hands
// would drive it: keys and a mouse drag turn the player's ship, a click on the AUTO button switches
// automatic fire, fingers steer and fire at once, a controller steers and fires, and losing focus
// lets go of everything. Runs on SDL's offscreen driver in the normal suite, and under Xvfb (an X
// server, SDL's x11 driver) as the ctest entry WindowInputUnderXvfb.
#include "app/session.h"
#include "engine/core/world.h"
#include "engine/render/ui_layout.h"
#include "engine/render/window.h"
#include "engine/ui/widgets.h"
#include "game/battle/controll.h"
#include "game/hangar/overlay_canvas.h"
#include "game/profile/profile.h"
#include "tests/support/game_session.h"
#include "tests/support/shipped_profile.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// Signed difference b - a of two headings in degrees, in -180..180.
float turned(float a, float b) {
    float d = std::fmod(b - a, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d < -180.f) d += 360.f;
    return d;
}

class WindowInput : public ::testing::Test {
protected:
    void SetUp() override {
        // Under an X server the test uses it; elsewhere the offscreen driver (no display needed).
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        session = test_support::windowedGame(11);
        ASSERT_TRUE(session);
        test_support::shippedFirstStart(session->store(), world().random());
        window = test_support::windowFor(kWidth, kHeight);
        ASSERT_TRUE(window);
        std::string error;
        RecordProperty("video_driver", SDL_GetCurrentVideoDriver());
        ASSERT_TRUE(world().loadSceneNow("1", &error)) << error;
        // Settle: the first frames spawn the ships, and the window's own start-up events drain.
        for (int i = 0; i < 5; ++i) frame();
        ship = playerShip();
        ASSERT_TRUE(ship.get()) << "the player's ship";
    }
    void TearDown() override {
        window.reset();
        session.reset();
    }

    eng::World& world() { return session->world(); }
    void frame() {
        window->pump(world());
        world().frame(1.f / 60.f);
        window->render(world());
        window->swap();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    eng::ObjectRef playerShip() {
        for (const eng::ObjectRef& s : world().findAllWithTag("Player"))
            if (const auto* c = s->getComponent<game::Controll>(); c && !c->Bot) return s;
        return {};
    }
    float heading() { return ship->transform().eulerAngles().y; }
    glm::vec3 position() { return ship->transform().position(); }

    // The laid-out centre of the interface object `name`, window pixels from the bottom left.
    glm::vec2 centreOf(const std::string& name) {
        eng::UiLayout layout;
        layout.build(world(), window->width(), window->height());
        for (const eng::UiElement& e : layout.elements())
            if (e.object.get() && e.object->name() == name) return 0.5f * (e.min + e.max);
        ADD_FAILURE() << name << " is not on screen";
        return {};
    }

    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static void key(Uint32 type, SDL_Scancode code, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        e.key.keysym.mod = mod;
        push(e);
    }
    // Mouse events at window pixel (x, y) counted from the bottom left.
    void mouse(Uint32 type, glm::vec2 p) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<Sint32>(p.x);
        e.button.y = static_cast<Sint32>(static_cast<float>(window->height()) - p.y);
        push(e);
    }
    void motion(glm::vec2 p) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = static_cast<Sint32>(p.x);
        e.motion.y = static_cast<Sint32>(static_cast<float>(window->height()) - p.y);
        push(e);
    }
    void finger(Uint32 type, SDL_FingerID id, glm::vec2 p) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 5;
        e.tfinger.fingerId = id;
        e.tfinger.x = p.x / static_cast<float>(window->width());
        e.tfinger.y = 1.f - p.y / static_cast<float>(window->height());
        e.tfinger.pressure = 1.f;
        push(e);
    }
    static void windowEvent(SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        push(e);
    }

    std::unique_ptr<app::Session> session;
    std::unique_ptr<eng::Window> window;
    eng::ObjectRef ship; // the player's ship
};

TEST_F(WindowInput, HeldKeysTurnAndSailTheShip) {
    const float h0 = heading();
    const glm::vec3 p0 = position();
    key(SDL_KEYDOWN, SDL_SCANCODE_D);
    key(SDL_KEYDOWN, SDL_SCANCODE_W);
    frame();
    EXPECT_TRUE(world().input().pointerHeld()) << "a movement key counts as the pointer held";
    EXPECT_FLOAT_EQ(world().input().axis("Horizontal"), 1.f);
    EXPECT_FLOAT_EQ(world().input().axis("Vertical"), 1.f);
    frames(90);
    const float turn = turned(h0, heading());
    EXPECT_GT(std::fabs(turn), 10.f) << "from " << h0 << " towards 45 degrees (up and right)";
    EXPECT_LT(std::fabs(turned(heading(), 45.f)), std::fabs(turned(h0, 45.f))) << "closer to up-right than before";
    EXPECT_GT(glm::distance(position(), p0), 1.f) << "and under way";
    key(SDL_KEYUP, SDL_SCANCODE_D);
    key(SDL_KEYUP, SDL_SCANCODE_W);
    frame();
    EXPECT_FALSE(world().input().pointerHeld());
    EXPECT_EQ(world().input().axis("Horizontal"), 0.f) << "let go: the axes centre";
}

TEST_F(WindowInput, AMouseDragIsTheFloatingJoystickAndIsDrawn) {
    std::vector<uint8_t> before, after;
    window->render(world());
    window->readPixels(before);
    const float h0 = heading();
    const glm::vec2 press(300.f, 300.f); // open water left of the ship, away from every button
    mouse(SDL_MOUSEBUTTONDOWN, press);
    motion(press + glm::vec2(0.f, -140.f)); // pulled down: steer towards the bottom of the screen
    frame();
    EXPECT_TRUE(world().input().pointerHeld());
    EXPECT_LT(world().input().axis("Vertical"), -0.9f);
    EXPECT_NEAR(world().input().axis("Horizontal"), 0.f, 0.05f);
    ASSERT_TRUE(window->joystickShown()) << "a battle steers by the axes, so the joystick shows";
    const eng::JoystickView v = window->touch().joystick().view();
    EXPECT_EQ(v.centre, press + glm::vec2(0.5f, -0.5f)) << "where the press landed (pixel centres)";
    EXPECT_NEAR(v.radius, 150.f * 720.f / 1080.f, 0.5f) << "150 canvas units at 1280 x 720";
    frames(90);
    // Heading 0 faces +z, which the camera shows as up the screen; steering down turns towards 180.
    EXPECT_LT(std::fabs(turned(heading(), 180.f)), std::fabs(turned(h0, 180.f)) - 10.f)
        << "turned from " << h0 << " towards 180, now " << heading();
    window->render(world());
    window->readPixels(after);
    // The knob is a light disc where the thumb is: brighter there than the sea a moment before.
    const glm::ivec2 knob(static_cast<int>(v.knob.x), static_cast<int>(v.knob.y));
    auto brightness = [](const std::vector<uint8_t>& px, glm::ivec2 p) {
        const size_t i = (static_cast<size_t>(p.y) * kWidth + static_cast<size_t>(p.x)) * 4;
        return px[i] + px[i + 1] + px[i + 2];
    };
    EXPECT_GT(brightness(after, knob), brightness(before, knob) + 60) << "the knob is drawn";
    EXPECT_GT(brightness(after, knob), 560);
    mouse(SDL_MOUSEBUTTONUP, press);
    frame();
    EXPECT_FALSE(world().input().pointerHeld());
    EXPECT_FALSE(window->joystickShown()) << "released: gone";
}

TEST_F(WindowInput, AClickOnTheAutoButtonSwitchesAutomaticFire) {
    auto* controll = ship->getComponent<game::Controll>();
    auto* button = world().find("ButtonAuto")->getComponent<eng::Button>();
    ASSERT_TRUE(controll && button);
    const bool before = controll->AutoAttack;
    const glm::vec2 c = centreOf("ButtonAuto");
    mouse(SDL_MOUSEBUTTONDOWN, c);
    frame();
    EXPECT_TRUE(button->pressed) << "drawn pressed while held";
    EXPECT_FALSE(world().input().pointerHeld()) << "a press on a button does not steer";
    EXPECT_FALSE(window->joystickShown());
    mouse(SDL_MOUSEBUTTONUP, c);
    frame();
    EXPECT_EQ(button->presses, 1u);
    EXPECT_NE(controll->AutoAttack, before) << "automatic fire switched";
    EXPECT_EQ(world().store().getInt("Auto"), controll->AutoAttack ? 1 : 0) << "and remembered";
}

TEST_F(WindowInput, OneFingerSteersWhileAnotherPressesFire) {
    auto* fire = world().find("ButtonFire")->getComponent<eng::Button>();
    ASSERT_TRUE(fire);
    const glm::vec2 thumb(250.f, 250.f);
    finger(SDL_FINGERDOWN, 1, thumb);
    finger(SDL_FINGERMOTION, 1, thumb + glm::vec2(-140.f, 0.f));
    frame();
    EXPECT_LT(world().input().axis("Horizontal"), -0.9f);
    const glm::vec2 f = centreOf("ButtonFire");
    finger(SDL_FINGERDOWN, 2, f);
    frame();
    EXPECT_TRUE(fire->pressed);
    EXPECT_TRUE(world().input().pointerHeld()) << "still steering";
    finger(SDL_FINGERUP, 2, f);
    frame();
    EXPECT_EQ(fire->presses, 1u) << "one tap, one press (no mouse copy of the finger)";
    EXPECT_LT(world().input().axis("Horizontal"), -0.9f) << "the steering finger was not disturbed";
    // A finger on the right half that misses the button does nothing.
    finger(SDL_FINGERDOWN, 3, glm::vec2(900.f, 500.f));
    finger(SDL_FINGERUP, 3, glm::vec2(900.f, 500.f));
    finger(SDL_FINGERUP, 1, thumb);
    frame();
    EXPECT_FALSE(world().input().pointerHeld());
    EXPECT_EQ(fire->presses, 1u);
}

TEST_F(WindowInput, AControllerSteersFiresAndLetsGoWhenUnplugged) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 77;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    e.caxis.value = 32767;
    push(e);
    SDL_Event a{};
    a.type = SDL_CONTROLLERBUTTONDOWN;
    a.cbutton.which = 77;
    a.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    a.cbutton.state = SDL_PRESSED;
    push(a);
    window->pump(world());
    EXPECT_TRUE(world().input().pointerHeld());
    EXPECT_NEAR(world().input().axis("Horizontal"), 1.f, 1e-4f);
    EXPECT_TRUE(world().input().keyPressedThisFrame("space")) << "A fires";
    world().frame(1.f / 60.f);
    SDL_Event gone{};
    gone.type = SDL_CONTROLLERDEVICEREMOVED;
    gone.cdevice.which = 77;
    push(gone);
    window->pump(world());
    EXPECT_FALSE(world().input().pointerHeld());
    EXPECT_EQ(world().input().axis("Horizontal"), 0.f);
}

// The pause menu by the keyboard and by the controller alone: Esc opens it and pauses the match, the
// arrows and Enter lower the music, a click on FIRE beneath it does nothing, Esc resumes; the
// controller's Start opens it, B resumes.
TEST_F(WindowInput, EscAndStartOpenThePauseMenuWhichKeysAndThePadWork) {
    auto* overlay = world().findComponent<game::OverlayCanvas>("Overlay");
    ASSERT_NE(overlay, nullptr);
    key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    key(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    frames(2);
    ASSERT_TRUE(overlay->shownMenu());
    EXPECT_TRUE(world().paused());
    const glm::vec3 at = position();
    // Tab shows the ring on BACK TO BATTLE; Down moves it to the music's - button; Enter presses it.
    for (SDL_Scancode k : {SDL_SCANCODE_TAB, SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}) {
        key(SDL_KEYDOWN, k);
        key(SDL_KEYUP, k);
        frames(1);
    }
    EXPECT_EQ(session->store().getInt("MusicVolume"), 50);
    const int shots = static_cast<int>(world().countWithTag("Bullet"));
    const glm::vec2 fire = centreOf("ButtonFire");
    mouse(SDL_MOUSEBUTTONDOWN, fire);
    mouse(SDL_MOUSEBUTTONUP, fire);
    frames(30);
    EXPECT_EQ(static_cast<int>(world().countWithTag("Bullet")), shots);
    EXPECT_EQ(position(), at) << "nothing moves while paused";
    key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    key(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    frames(1);
    EXPECT_FALSE(overlay->shownMenu());
    EXPECT_FALSE(world().paused());

    const auto pad = [this](SDL_GameControllerButton button) {
        SDL_Event b{};
        b.type = SDL_CONTROLLERBUTTONDOWN;
        b.cbutton.which = 77;
        b.cbutton.button = static_cast<Uint8>(button);
        b.cbutton.state = SDL_PRESSED;
        push(b);
        frames(1);
    };
    pad(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(overlay->shownMenu());
    EXPECT_TRUE(world().paused());
    pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(overlay->shownMenu()) << "B is the menu's way back";
    EXPECT_FALSE(world().paused());
    pad(SDL_CONTROLLER_BUTTON_START);
    pad(SDL_CONTROLLER_BUTTON_START);
    EXPECT_FALSE(overlay->shownMenu()) << "Start again resumes";
}

TEST_F(WindowInput, LosingFocusLetsGoOfKeysFingersButtonsAndSticks) {
    auto* fire = world().find("ButtonFire")->getComponent<eng::Button>();
    key(SDL_KEYDOWN, SDL_SCANCODE_A);
    finger(SDL_FINGERDOWN, 1, glm::vec2(250.f, 250.f));
    finger(SDL_FINGERMOTION, 1, glm::vec2(250.f, 400.f));
    finger(SDL_FINGERDOWN, 2, centreOf("ButtonFire"));
    frame();
    ASSERT_TRUE(world().input().pointerHeld() && fire->pressed);
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    frame();
    EXPECT_FALSE(world().input().pointerHeld());
    EXPECT_EQ(world().input().axis("Horizontal"), 0.f);
    EXPECT_EQ(world().input().axis("Vertical"), 0.f);
    EXPECT_FALSE(fire->pressed);
    EXPECT_FALSE(window->joystickShown());
    // The lifts arrive after the focus came back: nothing is pressed by them.
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    finger(SDL_FINGERUP, 2, centreOf("ButtonFire"));
    finger(SDL_FINGERUP, 1, glm::vec2(250.f, 400.f));
    frame();
    EXPECT_EQ(fire->presses, 0u);
    EXPECT_FALSE(world().input().pointerHeld()) << "the A key, still physically down, was let go too";
}

TEST_F(WindowInput, MinimisingPausesAndF11OrAltEnterTogglesFullscreen) {
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    window->pump(world());
    EXPECT_TRUE(window->minimized());
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    window->pump(world());
    EXPECT_FALSE(window->minimized());

    const glm::ivec2 size = window->windowedSize();
    key(SDL_KEYDOWN, SDL_SCANCODE_F11);
    window->pump(world());
    EXPECT_TRUE(window->fullscreen());
    EXPECT_EQ(window->windowedSize(), size) << "the windowed size is kept for coming back";
    key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
    window->pump(world());
    EXPECT_FALSE(window->fullscreen());
    EXPECT_FALSE(world().input().keyPressedThisFrame("space")) << "the toggle keys are not game keys";
    frame();
}

TEST_F(WindowInput, TheJoystickIsNotDrawnWhereNothingSteers) {
    std::string error;
    ASSERT_TRUE(world().loadSceneNow("Menu", &error)) << error;
    frames(70); // longer than the joystick outlives the battle's last read of the axes
    mouse(SDL_MOUSEBUTTONDOWN, glm::vec2(900.f, 400.f)); // open water right of the hull on show
    motion(glm::vec2(960.f, 400.f));
    frame();
    EXPECT_TRUE(window->touch().joystick().active()) << "the press is the joystick's";
    EXPECT_FALSE(window->joystickShown()) << "but no ring over the hangar";
    mouse(SDL_MOUSEBUTTONUP, glm::vec2(960.f, 400.f));
    frame();
}

} // namespace
