/*
 * Checks the result screen: what it pays and shows for a saved place, and where its buttons lead.
 * The scene tests write the match result into an in-memory profile first, then load the scene,
 * because it reads the saved place and pays out in its opening frames. They then read back the
 * labels, the stored gold and, after a press, the scene the world has moved to. The award rule is
 * also tested alone on a plain component, with extreme places and broken content values.
 */
#include "game/hangar/reward_scene.h"

#include "engine/audio/audio_source.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/register_types.h"
#include "tests/support/fixture_world.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr float kFrame = 1.f / 60.f;

// A world on the result-screen fixture with an in-memory profile.
class RewardTest : public ::testing::Test {
protected:
    // Loads the result screen and runs the frames in which it pays out.
    void openReward() {
        std::string error;
        ASSERT_TRUE(world_->loadSceneNow("Reward", &error)) << error;
        world_->frame(kFrame);
        world_->frame(kFrame);
    }

    // A missing label yields a readable placeholder, so the comparison fails with the label's name
    // in the message instead of dereferencing null.
    std::string label(const char* name) const {
        const eng::Label* l = world_->findComponent<eng::Label>(name);
        return l ? l->text : "<no label " + std::string(name) + ">";
    }
    // Read this before running the frame that follows a press: that frame replaces the scene, and
    // the source holding the count goes with it.
    uint32_t clicks() const {
        const eng::AudioSource* a = world_->findComponent<eng::AudioSource>("RewardScene");
        return a ? a->playCount() : 0;
    }
    // A failed ASSERT here returns from this helper only; the calling test goes on to its own
    // expectations.
    void press(const char* button) {
        eng::Button* b = world_->findComponent<eng::Button>(button);
        ASSERT_NE(b, nullptr) << button;
        std::string error;
        ASSERT_TRUE(b->press(&error)) << error;
        world_->frame(kFrame); // the requested scene replaces this one at the end of the frame
    }

    // Declared before the two pointers below, which are initialised from it: members are
    // initialised in declaration order.
    test_support::FixtureWorld fixture_{"reward"}; // world, in-memory store and log
    // The names the tests use, on the fixture's world.
    eng::World* const world_ = &fixture_.world();
    eng::KeyValueStore* const store_ = &fixture_.store();
};

struct PlaceCase {
    std::optional<int32_t> place; // nullopt: the key was never written
    int32_t award;                // gold paid
    bool lost;                    // "YOU LOSE", next removed; otherwise try-again removed
};

class RewardPlaceTest : public RewardTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(RewardPlaceTest, ShowsTheResultAndPaysTheAwardOnce) {
    const PlaceCase& c = GetParam();
    store_->setInt("Gold", 1000);
    store_->setInt("kills", 3);
    // With no value the key stays absent and reads as 0, which the place label shows and the award
    // treats as a win.
    if (c.place) store_->setInt("place", *c.place);
    openReward();
    world_->frame(kFrame); // a later frame must not pay again

    EXPECT_EQ(store_->getInt("Gold"), 1000 + c.award);
    EXPECT_EQ(label("t_gold"), std::to_string(c.award));
    EXPECT_EQ(label("t_place"), std::to_string(c.place.value_or(0)));
    EXPECT_EQ(label("t_kills"), "3");
    EXPECT_EQ(label("t_status"), c.lost ? "YOU LOSE" : "VICTORY");
    EXPECT_EQ(bool(world_->find("b_next")), !c.lost);
    EXPECT_EQ(bool(world_->find("b_tryagain")), c.lost);
    EXPECT_TRUE(world_->find("b_menu"));
}

// A loss pays 140 - 15 x place: place 2 gives 110 and place 9 gives 5. Place 10 would give -10, so
// the floor of 5 takes over from there. Places below 1 count as wins, and for the largest place
// the product no longer fits in 32 bits.
INSTANTIATE_TEST_SUITE_P(Places, RewardPlaceTest,
                         ::testing::Values(PlaceCase{1, 160, false}, PlaceCase{2, 110, true}, PlaceCase{3, 95, true},
                                           PlaceCase{9, 5, true}, PlaceCase{10, 5, true}, PlaceCase{50, 5, true},
                                           PlaceCase{std::numeric_limits<int32_t>::max(), 5, true},
                                           PlaceCase{std::nullopt, 160, false}, PlaceCase{-4, 160, false}),
                         [](const auto& i) { return test_support::caseName("Place", i.param.place ? std::to_string(*i.param.place) : "Unset"); });

TEST(RewardAward, NeverNegativeAndNeverAboveTheWin) {
    const game::RewardScene rule; // the rule's defaults are the shipped values
    EXPECT_EQ(rule.award(1), 160);
    EXPECT_EQ(rule.award(2), 110);
    EXPECT_EQ(rule.award(8), 20);
    for (int32_t place : {9, 10, 11, 100, std::numeric_limits<int32_t>::max()})
        EXPECT_EQ(rule.award(place), rule.minAward) << place;
    EXPECT_EQ(rule.minAward, 5); // what place 9 pays by the loss formula
    EXPECT_EQ(rule.award(std::numeric_limits<int32_t>::min()), 160);
}

TEST(RewardAward, ARuleEditedIntoContentNeverTakesGoldAway) {
    // With these values a loss works out far below the 32-bit range, and both the floor and the
    // win award are negative. The result must still be 0.
    game::RewardScene rule;
    rule.lossBase = std::numeric_limits<int32_t>::min();
    rule.lossPerPlace = std::numeric_limits<int32_t>::max();
    rule.minAward = -50;
    rule.winAward = -7;
    EXPECT_EQ(rule.award(1), 0);
    EXPECT_EQ(rule.award(3), 0);
    rule.lossPerPlace = std::numeric_limits<int32_t>::min(); // a "loss" that pays more the lower the place
    rule.lossBase = std::numeric_limits<int32_t>::max();
    // Here the sum runs far past the upper limit, so the award must stop at the largest int32
    // rather than wrap to a negative.
    EXPECT_EQ(rule.award(std::numeric_limits<int32_t>::max()), std::numeric_limits<int32_t>::max());
}

TEST_F(RewardTest, GoldAtTheLimitStaysThereInsteadOfWrapping) {
    // Ten short of the limit, while a win pays 160: a plain addition would overflow by 150.
    store_->setInt("Gold", std::numeric_limits<int32_t>::max() - 10);
    store_->setInt("place", 1);
    openReward();
    EXPECT_EQ(store_->getInt("Gold"), std::numeric_limits<int32_t>::max());
}

struct RotationCase {
    int32_t before;    // "StartCounts" before the press
    int32_t after;     // and after: also the scene loaded
};

class RewardRotationTest : public RewardTest, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(RewardRotationTest, NextAdvancesTheRotationAndLoadsItsScene) {
    // Marks the hangar tutorial as done; without it the next button leads to the hangar instead of
    // a battle.
    store_->setInt("TutorMenu", 1);
    store_->setInt("StartCounts", GetParam().before);
    store_->setInt("place", 4); // a loss keeps the try-again button, which leads on the same way
    openReward();
    press("b_tryagain");
    EXPECT_EQ(store_->getInt("StartCounts"), GetParam().after);
    EXPECT_EQ(world_->sceneName(), std::to_string(GetParam().after));
}

// The battles cycle 1, 2, 3 and back to 1. Stored values outside that cycle, such as 7 or -5,
// restart at 1, and so does the largest int32, where adding one would overflow.
INSTANTIATE_TEST_SUITE_P(Rotation, RewardRotationTest,
                         ::testing::Values(RotationCase{0, 1}, RotationCase{1, 2}, RotationCase{2, 3},
                                           RotationCase{3, 1}, RotationCase{7, 1}, RotationCase{-5, 1},
                                           RotationCase{std::numeric_limits<int32_t>::max(), 1}),
                         [](const auto& i) { return test_support::caseName("From", i.param.before); });

TEST_F(RewardTest, NextClicksOnTheWayToABattle) {
    store_->setInt("TutorMenu", 1);
    store_->setInt("StartCounts", 1);
    store_->setInt("place", 1);
    openReward();
    eng::Button* next = world_->findComponent<eng::Button>("b_next");
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->press());
    // Counted before the frame runs, while the result scene and its audio source still exist.
    EXPECT_EQ(clicks(), 1u);
    world_->frame(kFrame);
    EXPECT_EQ(world_->sceneName(), "2");
}

TEST_F(RewardTest, NextBeforeTheHangarTutorialGoesToTheHangarSilently) {
    store_->setInt("StartCounts", 1); // "TutorMenu" never written
    store_->setInt("place", 1);
    openReward();
    eng::Button* next = world_->findComponent<eng::Button>("b_next");
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->press());
    EXPECT_EQ(clicks(), 0u);
    world_->frame(kFrame);
    EXPECT_EQ(world_->sceneName(), "Menu");
    // The detour to the hangar must not use up a turn: the counter stays at 1, so battle 2 is
    // still next.
    EXPECT_EQ(store_->getInt("StartCounts"), 1);
}

TEST_F(RewardTest, MainMenuClicksAndGoesToTheHangar) {
    store_->setInt("TutorMenu", 1);
    // No place is written, so the screen shows a win; the menu button is there after a win or a
    // loss.
    store_->setInt("StartCounts", 2);
    openReward();
    eng::Button* menu = world_->findComponent<eng::Button>("b_menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->press());
    EXPECT_EQ(clicks(), 1u);
    world_->frame(kFrame);
    EXPECT_EQ(world_->sceneName(), "Menu");
    EXPECT_EQ(store_->getInt("StartCounts"), 2);
}

} // namespace
