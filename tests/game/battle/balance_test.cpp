// What the shipped battle tuning promises, read from the real content: bots that only grow harder
// as a profile's battles add up, a fresh ship that is not outgunned in its first battles, and a zone
// that leaves a match its minutes.
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"
#include "game/battle/set_ship_settings_bot.h"
#include "game/profile/keys.h"
#include "tests/support/fixture_world.h"
#include "tests/support/shipped_profile.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.f / 60.f;            // one frame, seconds
constexpr int32_t kLastBattleChecked = 400;  // far beyond every band's last step
constexpr float kLongestMatchSeconds = 240.f; // the zone never ends a match sooner than this

const std::vector<std::string> kBattleScenes = {"1", "2", "3"};

// A battle scene of the shipped content on a fresh profile that has started `battles` battles
// before this one; the match is set up (ships spawned) once it returns true.
class ShippedBattle {
public:
    explicit ShippedBattle(uint64_t seed = 7) : fixture_(test_support::onShippedContent(seed)) {
        eng::Random profileRandom(1);
        EXPECT_TRUE(test_support::shippedFirstStart(fixture_.store(), profileRandom));
    }

    bool start(const std::string& scene, int32_t battlesBefore) {
        fixture_.store().setInt(std::string(game::profile::keys::kLevelCount), battlesBefore);
        std::string error;
        const bool ok = fixture_.world().loadSceneNow(scene, &error);
        EXPECT_TRUE(ok) << error;
        fixture_.world().frame(kDt);
        return ok;
    }

    game::GameManager* gm() { return fixture_.world().findComponent<game::GameManager>("GameManager"); }

    const game::Controll* player() {
        game::GameManager* m = gm();
        eng::GameObject* g = m ? m->Character.get() : nullptr;
        return g ? g->getComponent<game::Controll>() : nullptr;
    }

    std::vector<const game::Controll*> bots() {
        std::vector<const game::Controll*> out;
        for (const eng::ObjectRef& s : fixture_.world().findAllWithTag("Player"))
            if (const auto* c = s->getComponent<game::Controll>(); c && c->Bot) out.push_back(c);
        return out;
    }

    eng::World& world() { return fixture_.world(); }

private:
    test_support::FixtureWorld fixture_; // world and in-memory profile
};

class BalanceScene : public ::testing::TestWithParam<std::string> {};

// From the first battle to far beyond the last step: strength and extra cannons never fall, the
// reload factor never rises, and every battle scene sets the same bots for the same battle.
TEST_P(BalanceScene, BotBandsNeverEaseAsBattlesAddUp) {
    ShippedBattle reference;
    ASSERT_TRUE(reference.start("1", 0));
    ShippedBattle battle;
    ASSERT_TRUE(battle.start(GetParam(), 0));
    const game::GameManager* gm = battle.gm();
    const game::GameManager* first = reference.gm();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(first, nullptr);

    game::SetShipSettingsBot::Strength last = game::SetShipSettingsBot::strengthFor(*gm, 1);
    EXPECT_GT(last.b, 0.f) << "bots of the first battle still hurt";
    EXPECT_GE(last.g, 1.f) << "and never reload faster than the player's ship";
    for (int32_t lc = 1; lc <= kLastBattleChecked; ++lc) {
        const game::SetShipSettingsBot::Strength s = game::SetShipSettingsBot::strengthFor(*gm, lc);
        EXPECT_GE(s.b, last.b) << "battle " << lc;
        EXPECT_LE(s.g, last.g) << "battle " << lc;
        EXPECT_GE(s.e, last.e) << "battle " << lc;
        const game::SetShipSettingsBot::Strength r = game::SetShipSettingsBot::strengthFor(*first, lc);
        EXPECT_FLOAT_EQ(s.b, r.b) << "battle " << lc << " in scene " << GetParam();
        EXPECT_FLOAT_EQ(s.g, r.g) << "battle " << lc << " in scene " << GetParam();
        EXPECT_EQ(s.e, r.e) << "battle " << lc << " in scene " << GetParam();
        last = s;
    }
    EXPECT_FLOAT_EQ(last.b, gm->botStrengthMax) << "the full strength is reached";
    EXPECT_FLOAT_EQ(last.g, static_cast<float>(gm->botReloadMin)) << "and the full reload";
}

// The zone shrinks for at least four minutes and starts around every spawn point, so no ship is
// battered from its first frame and the zone alone never cuts a match short.
TEST_P(BalanceScene, TheZoneStartsAroundEveryShipAndShrinksForFourMinutes) {
    ShippedBattle battle;
    eng::World& w = battle.world();
    std::string error;
    ASSERT_TRUE(w.loadSceneNow(GetParam(), &error)) << error;
    // Read before the first frame: spawning destroys the spawn points.
    std::vector<glm::vec3> spawns;
    for (const eng::ObjectRef& s : w.findAllWithTag("Respawn")) spawns.push_back(s->transform().position());
    const game::GameManager* gm = battle.gm();
    ASSERT_NE(gm, nullptr);
    ASSERT_GT(gm->speedZone, 0.f);
    EXPECT_GE((gm->startRadial - gm->minRadial) / gm->speedZone, kLongestMatchSeconds);
    ASSERT_GE(spawns.size(), 2u);
    for (const glm::vec3& p : spawns)
        EXPECT_LT(glm::length(glm::vec2(p.x, p.z)), gm->startRadial) << "a spawn point outside the starting zone";
}

INSTANTIATE_TEST_SUITE_P(Shipped, BalanceScene, ::testing::ValuesIn(kBattleScenes),
                         [](const auto& info) { return "Scene" + info.param; });

struct FirstBattlesCase {
    int32_t battlesBefore; // "level_count" before the battle starts
    uint64_t seed;         // the bots' draws
};

class BalanceFirstBattles : public ::testing::TestWithParam<FirstBattlesCase> {};

// A fresh profile's ship carries as many broadside cannons as any bot of its first battles: the
// newcomer is never outgunned by the whole fleet before buying a single cannon.
TEST_P(BalanceFirstBattles, AFreshShipIsNotOutgunnedByAnyBot) {
    const FirstBattlesCase& c = GetParam();
    ShippedBattle battle(c.seed);
    ASSERT_TRUE(battle.start("1", c.battlesBefore));
    const game::Controll* player = battle.player();
    ASSERT_NE(player, nullptr);
    const std::vector<const game::Controll*> bots = battle.bots();
    ASSERT_FALSE(bots.empty());
    EXPECT_GE(player->cannons, 2) << "a fresh ship fires more than one ball a broadside";
    for (const game::Controll* bot : bots)
        EXPECT_LE(bot->cannons, player->cannons) << bot->object().name() << " in battle " << c.battlesBefore + 1;
}

INSTANTIATE_TEST_SUITE_P(Shipped, BalanceFirstBattles,
                         ::testing::Values(FirstBattlesCase{0, 1}, FirstBattlesCase{0, 2}, FirstBattlesCase{4, 3},
                                           FirstBattlesCase{9, 4}, FirstBattlesCase{19, 5}),
                         [](const auto& info) {
                             return "Battle" + std::to_string(info.param.battlesBefore + 1) + "Seed" +
                                    std::to_string(info.param.seed);
                         });

} // namespace
