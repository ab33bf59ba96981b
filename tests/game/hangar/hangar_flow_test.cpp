// The hangar through the real content, driven by the console words an outside driver uses: a fresh
// profile's first visit, the nickname rules, a refused and a paid purchase, an upgrade and the start
// button's scene rotation. Also the run settings that replace the debug codes.
#include "app/console.h"
#include "app/session.h"
#include "tests/support/game_session.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::unique_ptr<app::Session> realGame(app::Options o = {}) { return test_support::headlessGame(11, std::move(o)); }

json ask(app::Console& c, const std::string& line) {
    const json answer = json::parse(c.execute(line));
    EXPECT_TRUE(answer.value("ok", false)) << line << " -> " << answer.dump();
    return answer.value("value", json());
}

TEST(HangarFlow, AFreshPlayerBuysAHullUpgradesItAndSetsSail) {
    auto s = realGame();
    ASSERT_TRUE(s);
    app::Console c(s->world());

    // First visit: the profile is written.
    EXPECT_EQ(ask(c, "load Menu"), "Menu");
    ask(c, "frames 2");
    EXPECT_EQ(ask(c, "kv get firstStart12"), 1);
    EXPECT_EQ(ask(c, "kv get Gold"), 0);
    EXPECT_EQ(ask(c, "kv get Ship0"), 1);
    EXPECT_EQ(ask(c, "kv get Capitan0"), 1);
    EXPECT_EQ(ask(c, "kv get Ship1maxHp"), 30);
    const std::string nick = ask(c, "kv gets Nickname");
    EXPECT_EQ(nick.rfind("Player", 0), 0u) << nick;
    EXPECT_EQ(ask(c, "get InputField.InputField.text"), nick);
    EXPECT_EQ(ask(c, "get t_gold.Label.text"), "0");
    EXPECT_EQ(ask(c, "get MenuManager.MenuManager.curMode"), "Main");
    EXPECT_EQ(ask(c, "exists TutorialMenu"), false) << "the hangar tutorial waits for the first battle";

    // Nickname rules: blank is refused, a debug code raises its flag and is a name too, typing stops at 16.
    EXPECT_EQ(ask(c, "text InputField    "), nick);
    EXPECT_EQ(ask(c, "kv gets Nickname"), nick);
    EXPECT_EQ(ask(c, "text InputField 8231fleet"), "8231fleet");
    EXPECT_EQ(ask(c, "kv get BigShips"), 1);
    EXPECT_EQ(ask(c, "text InputField 8231lvl"), "8231lvl");
    EXPECT_EQ(ask(c, "kv get Exp"), 1);
    EXPECT_EQ(ask(c, "text InputField 8231fierce"), "8231fierce");
    EXPECT_EQ(ask(c, "kv get BigDamage"), 1);
    EXPECT_EQ(ask(c, "text InputField Anne Bonny of the Revenge"), "Anne Bonny of th");
    EXPECT_EQ(ask(c, "kv gets Nickname"), "Anne Bonny of th");

    // The hull shop: the first new hull is too dear for an empty purse.
    ask(c, "press b_ships");
    EXPECT_EQ(ask(c, "get MenuManager.MenuManager.curMode"), "Ships");
    ask(c, "frames 40");
    EXPECT_EQ(ask(c, "children ContentShip"), json::array({"Ship0", "Ship1", "Ship2", "Ship3", "Ship4", "Ship5"}));
    ask(c, "press Ship1");
    EXPECT_EQ(ask(c, "get ButtonBuy.active"), true);
    EXPECT_EQ(ask(c, "get t_buyPrice.Label.text"), "600");
    EXPECT_EQ(ask(c, "get StatsShip.active"), false);
    ask(c, "press ButtonBuy");
    EXPECT_EQ(ask(c, "get t_info.Label.text"), "NOT ENOUGH MONEY");
    EXPECT_EQ(ask(c, "kv get Ship1"), 0);
    EXPECT_EQ(ask(c, "kv get CurShips"), 0);

    // Gold granted from outside, then the same press buys and chooses it.
    ask(c, "kv set Gold 1000");
    ask(c, "press ButtonBuy");
    EXPECT_EQ(ask(c, "kv get Ship1"), 1);
    EXPECT_EQ(ask(c, "kv get CurShips"), 1);
    EXPECT_EQ(ask(c, "kv get Gold"), 400);
    EXPECT_EQ(ask(c, "get t_gold.Label.text"), "400");
    EXPECT_EQ(ask(c, "get ButtonBuy.active"), false);
    EXPECT_EQ(ask(c, "get StatsShip.active"), true);
    EXPECT_EQ(ask(c, "children ShipResp"), json::array({"Hull1"}));

    // One step of damage on the new hull.
    const int before = ask(c, "kv get Ship1damage");
    const int step = ask(c, "get s_damage.ButtonUpgrade.numberPlus");
    const int price = ask(c, "get s_damage.ButtonUpgrade.Price");
    // A step of damage may cost more than the change of the hull: the purse is topped up to two
    // steps, so the window stays open after the first for the next.
    const int purse = std::max(400, 2 * price);
    ask(c, "kv set Gold " + std::to_string(purse));
    ask(c, "frames 1");
    ask(c, "press s_damage");
    EXPECT_EQ(ask(c, "exists UpgradeWindow"), true);
    EXPECT_EQ(ask(c, "get UpgradeWindow.UpgradeWindow.PrefName"), "Ship1damage");
    ask(c, "press b_upBuy");
    EXPECT_EQ(ask(c, "kv get Ship1damage"), before + step);
    EXPECT_EQ(ask(c, "kv get Gold"), purse - price);
    ask(c, "press b_upClose");
    ask(c, "frames 1");
    EXPECT_EQ(ask(c, "exists UpgradeWindow"), false);

    // The first start opens the tutorial scene; "StartCounts" then names the first battle.
    ask(c, "press b_shipsBack");
    ask(c, "press b_start");
    EXPECT_EQ(ask(c, "kv get StartCounts"), 1);
    EXPECT_GT(ask(c, "wait 0 400").get<int>(), 140) << "the hint card shows for 2.4 seconds first";
    EXPECT_EQ(ask(c, "kv get BigShips"), 1) << "debug flags last into the battles";

    // Back in the hangar the flags are off. This visit (scene counter 1) is the hangar tutorial's,
    // which ends for the profile as it starts, so the next start is the second battle scene.
    ask(c, "load Menu");
    ask(c, "frames 2");
    EXPECT_EQ(ask(c, "kv get BigShips"), 0);
    EXPECT_EQ(ask(c, "kv gets Nickname"), "Anne Bonny of th");
    EXPECT_EQ(ask(c, "kv get CurShips"), 1);
    ask(c, "press b_start");
    ask(c, "wait 2 400");
    EXPECT_EQ(ask(c, "kv get StartCounts"), 3);
    EXPECT_EQ(ask(c, "kv get TutorMenu"), 1);
}

TEST(HangarFlow, BuyingWithAnalyticsRunningReportsTheUnlock) {
    auto s = realGame();
    ASSERT_TRUE(s);
    app::Console c(s->world());
    c.eventsSince = [&s] { return s->analyticsEventsSince(); };
    ASSERT_TRUE(s->world().loadSceneNow("firstScene"));
    ask(c, "wait Menu 10");
    ask(c, "frames 40");
    ask(c, "events");
    ask(c, "press b_capitan");
    ask(c, "press Capitan1");
    ask(c, "kv set Gold 300");
    ask(c, "press ButtonBuy");
    EXPECT_EQ(ask(c, "kv get Capitan1"), 1);
    EXPECT_EQ(ask(c, "kv get CurCapitan"), 1);
    const json events = ask(c, "events");
    EXPECT_NE(events.dump().find("skin_unlock"), std::string::npos) << events.dump();
    EXPECT_NE(events.dump().find("Capitan1"), std::string::npos) << events.dump();
}

class HangarSettings : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "hangar-cfg-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void writeFile(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
    }
    fs::path dir_; // the profile's folder
};

TEST_F(HangarSettings, TheFileBesideTheProfileAndSetOverridesReplaceTheCodes) {
    writeFile("settings.json", R"({"debug.codeFierce": "kraken", "debug.codeExp": "fast"})");
    app::Options o;
    o.profile = (dir_ / "profile.db").string();
    o.settingsOverrides = {"debug.codeExp=faster"};
    auto s = realGame(o);
    ASSERT_TRUE(s);
    app::Console c(s->world());
    ask(c, "load Menu");
    ask(c, "frames 2");
    ask(c, "text InputField 8231fierce");
    EXPECT_EQ(ask(c, "kv get BigDamage"), 0);
    ask(c, "text InputField kraken");
    EXPECT_EQ(ask(c, "kv get BigDamage"), 1);
    ask(c, "text InputField fast");
    EXPECT_EQ(ask(c, "kv get Exp"), 0) << "--set wins over the file";
    ask(c, "text InputField faster");
    EXPECT_EQ(ask(c, "kv get Exp"), 1);
    ask(c, "text InputField 8231fleet");
    EXPECT_EQ(ask(c, "kv get BigShips"), 1) << "a code not in the settings keeps its default";
}

TEST_F(HangarSettings, ABrokenFileIsLoggedOnceAndTheDefaultsHold) {
    writeFile("settings.json", "{\"debug.codeExp\": ");
    app::Options o;
    o.profile = (dir_ / "profile.db").string();
    o.settingsOverrides = {"no-equals-sign"};
    auto s = realGame(o);
    ASSERT_TRUE(s);
    int lines = 0;
    for (const std::string& l : s->log().last(100)) lines += l.find("settings '") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(s->log().contains("no-equals-sign"));
    app::Console c(s->world());
    ask(c, "load Menu");
    ask(c, "frames 2");
    ask(c, "text InputField 8231lvl");
    EXPECT_EQ(ask(c, "kv get Exp"), 1);
}

} // namespace
