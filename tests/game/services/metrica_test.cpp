// The analytics events: names, parameter keys, types, order and value rules, and which reports
// force a send.
#include "game/services/analytics_journal.h"
#include "game/services/metrica.h"

#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "game/register_types.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace {

using nlohmann::json;

// The journal's entry for a forced send. It stands in the same list as the events, so comparing
// lists also checks when the send came.
const json kSend = json{{"send", true}};

// A world on the services fixture with a journal as its analytics service.
class MetricaTest : public ::testing::Test {
protected:
    // The world receives a plain pointer to a member of this fixture.
    void SetUp() override {
        world_->setService<game::AnalyticsService>(&journal_);
    }

    // Makes the component on first use, after a test has had the chance to change the service. The
    // tests that call this run no frames, so the component's first-frame scene change does not get
    // in the way.
    game::Metrica& metrica() {
        if (!metrica_) {
            const eng::ObjectRef o = world_->createObject("Analytics");
            metrica_ = o->addComponent<game::Metrica>();
        }
        return *metrica_;
    }

    // Declared before fixture_, so it is destroyed after the world that points to it.
    game::AnalyticsJournal journal_;
    test_support::FixtureWorld fixture_{"services"}; // world, in-memory store and log
    // The name the tests use, on the fixture's world.
    eng::World* const world_ = &fixture_.world();
    game::Metrica* metrica_ = nullptr; // on the object made by metrica(); used within one test step
};

TEST_F(MetricaTest, LevelStartReportsItsSevenParametersInOrderThenForcesASend) {
    // Parameters are compared as an array of key and value pairs. A JSON object would sort its
    // keys here and hide a wrong order.
    metrica().level_start(0, "ice", 1);
    const json expected = json::array(
        {json::parse(R"({"name":"level_start","params":[["level_name","ice"],["level_count",1],["level_diff","easy"],
                      ["level_loop",1],["level_random",1],["level_type","normal"],["game_mode","classic"]]})"),
         kSend});
    EXPECT_EQ(journal_.takeSince(), expected);
}

TEST_F(MetricaTest, LevelFinishAddsResultProgressTimeAndContinueAfterTheStartParameters) {
    // The last four arguments follow the seven start parameters: "lose" is the result, 54 the
    // progress, 95 the time and 0 the continue count.
    metrica().level_finish(0, "storm", 12, "lose", 54, 95, 0);
    const json expected = json::array(
        {json::parse(R"({"name":"level_finish","params":[["level_name","storm"],["level_count",12],["level_diff","easy"],
                      ["level_loop",1],["level_random",1],["level_type","normal"],["game_mode","classic"],
                      ["result","lose"],["progress",54],["time",95],["continue",0]]})"),
         kSend});
    EXPECT_EQ(journal_.takeSince(), expected);
}

TEST_F(MetricaTest, AWinAlwaysReportsFullProgressWhateverTheCallerPassed) {
    // Only a win changes the number: 7 becomes 100. The other results pass it on as it is, even
    // -1, which is not raised to zero.
    struct Case {
        const char* result;
        int32_t progress;
        int32_t reported;
    };
    for (const Case c : {Case{"win", 7, 100}, Case{"win", 100, 100}, Case{"lose", 87, 87}, Case{"leave", 65, 65},
                         Case{"leave", 100, 100}, Case{"lose", -1, -1}}) {
        metrica().level_finish(0, "ice", 1, c.result, c.progress, 10, 0);
        const json entries = journal_.takeSince();
        ASSERT_EQ(entries.size(), 2u);
        // The seven start parameters take indexes 0 to 6, so the result is at 7 and the progress
        // at 8.
        EXPECT_EQ(entries[0]["params"][8], json::array({"progress", c.reported})) << c.result << " " << c.progress;
        EXPECT_EQ(entries[0]["params"][7], json::array({"result", c.result}));
    }
}

TEST_F(MetricaTest, ASkinUnlockIsReportedWithoutASendAndTheNextSendCarriesIt) {
    metrica().skin_unlock("capitan", "Capitan4", "common", "specific_currency");
    const json unlock = json::parse(R"({"name":"skin_unlock","params":[["skin_type","capitan"],["skin_name","Capitan4"],
                                     ["skin_rarity","common"],["unlock_type","specific_currency"]]})");
    metrica().level_start(0, "summer", 2);
    const json entries = journal_.takeSince();
    // Exactly three entries: a send forced by the unlock would have made a fourth, between the two
    // reports.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], unlock);
    EXPECT_EQ(entries[1]["name"], "level_start");
    EXPECT_EQ(entries[2], kSend) << "the only send comes after both reports";
}

TEST_F(MetricaTest, WithoutAnAnalyticsServiceNothingIsReportedAndNothingBreaks) {
    // Null takes the service away. The journal itself stays alive, so its size can show that none
    // of the calls below reached it.
    world_->setService<game::AnalyticsService>(nullptr);
    metrica().level_start(0, "ice", 1);
    metrica().level_finish(0, "ice", 1, "win", 100, 3, 0);
    metrica().skin_unlock("ship", "Ship1", "common", "specific_currency");
    game::reportTutorialStep(*world_, game::tutorial_step::kStart);
    EXPECT_EQ(journal_.size(), 0u);
}

TEST_F(MetricaTest, ATutorialStepIsReportedStraightToTheServiceThenSent) {
    // This path needs only the world; no Metrica component exists in this test.
    game::reportTutorialStep(*world_, game::tutorial_step::kShipsButton);
    EXPECT_EQ(journal_.takeSince(),
              json::array({json::parse(R"({"name":"tutorial","params":[["step_name","05_tap_to_ships_button"]]})"), kSend}));
}

TEST_F(MetricaTest, OnItsFirstFrameTheStartUpObjectSurvivesAndTheHangarLoads) {
    ASSERT_TRUE(world_->loadSceneNow("start"));
    // The reference is taken before the scene changes, so it can tell the surviving object from a
    // new one of the same name.
    const eng::ObjectRef analytics = world_->find("Analytics");
    world_->frame(1.f / 60.f); // created this frame: the first frame comes next
    world_->frame(1.f / 60.f);
    EXPECT_EQ(world_->sceneName(), "Menu");
    EXPECT_TRUE(world_->find("Hangar"));
    EXPECT_TRUE(analytics) << "the same object, not a copy";
    EXPECT_EQ(world_->find("Analytics"), analytics);
    // The first change was made by the object itself; this one comes from outside.
    world_->loadSceneNow("plain");
    EXPECT_TRUE(analytics) << "and it survives every later load";
}

TEST(AnalyticsJournal, EachCallReturnsWhatCameSinceTheLastOne) {
    game::AnalyticsJournal journal;
    journal.reportEvent("a", {{"n", int32_t{-3}}, {"t", std::string("x y")}});
    journal.sendEventsBuffer();
    EXPECT_EQ(journal.takeSince(), json::parse(R"([{"name":"a","params":[["n",-3],["t","x y"]]},{"send":true}])"));
    // With nothing new the answer is an empty array, not null.
    EXPECT_EQ(journal.takeSince(), json::array());
    journal.reportEvent("b", {});
    EXPECT_EQ(journal.takeSince(), json::parse(R"([{"name":"b","params":[]}])"));
}

TEST(AnalyticsJournal, PassesEveryCallOnAndDropsTheOldestWhenNobodyTakesThem) {
    game::AnalyticsJournal behind;
    // The journal keeps at most three entries and hands each call on to `behind`.
    game::AnalyticsJournal journal(&behind, 3);
    for (int k = 0; k < 4; ++k) journal.reportEvent("e" + std::to_string(k), {});
    journal.sendEventsBuffer();
    // Four events and one send make five entries, since a send counts towards the limit too. The
    // limit of three pushes out e0 and e1 and leaves e2, e3 and the send.
    EXPECT_EQ(journal.dropped(), 2u);
    const json kept = journal.takeSince();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0]["name"], "e2");
    EXPECT_EQ(behind.size(), 5u) << "the service behind gets everything";
}

} // namespace
