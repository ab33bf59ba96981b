#include "game/tutorial/tutorial_manager.h"

#include "engine/audio/audio_source.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"
#include "game/hangar/overlay_canvas.h"
#include "game/profile/profile.h"
#include "game/register_types.h"
#include "game/services/analytics_journal.h"
#include "tests/support/fixture_world.h"
#include "tests/support/case_name.h"
#include "tests/support/shipped_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.f / 60.f;

// A world on the tutorial fixtures (or the real content) with an in-memory profile and an analytics
// journal in place of the service, so every report and forced send can be read back in order.
class TutorialWorld {
public:
    explicit TutorialWorld(std::string contentDir = std::string(BROADSIDE_FIXTURES) + "/tutorial")
        : fixture_(test_support::onContent(std::move(contentDir))) {
        world_->setService<game::AnalyticsService>(&journal_);
    }

    eng::World& world() { return *world_; }
    eng::KeyValueStore& store() { return *store_; }

    bool load(const char* scene) {
        std::string error;
        const bool ok = world_->loadSceneNow(scene, &error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) world_->frame(dt);
    }
    game::TutorialManager* tutorial() { return world_->findComponent<game::TutorialManager>("TutorialManager"); }
    int stage() {
        game::TutorialManager* t = tutorial();
        return t ? t->currentStage() : -1;
    }
    uint32_t cues() {
        const eng::AudioSource* a = world_->findComponent<eng::AudioSource>("TutorialManager");
        return a ? a->playCount() : 0;
    }
    // Active or not, live or gone: the state of a named object as the tutorial sees it.
    enum class Shown { Gone, Hidden, Shown };
    Shown shown(const eng::ObjectRef& ref) {
        const eng::GameObject* g = ref.get();
        if (!g) return Shown::Gone;
        return g->activeSelf() ? Shown::Shown : Shown::Hidden;
    }
    // Steps reported since the last call, each followed by its forced send, as "step" and "send".
    std::vector<std::string> events() {
        std::vector<std::string> out;
        for (const eng::Json& e : journal_.takeSince()) {
            if (e.contains("send")) {
                out.push_back("send");
            } else {
                EXPECT_EQ(e["name"], "tutorial");
                EXPECT_EQ(e["params"].size(), 1u);
                EXPECT_EQ(e["params"][0][0], "step_name");
                out.push_back(e["params"][0][1].get<std::string>());
            }
        }
        return out;
    }

private:
    game::AnalyticsJournal journal_;
    test_support::FixtureWorld fixture_; // world, in-memory store and log
    // The names used below, on the fixture's world.
    eng::World* const world_ = &fixture_.world();
    eng::KeyValueStore* const store_ = &fixture_.store();
};

using Shown = TutorialWorld::Shown;
using Events = std::vector<std::string>;

// ------------------------------------------------------------------------------------ steps

TEST(TutorialSteps, StartsHidingTheEnemyAndWaitsForTheJoystickForEver) {
    TutorialWorld t;
    ASSERT_TRUE(t.load("0"));
    const game::TutorialManager* tm = t.tutorial();
    ASSERT_NE(tm, nullptr);
    t.frames(1);
    EXPECT_EQ(t.stage(), game::TutorialManager::kStageMove);
    EXPECT_EQ(t.shown(tm->EnemyShip), Shown::Hidden);
    EXPECT_EQ(t.shown(tm->STEP1), Shown::Shown);
    EXPECT_EQ(t.shown(tm->STEP2), Shown::Hidden);
    EXPECT_EQ(t.shown(tm->STEP3), Shown::Hidden);
    EXPECT_EQ(t.cues(), 1u);
    EXPECT_EQ(t.events(), (Events{"01_start_tutorial", "send"}));

    // No time-out: a player who never steers stays on step 1 with the enemy out of sight.
    t.world().input().setPointerHeld(true); // a touch that does not move the stick is not a move
    t.frames(1200);
    EXPECT_EQ(t.stage(), game::TutorialManager::kStageMove);
    EXPECT_EQ(t.shown(tm->EnemyShip), Shown::Hidden);
    EXPECT_EQ(t.cues(), 1u);
    EXPECT_TRUE(t.events().empty());
}

struct StickCase {
    const char* axis; // the joystick axis moved
    float value;      // how far
};

class TutorialStick : public ::testing::TestWithParam<StickCase> {};

TEST_P(TutorialStick, AStickHeldFromTheFirstFramePassesBothFirstStepsAtOnce) {
    TutorialWorld t;
    ASSERT_TRUE(t.load("0"));
    const game::TutorialManager* tm = t.tutorial();
    ASSERT_NE(tm, nullptr);
    t.world().input().setAxis(GetParam().axis, GetParam().value);
    t.frames(1);
    EXPECT_EQ(t.stage(), game::TutorialManager::kStageAttack);
    EXPECT_EQ(t.events(), (Events{"01_start_tutorial", "send", "02_movement_completed", "send"}));
    EXPECT_EQ(t.cues(), 2u);
    EXPECT_EQ(t.shown(tm->STEP1), Shown::Gone);
    EXPECT_EQ(t.shown(tm->STEP2), Shown::Shown);
    EXPECT_EQ(t.shown(tm->STEP3), Shown::Hidden);
    EXPECT_EQ(t.shown(tm->EnemyShip), Shown::Shown);
}

INSTANTIATE_TEST_SUITE_P(EitherAxisEitherWay, TutorialStick,
                         ::testing::Values(StickCase{"Horizontal", 1.f}, StickCase{"Horizontal", -0.05f},
                                           StickCase{"Vertical", 0.3f}, StickCase{"Vertical", -1.f}),
                         [](const auto& i) { return test_support::caseName(i.param.axis, i.param.value); });

TEST(TutorialSteps, TheAttackStepWaitsForTheEnemyToGoThenShowsTheLastOverlay) {
    TutorialWorld t;
    ASSERT_TRUE(t.load("0"));
    const game::TutorialManager* tm = t.tutorial();
    ASSERT_NE(tm, nullptr);
    t.frames(3);
    t.world().input().setAxis("Vertical", 1.f);
    t.frames(1);
    t.world().input().setAxis("Vertical", 0.f);
    t.events();
    ASSERT_EQ(t.stage(), game::TutorialManager::kStageAttack);

    // However long the wait, and even with the enemy out of sight again, it is not sunk.
    t.frames(600);
    if (eng::GameObject* enemy = tm->EnemyShip.get()) enemy->setActive(false);
    t.frames(600);
    EXPECT_EQ(t.stage(), game::TutorialManager::kStageAttack);
    EXPECT_TRUE(t.events().empty());
    EXPECT_EQ(t.cues(), 2u);

    t.world().destroy(tm->EnemyShip);
    t.frames(1);
    EXPECT_EQ(t.stage(), game::TutorialManager::kStageSunk);
    EXPECT_EQ(t.events(), (Events{"03_attack_completed", "send"}));
    EXPECT_EQ(t.cues(), 3u);
    EXPECT_EQ(t.shown(tm->STEP2), Shown::Hidden);
    EXPECT_EQ(t.shown(tm->STEP3), Shown::Shown);
    EXPECT_EQ(t.world().sceneName(), "0");
}

TEST(TutorialSteps, BattleOneIsRequestedOnceInTheFirstFrameBeyondTwoSeconds) {
    TutorialWorld t;
    ASSERT_TRUE(t.load("0"));
    const game::TutorialManager* tm = t.tutorial();
    ASSERT_NE(tm, nullptr);
    constexpr float kQuarter = 0.25f; // exact in binary: eight of them make 2.0 with no rounding
    t.world().input().setAxis("Horizontal", 1.f);
    t.frames(1, kQuarter);
    t.world().destroy(tm->EnemyShip);
    t.frames(1, kQuarter); // stage 3 begins and its first quarter counts: 0.25 s
    ASSERT_EQ(t.stage(), game::TutorialManager::kStageSunk);
    const uint64_t loadsBefore = t.world().scenesLoaded();

    t.frames(7, kQuarter); // exactly 2.0 s: not yet beyond
    EXPECT_EQ(t.world().sceneName(), "0");
    EXPECT_EQ(t.stage(), game::TutorialManager::kStageSunk);
    EXPECT_EQ(t.cues(), 3u); // leaving plays nothing

    t.frames(1, kQuarter);
    EXPECT_EQ(t.world().sceneName(), "1");
    EXPECT_EQ(t.world().scenesLoaded(), loadsBefore + 1);
    t.frames(5);
    EXPECT_EQ(t.world().scenesLoaded(), loadsBefore + 1);
    EXPECT_EQ(t.events(), (Events{"01_start_tutorial", "send", "02_movement_completed", "send",
                                  "03_attack_completed", "send"}));
}

// ------------------------------------------------------------------------------ the real scene

// The shipped scene "0", played through: the enemy must be counted among the ships and be a target
// the player's own cannons can sink, and the tutorial must hand over to battle "1".
TEST(TutorialScene, APlayerWhoSteersAndFiresSinksTheEnemyAndReachesBattleOne) {
    TutorialWorld t(BROADSIDE_CONTENT);
    ASSERT_TRUE(test_support::shippedFirstStart(t.store(), t.world().random())); // a fresh player's first match
    t.store().setInt("Auto", 1); // the cannons fire whenever the enemy is in range
    ASSERT_TRUE(t.load("0"));
    const game::TutorialManager* tm = t.tutorial();
    ASSERT_NE(tm, nullptr);
    const eng::ObjectRef enemy = tm->EnemyShip;
    t.frames(2);
    const game::GameManager* gm = t.world().findComponent<game::GameManager>("GameManager");
    ASSERT_NE(gm, nullptr);
    EXPECT_TRUE(gm->Tutorial);
    EXPECT_EQ(gm->numerPlayers, 2); // the player and the placed enemy
    ASSERT_TRUE(gm->Character);
    EXPECT_EQ(t.shown(enemy), Shown::Hidden);
    ASSERT_TRUE(enemy);
    const game::Controll* foe = enemy->getComponent<game::Controll>();
    ASSERT_NE(foe, nullptr);
    EXPECT_TRUE(foe->Bot);
    EXPECT_EQ(foe->damage, 0.f); // the tutorial loadout: harmless

    // The in-match overlay is there; opening and closing its menu leaves the tutorial where it was
    // (its exit is tested on its own below).
    game::OverlayCanvas* overlay = t.world().findComponent<game::OverlayCanvas>("Overlay");
    ASSERT_NE(overlay, nullptr);
    overlay->ButtonPress("ButtonHome");
    ASSERT_TRUE(overlay->shownMenu());
    overlay->ButtonPress("ButtonClose");
    EXPECT_FALSE(overlay->shownMenu());
    EXPECT_FALSE(t.world().paused());

    // Steer toward the enemy; keep steering at it until it is sunk.
    t.world().input().setPointerHeld(true);
    t.world().input().setAxis("Vertical", 1.f);
    t.frames(1);
    EXPECT_EQ(t.stage(), game::TutorialManager::kStageAttack);
    EXPECT_EQ(t.shown(enemy), Shown::Shown);
    int frames = 0;
    constexpr int kCap = 60 * 120; // two minutes of play at most
    while (t.stage() == game::TutorialManager::kStageAttack && frames < kCap) {
        if (eng::GameObject* e = enemy.get(); e && gm->Character) {
            const glm::vec3 to = e->transform().position() - gm->Character->transform().position();
            const float len = std::sqrt(to.x * to.x + to.z * to.z);
            if (len > 0.f) {
                t.world().input().setAxis("Horizontal", to.x / len);
                t.world().input().setAxis("Vertical", to.z / len);
            }
        }
        t.frames(1);
        ++frames;
    }
    ASSERT_EQ(t.stage(), game::TutorialManager::kStageSunk) << "the enemy still afloat after " << frames << " frames";
    EXPECT_FALSE(enemy);
    EXPECT_TRUE(gm->Character) << "the player's ship must survive the tutorial";
    EXPECT_EQ(t.world().sceneName(), "0"); // one ship afloat does not end the tutorial here

    t.frames(60 * 3);
    EXPECT_EQ(t.world().sceneName(), "1");
    EXPECT_EQ(t.events(), (Events{"01_start_tutorial", "send", "02_movement_completed", "send",
                                  "03_attack_completed", "send"}));
}

// While step 1 hides the enemy it is no target: the player's pointer must not lead to a ship nobody
// can see and automatic fire must not shoot at it. Once it shows it is the target at once.
TEST(TutorialScene, TheHiddenEnemyIsNoTargetUntilItShows) {
    TutorialWorld t(BROADSIDE_CONTENT);
    ASSERT_TRUE(test_support::shippedFirstStart(t.store(), t.world().random()));
    t.store().setInt("Auto", 1);
    ASSERT_TRUE(t.load("0"));
    const eng::ObjectRef enemy = t.tutorial()->EnemyShip;
    t.frames(60 * 3); // several target searches (one every 0.7 s)
    const game::GameManager* gm = t.world().findComponent<game::GameManager>("GameManager");
    ASSERT_TRUE(gm && gm->Character);
    const game::Controll* me = gm->Character->getComponent<game::Controll>();
    ASSERT_EQ(t.shown(enemy), Shown::Hidden);
    EXPECT_FALSE(me->targetPlayer) << "step 1 aims at the hidden enemy";
    EXPECT_EQ(t.world().findAllWithTag("Bullet").size(), 0u) << "automatic fire shot at the hidden enemy";

    t.world().input().setPointerHeld(true);
    t.world().input().setAxis("Vertical", 1.f);
    t.frames(1);
    t.world().input().setAxis("Vertical", 0.f);
    ASSERT_EQ(t.shown(enemy), Shown::Shown);
    t.frames(60);
    EXPECT_EQ(me->targetPlayer, enemy);
}

// ------------------------------------------------------------------------- a tutorial that stalls

// The player's ship sunk by the zone leaves nothing to do in the tutorial; it must go on to battle
// "1" after the usual pause rather than leave the player before an empty sea for ever.
TEST(TutorialStall, APlayerSunkByTheZoneGoesOnToBattleOneWithoutTheAttackStep) {
    TutorialWorld t(BROADSIDE_CONTENT);
    ASSERT_TRUE(test_support::shippedFirstStart(t.store(), t.world().random()));
    ASSERT_TRUE(t.load("0"));
    t.frames(2);
    const game::GameManager* gm = t.world().findComponent<game::GameManager>("GameManager");
    ASSERT_NE(gm, nullptr);
    const eng::ObjectRef me = gm->Character;
    ASSERT_TRUE(me);
    t.world().input().setAxis("Vertical", 1.f);
    t.frames(1);
    t.world().input().setAxis("Vertical", 0.f);
    ASSERT_EQ(t.stage(), game::TutorialManager::kStageAttack);
    t.events();

    // Far outside the zone, where it hurts most.
    me->transform().setPosition(glm::vec3(0.f, 0.f, 130.f));
    int frames = 0;
    while (t.stage() == game::TutorialManager::kStageAttack && frames < 60 * 30) {
        t.frames(1);
        ++frames;
    }
    ASSERT_EQ(t.stage(), game::TutorialManager::kStageSunk) << "still waiting after " << frames << " frames";
    EXPECT_FALSE(me);
    EXPECT_GT(gm->sinkingsByZone, 0) << "sunk by the zone";
    EXPECT_TRUE(t.tutorial()->gaveUp());
    EXPECT_EQ(t.shown(t.tutorial()->STEP2), Shown::Hidden);
    EXPECT_EQ(t.shown(t.tutorial()->STEP3), Shown::Hidden) << "the enemy was not sunk";
    EXPECT_EQ(t.cues(), 2u);

    t.frames(60); // one second of the pause
    EXPECT_EQ(t.world().sceneName(), "0");
    t.frames(90);
    EXPECT_EQ(t.world().sceneName(), "1");
    EXPECT_TRUE(t.events().empty()) << "no step is reported for an attack that did not happen";
}

// An enemy that cannot be reached holds stage 2 only for the scene's time-out; the joystick step
// keeps waiting for ever all the same.
TEST(TutorialStall, AnEnemyStillAfloatAfterTheTimeOutGivesUpOnlyInTheAttackStep) {
    TutorialWorld t;
    ASSERT_TRUE(t.load("0"));
    game::TutorialManager* tm = t.tutorial();
    ASSERT_NE(tm, nullptr);
    tm->giveUpSeconds = 5.f;
    constexpr float kQuarter = 0.25f;
    t.frames(40, kQuarter); // ten seconds without touching the joystick
    EXPECT_EQ(t.stage(), game::TutorialManager::kStageMove);

    t.world().input().setAxis("Horizontal", 1.f);
    t.frames(1, kQuarter); // stage 2 begins and its first quarter counts
    t.world().input().setAxis("Horizontal", 0.f);
    t.events();
    t.frames(19, kQuarter); // exactly 5 seconds: not yet beyond
    EXPECT_EQ(t.stage(), game::TutorialManager::kStageAttack);
    EXPECT_FALSE(tm->gaveUp());

    t.frames(1, kQuarter);
    EXPECT_EQ(t.stage(), game::TutorialManager::kStageSunk);
    EXPECT_TRUE(tm->gaveUp());
    EXPECT_TRUE(tm->EnemyShip) << "the enemy is left as it is";
    EXPECT_EQ(t.shown(tm->STEP3), Shown::Hidden);
    t.frames(9, kQuarter);
    EXPECT_EQ(t.world().sceneName(), "1");
    EXPECT_TRUE(t.events().empty());
}

TEST(TutorialStall, TheShippedSceneGivesTheAttackStepMinutesBeforeGivingUp) {
    TutorialWorld t(BROADSIDE_CONTENT);
    ASSERT_TRUE(test_support::shippedFirstStart(t.store(), t.world().random()));
    ASSERT_TRUE(t.load("0"));
    const game::TutorialManager* tm = t.tutorial();
    ASSERT_NE(tm, nullptr);
    EXPECT_GE(tm->giveUpSeconds, 120.f);
    EXPECT_LE(tm->giveUpSeconds, 600.f);
}

// An enemy sunk in the very frame the player's ship goes still counts as the attack completed.
TEST(TutorialStall, EnemyAndPlayerSunkInOneFrameCountAsTheAttackWon) {
    TutorialWorld t(BROADSIDE_CONTENT);
    ASSERT_TRUE(test_support::shippedFirstStart(t.store(), t.world().random()));
    ASSERT_TRUE(t.load("0"));
    t.frames(2);
    game::TutorialManager* tm = t.tutorial();
    const game::GameManager* gm = t.world().findComponent<game::GameManager>("GameManager");
    ASSERT_TRUE(tm && gm && gm->Character);
    t.world().input().setAxis("Vertical", 1.f);
    t.frames(1);
    t.events();
    t.world().destroy(tm->EnemyShip);
    t.world().destroy(gm->Character);
    t.frames(1);
    EXPECT_EQ(t.stage(), game::TutorialManager::kStageSunk);
    EXPECT_FALSE(tm->gaveUp());
    EXPECT_EQ(t.events(), (Events{"03_attack_completed", "send"}));
}

} // namespace
