// The battle's reports through the real content: the start-up scene's Analytics object, a battle
// scene's match manager, and the session's analytics service.
#include "app/console.h"
#include "app/session.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"
#include "game/hangar/overlay_canvas.h"
#include "game/profile/profile.h"
#include "tests/support/game_session.h"
#include "tests/support/shipped_profile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Plays battles in a headless session and checks the analytics entries they leave behind. SetUp()
// runs the start-up scene and discards what it reported; a test then loads a numbered scene, ends
// the battle by sinking ships or leaving, runs a few frames and collects the entries.
// analyticsEventsSince() returns what was added since the previous call, so calling it also sets
// the starting point for the next check. A report is an entry with a name and a list of key and
// value pairs, while a forced send is a separate entry without a name.
constexpr float kDt = 1.f / 60.f;

class AnalyticsFlow : public ::testing::Test {
protected:
    void SetUp() override {
        s_ = test_support::headlessGame(11);
        ASSERT_TRUE(s_);
        test_support::shippedFirstStart(s_->store(), s_->world().random());
        ASSERT_TRUE(s_->world().loadSceneNow("firstScene"));
        frames(3); // Metrica leaves for the hangar
        s_->analyticsEventsSince(); // whatever the hangar reported is not under test here
    }
    void frames(int n) {
        for (int k = 0; k < n; ++k) s_->world().frame(kDt);
    }
    eng::World& w() { return s_->world(); }
    // Looked up on each call so that it follows scene loads. A scene with a GameManager must be
    // loaded, as the result is dereferenced.
    game::GameManager& gm() { return *w().findComponent<game::GameManager>("GameManager"); }
    void startBattle(const std::string& scene) {
        ASSERT_TRUE(w().loadSceneNow(scene));
        frames(3);
    }
    void sinkBots(int count) {
        int sunk = 0;
        for (const eng::ObjectRef& ship : w().findAllWithTag("Player")) {
            if (sunk == count) break;
            // The player's own ship carries the same tag as the rivals, so it is skipped and does
            // not count towards `count`.
            if (ship == gm().Character) continue;
            if (auto* c = ship->getComponent<game::Controll>()) c->DoDamage(100000.f);
            ++sunk;
        }
    }
    // The one event of `name` among `entries`, and whether a send follows it at once.
    static json only(const json& entries, const std::string& name, bool* sentAfter) {
        // Stays null when the event is not found, and then *sentAfter is left untouched; callers
        // check for null before relying on the flag.
        json found;
        for (size_t k = 0; k < entries.size(); ++k)
            if (entries[k].value("name", "") == name) {
                EXPECT_TRUE(found.is_null()) << "reported twice: " << entries.dump();
                found = entries[k];
                *sentAfter = k + 1 < entries.size() && entries[k + 1] == json{{"send", true}};
            }
        return found;
    }
    static json param(const json& event, const std::string& key) {
        for (const json& p : event["params"])
            if (p[0] == key) return p[1];
        // Records a failure without stopping the test and hands back a null value.
        ADD_FAILURE() << "no " << key << " in " << event.dump();
        return {};
    }

    std::unique_ptr<app::Session> s_;
};

TEST_F(AnalyticsFlow, TheFirstBattleOfAFreshProfileReportsCountOneAtItsStartAndItsEnd) {
    ASSERT_TRUE(w().find("Analytics")) << "the start-up object survived into the hangar";
    startBattle("1");
    bool sent = false;
    const json start = only(s_->analyticsEventsSince(), "level_start", &sent);
    ASSERT_FALSE(start.is_null());
    EXPECT_TRUE(sent);
    // Compared as a whole, so the order of the pairs matters as well as their values; the finish
    // report is later checked against this same order.
    EXPECT_EQ(start["params"], json::parse(R"([["level_name","ice"],["level_count",1],["level_diff","easy"],
        ["level_loop",1],["level_random",1],["level_type","normal"],["game_mode","classic"]])"));

    frames(120);
    app::Console console(w());
    const float before = json::parse(console.execute("get GameManager.GameManager.timer"))["value"].get<float>();
    auto* me = gm().Character->getComponent<game::Controll>();
    me->DoDamage(100000.f); // sunk by the zone with seven rivals afloat: place 7
    frames(2);
    const json finish = only(s_->analyticsEventsSince(), "level_finish", &sent);
    ASSERT_FALSE(finish.is_null());
    EXPECT_TRUE(sent);
    const json& params = finish["params"];
    // The seven parameters of the start, then result, progress, time and continue.
    ASSERT_EQ(params.size(), 11u);
    for (size_t k = 0; k < 7; ++k) EXPECT_EQ(params[k], start["params"][k]) << "the start's parameters come first";
    const int place = s_->store().getInt("place");
    EXPECT_EQ(place, 7);
    EXPECT_EQ(param(finish, "result"), "lose");
    EXPECT_EQ(param(finish, "progress"), 32);
    const int time = param(finish, "time");
    // The timer was read before the damage and two more frames, so the reported time is only known
    // within a range. A reading of 1.98 would allow 1 to 3, which accepts a time cut down or
    // rounded up to whole seconds.
    EXPECT_GE(time, static_cast<int>(before));
    EXPECT_LE(time, static_cast<int>(std::ceil(before + 3 * kDt)));
    EXPECT_EQ(params[10], json::array({"continue", 0}));
}

TEST_F(AnalyticsFlow, ABattleEndingWithThePlayerAloneAfloatReportsAWin) {
    startBattle("2");
    s_->analyticsEventsSince();
    // All seven rivals, which leaves the player as the last ship and gives first place.
    sinkBots(7);
    frames(2);
    bool sent = false;
    const json finish = only(s_->analyticsEventsSince(), "level_finish", &sent);
    ASSERT_FALSE(finish.is_null());
    EXPECT_EQ(param(finish, "level_name"), "summer");
    EXPECT_EQ(param(finish, "result"), "win");
    EXPECT_EQ(param(finish, "progress"), 100);
}

TEST_F(AnalyticsFlow, LeavingReportsLeaveWithTheProgressOfThePlaceHeld) {
    struct Case {
        int botsSunk;
        int place;
        int progress;
    };
    // With eight ships, sinking 4 rivals leaves 3 ahead of the player, hence place 4; sinking 7
    // gives place 1. The second case shows that the leave flag outweighs a win: progress is 100,
    // yet the result is still "leave".
    for (const Case c : {Case{4, 4, 65}, Case{7, 1, 100}}) {
        startBattle("3");
        s_->analyticsEventsSince();
        // The exit button: the leave flag and the end countdown.
        gm().leave = 1;
        gm().timerEnd = game::OverlayCanvas::kLeaveCountdown;
        sinkBots(c.botsSunk);
        frames(2);
        bool sent = false;
        const json finish = only(s_->analyticsEventsSince(), "level_finish", &sent);
        ASSERT_FALSE(finish.is_null()) << c.place;
        EXPECT_EQ(s_->store().getInt("place"), c.place);
        EXPECT_EQ(param(finish, "level_name"), "storm");
        EXPECT_EQ(param(finish, "result"), "leave");
        EXPECT_EQ(param(finish, "progress"), c.progress) << "place " << c.place;
    }
}

TEST_F(AnalyticsFlow, TheTutorialMatchReportsItsStepsButNoBattle) {
    const int countBefore = s_->store().getInt("level_count");
    startBattle("0");
    frames(30);
    const json entries = s_->analyticsEventsSince();
    bool tutorial = false;
    for (const json& e : entries) {
        // Send entries have no name, so they are passed over before the name is checked.
        if (e.contains("send")) continue;
        EXPECT_EQ(e["name"], "tutorial") << entries.dump();
        tutorial = true;
    }
    // The loop above would also pass on an empty list, so this makes sure that a tutorial report
    // was really seen.
    EXPECT_TRUE(tutorial);
    EXPECT_EQ(s_->store().getInt("level_count"), countBefore);
}

TEST_F(AnalyticsFlow, WithoutTheStartUpObjectABattleReportsNothing) {
    // Destroyed before the battle loads, with a frame in between for the removal to take effect,
    // so the object is gone when the match starts.
    w().destroy(w().find("Analytics"));
    frames(1);
    startBattle("1");
    sinkBots(7);
    frames(3);
    // The default in value() is needed for send entries, which have no name. An empty list passes
    // too, since silence is what is expected here.
    for (const json& e : s_->analyticsEventsSince()) {
        EXPECT_NE(e.value("name", ""), "level_start") << e.dump();
        EXPECT_NE(e.value("name", ""), "level_finish") << e.dump();
    }
    EXPECT_EQ(s_->store().getInt("level_count"), 1) << "the count is raised all the same";
}

} // namespace

namespace {

// A session that nobody asks for its events (a simulation, a game in a window) keeps only the last
// few, so its memory does not grow with every battle; a console session keeps them until asked.
TEST(AnalyticsJournalMemory, OnlyAConsoleSessionKeepsEveryReportUntilAsked) {
    for (const bool console : {false, true}) {
        app::Options o;
        o.console = console;
        auto s = test_support::headlessGame(3, o);
        ASSERT_TRUE(s);
        game::AnalyticsService* analytics = game::AnalyticsService::instance(s->world());
        ASSERT_NE(analytics, nullptr);
        constexpr int kReports = 2'000; // some 200 battles' worth
        // The loop index serves as a serial number in the first parameter, so the last entry kept
        // can be identified as report 1999.
        for (int k = 0; k < kReports; ++k) analytics->reportEvent("level_start", {{"level_count", int32_t{k}}});
        const json kept = s->analyticsEventsSince();
        if (console) {
            EXPECT_EQ(kept.size(), static_cast<size_t>(kReports));
        } else {
            EXPECT_LE(kept.size(), 64u);
            // Must stop the test on an empty list, because back() on the next line needs at least
            // one entry.
            ASSERT_FALSE(kept.empty());
            EXPECT_EQ(kept.back()["params"][0][1], kReports - 1) << "the newest are the ones kept";
        }
    }
}

} // namespace
