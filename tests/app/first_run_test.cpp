// A new player's first run, end to end through the console on a fresh profile kept on disk: the
// start-up scene, the hangar, the hint card, the tutorial match, the first battle, the result
// screen, the hangar tutorial and the second battle, with every analytics report, the gold and the
// counters checked on the way, and the advert break that follows (not before) the first run.
#include "app/console.h"
#include "app/session.h"
#include "game/services/house_ad_service.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

using test_support::TempDir;

// The first run as a player meets it, one console line at a time. Every report and forced send
// the console's `events` returns is kept, in order, for the checks at the end.
class FirstRun : public ::testing::Test {
protected:
    void SetUp() override {
        app::Options o;
        o.headless = true;
        o.profile = (dir_.path() / "profile.db").string();
        o.content = BROADSIDE_CONTENT;
        o.analyticsFile = (dir_.path() / "analytics.jsonl").string();
        o.seed = 5;
        o.seedGiven = true;
        std::string error;
        session_ = app::Session::create(o, &error);
        ASSERT_TRUE(session_) << error;
        ASSERT_TRUE(session_->world().loadSceneNow("firstScene", &error)) << error;
        console_ = std::make_unique<app::Console>(session_->world());
        console_->eventsSince = [this] { return session_->analyticsEventsSince(); };
    }

    json ask(const std::string& line) {
        const json answer = json::parse(console_->execute(line));
        EXPECT_TRUE(answer.value("ok", false)) << line << " -> " << answer.dump();
        return answer.value("value", json());
    }
    bool refused(const std::string& line) { return !json::parse(console_->execute(line)).value("ok", true); }

    // Runs frames until `scene` is current, and checks it came straight after the one before.
    void expectNextScene(const std::string& scene, int maxFrames) {
        const uint64_t before = session_->world().scenesLoaded();
        const json answer = json::parse(console_->execute("wait " + scene + " " + std::to_string(maxFrames)));
        ASSERT_TRUE(answer.value("ok", false)) << "waiting for " << scene << ": " << answer.dump();
        EXPECT_EQ(session_->world().scenesLoaded(), before + 1) << "a scene came between, before " << scene;
        scenes_.push_back(ask("scene"));
    }
    // The events since the last call, also kept for the end.
    json events() {
        const json e = ask("events");
        for (const json& entry : e)
            all_.push_back(entry);
        return e;
    }
    // The names of the reports among `entries` (forced sends left out).
    static std::vector<std::string> reportNames(const json& entries) {
        std::vector<std::string> out;
        for (const json& e : entries)
            if (!e.contains("send")) out.push_back(e["name"]);
        return out;
    }
    static bool sentAt(const json& entries, size_t k) {
        return k < entries.size() && entries[k] == json{{"send", true}};
    }
    static std::vector<std::string> tutorialSteps(const json& entries) {
        std::vector<std::string> out;
        for (size_t k = 0; k < entries.size(); ++k) {
            if (entries[k].value("name", "") != "tutorial") continue;
            out.push_back(entries[k]["params"][0][1]);
            EXPECT_EQ(entries[k]["params"].size(), 1u);
            EXPECT_EQ(entries[k]["params"][0][0], "step_name");
            EXPECT_TRUE(sentAt(entries, k + 1)) << "the step " << out.back() << " is sent at once";
        }
        return out;
    }
    // The one report of `name` among `entries`, checked to be followed at once by a forced send.
    static json onlySent(const json& entries, const std::string& name) {
        json found;
        for (size_t k = 0; k < entries.size(); ++k) {
            if (entries[k].value("name", "") != name) continue;
            EXPECT_TRUE(found.is_null()) << name << " reported twice: " << entries.dump();
            found = entries[k];
            EXPECT_TRUE(sentAt(entries, k + 1)) << name << " is sent at once";
        }
        EXPECT_FALSE(found.is_null()) << "no " << name << " in " << entries.dump();
        return found;
    }

    // Keys and types of the battle reports, in their order ('s' text, 'i' integer).
    static void expectShape(const json& event, const std::vector<std::pair<std::string, char>>& shape) {
        const json& params = event["params"];
        ASSERT_EQ(params.size(), shape.size()) << event.dump();
        for (size_t k = 0; k < shape.size(); ++k) {
            EXPECT_EQ(params[k][0], shape[k].first) << "parameter " << k;
            if (shape[k].second == 's')
                EXPECT_TRUE(params[k][1].is_string()) << params[k].dump();
            else
                EXPECT_TRUE(params[k][1].is_number_integer()) << params[k].dump();
        }
    }
    static json param(const json& event, const std::string& key) {
        for (const json& p : event["params"])
            if (p[0] == key) return p[1];
        ADD_FAILURE() << "no " << key << " in " << event.dump();
        return {};
    }

    // Sinks every rival of the battle as the zone would, through the ships' own damage path.
    void sinkRivals() {
        const std::string me = ask("get GameManager.GameManager.Character");
        ASSERT_FALSE(me.empty());
        for (const json& ship : ask("list Player"))
            if (ship != me) ask("call " + ship.dump() + ".Controll.DoDamage 100000");
    }

    // Names of the events delivered to the analytics file so far, in order.
    std::vector<std::string> delivered() const {
        std::vector<std::string> out;
        std::ifstream file(dir_.path() / "analytics.jsonl");
        for (std::string line; std::getline(file, line);)
            out.push_back(json::parse(line)["name"]);
        return out;
    }

    bool advertShown() { return static_cast<bool>(session_->ads().shownCard()); }

    TempDir dir_;
    std::unique_ptr<app::Session> session_;
    std::unique_ptr<app::Console> console_;
    std::vector<std::string> scenes_; // every scene reached, in order
    json all_ = json::array();        // every report and forced send, in order
};

const std::vector<std::pair<std::string, char>> kStartShape = {
    {"level_name", 's'},   {"level_count", 'i'}, {"level_diff", 's'}, {"level_loop", 'i'},
    {"level_random", 'i'}, {"level_type", 's'},  {"game_mode", 's'}};

std::vector<std::pair<std::string, char>> finishShape() {
    auto s = kStartShape;
    s.insert(s.end(), {{"result", 's'}, {"progress", 'i'}, {"time", 'i'}, {"continue", 'i'}});
    return s;
}

TEST_F(FirstRun, AFreshProfileGoesThroughBothTutorialsIntoTheSecondBattle) {
    scenes_.push_back(ask("scene"));
    expectNextScene("Menu", 10);
    ask("frames 3");
    EXPECT_EQ(ask("exists TutorialMenu"), false) << "no hangar tutorial before the first battle";
    EXPECT_EQ(ask("kv get StartCounts"), 0);
    EXPECT_EQ(ask("kv get TutorMenu"), 0);
    const int goldAtStart = ask("kv get Gold");
    EXPECT_TRUE(events().empty()) << "the first hangar visit reports nothing";

    // The start button shows the hint card, which leads into the tutorial match.
    ask("press b_start");
    ask("frames 1");
    ASSERT_EQ(ask("with MiniTutor").size(), 1u);
    EXPECT_EQ(ask("get HintCard.MiniTutor.level"), "0");
    EXPECT_EQ(ask("kv get StartCounts"), 1);
    expectNextScene("0", 60 * 4);

    // The tutorial: the first frame, then the joystick, then the enemy sunk.
    ask("frames 2");
    EXPECT_EQ(tutorialSteps(events()), std::vector<std::string>{"01_start_tutorial"});
    EXPECT_EQ(ask("get TutorialManager.TutorialManager.stage"), 1);
    const std::string enemy = ask("get TutorialManager.TutorialManager.EnemyShip");
    EXPECT_EQ(ask("get " + json(enemy).dump() + ".active"), false) << "hidden until the player moves";
    ask("pointer down");
    ask("axis Vertical 1");
    ask("frames 1");
    ask("axis Vertical 0");
    ask("pointer up");
    EXPECT_EQ(tutorialSteps(events()), std::vector<std::string>{"02_movement_completed"});
    EXPECT_EQ(ask("get " + json(enemy).dump() + ".active"), true);
    ask("call " + json(enemy).dump() + ".Controll.DoDamage 100000");
    ask("frames 3");
    EXPECT_EQ(tutorialSteps(events()), std::vector<std::string>{"03_attack_completed"});
    EXPECT_EQ(ask("kv get level_count"), 0) << "the tutorial match is no battle";

    // The first battle: its start and its end are reported, the player wins.
    expectNextScene("1", 60 * 3);
    ask("frames 3");
    json battle = events();
    const json start = onlySent(battle, "level_start");
    expectShape(start, kStartShape);
    EXPECT_EQ(start["params"], json::parse(R"([["level_name","ice"],["level_count",1],["level_diff","easy"],
        ["level_loop",1],["level_random",1],["level_type","normal"],["game_mode","classic"]])"));
    EXPECT_EQ(ask("kv get level_count"), 1);
    ask("frames 120");
    sinkRivals();
    ask("frames 2");
    battle = events();
    const json finish = onlySent(battle, "level_finish");
    expectShape(finish, finishShape());
    for (size_t k = 0; k < kStartShape.size(); ++k)
        EXPECT_EQ(finish["params"][k], start["params"][k]);
    EXPECT_EQ(param(finish, "result"), "win");
    EXPECT_EQ(param(finish, "progress"), 100);
    EXPECT_GE(param(finish, "time").get<int>(), 2);
    EXPECT_EQ(param(finish, "continue"), 0);

    // The result screen pays the win; no advert in the first run.
    expectNextScene("Reward", 60 * 4);
    ask("frames 2");
    EXPECT_EQ(ask("kv get place"), 1);
    EXPECT_EQ(ask("kv get Gold"), goldAtStart + 160);
    EXPECT_FALSE(advertShown()) << "no advert in the first run's tutorial flow";
    EXPECT_EQ(ask("get AdvertTrigger.active"), false);
    ask("press b_next");

    // The hangar tutorial: 300 gold, the hull panel, an upgrade window.
    expectNextScene("Menu", 10);
    ask("frames 2");
    EXPECT_EQ(tutorialSteps(events()), std::vector<std::string>{"04_start_tutorial_upgrade"});
    EXPECT_EQ(ask("kv get Gold"), goldAtStart + 160 + 300);
    EXPECT_EQ(ask("get t_gold.Label.text"), std::to_string(goldAtStart + 160 + 300));
    EXPECT_EQ(ask("get TutorStep1.active"), true);
    ask("press b_ships");
    ask("frames 1");
    EXPECT_EQ(tutorialSteps(events()), std::vector<std::string>{"05_tap_to_ships_button"});
    EXPECT_EQ(ask("get TutorStep2.active"), true);
    ask("press s_maxHp");
    ask("frames 1");
    EXPECT_EQ(ask("exists UpgradeWindow"), true);
    EXPECT_TRUE(events().empty()) << "not before 0.3 seconds of the step";
    ask("frames 30");
    EXPECT_EQ(tutorialSteps(events()), std::vector<std::string>{"06_item_upgraded"});
    EXPECT_EQ(ask("exists TutorialMenu"), false);
    EXPECT_EQ(ask("kv get TutorMenu"), 1);
    EXPECT_EQ(ask("kv get StartCounts"), 2);
    EXPECT_EQ(ask("kv get Gold"), goldAtStart + 460) << "opening the window buys nothing";

    // The next start leads to the second battle.
    ask("call UpgradeWindow.UpgradeWindow.CancelButton");
    ask("frames 1");
    ask("press b_shipsBack");
    ask("press b_start");
    ask("frames 1");
    EXPECT_EQ(ask("get HintCard.MiniTutor.level"), "2");
    EXPECT_EQ(ask("kv get StartCounts"), 3);
    expectNextScene("2", 60 * 4);
    ask("frames 3");
    const json second = onlySent(events(), "level_start");
    EXPECT_EQ(param(second, "level_name"), "summer");
    EXPECT_EQ(param(second, "level_count"), 2);

    EXPECT_EQ(scenes_, (std::vector<std::string>{"firstScene", "Menu", "0", "1", "Reward", "Menu", "2"}));
    EXPECT_EQ(reportNames(all_),
              (std::vector<std::string>{"tutorial", "tutorial", "tutorial", "level_start", "level_finish", "tutorial",
                                        "tutorial", "tutorial", "level_start"}));
    EXPECT_EQ(tutorialSteps(all_),
              (std::vector<std::string>{"01_start_tutorial", "02_movement_completed", "03_attack_completed",
                                        "04_start_tutorial_upgrade", "05_tap_to_ships_button", "06_item_upgraded"}));

    // After the first run the second battle's result screen is an advert break: a card that blocks
    // the way on only until its close button appears a few seconds later.
    ask("frames 60");
    const int afloat = ask("get GameManager.GameManager.numerPlayers");
    ask("press ButtonHome");
    ask("press ButtonExit");
    expectNextScene("Reward", 1); // the place is saved and the result screen loaded in one frame
    EXPECT_EQ(ask("kv get place"), afloat);
    const json left = onlySent(events(), "level_finish");
    expectShape(left, finishShape());
    EXPECT_EQ(param(left, "result"), "leave");
    EXPECT_EQ(param(left, "level_count"), 2);
    ask("frames 1");
    ASSERT_TRUE(advertShown()) << "the reward screen of the second battle shows the advert";
    EXPECT_TRUE(refused("press CloseButton")) << "no close button at first";
    ask("frames 200"); // 3.3 seconds
    ask("press CloseButton");
    ask("frames 2");
    EXPECT_FALSE(advertShown());
    EXPECT_EQ(ask("scene"), "Reward");

    // Everything reported reached the analytics file, in the order reported.
    ASSERT_NE(session_->analytics(), nullptr);
    ASSERT_TRUE(session_->analytics()->waitUntilDelivered(60s));
    EXPECT_EQ(delivered(), reportNames(all_));

    // A captain bought in the hangar is reported without a send of its own: it waits in the outbox
    // until the next battle's start sends it along, ahead of that start.
    ask("press b_menu");
    expectNextScene("Menu", 10);
    ask("frames 2");
    const int gold = ask("kv get Gold");
    ASSERT_GE(gold, 300);
    ask("press b_capitan");
    ask("frames 1");
    ask("press Capitan1");
    ask("frames 1");
    ask("press ButtonBuy");
    ask("frames 1");
    EXPECT_EQ(ask("kv get Gold"), gold - 300);
    const json bought = events();
    ASSERT_EQ(bought.size(), 1u) << bought.dump();
    EXPECT_EQ(bought[0]["name"], "skin_unlock");
    EXPECT_EQ(session_->analytics()->pending(), 1) << "kept, not sent";
    ask("press b_capitanBack");
    ask("press b_start");
    expectNextScene("3", 60 * 4);
    ask("frames 3");
    EXPECT_EQ(reportNames(events()), std::vector<std::string>{"level_start"});
    ASSERT_TRUE(session_->analytics()->waitUntilDelivered(60s));
    const std::vector<std::string> names = delivered();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
              (std::vector<std::string>{"skin_unlock", "level_start"}));
}

// A start pressed in the very frame the hangar appears (a double tap) still leads into the
// tutorial match, and does not run the hangar tutorial's gold grant in that first visit.
TEST_F(FirstRun, AStartPressedAsTheHangarOpensDoesNotStartTheHangarTutorial) {
    expectNextScene("Menu", 10);
    ask("press b_start"); // before any of the hangar's behaviours has had its first frame
    ask("frames 2");
    EXPECT_EQ(ask("kv get StartCounts"), 1);
    EXPECT_EQ(ask("kv get Gold"), 0);
    EXPECT_EQ(ask("exists TutorialMenu"), false);
    EXPECT_TRUE(events().empty()) << events().dump();
    expectNextScene("0", 60 * 4);
}

} // namespace
