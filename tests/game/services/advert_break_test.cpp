// The advert break on the shipped result screen, with the game's own advert provider: which result
// screens show the interstitial, and that a break never holds the player up.
#include "game/services/advert_break.h"

#include "app/console.h"
#include "app/session.h"
#include "game/profile/profile.h"
#include "game/services/ads_manager.h"
#include "game/services/house_ad_card.h"
#include "tests/support/game_session.h"
#include "tests/support/case_name.h"
#include "tests/support/shipped_profile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

using nlohmann::json;

constexpr float kDt = 1.f / 60.f;

std::unique_ptr<app::Session> realGame(const std::vector<std::string>& settings = {}) {
    app::Options o;
    o.settingsOverrides = settings;
    return test_support::headlessGame(3, o);
}

// Starts as the game does, so the advert manager is up and its advert loaded, then opens the result
// screen of a battle with the given profile counters.
void openRewardAfter(app::Session& s, int32_t battles, int32_t tutorMenu) {
    eng::World& w = s.world();
    ASSERT_TRUE(test_support::shippedFirstStart(s.store(), w.random()));
    ASSERT_TRUE(w.loadSceneNow("firstScene"));
    for (int k = 0; k < 60; ++k)
        w.frame(kDt); // a second: the house advert loads in half of one
    s.store().setInt("level_count", battles);
    s.store().setInt("TutorMenu", tutorMenu);
    s.store().setInt("StartCounts", 2);
    s.store().setInt("place", 3);
    ASSERT_TRUE(w.loadSceneNow("Reward"));
    w.frame(kDt);
}

struct BreakCase {
    int32_t battles;   // "level_count" when the screen opens
    int32_t tutorMenu; // "TutorMenu": 1 once the hangar tutorial is done
    bool advert;       // the screen is an advert break
};

class AdvertBreakOnReward : public ::testing::TestWithParam<BreakCase> {};

TEST_P(AdvertBreakOnReward, EverySecondBattleAfterTheFirstRunShowsTheAdvert) {
    const BreakCase c = GetParam();
    auto s = realGame();
    openRewardAfter(*s, c.battles, c.tutorMenu);
    EXPECT_EQ(static_cast<bool>(s->ads().shownCard()), c.advert) << c.battles << " battles, TutorMenu " << c.tutorMenu;
    const game::AdvertBreak* gate = s->world().findComponent<game::AdvertBreak>("AdvertBreak");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->breakTaken(), c.advert);
    EXPECT_EQ(s->store().getInt("Gold"), 95) << "the result is paid either way";
}

INSTANTIATE_TEST_SUITE_P(Counters, AdvertBreakOnReward,
                         ::testing::Values(BreakCase{1, 0, false}, // the first run's result screen
                                           BreakCase{2, 0, false}, // hangar tutorial left unfinished
                                           BreakCase{1, 1, false}, BreakCase{2, 1, true}, BreakCase{3, 1, false},
                                           BreakCase{4, 1, true}, BreakCase{0, 1, false},
                                           BreakCase{-2, 1, false}),
                         [](const auto& i) { return test_support::caseName("Battles", i.param.battles, "TutorMenu", i.param.tutorMenu); }); // an edited profile

TEST(AdvertBreak, TheRuleCountsBattlesAndWaitsForTheTutorial) {
    struct Case {
        int32_t battles;
        bool done;
        int32_t every;
        bool expected;
    };
    for (const Case c : {Case{6, true, 3, true}, Case{5, true, 3, false}, Case{1, true, 1, true},
                         Case{4, true, 0, false}, Case{4, true, -2, false}, Case{4, false, 2, false},
                         Case{INT32_MAX - 1, true, 2, true}, Case{INT32_MIN, true, 2, false}})
        EXPECT_EQ(game::AdvertBreak::isBreak(c.battles, c.done, c.every), c.expected)
            << c.battles << " " << c.done << " " << c.every;
}

// The card blocks the screen under it only until its close button appears, a few seconds on; then
// the way on is the player's again.
TEST(AdvertBreak, TheCardCanBeClosedAfterAFewSecondsAndTheNextAdvertLoads) {
    for (const char* closing : {"press CloseButton", "key escape"}) {
        auto s = realGame();
        openRewardAfter(*s, 2, 1);
        const eng::ObjectRef card = s->ads().shownCard();
        ASSERT_TRUE(card);
        const game::HouseAdCard* c = card->getComponent<game::HouseAdCard>();
        ASSERT_NE(c, nullptr);
        EXPECT_GT(c->closeDelay, 0.f);
        EXPECT_LE(c->closeDelay, 5.f) << "a few seconds at most";
        app::Console console(s->world());
        EXPECT_FALSE(json::parse(console.execute("press CloseButton")).value("ok", true)) << "not at once";
        console.execute("key escape");
        s->world().frame(kDt);
        EXPECT_TRUE(card) << "Esc does not close it early either";
        const uint64_t loads = s->ads().loadsStarted();
        const int frames = static_cast<int>(c->closeDelay / kDt) + 2;
        for (int k = 0; k < frames; ++k)
            s->world().frame(kDt);
        EXPECT_TRUE(json::parse(console.execute(closing)).value("ok", false)) << closing;
        s->world().frame(kDt);
        s->world().frame(kDt);
        EXPECT_FALSE(card);
        EXPECT_FALSE(s->ads().shownCard());
        EXPECT_EQ(s->ads().loadsStarted(), loads + 1) << "the next advert is on its way";
        EXPECT_EQ(s->world().sceneName(), "Reward");
    }
}

// Offline (no advert can load) a break simply shows nothing and the screen works as always.
TEST(AdvertBreak, WithNoAdvertLoadedTheBreakShowsNothingAndStartsNoExtraLoad) {
    auto s = realGame({"ads.failLoads=true"});
    openRewardAfter(*s, 2, 1);
    EXPECT_FALSE(s->ads().shownCard());
    const uint64_t loads = s->ads().loadsStarted();
    s->world().frame(kDt);
    EXPECT_EQ(s->ads().loadsStarted(), loads) << "showing with nothing loaded asks for nothing";
    app::Console console(s->world());
    EXPECT_TRUE(json::parse(console.execute("press b_menu")).value("ok", false));
    s->world().frame(kDt);
    EXPECT_EQ(s->world().sceneName(), "Menu");
}

TEST(AdvertBreak, TheAdvertUnitIsASettingWithTheHouseUnitAsItsDefault) {
    for (const auto& [settings, unit] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{}, "broadside-house-interstitial"}, {{"ads.interstitialUnit=partner-unit-7"}, "partner-unit-7"}}) {
        auto s = realGame(settings);
        ASSERT_TRUE(s->world().loadSceneNow("firstScene"));
        s->world().frame(kDt);
        s->world().frame(kDt);
        const game::AdsManager* m = game::AdsManager::instance(s->world());
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->advert(), nullptr);
        EXPECT_EQ(m->advert()->unitId(), unit);
    }
}

} // namespace
