// The target pointer, the level fill bar and the notice banner, on the hud fixtures; and the battle
// interface as the real level scenes carry it.
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/battle/controll.h"
#include "game/battle/enemy_arrow.h"
#include "game/battle/game_manager.h"
#include "game/battle/info_plane.h"
#include "game/battle/info_text.h"
#include "game/battle/level_progress.h"
#include "game/battle/skill_random.h"
#include "game/profile/profile.h"
#include "game/register_types.h"
#include "tests/support/fixture_world.h"
#include "tests/support/shipped_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

namespace {

using game::Controll;
using game::EnemyArrow;

constexpr float kFrame = 1.f / 60.f; // seconds per simulated frame
const glm::vec3 kHidden{0.f, 999.f, 0.f};

// A headless world on `contentDir` with scene `scene` loaded.
class HudWorld {
public:
    HudWorld(const std::string& contentDir, const char* scene, uint64_t seed = 7)
        : fixture(test_support::onContent(contentDir, seed)) {
        std::string error;
        loaded = world->loadSceneNow(scene, &error);
        EXPECT_TRUE(loaded) << error;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->frame(kFrame);
    }

    test_support::FixtureWorld fixture; // world, in-memory store and log
    // The names used below, on the fixture's world.
    eng::World* const world = &fixture.world();
    eng::KeyValueStore* const store = &fixture.store();
    eng::Log& log = fixture.log();
    bool loaded = false;
};

class HudTest : public ::testing::Test {
protected:
    HudTest() : w_(std::string(BROADSIDE_FIXTURES) + "/hud", "sea") {}

    eng::World& world() { return *w_.world; }
    eng::ObjectRef spawn(const char* name, glm::vec3 at = glm::vec3(0.f)) {
        eng::ObjectRef o = world().instantiate(eng::TemplateRef{name}, at);
        EXPECT_TRUE(o) << name;
        return o;
    }
    // A ship as the match manager makes it: the bot flag is set right after the copy.
    eng::ObjectRef ship(glm::vec3 at, bool bot) {
        eng::ObjectRef s = spawn("hud_ship", at);
        if (s) s->getComponent<Controll>()->Bot = bot;
        return s;
    }
    static eng::ObjectRef pointerOf(eng::ObjectRef ship) {
        return ship ? ship->child("Pointer") : eng::ObjectRef();
    }
    static float yawOf(eng::ObjectRef o) { return o->transform().eulerAngles().y; }

    HudWorld w_;
};

// ---------------------------------------------------------------- target pointer

TEST_F(HudTest, PlayersPointerStandsAloneAndPointsAtTheTargetAtOnce) {
    eng::ObjectRef player = ship({4.f, 0.f, -2.f}, false);
    eng::ObjectRef rival = ship({14.f, 0.f, 8.f}, true);
    const eng::ObjectRef pointer = pointerOf(player);
    ASSERT_TRUE(pointer);
    w_.frames(1);
    ASSERT_TRUE(pointer);
    EXPECT_FALSE(pointer->transform().parent());

    struct Case {
        glm::vec3 rivalAt;
        float yaw; // degrees, 0 = +z, 90 = +x
    };
    // Bearings from the player at (4, 0, -2); each row is reached in one frame whatever the row before.
    const Case cases[] = {
        {{14.f, 0.f, 8.f}, 45.f}, {{4.f, 0.f, -12.f}, 180.f}, {{-6.f, 0.f, -2.f}, 270.f},
        {{3.f, 0.f, 20.f}, 357.3974f}, {{5.f, 0.f, 20.f}, 2.6026f}, {{14.f, 0.f, -12.f}, 135.f},
    };
    for (const Case& c : cases) {
        rival->transform().setPosition(c.rivalAt);
        player->getComponent<Controll>()->targetPlayer = rival;
        w_.frames(1);
        SCOPED_TRACE(c.yaw);
        EXPECT_EQ(pointer->transform().position(), glm::vec3(4.f, 0.f, -2.f));
        EXPECT_NEAR(yawOf(pointer), c.yaw, 1e-3f);
        EXPECT_NEAR(pointer->transform().eulerAngles().x, 0.f, 1e-3f);
        EXPECT_NEAR(pointer->transform().eulerAngles().z, 0.f, 1e-3f);
    }

    // It follows the ship, but not its turning.
    player->transform().setPosition({-20.f, 0.f, 5.f});
    player->transform().setEulerAngles({0.f, 200.f, 0.f});
    rival->transform().setPosition({-20.f, 0.f, 15.f});
    w_.frames(1);
    EXPECT_EQ(pointer->transform().position(), glm::vec3(-20.f, 0.f, 5.f));
    EXPECT_NEAR(yawOf(pointer), 0.f, 1e-3f);
}

TEST_F(HudTest, PointerHidesTheMomentTheTargetIsDroppedOrSinks) {
    eng::ObjectRef player = ship({}, false);
    eng::ObjectRef rival = ship({0.f, 0.f, 10.f}, true);
    const eng::ObjectRef pointer = pointerOf(player);
    w_.frames(1);
    Controll* ctrl = player->getComponent<Controll>();
    ctrl->targetPlayer = rival;
    w_.frames(1);
    EXPECT_EQ(pointer->transform().position(), glm::vec3(0.f));

    // Dropped (and too far to be found again).
    rival->transform().setPosition({0.f, 0.f, 5000.f});
    ctrl->targetPlayer.reset();
    w_.frames(1);
    EXPECT_EQ(pointer->transform().position(), kHidden);

    // Back, then sunk: the next frame hides the pointer.
    rival->transform().setPosition({0.f, 0.f, 10.f});
    ctrl->targetPlayer = rival;
    w_.frames(1);
    EXPECT_EQ(pointer->transform().position(), glm::vec3(0.f));
    world().destroy(rival);
    w_.frames(1);
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->transform().position(), kHidden);
}

TEST_F(HudTest, NoBotKeepsAPointerAndAPointerGoesWithItsShip) {
    eng::ObjectRef player = ship({}, false);
    eng::ObjectRef bot = ship({0.f, 0.f, 10.f}, true);
    const eng::ObjectRef botPointer = pointerOf(bot);
    const eng::ObjectRef playerPointer = pointerOf(player);
    ASSERT_TRUE(botPointer);
    w_.frames(1);
    EXPECT_FALSE(botPointer);
    EXPECT_TRUE(playerPointer);

    // A pointer made with no ship above it, and one whose ship is gone, remove themselves.
    const eng::ObjectRef lone = spawn("hud_pointer");
    world().destroy(player);
    w_.frames(1);
    EXPECT_FALSE(playerPointer);
    EXPECT_FALSE(lone);
}

TEST_F(HudTest, PointerGoesOnceItsShipLosesItsController) {
    eng::ObjectRef player = ship({}, false);
    const eng::ObjectRef pointer = pointerOf(player);
    w_.frames(1);
    world().destroy(player->getComponent<Controll>());
    w_.frames(1);
    EXPECT_FALSE(pointer);
    EXPECT_TRUE(player);
}

// ---------------------------------------------------------------- level fill bar

TEST_F(HudTest, FillGlidesToItsTargetInAThirdOfASecond) {
    eng::ObjectRef bar = spawn("hud_fill");
    auto* image = bar->getComponent<eng::Image>();
    auto* progress = bar->getComponent<game::LevelProgress>();
    // At rest the bar starts and ends its change at 0, so it is emptied on its first frame whatever
    // the image showed; it moves again only after SetFill.
    w_.frames(1);
    EXPECT_FLOAT_EQ(image->fillAmount, 0.f);
    w_.frames(30);
    EXPECT_FLOAT_EQ(image->fillAmount, 0.f);

    image->fillAmount = 0.1f;
    progress->SetFill(0.4f);
    w_.frames(10); // a sixth of a second
    EXPECT_NEAR(image->fillAmount, 0.25f, 1e-4f);
    w_.frames(10);
    EXPECT_NEAR(image->fillAmount, 0.4f, 1e-5f);
    w_.frames(30);
    EXPECT_NEAR(image->fillAmount, 0.4f, 1e-5f); // done: no more change
    image->fillAmount = 0.7f;                     // nothing else drives it once at rest
    w_.frames(5);
    EXPECT_FLOAT_EQ(image->fillAmount, 0.7f);
}

TEST_F(HudTest, NewFillDuringAChangeStartsFromTheFillReached) {
    eng::ObjectRef bar = spawn("hud_fill");
    auto* image = bar->getComponent<eng::Image>();
    auto* progress = bar->getComponent<game::LevelProgress>();
    w_.frames(30);
    progress->SetFill(0.8f);
    w_.frames(10); // halfway: 0.4
    const float reached = image->fillAmount;
    EXPECT_NEAR(reached, 0.4f, 1e-4f);
    progress->SetFill(0.f); // a level-up empties the bar from where it stands
    w_.frames(10);
    EXPECT_NEAR(image->fillAmount, reached / 2.f, 1e-4f);
    w_.frames(10);
    EXPECT_NEAR(image->fillAmount, 0.f, 1e-5f);
}

// ---------------------------------------------------------------- notice banner

class BannerTest : public HudTest {
protected:
    void SetUp() override {
        banner_ = spawn("hud_banner");
        ASSERT_TRUE(banner_);
        plane_ = banner_->getComponent<game::InfoPlane>();
        label_ = banner_->child("Text")->getComponent<eng::Label>();
    }
    float height() const { return banner_->transform().localScale().y; }

    eng::ObjectRef banner_;
    game::InfoPlane* plane_ = nullptr;
    eng::Label* label_ = nullptr;
};

TEST_F(BannerTest, OpensAtItsSpeedHoldsThenClosesInOneFrame) {
    // The menu reaches the banner by name and knows it by its marker.
    EXPECT_EQ(world().find("InfoText").get(), banner_.get());
    EXPECT_NE(banner_->getComponent<game::InfoText>(), nullptr);

    plane_->ShowText("NOT ENOUGH MONEY", 0);
    EXPECT_EQ(label_->text, "NOT ENOUGH MONEY");
    EXPECT_EQ(label_->color, eng::Color(1, 0, 0, 1));
    w_.frames(6); // 0.1 s at 5 per second
    EXPECT_NEAR(height(), 0.5f, 1e-4f);

    int opening = 6;
    while (height() < 1.f && opening < 100) {
        w_.frames(1);
        ++opening;
    }
    EXPECT_GE(opening, 12); // fully open after 0.2 seconds, not before
    EXPECT_LE(opening, 13);
    EXPECT_FLOAT_EQ(height(), 1.f);

    int open = 0;
    while (height() == 1.f && open < 1000) {
        w_.frames(1);
        ++open;
    }
    // About 1.39 seconds fully open, then closed at once (no frames in between).
    EXPECT_NEAR(open * kFrame, 1.39f, 2 * kFrame);
    EXPECT_FLOAT_EQ(height(), 0.f);
    w_.frames(120);
    EXPECT_FLOAT_EQ(height(), 0.f); // stays closed
}

TEST_F(BannerTest, NewTextRestartsTheOpeningFromClosed) {
    plane_->ShowText("first", 1);
    w_.frames(40); // open and holding
    ASSERT_FLOAT_EQ(height(), 1.f);
    plane_->ShowText("second", 2);
    w_.frames(1);
    EXPECT_NEAR(height(), 5.f * kFrame, 1e-5f);
    EXPECT_EQ(label_->text, "second");
    EXPECT_EQ(label_->color, eng::Color(0, 0, 1, 1));
    // The hold of the first text does not carry over: the second one gets its own full hold.
    w_.frames(12 + 60);
    EXPECT_FLOAT_EQ(height(), 1.f);
}

TEST_F(BannerTest, ColourOutsideTheTemplateKeepsTheLabelsColour) {
    label_->color = {0.3f, 0.3f, 0.3f, 1.f};
    for (int32_t bad : {3, -1, 1000}) {
        plane_->ShowText("notice", bad);
        EXPECT_EQ(label_->text, "notice");
        EXPECT_EQ(label_->color, eng::Color(0.3f, 0.3f, 0.3f, 1.f)) << bad;
    }
    w_.frames(12);
    EXPECT_FLOAT_EQ(height(), 1.f); // it still opens
}

// ---------------------------------------------------------------- the real level scenes

TEST(HudInLevels, EachLevelWiresPointerFillBarBarrelsAndSkillPanel) {
    for (const char* level : {"1", "2", "3"}) {
        SCOPED_TRACE(level);
        HudWorld h(BROADSIDE_CONTENT, "firstScene", 11);
        test_support::shippedFirstStart(*h.store, h.world->random());
        ASSERT_TRUE(h.world->loadSceneNow(level));
        h.frames(2);
        eng::World& w = *h.world;
        auto* gm = w.findComponent<game::GameManager>("GameManager");
        ASSERT_NE(gm, nullptr);
        ASSERT_TRUE(gm->Character);

        // One pointer, the player's.
        int pointers = 0;
        for (const eng::ObjectRef& o : w.allObjects())
            if (o->getComponent<EnemyArrow>()) ++pointers;
        EXPECT_EQ(pointers, 1);

        // Barrel spots filled on the first frame, each barrel under its own name.
        int exp = 0, hp = 0;
        for (const eng::ObjectRef& o : w.findAllWithTag("Item")) {
            exp += o->name() == "ExpBarrel";
            hp += o->name() == "HpBarrel";
        }
        EXPECT_GE(exp + hp, 6);
        EXPECT_LE(exp + hp, 10);
        EXPECT_GE(exp, 1);
        EXPECT_GE(hp, 1);

        // Experience moves the fill bar; a level-up opens a panel of three different skills.
        auto* fill = w.findComponent<eng::Image>("levelProgress");
        ASSERT_NE(fill, nullptr);
        gm->GetExp(40.f);
        h.frames(25);
        EXPECT_NEAR(fill->fillAmount, 0.4f, 1e-4f);
        gm->GetExp(70.f);
        h.frames(2);
        const eng::ObjectRef panel = w.find("SkillPanel");
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->transform().parent().get(), w.find("Canvas").get());
        const auto cards = panel->getComponentsInChildren<game::SkillRandom>();
        ASSERT_EQ(cards.size(), 3u);
        std::set<int32_t> skills;
        for (game::SkillRandom* card : cards) {
            skills.insert(card->numSkill);
            const auto* label = card->skillText->getComponent<eng::Label>();
            EXPECT_EQ(label->text.find('*'), std::string::npos) << label->text; // line marks became breaks
            EXPECT_FALSE(card->skillPic->getComponent<eng::Image>()->sprite.name.empty());
        }
        EXPECT_EQ(skills.size(), 3u);
        h.frames(25);
        EXPECT_NEAR(fill->fillAmount, 0.f, 1e-5f);

        // Pressing a card closes the panel.
        ASSERT_TRUE(cards[1]->getComponent<eng::Button>()->press());
        h.frames(1);
        EXPECT_FALSE(panel);
    }
}

} // namespace
