// The level-up panel: dealing three different skills the ship may take, and what each card does.
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"
#include "game/battle/skill_panel.h"
#include "game/battle/skill_random.h"
#include "game/register_types.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using game::Controll;
using game::SkillPanel;
using game::SkillRandom;

constexpr float kFrame = 1.f / 60.f; // seconds per simulated frame

// Each test gets a fresh "sea" scene with one player ship at the centre, already registered with
// the manager. The tests deal panels with open(), reach into them with panelOf() and cardsOf(),
// and read the result from ship(), the sound's play count or the panel's own reference.
class SkillsTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests use ship_, gm_ and
    // sound_ without checking them again.
    void SetUp() override {
        ASSERT_TRUE(world_->loadSceneNow("sea"));
        ship_ = world_->instantiate(eng::TemplateRef{"hud_taker"}, glm::vec3(0.f));
        ASSERT_TRUE(ship_);
        // Without this frame the Character check below would fail, as the manager would not know
        // the ship yet.
        frames(1); // the player's ship registers as the manager's Character on its first frame
        gm_ = world_->findComponent<game::GameManager>("GameManager");
        ASSERT_NE(gm_, nullptr);
        ASSERT_EQ(gm_->Character.get(), ship_.get());
        sound_ = world_->findComponent<eng::AudioSource>("s_select2");
        ASSERT_NE(sound_, nullptr);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world_->frame(kFrame);
    }
    // Dereferences without a check, so it must not be called once a test has destroyed the ship.
    Controll& ship() { return *ship_->getComponent<Controll>(); }

    // A panel made the way the match manager makes one: under the canvas, dealt at once.
    eng::ObjectRef open(const char* name = "hud_skill_panel") {
        eng::ObjectRef root = world_->instantiate(eng::TemplateRef{name}, world_->find("Canvas"));
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. A failed instantiation therefore still returns an empty reference,
        // which panelOf() and cardsOf() turn into null and an empty list.
        EXPECT_TRUE(root);
        return root;
    }
    // The template must have a child called "Panel"; only the root is checked here.
    static SkillPanel* panelOf(eng::ObjectRef root) {
        return root ? root->child("Panel")->getComponent<SkillPanel>() : nullptr;
    }
    // The order counts: the dealing test pairs card c with SkillNum[c].
    static std::vector<SkillRandom*> cardsOf(eng::ObjectRef root) {
        return root ? root->getComponentsInChildren<SkillRandom>() : std::vector<SkillRandom*>{};
    }

    // Must stay declared above world_ and log_: members are initialised in declaration order, and
    // both of those are taken from it.
    test_support::FixtureWorld fixture_{"hud", 5}; // world, in-memory store and log
    // The names the tests use, on the fixture's world.
    eng::World* const world_ = &fixture_.world();
    eng::Log& log_ = fixture_.log();
    // Turns false once the object is destroyed, as the panel references in these tests do.
    eng::ObjectRef ship_;
    game::GameManager* gm_ = nullptr;
    eng::AudioSource* sound_ = nullptr;
};

// The index is the skill number, so the order must match the game's: 4 is "ACCURACY", 8 is
// "INCREASED*DAMAGE". The '*' in the two-word captions marks where the line breaks.
const std::array<const char*, 9> kCaptions = {"DOUBLE*ATTACK", "TRIPLE*ATTACK",  "SPEED*RECHARGE",
                                              "BULLET*SPEED",  "ACCURACY",       "ATTACK*RANGE",
                                              "MOVEMENT*SPEED", "MOBILITY",      "INCREASED*DAMAGE"};

// ---------------------------------------------------------------- dealing

TEST_F(SkillsTest, CardsShowThreeDifferentSkillsWithIconAndCaption) {
    // A single deal could come out different by luck, so it is repeated, with each panel destroyed
    // before the next is made.
    for (int i = 0; i < 50; ++i) {
        const eng::ObjectRef root = open();
        SkillPanel* panel = panelOf(root);
        ASSERT_NE(panel, nullptr);
        const auto cards = cardsOf(root);
        ASSERT_EQ(cards.size(), 3u);
        ASSERT_GE(panel->SkillNum.size(), 3u);
        std::set<int32_t> shown;
        for (size_t c = 0; c < 3; ++c) {
            const int32_t n = cards[c]->numSkill;
            // The range checks are fatal because n indexes kCaptions below.
            ASSERT_GE(n, 0);
            ASSERT_LT(n, 9);
            EXPECT_EQ(panel->SkillNum[c], n);
            EXPECT_EQ(cards[c]->skillPic->getComponent<eng::Image>()->sprite.name, "i" + std::to_string(n));
            EXPECT_EQ(cards[c]->skillText->getComponent<eng::Label>()->text, kCaptions[static_cast<size_t>(n)]);
            shown.insert(n);
        }
        // A set drops repeats, so cards showing 4, 4 and 7 would leave a size of 2.
        EXPECT_EQ(shown.size(), 3u);
        world_->destroy(root);
    }
    // The captions of the template were replaced by the game's own.
    const eng::ObjectRef root = open();
    for (size_t i = 0; i < kCaptions.size(); ++i) EXPECT_EQ(panelOf(root)->skillText[i], kCaptions[i]);
    EXPECT_EQ(panelOf(root)->skillText[9], "x"); // entries beyond the ninth are left as they are
    // On the label's first frame the line mark becomes a break.
    frames(1);
    const std::string text = cardsOf(root)[0]->skillText->getComponent<eng::Label>()->text;
    EXPECT_EQ(text.find('*'), std::string::npos);
    EXPECT_NE(text.find('\n'), std::string::npos);
}

struct ShotCase {
    // Decides which skills are barred: at 1 the triple (1), at 2 the double (0), from 3 up both,
    // and at 0 neither.
    int32_t numberShots;
    std::set<int32_t> never;  // skill numbers no card may show
};

class SkillsByShots : public SkillsTest, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(SkillsByShots, OnlySkillsTheShipCanStillUseAreOffered) {
    ship().numberShots = GetParam().numberShots;
    std::array<int, 9> seen{};
    // 300 panels of three cards show 900 skills. Even with nine skills on offer each should appear
    // about 100 times, so a count of zero means the skill is barred and not just unlucky.
    for (int i = 0; i < 300; ++i) {
        const eng::ObjectRef root = open();
        for (SkillRandom* card : cardsOf(root)) ++seen[static_cast<size_t>(card->numSkill)];
        world_->destroy(root);
    }
    for (int32_t n = 0; n < 9; ++n) {
        SCOPED_TRACE(n);
        if (GetParam().never.count(n)) {
            EXPECT_EQ(seen[static_cast<size_t>(n)], 0);
        } else {
            EXPECT_GT(seen[static_cast<size_t>(n)], 0);
        }
    }
}

// The case with 7 shots checks that the bar holds for any count past three, not just at three
// exactly.
INSTANTIATE_TEST_SUITE_P(Shots, SkillsByShots,
                         ::testing::Values(ShotCase{0, {}}, ShotCase{1, {1}}, ShotCase{2, {0}}, ShotCase{3, {0, 1}},
                                           ShotCase{7, {0, 1}}),
                         [](const auto& info) { return "shots" + std::to_string(info.param.numberShots); });

// A single-shot ship is offered the double in place of the triple: on a first draw skill 0 comes up
// twice as often as any other.
TEST_F(SkillsTest, SingleShotShipDrawsTheDoubleTwiceAsOften) {
    ship().numberShots = 1;
    std::array<int, 9> first{};
    const eng::ObjectRef root = open();
    SkillRandom* card = cardsOf(root)[0];
    constexpr int kDraws = 9000;
    // Redraws one card directly. The same number may come back again and again, so keeping the
    // three cards different is the work of the deal, not of SetSkill().
    for (int i = 0; i < kDraws; ++i) ++first[static_cast<size_t>(card->SetSkill())];
    EXPECT_EQ(first[1], 0);
    // Nine equal chances give 9000 / 9 = 1000 each, and the double also takes the triple's share,
    // so it expects 2000. The standard deviations are about 30 and 39, so the margins of 120 and
    // 170 are roughly four of them.
    for (int n = 2; n < 9; ++n) EXPECT_NEAR(first[static_cast<size_t>(n)], kDraws / 9, 120) << n;
    EXPECT_NEAR(first[0], 2 * kDraws / 9, 170);
}

TEST_F(SkillsTest, TooFewIconsEndTheDealAndShortCaptionListsAreFilled) {
    ship().numberShots = 1;
    const eng::ObjectRef root = open("hud_skill_panel_few"); // two icons: only the double can be drawn
    SkillPanel* panel = panelOf(root);
    ASSERT_NE(panel, nullptr);
    // With two icons a draw can only be 0 or 1, and a single-shot ship gets 0 in place of 1. All
    // three cards end on 0, and the deal must give up with a log line instead of searching on for
    // a different skill.
    for (SkillRandom* card : cardsOf(root)) EXPECT_EQ(card->numSkill, 0);
    EXPECT_TRUE(log_.contains("too few to deal 3 different skills"));
    // Fatal, since the loop below reads all nine entries.
    ASSERT_EQ(panel->skillText.size(), 9u);
    for (size_t i = 0; i < kCaptions.size(); ++i) EXPECT_EQ(panel->skillText[i], kCaptions[i]);

    // With triple shots the lowest skill lies beyond the icons: the caption changes, the picture stays.
    ship().numberShots = 3;
    SkillRandom* card = cardsOf(root)[0];
    EXPECT_EQ(card->SetSkill(), 2);
    EXPECT_EQ(card->skillText->getComponent<eng::Label>()->text, kCaptions[2]);
    // "i0" is left over from the deal above, made while the ship had one shot.
    EXPECT_EQ(card->skillPic->getComponent<eng::Image>()->sprite.name, "i0");
}

// ---------------------------------------------------------------- choosing

struct EffectCase {
    // Becomes part of the test's name, so it must be unique and free of spaces and punctuation
    // other than underscores.
    const char* name;
    // May lie outside 0 to 8; such a number must change no stat.
    int32_t skill;
    std::function<void(Controll&)> before;   // the stat before the choice
    std::function<void(const Controll&)> check; // the stat after it
};

class SkillEffects : public SkillsTest, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(SkillEffects, ChoiceChangesTheStatPlaysTheSoundAndClosesThePanel) {
    Controll& c = ship();
    GetParam().before(c);
    const eng::ObjectRef root = open();
    SkillRandom* card = cardsOf(root)[1];
    // Overwrites the dealt number, so the press applies the skill under test whatever was drawn.
    // The card's icon and caption still show the dealt one.
    card->numSkill = GetParam().skill;
    const uint32_t plays = sound_->playCount();
    ASSERT_TRUE(card->getComponent<eng::Button>()->press());
    GetParam().check(c);
    EXPECT_EQ(sound_->playCount(), plays + 1);
    // No frame has run since the press, so the panel must be gone by the time press() returns.
    EXPECT_FALSE(root);
}

// Every other stat the skills touch, unchanged by a skill that is not its own.
void unchangedBut(const Controll& c, const char* stat) {
    // The expected values are the starting stats of "hud_taker", so this suits only cases whose
    // before step does nothing. An empty name skips no stat and checks them all.
    const std::string s = stat;
    if (s != "shots") {
        EXPECT_EQ(c.numberShots, 1);
    }
    if (s != "delay") {
        EXPECT_FLOAT_EQ(c.attackDelay, 2.f);
    }
    if (s != "bullet") {
        EXPECT_FLOAT_EQ(c.bulletSpeed, 1.f);
    }
    if (s != "accuracy") {
        EXPECT_FLOAT_EQ(c.accuracy, 5.f);
    }
    if (s != "range") {
        EXPECT_FLOAT_EQ(c.attackRange, 25.f);
    }
    if (s != "speed") {
        EXPECT_FLOAT_EQ(c.speed, 0.f);
    }
    if (s != "mobility") {
        EXPECT_FLOAT_EQ(c.mobility, 0.f);
    }
    if (s != "damage") {
        EXPECT_FLOAT_EQ(c.damage, 10.f);
    }
}

// Limits apply to the result: accuracy 2 - 3 = -1 is lifted to 0.2, and mobility 19 + 3 = 22 is
// cut to 20. A recharge delay already under its floor, 0.8, ends at 1. Range and damage have no
// ceiling, so 500 becomes 502 and 1000 * 1.12 becomes 1120.
INSTANTIATE_TEST_SUITE_P(
    Table, SkillEffects,
    ::testing::Values(
        EffectCase{"double", 0, [](Controll&) {}, [](const Controll& c) { EXPECT_EQ(c.numberShots, 2); unchangedBut(c, "shots"); }},
        EffectCase{"triple", 1, [](Controll& c) { c.numberShots = 2; }, [](const Controll& c) { EXPECT_EQ(c.numberShots, 3); }},
        EffectCase{"recharge_to_floor", 2, [](Controll& c) { c.attackDelay = 1.3f; },
                   [](const Controll& c) { EXPECT_FLOAT_EQ(c.attackDelay, 1.f); }},
        EffectCase{"recharge_under_floor", 2, [](Controll& c) { c.attackDelay = 0.8f; },
                   [](const Controll& c) { EXPECT_FLOAT_EQ(c.attackDelay, 1.f); }},
        EffectCase{"recharge", 2, [](Controll&) {}, [](const Controll& c) { EXPECT_FLOAT_EQ(c.attackDelay, 1.5f); unchangedBut(c, "delay"); }},
        EffectCase{"bullet_speed", 3, [](Controll&) {}, [](const Controll& c) { EXPECT_FLOAT_EQ(c.bulletSpeed, 1.3f); unchangedBut(c, "bullet"); }},
        EffectCase{"bullet_speed_ceiling", 3, [](Controll& c) { c.bulletSpeed = 2.9f; },
                   [](const Controll& c) { EXPECT_FLOAT_EQ(c.bulletSpeed, 3.f); }},
        EffectCase{"accuracy", 4, [](Controll&) {}, [](const Controll& c) { EXPECT_FLOAT_EQ(c.accuracy, 2.f); unchangedBut(c, "accuracy"); }},
        EffectCase{"accuracy_floor", 4, [](Controll& c) { c.accuracy = 2.f; },
                   [](const Controll& c) { EXPECT_FLOAT_EQ(c.accuracy, 0.2f); }},
        EffectCase{"range_no_ceiling", 5, [](Controll& c) { c.attackRange = 500.f; },
                   [](const Controll& c) { EXPECT_FLOAT_EQ(c.attackRange, 502.f); }},
        EffectCase{"speed", 6, [](Controll& c) { c.speed = 6.f; }, [](const Controll& c) { EXPECT_FLOAT_EQ(c.speed, 7.5f); }},
        EffectCase{"speed_ceiling", 6, [](Controll& c) { c.speed = 14.f; }, [](const Controll& c) { EXPECT_FLOAT_EQ(c.speed, 15.f); }},
        EffectCase{"mobility", 7, [](Controll&) {}, [](const Controll& c) { EXPECT_FLOAT_EQ(c.mobility, 3.f); unchangedBut(c, "mobility"); }},
        EffectCase{"mobility_ceiling", 7, [](Controll& c) { c.mobility = 19.f; },
                   [](const Controll& c) { EXPECT_FLOAT_EQ(c.mobility, 20.f); }},
        EffectCase{"damage_no_ceiling", 8, [](Controll& c) { c.damage = 1000.f; },
                   [](const Controll& c) { EXPECT_FLOAT_EQ(c.damage, 1120.f); }},
        EffectCase{"not_a_skill_high", 9, [](Controll&) {}, [](const Controll& c) { unchangedBut(c, ""); }},
        EffectCase{"not_a_skill_low", -1, [](Controll&) {}, [](const Controll& c) { unchangedBut(c, ""); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkillsTest, RangeSkillUpdatesTheRingAndTheCameraAtOnce) {
    eng::ObjectRef cam = world_->createObject("Main Camera");
    cam->setTag("MainCamera");
    auto* camera = cam->addComponent<eng::Camera>();
    const eng::ObjectRef root = open();
    // Calls the effect directly and runs no frame afterwards, so the camera's new field of view
    // must be set within this call.
    panelOf(root)->SkillEffect(5);
    EXPECT_FLOAT_EQ(ship().attackRange, 27.f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 32.f);
}

// The shipped ceiling leaves room for the bullet-speed skill on a fresh ship: the starting hull
// (template 2.4 + speed 3 / 10) and the same hull with 4 hangar speed upgrades both gain from two picks.
TEST_F(SkillsTest, BulletSpeedSkillMattersForAFreshShipAndNeverLowersTheSpeed) {
    std::ifstream file(std::string(BROADSIDE_CONTENT) + "/templates/SkillPanel.json");
    // The last two arguments make a parse error throw and let the file contain comments.
    const nlohmann::json panel = nlohmann::json::parse(file, nullptr, true, true);
    float ceiling = 0.f;
    for (const auto& c : panel["children"][0]["components"])
        if (c["type"] == "SkillPanel") ceiling = c["bulletSpeedCeiling"].get<float>();
    // Catches a template without a SkillPanel component on its first child, which would leave the
    // ceiling at 0.
    ASSERT_GT(ceiling, 0.f);
    for (const float hangarSpeed : {0.f, 4.f}) {
        SCOPED_TRACE(hangarSpeed);
        // Gives 2.4 + 0.3 = 2.7 for the starting hull and 2.4 + 0.7 = 3.1 with the upgrades.
        ship().bulletSpeed = 2.4f + (3.f + hangarSpeed) / 10.f;
        for (int pick = 0; pick < 2; ++pick) {
            const float before = ship().bulletSpeed;
            SkillPanel* p = panelOf(open());
            // The test panel's own ceiling is 3, which would leave the 3.1 hull no room to gain,
            // so the shipped value replaces it.
            p->bulletSpeedCeiling = ceiling;
            p->SkillEffect(3);
            // A full pick adds 0.3, and 0.29 leaves room for rounding. The upgraded hull goes 3.1,
            // 3.4, 3.7, so a ceiling much below 3.7 would cut its second pick short and fail here.
            EXPECT_GT(ship().bulletSpeed, before + 0.29f) << "pick " << pick;
        }
    }
    ship().bulletSpeed = ceiling + 1.f; // above the ceiling already: stays
    // This panel keeps its own ceiling of 3; the ship's speed is above that one as well as the
    // shipped one.
    panelOf(open())->SkillEffect(3);
    EXPECT_FLOAT_EQ(ship().bulletSpeed, ceiling + 1.f);
}

TEST_F(SkillsTest, DamageSkillTwiceMultipliesTwice) {
    for (int i = 0; i < 2; ++i) panelOf(open())->SkillEffect(8);
    // The picks compound to 12.544; adding 12% of the base twice would give only 12.4.
    EXPECT_FLOAT_EQ(ship().damage, 10.f * 1.12f * 1.12f);
}

TEST_F(SkillsTest, PressAfterTheShipSankOnlyPlaysAndCloses) {
    const eng::ObjectRef root = open();
    world_->destroy(ship_);
    frames(1);
    // The open panel must outlive the ship. Fatal, because cardsOf() on an empty reference gives
    // an empty list and the [0] below would read past it.
    ASSERT_TRUE(root);
    const uint32_t plays = sound_->playCount();
    ASSERT_TRUE(cardsOf(root)[0]->getComponent<eng::Button>()->press());
    EXPECT_EQ(sound_->playCount(), plays + 1);
    EXPECT_FALSE(root);
}

TEST_F(SkillsTest, TwoPanelsCloseOneAtATime) {
    const eng::ObjectRef lower = open();
    const eng::ObjectRef upper = open();
    ASSERT_TRUE(cardsOf(upper)[2]->getComponent<eng::Button>()->press());
    EXPECT_FALSE(upper);
    EXPECT_TRUE(lower);
    // Gives a delayed close time to show up, so the lower panel is known to stay until its own
    // card is pressed.
    frames(3);
    EXPECT_TRUE(lower);
    ASSERT_TRUE(cardsOf(lower)[0]->getComponent<eng::Button>()->press());
    EXPECT_FALSE(lower);
}

} // namespace
