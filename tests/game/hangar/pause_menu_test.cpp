// The pause menu on the shipped battle scenes: Esc and the gamepad's Start open and close it, the
// match stands completely still while it is open and goes on afterwards, its music and effects
// levels are saved and heard, and leaving through it pays by the time played. In the tutorial match
// its exit skips the tutorial into the first battle.
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/core/field_access.h"
#include "engine/core/world.h"
#include "engine/input/gamepad_state.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/art/clip_synth.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"
#include "game/hangar/overlay_canvas.h"
#include "game/hangar/reward_scene.h"
#include "game/profile/keys.h"
#include "game/tutorial/tutorial_manager.h"
#include "tests/support/fixture_world.h"
#include "tests/support/shipped_profile.h"

#include <SDL_mixer.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr float kFrame = 1.f / 60.f;
namespace keys = game::profile::keys;

class PauseMenu : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test_support::shippedFirstStart(store(), world().random())); }

    eng::World& world() { return fixture_.world(); }
    eng::KeyValueStore& store() { return fixture_.store(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world().frame(kFrame);
    }
    void open(const char* scene) {
        std::string error;
        ASSERT_TRUE(world().loadSceneNow(scene, &error)) << error;
        frames(3);
        ASSERT_NE(overlay(), nullptr);
    }
    game::OverlayCanvas* overlay() { return world().findComponent<game::OverlayCanvas>("Overlay"); }
    game::GameManager* manager() { return world().findComponent<game::GameManager>("GameManager"); }
    eng::GameObject* menu() { return overlay()->shownMenu().get(); }
    void pressInMenu(const char* name) {
        ASSERT_NE(menu(), nullptr);
        eng::GameObject* b = menu()->child(name).get();
        ASSERT_NE(b, nullptr) << name;
        std::string error;
        ASSERT_TRUE(b->getComponent<eng::Button>()->press(&error)) << name << ": " << error;
    }
    // Runs frames until the scene is `name`; false at the cap.
    bool until(const char* name, int cap = 600) {
        for (int i = 0; i < cap && world().sceneName() != name; ++i) world().frame(kFrame);
        return world().sceneName() == name;
    }

    // Every object's pose and every field of every component, as one JSON document.
    nlohmann::json snapshot() {
        nlohmann::json all = nlohmann::json::array();
        for (const eng::ObjectRef& ref : world().allObjectsIncludingInactive()) {
            eng::GameObject* g = ref.get();
            if (!g) continue;
            const glm::vec3 p = g->transform().position();
            const glm::quat q = g->transform().rotation();
            nlohmann::json o = {{"name", g->name()}, {"pose", {p.x, p.y, p.z, q.w, q.x, q.y, q.z}}};
            for (const eng::ComponentSlot& c : g->components())
                if (const eng::TypeInfo* t = c->type())
                    for (const eng::FieldInfo& f : t->fields) o[t->name + "." + f.name] = eng::readField(*c, f);
            all.push_back(std::move(o));
        }
        return all;
    }

    test_support::FixtureWorld fixture_{test_support::onShippedContent()};
};

// ---------------------------------------------------------------- opening and closing

struct OpenKey {
    const char* name;
    std::function<void(eng::World&)> press; // one press of the key or button
};

class PauseMenuKeys : public PauseMenu, public ::testing::WithParamInterface<OpenKey> {};

TEST_P(PauseMenuKeys, OpenThePauseMenuAndCloseIt) {
    open("1");
    EXPECT_FALSE(world().paused());
    GetParam().press(world());
    frames(1);
    ASSERT_NE(menu(), nullptr);
    EXPECT_TRUE(world().paused());
    frames(5); // a press is seen in one frame only: the menu stays
    ASSERT_NE(menu(), nullptr);
    GetParam().press(world());
    frames(1);
    EXPECT_EQ(menu(), nullptr);
    EXPECT_FALSE(world().paused());
}

INSTANTIATE_TEST_SUITE_P(
    EscAndStart, PauseMenuKeys,
    ::testing::Values(OpenKey{"Esc", [](eng::World& w) { w.input().pressKey("escape"); }},
                      OpenKey{"GamepadStart",
                              [](eng::World& w) {
                                  eng::GamepadState pads;
                                  w.input().pressKey(pads.button(0, eng::GamepadState::Button::Start, true));
                              }}),
    [](const ::testing::TestParamInfo<OpenKey>& info) { return std::string(info.param.name); });

TEST_F(PauseMenu, ItsResumeButtonIsTheWayBackAndEndsThePause) {
    open("2");
    overlay()->ButtonPress("ButtonHome");
    ASSERT_TRUE(world().paused());
    const eng::Button* resume = menu()->child("ButtonClose")->getComponent<eng::Button>();
    EXPECT_TRUE(resume->cancel) << "Esc and B press it";
    pressInMenu("ButtonClose");
    EXPECT_FALSE(world().paused());
    // A panel taken away by other means (the console's destroy) ends the pause too.
    overlay()->ButtonPress("ButtonHome");
    world().destroy(overlay()->shownMenu());
    frames(1);
    EXPECT_FALSE(world().paused());
}

// ---------------------------------------------------------------- the match stands still

TEST_F(PauseMenu, WhilePausedNothingOfTheMatchChangesAndResumingGoesOn) {
    store().setInt(keys::kAuto, 1); // the cannons fire on their own: reload clocks run
    open("1");
    world().input().setPointerHeld(true); // the joystick held, as a thumb holds it
    world().input().setAxis("Vertical", 1.f);
    world().input().setAxis("Horizontal", 0.5f);
    game::GameManager* gm = manager();
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(gm->Character);
    const glm::vec3 start = gm->Character->transform().position();
    frames(240); // four seconds of a running battle, shots in flight
    EXPECT_GT(glm::length(gm->Character->transform().position() - start), 0.5f) << "steered before the pause";
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(gm->Character);

    world().input().pressKey("escape");
    frames(1);
    ASSERT_TRUE(world().paused());
    const float zoneBefore = gm->zoneRadial;
    const nlohmann::json before = snapshot();
    const uint64_t steps = world().time().stepCount;
    const double gameTime = world().time().sinceStart;
    const double fraction = world().stepFraction();
    for (int i = 0; i < 300; ++i) {
        world().input().pressKey("space"); // fire, pressed again and again: nothing may happen
        world().input().pressKey("1");     // a level-up card key
        world().frame(kFrame);
    }
    EXPECT_EQ(world().time().stepCount, steps);
    EXPECT_EQ(world().time().sinceStart, gameTime);
    EXPECT_EQ(world().stepFraction(), fraction) << "drawn poses hold between the same two steps";
    const nlohmann::json after = snapshot();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i], after[i]) << before[i].value("name", "?");
    EXPECT_EQ(gm->zoneRadial, zoneBefore);

    // Resume: the match takes up exactly where it stood, with the paused seconds not counted.
    const glm::vec3 shipAt = gm->Character->transform().position();
    const nlohmann::json clock = eng::readField(*gm, *gm->type()->field("timer"));
    world().input().pressKey("escape");
    frames(60);
    EXPECT_FALSE(world().paused());
    ASSERT_TRUE(gm->Character);
    EXPECT_GT(glm::length(gm->Character->transform().position() - shipAt), 0.5f)
        << "the ship sails on from " << shipAt.x << "," << shipAt.z;
    const float clockAfter = eng::readField(*gm, *gm->type()->field("timer")).get<float>();
    EXPECT_NEAR(clockAfter - clock.get<float>(), 1.f, 0.02f) << "one second of play, none for the pause";
    EXPECT_LT(gm->zoneRadial, zoneBefore) << "the zone closes again";
}

// ---------------------------------------------------------------- sound levels

TEST_F(PauseMenu, LevelsSetInThePauseMenuAreSavedAndHeard) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::ClipLibrary clips;
    game::art::addClips(clips);
    std::string error;
    auto mixer = eng::Mixer::open(clips, &error);
    ASSERT_TRUE(mixer) << error;
    mixer->finishClips();
    world().audio().sink = mixer.get();

    open("3");
    world().audio().musicFade = 0.f; // the loop at its level at once, no fade to wait for
    mixer->follow(world().audio());
    ASSERT_GE(mixer->musicChannel(), 0);
    EXPECT_EQ(mixer->channelVolume(mixer->musicChannel()), 77) << "a new profile's 60%";

    world().input().pressKey("escape");
    frames(1);
    ASSERT_NE(menu(), nullptr);
    EXPECT_FLOAT_EQ(menu()->child("MusicBar")->getComponent<eng::Image>()->fillAmount, 0.6f);
    for (int i = 0; i < 3; ++i) pressInMenu("MusicDown");
    for (int i = 0; i < 2; ++i) pressInMenu("EffectsDown");
    frames(1);
    mixer->follow(world().audio()); // the window's frame does this after every frame, paused or not

    EXPECT_EQ(store().getInt(keys::kMusicVolume), 30);
    EXPECT_EQ(store().getInt(keys::kEffectsVolume), 80);
    EXPECT_FLOAT_EQ(menu()->child("MusicBar")->getComponent<eng::Image>()->fillAmount, 0.3f);
    EXPECT_FLOAT_EQ(menu()->child("EffectsBar")->getComponent<eng::Image>()->fillAmount, 0.8f);
    EXPECT_EQ(mixer->channelVolume(mixer->musicChannel()), 38) << "the music heard at 30%";
    // Effects now sound at 80%: the menu's click (source volume 0.8) is heard at 0.64.
    auto* click = menu()->getComponent<eng::AudioSource>();
    ASSERT_NE(click, nullptr);
    const uint32_t clicks = click->playCount();
    EXPECT_EQ(clicks, 2u) << "each effects step is heard";
    click->Play();
    // Every click still sounding is at 0.64, the two step clicks too, though each was made in the
    // frame its press lowered the level.
    int heard = 0;
    for (int c = 0; c < 32; ++c) {
        if (c == mixer->musicChannel() || !Mix_Playing(c)) continue;
        ++heard;
        EXPECT_EQ(mixer->channelVolume(c), 82) << "channel " << c;
    }
    EXPECT_GE(heard, 1);

    // The scene's own levels (the next battle's) are the saved ones.
    pressInMenu("ButtonClose");
    world().audio().sink = nullptr;
    open("1");
    EXPECT_FLOAT_EQ(world().audio().musicVolume, 0.3f);
    EXPECT_FLOAT_EQ(world().audio().effectsVolume, 0.8f);
}

// ---------------------------------------------------------------- leaving pays by the time played

TEST_F(PauseMenu, LeavingAtOncePaysNothingAndSaysWhy) {
    store().setInt(keys::kGold, 500);
    open("1");
    world().input().pressKey("escape");
    frames(1);
    pressInMenu("ButtonExit");
    EXPECT_FALSE(world().paused()) << "the match manager must run to end the match";
    ASSERT_TRUE(until("Reward", 5));
    frames(2);
    EXPECT_EQ(store().getInt(keys::kLeftMatch), 1);
    EXPECT_LE(store().getInt(keys::kMatchSeconds), 1);
    EXPECT_EQ(store().getInt(keys::kPlace), 8) << "seven rivals and the player afloat";
    EXPECT_EQ(store().getInt(keys::kGold), 500) << "place 8 would pay 20; a few frames of play pay nothing";
    EXPECT_EQ(world().findComponent<eng::Label>("t_gold")->text, "0");
    const auto* rule = world().findComponent<game::RewardScene>("RewardScene");
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(world().findComponent<eng::Label>("t_payNote")->text,
              fmt::format("You left after 0:00\nLeaving pays at most {} gold a minute", rule->leaveGoldPerMinute));
}

TEST_F(PauseMenu, LeavingPaysTheMinutesPlayedWhenThatIsLessThanThePlace) {
    store().setInt(keys::kGold, 0);
    open("2");
    frames(60 * 10); // ten seconds of play
    game::GameManager* gm = manager();
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(gm->Character);
    ASSERT_EQ(gm->timerEnd, 0.f) << "the match is still on";
    // A minute spent in the pause menu counts for nothing.
    world().input().pressKey("escape");
    frames(60 * 60);
    pressInMenu("ButtonExit");
    ASSERT_TRUE(until("Reward", 5));
    frames(2);
    EXPECT_EQ(store().getInt(keys::kMatchSeconds), 10);
    const auto* rule = world().findComponent<game::RewardScene>("RewardScene");
    ASSERT_NE(rule, nullptr);
    const int32_t place = store().getInt(keys::kPlace);
    const int32_t cap = rule->leaveGoldPerMinute * 10 / 60;
    ASSERT_LT(cap, rule->award(place)) << "the case where the time played, not the place, sets the pay";
    EXPECT_EQ(store().getInt(keys::kGold), cap);
    EXPECT_EQ(world().findComponent<eng::Label>("t_gold")->text, std::to_string(cap));
}

// The rule itself, table-driven: a left match pays the lesser of its place's award and the minutes
// played at the rate; a played one pays the award; hostile saved values pay nothing odd.
TEST(LeavePay, TheLesserOfTheAwardAndTheMinutesPlayed) {
    game::RewardScene rule; // 160 a win, 140 - 15 x place, at least 5; 95 a minute when left
    struct Case {
        int32_t place;
        bool left;
        int32_t seconds;
        int32_t paid;
    };
    const Case cases[] = {
        {8, false, 0, 20},     {8, true, 0, 0},      {8, true, 10, 15},     {8, true, 60, 20},
        {2, true, 60, 95},     {2, true, 90, 110},   {1, true, 30, 47},     {1, true, 600, 160},
        {1, false, 5, 160},    {5, true, -40, 0},    {9, true, 2147483647, 5}, {3, false, -1, 95},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rule.payment(c.place, c.left, c.seconds), c.paid)
            << "place " << c.place << (c.left ? ", left after " : ", played ") << c.seconds << " s";
    rule.leaveGoldPerMinute = -10; // a broken content value pays nothing rather than taking gold
    EXPECT_EQ(rule.payment(2, true, 600), 0);
}

TEST_F(PauseMenu, AMatchThatEndsBySinkingPaysTheWrittenAward) {
    store().setInt(keys::kGold, 0);
    open("3");
    frames(30);
    game::GameManager* gm = manager();
    ASSERT_TRUE(gm->Character);
    gm->Character->getComponent<game::Controll>()->DoDamage(1e6f);
    // Leaving during the wait after the end cuts it short but keeps the result as saved.
    frames(2);
    overlay()->ButtonPress("ButtonHome");
    pressInMenu("ButtonExit");
    ASSERT_TRUE(until("Reward", 5));
    frames(2);
    EXPECT_EQ(store().getInt(keys::kLeftMatch), 0);
    const auto* rule = world().findComponent<game::RewardScene>("RewardScene");
    ASSERT_NE(rule, nullptr);
    const int32_t place = store().getInt(keys::kPlace);
    EXPECT_GE(place, 2);
    EXPECT_EQ(store().getInt(keys::kGold), rule->award(place)) << "140 - 15 x place";
    EXPECT_EQ(world().findComponent<eng::Label>("t_payNote")->text, "");
}

// ---------------------------------------------------------------- the tutorial match

TEST_F(PauseMenu, InTheTutorialItsExitSkipsToTheFirstBattle) {
    const int32_t gold = store().getInt(keys::kGold);
    open("0");
    auto* tutorial = world().findComponent<game::TutorialManager>("TutorialManager");
    ASSERT_NE(tutorial, nullptr);
    world().input().pressKey("escape");
    frames(1);
    ASSERT_NE(menu(), nullptr);
    EXPECT_TRUE(world().paused()) << "the tutorial pauses like any match";
    EXPECT_EQ(menu()->findPath("ButtonExit/ButtonExitCaption")->getComponent<eng::Label>()->text, "SKIP TUTORIAL");
    pressInMenu("ButtonExit");
    EXPECT_TRUE(tutorial->gaveUp());
    EXPECT_EQ(tutorial->currentStage(), game::TutorialManager::kStageLeaving);
    ASSERT_TRUE(until("1", 3)) << "on to the first battle, as the tutorial's own end goes";
    EXPECT_FALSE(world().paused());
    frames(2);
    EXPECT_EQ(store().getInt(keys::kLevelCount), 1) << "the first battle counts; the tutorial did not";
    EXPECT_EQ(store().getInt(keys::kGold), gold) << "the tutorial pays nothing, left or not";
    EXPECT_EQ(store().getInt(keys::kLeftMatch), 0) << "and saves no result";
}

} // namespace
