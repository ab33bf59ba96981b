// The battle through the real content, the way the console and the simulation drive it.
#include "app/console.h"
#include "app/session.h"
#include "app/simulate.h"
#include "game/profile/profile.h"
#include "tests/support/game_session.h"
#include "tests/support/shipped_profile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

std::unique_ptr<app::Session> realGame(uint64_t seed) { return test_support::headlessGame(seed); }

json ask(app::Console& c, const std::string& line) {
    const json answer = json::parse(c.execute(line));
    EXPECT_TRUE(answer.value("ok", false)) << line << " -> " << answer.dump();
    return answer.value("value", json());
}

TEST(BattleFlow, EveryLevelSpawnsEightShipsOnItsSpawnPoints) {
    for (const std::string level : {"1", "2", "3"}) {
        auto s = realGame(4);
        test_support::shippedFirstStart(s->store(), s->world().random());
        app::Console c(s->world());
        EXPECT_EQ(ask(c, "load " + level), level);
        ask(c, "frames 5");
        EXPECT_EQ(ask(c, "get GameManager.GameManager.numerPlayers"), 8);
        EXPECT_EQ(ask(c, "count Player"), 8);
        EXPECT_EQ(ask(c, "count Respawn"), 0) << "every spawn point is used and removed";
        EXPECT_EQ(ask(c, "kv get level_count"), 1);
    }
}

// The console answers with the interface as it would be drawn now, though a headless run lays it out
// only when read: a match read after every frame and the same match read once after all of them
// answer alike.
TEST(BattleFlow, TheConsoleReadsTheInterfaceAsDrawn) {
    const std::vector<std::string> fields = {"get Minimap.Minimap.unitsPerWorld", "get Minimap.Minimap.nextRadius",
                                             "get ZoneArrow.ZoneArrow.shown", "get ZoneArrow.ZoneArrow.pointing"};
    const auto read = [&](app::Console& c) {
        json all = json::array();
        for (const std::string& f : fields) all.push_back(ask(c, f));
        return all;
    };
    auto everyFrame = realGame(5);
    auto once = realGame(5);
    test_support::shippedFirstStart(everyFrame->store(), everyFrame->world().random());
    test_support::shippedFirstStart(once->store(), once->world().random());
    app::Console a(everyFrame->world());
    app::Console b(once->world());
    ask(a, "load 1");
    ask(b, "load 1");
    for (int i = 0; i < 40; ++i) {
        ask(a, "frames 1");
        read(a);
    }
    ask(b, "frames 40");
    const json want = read(a);
    EXPECT_EQ(read(b), want);
    EXPECT_GT(want[0].get<double>(), 0.0) << "the map has been laid out";
}

TEST(BattleFlow, ALostBattleSavesItsResultAndPaysThePlaceAward) {
    auto s = realGame(9);
    test_support::shippedFirstStart(s->store(), s->world().random());
    app::Console c(s->world());
    ask(c, "load 2");
    ask(c, "frames 10");
    const std::string me = ask(c, "get GameManager.GameManager.Character");
    ASSERT_FALSE(me.empty());
    // Sink the player's ship as a zone would: no attacker, so no kill.
    ask(c, "call " + json(me).dump() + ".Controll.DoDamage 100000");
    const int afloat = ask(c, "get GameManager.GameManager.numerPlayers");
    EXPECT_EQ(afloat, 7);
    const int waited = ask(c, "wait Reward 400");
    EXPECT_GT(waited, 140) << "the result screen follows about 2.5 seconds after the end";
    ask(c, "frames 2"); // the result screen pays on its first frame
    EXPECT_EQ(ask(c, "kv get place"), 7);
    EXPECT_EQ(ask(c, "kv get kills"), 0);
    EXPECT_EQ(ask(c, "kv get Gold"), 140 - 15 * 7);
    EXPECT_EQ(ask(c, "get t_status.Label.text"), "YOU LOSE");
    EXPECT_EQ(ask(c, "exists b_next"), false);
}

TEST(BattleFlow, SimulationPlaysEachBattleToTheRewardScreenAndReportsIt) {
    auto s = realGame(21);
    std::ostringstream out;
    ASSERT_EQ(app::simulate(*s, 3, out), 0) << out.str();
    std::istringstream lines(out.str());
    std::string line;
    int battles = 0;
    int64_t awards = 0;
    while (std::getline(lines, line)) {
        const json j = json::parse(line);
        if (j.contains("summary")) {
            EXPECT_EQ(j["battles"], 3);
            // The hangar between battles spends gold and its tutorial grants some.
            EXPECT_EQ(j["gold"].get<int64_t>(), awards + j["granted"].get<int64_t>() - j["spent"].get<int64_t>());
            continue;
        }
        ++battles;
        EXPECT_EQ(j["battle"], battles);
        EXPECT_EQ(j["scene"], std::to_string((battles - 1) % 3 + 1));
        const int place = j["place"];
        EXPECT_GE(place, 1);
        EXPECT_LE(place, 8);
        EXPECT_EQ(j["award"], place <= 1 ? 160 : std::max(140 - 15 * place, 5));
        EXPECT_GT(j["simulated_seconds"].get<double>(), 10.0);
        EXPECT_LT(j["simulated_seconds"].get<double>(), 600.0);
        // A lost battle says what sank the player's ship and when; a won one says nothing of it.
        if (place > 1) {
            EXPECT_TRUE(j["player_sunk_by"] == "zone" || j["player_sunk_by"] == "bot") << line;
            EXPECT_GT(j["player_sunk_at"].get<double>(), 0.0) << line;
            EXPECT_LE(j["player_sunk_at"].get<double>(), j["simulated_seconds"].get<double>()) << line;
        } else {
            EXPECT_FALSE(j.contains("player_sunk_by")) << line;
        }
        awards += j["award"].get<int64_t>();
    }
    EXPECT_EQ(battles, 3);
    EXPECT_EQ(s->world().sceneName(), "Reward");
}

} // namespace
