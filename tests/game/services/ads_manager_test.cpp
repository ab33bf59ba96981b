// The advert manager and the advert trigger, against a scripted advert service that records every
// call and delivers notifications when the test says.
#include "game/services/ads_bridge.h"
#include "game/services/ads_manager.h"

#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "game/register_types.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the advert manager through a scripted service and advert: load() and show() record the
// call and deliver nothing, and an outcome arrives when a test calls one of the deliver methods.
// The fixture registers the service before a scene is loaded; start() then loads the "ads" scene
// and runs two frames, after which exactly one advert must exist. Tests deliver notifications to
// that advert, run frames to let retry waits pass, and check the counters, the log and the
// manager's retry values. The service shares ownership of its adverts, so they stay usable after
// the manager is destroyed.
class ScriptedAdvert : public game::InterstitialAd {
public:
    explicit ScriptedAdvert(std::string unit) : unit_(std::move(unit)) {}
    void load(const game::AdRequest& request) override {
        ++loads;
        keywordsOfLastLoad = request.keywords.size();
        loaded = false;
    }
    bool isLoaded() const override { return loaded; }
    void show() override { ++shows; }
    const std::string& unitId() const override { return unit_; }

    // What the provider would deliver.
    void deliverLoaded() {
        // The flag changes before the notification goes out, so a handler that asks isLoaded()
        // already sees the new state; deliverOpened() keeps the same order.
        loaded = true;
        notify(OnAdLoaded, {});
    }
    void deliverFailed() { notify(OnAdFailedToLoad, {"no fill"}); }
    void deliverOpened() {
        loaded = false;
        notify(OnAdOpened, {});
    }
    void deliverClosed() { notify(OnAdClosed, {}); }

    int loads = 0;                 // load() calls
    int shows = 0;                 // show() calls
    size_t keywordsOfLastLoad = 0; // the request's options
    bool loaded = false;

private:
    std::string unit_;
};

class ScriptedAds : public game::AdService {
public:
    void initialize(std::function<void()> onComplete) override {
        ++initializations;
        // Completion is reported inside the call, so tests need no extra frames for it.
        if (onComplete) onComplete();
    }
    std::shared_ptr<game::InterstitialAd> createInterstitial(const std::string& unitId) override {
        units.push_back(unitId);
        adverts.push_back(std::make_shared<ScriptedAdvert>(unitId));
        return adverts.back();
    }
    ScriptedAdvert& advert() { return *adverts.at(0); }

    int initializations = 0;
    std::vector<std::string> units;                        // every createInterstitial, in order
    std::vector<std::shared_ptr<ScriptedAdvert>> adverts;  // kept so a test can deliver to them
};

class AdsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        world_->setService<game::AdService>(&ads_);
    }
    void frames(int n, float dt = 1.f / 60.f) {
        for (int k = 0; k < n; ++k) world_->frame(dt);
    }
    // Loads the advert scene and lets the manager's first frame run.
    void start() {
        ASSERT_TRUE(world_->loadSceneNow("ads"));
        frames(2);
        ASSERT_EQ(ads_.adverts.size(), 1u);
    }
    game::AdsManager* manager() { return game::AdsManager::instance(*world_); }
    void enableTrigger() {
        // Inactive objects are searched too, and the trigger is switched off before on, so that it
        // gets a fresh enable even if it was already active.
        for (const eng::ObjectRef& o : world_->allObjectsIncludingInactive())
            if (o->name() == "AdvertTrigger") {
                o->setActive(false);
                o->setActive(true);
            }
    }
    int logLines(const std::string& text) {
        uint64_t next = 0;
        int n = 0;
        // Reads from the start of the log on each call and compares whole lines, so the result is
        // a total for the test, not the number since the last call.
        for (const auto& l : log_.since(0, &next)) n += l == text;
        return n;
    }

    // Declared before the fixture so that it is destroyed after it: the world holds a plain
    // pointer to this service.
    ScriptedAds ads_;
    test_support::FixtureWorld fixture_{"services"}; // world, in-memory store and log
    // The names the tests use, on the fixture's world.
    eng::World* const world_ = &fixture_.world();
    eng::Log& log_ = fixture_.log();
};

TEST_F(AdsManagerTest, TheFirstFrameInitialisesAndLoadsOneAdvertForTheUnitWithADefaultRequest) {
    start();
    EXPECT_EQ(ads_.initializations, 1);
    EXPECT_EQ(ads_.units, std::vector<std::string>{"unit-A"});
    EXPECT_EQ(ads_.advert().loads, 1);
    EXPECT_EQ(ads_.advert().keywordsOfLastLoad, 0u);
    ASSERT_TRUE(manager());
    EXPECT_TRUE(world_->find("AdsManager")->survivesSceneLoad());
}

TEST_F(AdsManagerTest, TheRunSettingNamesTheAdvertUnitOverTheScenesValue) {
    // Set before start(), because the one advert is created there and its unit id is passed at
    // creation.
    world_->settings().set(game::AdsManager::kUnitSetting, "unit-from-settings");
    start();
    EXPECT_EQ(ads_.units, std::vector<std::string>{"unit-from-settings"});
}

TEST_F(AdsManagerTest, ASecondManagerFromReloadingTheSceneRemovesItselfAndTheFirstKeepsItsAdvert) {
    start();
    ads_.advert().deliverLoaded();
    game::AdsManager* first = manager();
    // The first manager survives the load, so the scene's own copy arrives as a second one. The
    // count below is taken before a frame runs, which is why the removal has to happen during the
    // load.
    ASSERT_TRUE(world_->loadSceneNow("ads"));
    EXPECT_EQ(manager(), first);
    int managers = 0;
    for (const eng::ObjectRef& o : world_->allObjectsIncludingInactive()) managers += o->getComponent<game::AdsManager>() != nullptr;
    EXPECT_EQ(managers, 1) << "the new manager's object is gone at once";
    frames(3);
    EXPECT_EQ(ads_.initializations, 1);
    EXPECT_EQ(ads_.adverts.size(), 1u);
    EXPECT_EQ(ads_.advert().loads, 1);
    EXPECT_TRUE(ads_.advert().isLoaded());
}

TEST_F(AdsManagerTest, TheTriggerShowsALoadedAdvertEachTimeItIsEnabled) {
    start();
    ads_.advert().deliverLoaded();
    enableTrigger();
    EXPECT_EQ(ads_.advert().shows, 1);
    ads_.advert().loaded = true;
    enableTrigger();
    EXPECT_EQ(ads_.advert().shows, 2);
}

TEST_F(AdsManagerTest, TheTriggerWithNoAdvertLoadedShowsNothingAndStartsNoLoad) {
    start();
    enableTrigger();
    // Ten seconds, well past the first retry wait of 2, so a load wrongly scheduled by the trigger
    // would show up in the count.
    frames(600);
    EXPECT_EQ(ads_.advert().shows, 0);
    EXPECT_EQ(ads_.advert().loads, 1);
}

TEST_F(AdsManagerTest, TheTriggerWithoutAnyManagerDoesNothing) {
    ASSERT_TRUE(world_->loadSceneNow("plain"));
    enableTrigger();
    frames(2);
    EXPECT_TRUE(ads_.adverts.empty());
}

TEST_F(AdsManagerTest, ClosingAnAdvertLogsAndLoadsTheNextIntoTheSameAdvertObject) {
    start();
    ads_.advert().deliverLoaded();
    manager()->showInter();
    ads_.advert().deliverOpened();
    ads_.advert().deliverClosed();
    // One load from start() and one from closing. No frame has run since deliverClosed(), so the
    // second load has to start within the notification itself.
    EXPECT_EQ(ads_.advert().loads, 2);
    EXPECT_EQ(ads_.adverts.size(), 1u);
    EXPECT_EQ(logLines("HandleAdLoaded event received"), 1);
    EXPECT_EQ(logLines("HandleAdOpened event received"), 1);
    EXPECT_EQ(logLines("HandleAdClosed event received"), 1);
}

TEST_F(AdsManagerTest, AFailedLoadIsRetriedAfterAWaitThatDoublesUpToAMinute) {
    start();
    const uint64_t linesBefore = log_.written();
    const float dt = 0.1f;
    // Expected waits: 2, 4, 8, 16, 32, 60, 60 seconds.
    for (const float wait : {2.f, 4.f, 8.f, 16.f, 32.f, 60.f, 60.f}) {
        const int loads = ads_.advert().loads;
        ads_.advert().deliverFailed();
        EXPECT_EQ(ads_.advert().loads, loads) << "no load at once";
        // For a 2-second wait this gives 20 - 2 = 18 frames, or 1.8 s, with no retry yet; the 4
        // frames after it reach 2.2 s, when the retry must have happened. The two-frame margin on
        // either side absorbs rounding in the summed steps.
        const int before = static_cast<int>(wait / dt + 0.5f) - 2; // a little short of the wait
        frames(before, dt);
        EXPECT_EQ(ads_.advert().loads, loads) << "still waiting, wait " << wait;
        frames(4, dt);
        EXPECT_EQ(ads_.advert().loads, loads + 1) << "retried once the wait is over, wait " << wait;
    }
    // Compared before the successful load below, since that one does write a line.
    EXPECT_EQ(log_.written(), linesBefore) << "a failed load writes no log line";

    // A successful load starts the waits over.
    ads_.advert().deliverLoaded();
    const int loads = ads_.advert().loads;
    ads_.advert().deliverFailed();
    // 2.2 seconds: enough for a first wait of 2, far too short for the 60 that would still apply
    // if success had not reset the waits.
    frames(22, dt);
    EXPECT_EQ(ads_.advert().loads, loads + 1);
}

// The waits come from the scene; nonsense there (no wait, NaN, a cap below the first wait) falls
// back to waits that still grow and never spin.
TEST_F(AdsManagerTest, TheRetryWaitsAreSetOnTheSceneAndNonsenseFallsBackToTheDefaults) {
    struct Case {
        float first;               // firstRetrySeconds on the manager
        float max;                 // maxRetrySeconds
        std::vector<float> waits;  // the waits of the failures that follow
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the first case 0.5 doubles to 1, and the next doubling to 2 is cut to the cap of 1.5. In
    // the last one the cap of 1 lies below the first wait of 3, so it is not applied and the waits
    // run 3, 6, 12.
    for (const Case& c : {Case{0.5f, 1.5f, {0.5f, 1.f, 1.5f, 1.5f}}, Case{0.f, 60.f, {2.f, 4.f, 8.f}},
                          Case{nan, nan, {2.f, 4.f, 8.f}}, Case{3.f, 1.f, {3.f, 6.f, 12.f}}}) {
        start();
        manager()->firstRetrySeconds = c.first;
        manager()->maxRetrySeconds = c.max;
        for (const float wait : c.waits) {
            EXPECT_FLOAT_EQ(manager()->nextRetryDelay(), wait) << c.first << " " << c.max;
            ads_.advert().deliverFailed();
            EXPECT_FLOAT_EQ(manager()->retryPending(), wait);
            // One long frame covers the whole wait; the extra 0.01 keeps the result from depending
            // on an exact float comparison.
            frames(1, wait + 0.01f); // the retry comes due
        }
        // The manager survives scene loads, so it has to be destroyed for the next round to get a
        // new one with its waits unused. The advert list is emptied as well, because start()
        // insists on exactly one advert and advert() reads the first.
        world_->destroy(world_->find("AdsManager"));
        frames(1);
        ads_.adverts.clear();
    }
}

TEST_F(AdsManagerTest, ANotificationAfterTheManagerIsGoneIsIgnored) {
    start();
    std::shared_ptr<ScriptedAdvert> advert = ads_.adverts[0];
    world_->destroy(world_->find("AdsManager"));
    frames(1);
    advert->deliverLoaded();
    advert->deliverFailed();
    advert->deliverClosed();
    // About 3.3 seconds, longer than the first retry wait, so a retry set off by the failure above
    // would have raised the load count.
    frames(200);
    EXPECT_EQ(advert->loads, 1);
    EXPECT_EQ(logLines("HandleAdLoaded event received"), 0);
}

TEST_F(AdsManagerTest, WithoutAnAdvertServiceTheManagerStaysIdle) {
    // Replaces the service from SetUp() before the scene loads. start() is not used here because
    // it requires an advert to exist.
    world_->setService<game::AdService>(nullptr);
    ASSERT_TRUE(world_->loadSceneNow("ads"));
    frames(3);
    ASSERT_TRUE(manager());
    manager()->showInter();
    manager()->loadInter();
    enableTrigger();
    EXPECT_EQ(manager()->advert(), nullptr);
}

} // namespace
