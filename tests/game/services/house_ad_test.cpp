// The desktop advert provider: the house advert card of the game's own content, driven through the
// real advert manager.
#include "game/services/ads_manager.h"
#include "game/services/house_ad_card.h"
#include "game/services/house_ad_service.h"

#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/register_types.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The fixed frame step; seconds() turns a time into a number of these steps.
constexpr float kDt = 1.f / 60.f;

// No real clock drives these tests: time passes only when a test calls frames() or seconds(). Each
// test calls start() itself, so it can choose the provider's settings first. Results are read from
// the manager, from the card on screen and from the log.
class HouseAdTest : public ::testing::Test {
protected:
    // The provider with `settings`, and a manager asking it for adverts, past its first frame.
    void start(game::HouseAdSettings settings = {}) {
        // The provider is built before the component that asks it for adverts, and both then get
        // two frames.
        ads_ = std::make_unique<game::HouseAdService>(*world_, settings);
        const eng::ObjectRef o = world_->createObject("AdsManager");
        o->addComponent<game::AdsManager>()->interId = "house-unit";
        frames(2);
    }
    void frames(int n, float dt = kDt) {
        for (int k = 0; k < n; ++k) world_->frame(dt);
    }
    // The added 0.5 rounds to the nearest frame, so a quotient just below a whole number does not
    // lose one: 2.5 s gives 150 frames, not 149.
    void seconds(float s) { frames(static_cast<int>(s / kDt + 0.5f)); }
    game::AdsManager& manager() { return *game::AdsManager::instance(*world_); }
    // Counts entries equal to the whole text, over the log from its start, so the counts add up
    // across a test.
    int logLines(const std::string& text) {
        uint64_t next = 0;
        int n = 0;
        for (const auto& l : log_.since(0, &next)) n += l == text;
        return n;
    }
    // Looks the button up afresh on each call and gives null when no card is shown or the card has
    // no such child.
    eng::Button* closeButton() {
        const eng::ObjectRef card = ads_->shownCard();
        if (!card) return nullptr;
        const eng::ObjectRef b = card->findPath("CloseButton");
        return b ? b->getComponent<eng::Button>() : nullptr;
    }

    // Members are destroyed in reverse order, so this one must stay declared before fixture_.
    std::unique_ptr<game::HouseAdService> ads_; // after the world it drives is gone
    test_support::FixtureWorld fixture_{test_support::onShippedContent()}; // the real card; in-memory store
    // The names the tests use, on the fixture's world.
    eng::World* const world_ = &fixture_.world();
    eng::Log& log_ = fixture_.log();
};

TEST_F(HouseAdTest, AnAdvertLoadsShowsItsCardClosesAfterTheDelayAndTheNextOneLoads) {
    start();
    // Only the two frames of start() have run, about 0.03 s; the default load time ends somewhere
    // within the next 60.
    EXPECT_FALSE(manager().advert()->isLoaded()) << "a load takes a moment";
    seconds(1.f);
    ASSERT_TRUE(manager().advert()->isLoaded());
    EXPECT_EQ(manager().advert()->unitId(), "house-unit");
    EXPECT_EQ(logLines("HandleAdLoaded event received"), 1);

    manager().showInter();
    const eng::ObjectRef card = ads_->shownCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->name(), "HouseAd");
    EXPECT_TRUE(card->getComponent<eng::Canvas>());
    EXPECT_FALSE(card->getComponentsInChildren<eng::Image>().empty());
    EXPECT_FALSE(card->getComponentsInChildren<eng::Label>().empty());
    frames(1);
    EXPECT_EQ(logLines("HandleAdOpened event received"), 1);

    // The close button is hidden at first: neither it nor a direct call ends the advert yet.
    ASSERT_TRUE(closeButton());
    // press() returns false while the button cannot be pressed, so the result itself is the check.
    EXPECT_FALSE(closeButton()->press());
    card->getComponent<game::HouseAdCard>()->Close();
    // With the frame above, about 2.5 s have passed since the card appeared. The button works
    // after one second more, so the delay must lie between roughly 2.5 and 3.5 s.
    seconds(2.5f);
    EXPECT_TRUE(card);
    EXPECT_FALSE(closeButton()->press());

    seconds(1.f);
    ASSERT_TRUE(closeButton()->press());
    EXPECT_FALSE(card) << "pressing close takes the card away";
    // Read after the press but before the frame, because the closed event and the next load both
    // come with that frame.
    const uint64_t loadsBefore = ads_->loadsStarted();
    frames(1);
    EXPECT_EQ(logLines("HandleAdClosed event received"), 1);
    EXPECT_EQ(ads_->loadsStarted(), loadsBefore + 1) << "closing starts the next load";
    seconds(1.f);
    EXPECT_TRUE(manager().advert()->isLoaded());
}

TEST_F(HouseAdTest, ACardOnScreenStaysOverASceneChange) {
    start();
    seconds(1.f);
    manager().showInter();
    const eng::ObjectRef card = ads_->shownCard();
    ASSERT_TRUE(card);
    ASSERT_TRUE(world_->loadSceneNow("Reward"));
    EXPECT_TRUE(card);
    EXPECT_TRUE(world_->find(game::HouseAdService::kRunnerName)) << "the provider keeps running";
}

// The checks fall at about 1, 3, 6 and 7.5 s. The second load must start between the first two and
// the third between the last two, which holds only if the second wait is longer than the first.
TEST_F(HouseAdTest, LoadsThatFailAreRetriedWithGrowingWaitsUntilTheyWork) {
    game::HouseAdSettings s;
    s.failLoads = true;
    start(s);
    seconds(1.f);
    EXPECT_FALSE(manager().advert()->isLoaded());
    EXPECT_EQ(ads_->loadsStarted(), 1u) << "no load at once after a failure";
    seconds(2.f);
    EXPECT_EQ(ads_->loadsStarted(), 2u);
    seconds(3.f);
    EXPECT_EQ(ads_->loadsStarted(), 2u) << "the second wait is longer";
    seconds(1.5f);
    EXPECT_EQ(ads_->loadsStarted(), 3u);

    ads_->setFailLoads(false);
    // Nine seconds leave room for another, longer wait and for the load after it.
    seconds(9.f);
    EXPECT_TRUE(manager().advert()->isLoaded());
    EXPECT_EQ(logLines("HandleAdLoaded event received"), 1);
    manager().showInter();
    EXPECT_TRUE(ads_->shownCard());
}

TEST_F(HouseAdTest, AMissingCardTemplateFailsTheLoadInsteadOfShowingNothing) {
    game::HouseAdSettings s;
    s.cardTemplate = "NoSuchCard";
    start(s);
    seconds(1.f);
    EXPECT_FALSE(manager().advert()->isLoaded());
    manager().showInter();
    EXPECT_FALSE(ads_->shownCard());
}

TEST_F(HouseAdTest, ACardRemovedWithoutItsButtonStillEndsTheAdvert) {
    start();
    seconds(1.f);
    manager().showInter();
    // Destroys the card directly, so no button press reports the end; the provider has to notice
    // the loss itself and report it once.
    world_->destroy(ads_->shownCard());
    frames(2);
    EXPECT_EQ(logLines("HandleAdClosed event received"), 1);
    seconds(1.f);
    EXPECT_TRUE(manager().advert()->isLoaded());
}

TEST_F(HouseAdTest, ShowingWithNothingLoadedDoesNothing) {
    start();
    // The load begun in start() is still under way here.
    manager().showInter();
    EXPECT_FALSE(ads_->shownCard());
    frames(1);
    EXPECT_EQ(logLines("HandleAdOpened event received"), 0);
}

TEST(HouseAdSettings, ReadFromTheRunSettings) {
    eng::Settings settings;
    game::HouseAdSettings s = game::houseAdSettingsFrom(settings);
    EXPECT_EQ(s.cardTemplate, "HouseAd");
    EXPECT_FALSE(s.failLoads);
    settings.set("ads.failLoads", true);
    settings.set("ads.loadSeconds", 2.5);
    settings.set("ads.card", "OtherCard");
    s = game::houseAdSettingsFrom(settings);
    EXPECT_TRUE(s.failLoads);
    EXPECT_FLOAT_EQ(s.loadSeconds, 2.5f);
    EXPECT_EQ(s.cardTemplate, "OtherCard");
    // A negative time is raised to zero, and the value is given as an integer where the earlier
    // one was a fraction.
    settings.set("ads.loadSeconds", -4);
    EXPECT_FLOAT_EQ(game::houseAdSettingsFrom(settings).loadSeconds, 0.f);
}

} // namespace
