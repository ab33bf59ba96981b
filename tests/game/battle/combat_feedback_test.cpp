// What the player sees of the fighting, in a real match (level "1" on the shipped content): floating
// numbers of hits dealt and taken in their two colours, the kill banner, the card naming who sank the
// player before the result screen, and the hull's flash and the camera's shake on hits taken only.
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/scene_visuals.h"
#include "engine/store/key_value_store.h"
#include "game/battle/ai.h"
#include "game/battle/bullet.h"
#include "game/battle/camera_shake.h"
#include "game/battle/combat_feedback.h"
#include "game/battle/controll.h"
#include "game/battle/damage_number.h"
#include "game/battle/feedback_banner.h"
#include "game/battle/game_manager.h"
#include "game/battle/hit_flash.h"
#include "game/profile/keys.h"
#include "tests/support/battle_scene.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::Controll;

class CombatFeedbackMatch : public test_support::BattleSceneTest {
protected:
    CombatFeedbackMatch() : BattleSceneTest(5) {}
    void SetUp() override {
        BattleSceneTest::SetUp();
        if (HasFatalFailure()) return;
        feedback_ = world_.findComponent<game::CombatFeedback>("CombatFeedback");
        ASSERT_NE(feedback_, nullptr);
        for (const eng::ObjectRef& s : gm_->allPlayers)
            if (s && s->getComponent<Controll>()->Bot) bots_.push_back(s);
        ASSERT_GE(bots_.size(), 2u);
        holdFire();
    }
    // Every ship keeps its guns quiet and its course, so only the hits a test makes land.
    void holdFire() {
        for (const eng::ObjectRef& s : gm_->allPlayers) {
            if (!s) continue;
            ctl(*s.get()).AutoAttack = false;
            if (auto* ai = s->getComponent<game::AI>()) world_.destroy(ai);
        }
        world_.forEachObject([&](eng::GameObject& g) {
            if (g.tag() == "Bullet") world_.destroy(g.ref());
        });
        frames(1);
    }
    eng::GameObject& player() { return *gm_->Character.get(); }
    static Controll& ctl(eng::GameObject& ship) { return *ship.getComponent<Controll>(); }

    // A cannon ball as a cannon of the ship named `shooter` leaves it, standing where it hits.
    eng::GameObject& ball(const std::string& shooter, float damage, glm::vec3 at) {
        const eng::ObjectRef b = world_.instantiate(eng::TemplateRef{"CannonBall"}, at);
        b->setName(shooter);
        auto* stats = b->getComponent<game::Bullet>();
        stats->Damage = damage;
        stats->speed = 0.f;
        stats->bulletGravity = 0.f;
        return *b.get();
    }
    void hit(eng::GameObject& target, const std::string& shooter, float damage) {
        ctl(target).onTriggerContact(ball(shooter, damage, target.transform().position()));
    }

    struct Number {
        std::string text;  // as shown
        eng::Color color;  // as shown
        glm::vec3 at;      // world position
        float age;         // seconds since its hit
    };
    // The numbers made since the last frame.
    std::vector<Number> fresh() {
        std::vector<Number> out;
        for (const Number& n : numbers())
            if (n.age == 0.f) out.push_back(n);
        return out;
    }
    std::vector<Number> numbers() {
        std::vector<Number> out;
        world_.forEachObject([&](eng::GameObject& g) {
            const auto* n = g.getComponent<game::DamageNumber>();
            const eng::GameObject* text = n ? n->text.get() : nullptr;
            if (const auto* mesh = text ? text->getComponent<eng::TextMesh>() : nullptr)
                out.push_back({mesh->text, mesh->color, g.transform().position(), n->age()});
        });
        return out;
    }
    game::FeedbackBanner& banner(const eng::ObjectRef& ref) { return *ref->getComponent<game::FeedbackBanner>(); }
    glm::vec3 shakeOffset() { return world_.mainCamera()->getComponent<eng::Camera>()->drawOffset; }
    std::string nickname() { return fixture_.store().getString(game::profile::keys::kNickname); }

    game::CombatFeedback* feedback_ = nullptr;
    std::vector<eng::ObjectRef> bots_;
};

// ---------------------------------------------------------------- damage numbers

TEST_F(CombatFeedbackMatch, EachHitOfThePlayersShowsItsAmountInTheColourOfWhoDealtIt) {
    ASSERT_EQ(player().name(), nickname());
    eng::GameObject& bot = *bots_[0].get();
    struct Case {
        const char* what;
        eng::GameObject* target;
        std::string shooter;
        float damage;
        const char* shown;
        eng::Color color;
    };
    const Case cases[] = {
        {"taken", &player(), bot.name(), 13.f, "13", feedback_->takenColor},
        {"dealt", &bot, nickname(), 21.4f, "21", feedback_->dealtColor},
        {"dealt, a fraction", &bot, nickname(), 0.3f, "1", feedback_->dealtColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = numbers().size();
        hit(*c.target, c.shooter, c.damage);
        const std::vector<Number> now = fresh();
        EXPECT_EQ(numbers().size(), before + 1);
        ASSERT_EQ(now.size(), 1u);
        EXPECT_EQ(now[0].text, c.shown);
        EXPECT_EQ(now[0].color, c.color);
        EXPECT_GT(now[0].at.y, c.target->transform().position().y) << "over the ship that was hit";
        frames(1); // the next hit's number is the only fresh one
    }
    EXPECT_NE(feedback_->takenColor, feedback_->dealtColor);

    // The bots' own exchanges are not the player's: nothing floats up.
    const size_t before = numbers().size();
    hit(*bots_[1].get(), bot.name(), 9.f);
    EXPECT_EQ(numbers().size(), before);

    // Numbers rise and go.
    const float y0 = numbers().front().at.y;
    frames(10);
    ASSERT_FALSE(numbers().empty());
    EXPECT_GT(numbers().front().at.y, y0);
    frames(120);
    EXPECT_TRUE(numbers().empty());
}

TEST_F(CombatFeedbackMatch, ZoneDamageShowsOneNumberForTheSecondsLoss) {
    Controll& me = ctl(player());
    me.maxHp = me.curHp = 500.f;
    player().transform().setPosition({0.f, 0.f, 130.f}); // beyond every tier: 5 + 25 + 25 + 40 + 60
    frames(62);                                           // one zone check
    const std::vector<Number> now = numbers();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].text, "155");
    EXPECT_EQ(now[0].color, feedback_->takenColor);
    EXPECT_FALSE(world_.findComponent<game::CameraShake>("CombatFeedback")->shaking()) << "the zone shakes nothing";
}

// ---------------------------------------------------------------- flash and shake

TEST_F(CombatFeedbackMatch, FlashAndShakeStartOnHitsTakenOnlyAndEnd) {
    auto* myFlash = player().getComponent<game::HitFlash>();
    auto* botFlash = bots_[0]->getComponent<game::HitFlash>();
    auto* shake = world_.findComponent<game::CameraShake>("CombatFeedback");
    ASSERT_NE(myFlash, nullptr);
    ASSERT_NE(botFlash, nullptr);
    ASSERT_NE(shake, nullptr);
    const std::vector<eng::MeshRenderer*> hull =
        ctl(player()).Body->getComponentsInChildren<eng::MeshRenderer>();
    ASSERT_FALSE(hull.empty());
    std::vector<eng::Color> own;
    for (const eng::MeshRenderer* r : hull) own.push_back(r->color);

    // A hit the player deals flashes nothing and shakes nothing.
    hit(*bots_[0].get(), nickname(), 5.f);
    EXPECT_FALSE(botFlash->flashing());
    EXPECT_FALSE(shake->shaking());
    EXPECT_EQ(shakeOffset(), glm::vec3(0.f));

    // A hit taken tints the hull and moves the picture, never the camera.
    const glm::vec3 cameraBefore = world_.mainCamera()->transform().position();
    hit(player(), bots_[0]->name(), 5.f);
    EXPECT_TRUE(myFlash->flashing());
    EXPECT_TRUE(shake->shaking());
    EXPECT_NE(hull[0]->color, own[0]);
    EXPECT_GT(glm::length(shakeOffset()), 0.f);
    EXPECT_LE(glm::length(shakeOffset()), shake->amplitude * 1.5f);
    EXPECT_EQ(world_.mainCamera()->transform().position(), cameraBefore) << "the shake is drawn only";

    // Both are short: gone within half a second, the hull exactly its own colours again.
    frames(30);
    EXPECT_FALSE(myFlash->flashing());
    EXPECT_FALSE(shake->shaking());
    EXPECT_EQ(shakeOffset(), glm::vec3(0.f));
    for (size_t i = 0; i < hull.size(); ++i) EXPECT_EQ(hull[i]->color, own[i]) << i;
}

// ---------------------------------------------------------------- banner and card

TEST_F(CombatFeedbackMatch, SinkingABotShowsTheKillBannerWithItsName) {
    game::FeedbackBanner& kill = banner(feedback_->killBanner);
    EXPECT_FALSE(kill.shown());
    EXPECT_FALSE(feedback_->killBanner->child("Panel")->activeSelf());

    // A bot sunk by another bot is no kill of the player's.
    hit(*bots_[1].get(), bots_[0]->name(), 10000.f);
    frames(1);
    EXPECT_FALSE(kill.shown());

    const std::string victim = bots_[0]->name();
    hit(*bots_[0].get(), nickname(), 10000.f);
    frames(1);
    ASSERT_TRUE(kill.shown());
    EXPECT_EQ(kill.text(), "You sank " + victim);
    EXPECT_TRUE(feedback_->killBanner->child("Panel")->activeSelf());
    EXPECT_EQ(gm_->numerKills, 1);
    EXPECT_FALSE(banner(feedback_->sunkCard).shown());

    frames(static_cast<int>((kill.holdSeconds + kill.fadeSeconds) / kFrame) + 2);
    EXPECT_FALSE(kill.shown());
    EXPECT_FALSE(feedback_->killBanner->child("Panel")->activeSelf());
}

TEST_F(CombatFeedbackMatch, SunkByABotTheCardNamesItUntilTheResultScreenComes) {
    const std::string killer = bots_[2 % bots_.size()]->name();
    hit(player(), killer, 10000.f);
    frames(1);
    game::FeedbackBanner& card = banner(feedback_->sunkCard);
    ASSERT_TRUE(card.shown());
    EXPECT_EQ(card.text(), "Sunk by " + killer);
    EXPECT_FALSE(banner(feedback_->killBanner).shown());
    const int place = gm_->numerPlayers;

    // The card stays up through the end of the match; the result screen follows as it always did.
    int framesToResult = 0;
    while (world_.sceneName() == "1" && framesToResult < 600) {
        ASSERT_TRUE(card.shown()) << "frame " << framesToResult;
        frames(1);
        ++framesToResult;
    }
    EXPECT_EQ(world_.sceneName(), "Reward");
    EXPECT_GE(framesToResult, static_cast<int>(2.f / kFrame)) << "time to read the card";
    EXPECT_EQ(fixture_.store().getInt(game::profile::keys::kPlace), place);
}

TEST_F(CombatFeedbackMatch, SunkByTheZoneTheCardSaysSo) {
    Controll& me = ctl(player());
    me.curHp = 20.f;
    player().transform().setPosition({0.f, 0.f, 130.f});
    game::FeedbackBanner& card = banner(feedback_->sunkCard);
    for (int i = 0; i < 90 && !card.shown(); ++i) frames(1);
    ASSERT_TRUE(card.shown());
    EXPECT_EQ(card.text(), "Sunk by the zone");
    frames(200);
    EXPECT_EQ(world_.sceneName(), "Reward");
}

} // namespace
