// The stat buttons and the upgrade window on the fixture hangar. The fixture's ship template has
// 100 hit points, damage 10.6, speed 5 and 2 broadside cannons; its damage button steps by 2 up to
// level 5 at 100 gold a step.
#include "game/hangar/button_upgrade.h"
#include "game/hangar/menu_manager.h"
#include "game/hangar/upgrade_window.h"

#include "hangar_world.h"
#include "tests/support/case_name.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using hangar_test::HangarWorld;

// The tests open the hull panel, press a stat button and buy through the window it opens. A saved
// key such as Ship0damage holds the amount added to the template's value, and the level is that
// amount divided by the button's step. A purchase takes the price, adds one step, refreshes the
// labels and closes the window once the limit is reached or the gold is short. Buttons turn on or
// off in a frame, so tests that write keys directly run one before looking. The window can be gone
// after a purchase, so it is looked up again.
game::MenuManager& manager(HangarWorld& h) { return *h.at<game::MenuManager>("MenuManager"); }

std::string count(HangarWorld& h, const char* button) {
    return h.object(button)->child("t_count")->getComponent<eng::Label>()->text;
}

bool buttonOn(HangarWorld& h, const char* button) { return h.at<eng::Button>(button)->interactable; }

// Reads the image's own enabled flag: the arrow's object can be active while its image is off.
bool arrowOn(HangarWorld& h, const char* button) {
    return h.object(button)->child("upgradeArrow")->getComponent<eng::Image>()->enabled();
}

// Null when no window is open, which is how the tests tell that it has closed.
game::UpgradeWindow* window(HangarWorld& h) { return h.world().findComponent<game::UpgradeWindow>("UpgradeWindow"); }

// Needs an open window, as the result of the search is used unchecked.
std::string windowLabel(HangarWorld& h, const char* child) {
    return h.world().find("UpgradeWindow")->child(child)->getComponent<eng::Label>()->text;
}

// Opens the hull shop on a hangar whose profile holds `gold`.
void openShop(HangarWorld& h, int32_t gold) {
    h.openMenu();
    h.store().setInt("Gold", gold);
    manager(h).ButtonMenu("Ships");
    // One frame lets the stat buttons take in the new gold before a test reads or presses them.
    h.run(1);
}

// Gold goes 250, 150, 50 while the saved amount goes 0, 2, 4. The stat is 10.6, 12.6, 14.6, and
// the labels drop the fraction.
TEST(Upgrades, TheWorkedExampleBuysTwoStepsThenClosesForWantOfGold) {
    HangarWorld h;
    openShop(h, 250);
    EXPECT_EQ(count(h, "s_damage"), "10") << "10.6 shows as 10";
    EXPECT_EQ(h.object("s_damage")->child("t_price")->getComponent<eng::Label>()->text, "100");
    EXPECT_TRUE(buttonOn(h, "s_damage"));
    EXPECT_TRUE(arrowOn(h, "s_damage"));

    ASSERT_TRUE(h.press("s_damage"));
    EXPECT_TRUE(h.log().contains("s_damage"));
    game::UpgradeWindow* w = window(h);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->PrefName, "Ship0damage");
    EXPECT_EQ(h.world().find("UpgradeWindow")->transform().parent(), h.world().find("Canvas"));
    EXPECT_EQ(h.world().find("UpgradeWindow")->child("ico")->getComponent<eng::Image>()->sprite.name, "ico_damage");
    EXPECT_EQ(windowLabel(h, "t_from"), "10");
    EXPECT_EQ(windowLabel(h, "t_to"), "12");
    EXPECT_EQ(windowLabel(h, "price"), "100");

    const uint32_t coins = h.plays("s_coins");
    w->BuyThis();
    EXPECT_EQ(h.store().getInt("Gold"), 150);
    EXPECT_EQ(h.label("t_gold"), "150");
    // The key holds the amount, not the number of steps: one step of 2 is saved as 2.
    EXPECT_EQ(h.store().getInt("Ship0damage"), 2);
    EXPECT_EQ(windowLabel(h, "t_from"), "12");
    EXPECT_EQ(windowLabel(h, "t_to"), "14");
    EXPECT_EQ(count(h, "s_damage"), "12");
    ASSERT_NE(window(h), nullptr) << "level 1 of 5 and 150 gold: stays open";

    // Counted after the first purchase, so the difference below is the sound of the closing alone,
    // while the coins are counted over both purchases.
    const uint32_t clicks = h.plays("MenuManager");
    window(h)->BuyThis();
    EXPECT_EQ(h.store().getInt("Gold"), 50);
    EXPECT_EQ(h.store().getInt("Ship0damage"), 4);
    EXPECT_EQ(count(h, "s_damage"), "14");
    EXPECT_EQ(window(h), nullptr) << "50 gold buys no further step";
    EXPECT_EQ(h.plays("MenuManager"), clicks + 1) << "closing clicks";
    EXPECT_EQ(h.plays("s_coins"), coins + 2);
    // The purchase updates the labels at once, but the button and its arrow follow in the next
    // frame.
    h.run(1);
    EXPECT_FALSE(buttonOn(h, "s_damage"));
    EXPECT_FALSE(arrowOn(h, "s_damage"));
}

TEST(Upgrades, GoldEqualToThePriceBuysOneStepAndCloses) {
    HangarWorld h;
    // Exactly one step's price: enough to turn the button on and to pay. The 0 left then closes
    // the window at level 1 of 5.
    openShop(h, 100);
    EXPECT_TRUE(buttonOn(h, "s_damage"));
    ASSERT_TRUE(h.press("s_damage"));
    window(h)->BuyThis();
    EXPECT_EQ(h.store().getInt("Gold"), 0);
    EXPECT_EQ(window(h), nullptr);
}

TEST(Upgrades, TooLittleGoldInTheWindowClicksAndChangesNothing) {
    HangarWorld h;
    openShop(h, 120);
    ASSERT_TRUE(h.press("s_damage"));
    // The button would refuse a press at 99 gold, so the window is opened with 120 and the gold
    // lowered behind it. This leaves the check to the window itself.
    h.store().setInt("Gold", 99);
    const uint32_t clicks = h.plays("MenuManager");
    window(h)->BuyThis();
    EXPECT_EQ(h.store().getInt("Gold"), 99);
    EXPECT_EQ(h.store().getInt("Ship0damage"), 0);
    // Being refused does not close the window; running short after a successful purchase does.
    ASSERT_NE(window(h), nullptr) << "the window stays open";
    EXPECT_EQ(h.plays("MenuManager"), clicks + 1);
    window(h)->CancelButton();
    EXPECT_EQ(window(h), nullptr);
}

// The level is key / step in whole numbers, and `on` holds while it is below maxLevel and the gold
// covers the price of 100.
struct LevelCase {
    int32_t key;       // saved amount
    int32_t step;      // numberPlus
    int32_t maxLevel;  // MaxLevel
    int32_t gold;      // saved gold
    bool on;           // the button takes presses
};

class UpgradeLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(UpgradeLevels, TheButtonIsOnWhileAStepIsAllowedAndAffordable) {
    const LevelCase c = GetParam();
    HangarWorld h;
    openShop(h, c.gold);
    auto* b = h.at<game::ButtonUpgrade>("s_damage");
    // Step and limit are set on the live button, in place of the fixture's 2 and 5, and take
    // effect in the frame run below.
    b->numberPlus = c.step;
    b->MaxLevel = c.maxLevel;
    h.store().setInt("Ship0damage", c.key);
    h.run(1);
    EXPECT_EQ(buttonOn(h, "s_damage"), c.on);
    EXPECT_EQ(arrowOn(h, "s_damage"), c.on);
    // The press reports whether the button took it, so a button that is off must also refuse.
    EXPECT_EQ(h.press("s_damage"), c.on);
}

// The odd amounts 5 and 9 check that a partly filled level is rounded down. All four values go
// into the case name, because rows differ in just one of them and names must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, UpgradeLevels,
                         ::testing::Values(LevelCase{5, 2, 3, 500, true},   // level 2 of 3
                                           LevelCase{5, 2, 2, 500, false},  // level 2 of 2
                                           LevelCase{0, 2, 5, 100, true},   // gold equal to the price
                                           LevelCase{0, 2, 5, 99, false},
                                           LevelCase{9, 2, 5, 500, true},   // 9 / 2 = 4 < 5
                                           LevelCase{10, 2, 5, 500, false}),
                         [](const auto& i) { return test_support::caseName("Key", i.param.key, "Step", i.param.step, "Max", i.param.maxLevel, "Gold", i.param.gold); });

TEST(Upgrades, ThePurchaseThatReachesTheLimitClosesTheWindow) {
    HangarWorld h;
    openShop(h, 10000);
    // One step is left: 8 / 2 = 4, and the purchase makes it 10 / 2 = 5. With 9900 gold remaining,
    // the limit is the one reason to close.
    h.store().setInt("Ship0damage", 8); // level 4 of 5
    h.run(1);
    ASSERT_TRUE(h.press("s_damage"));
    window(h)->BuyThis();
    EXPECT_EQ(h.store().getInt("Ship0damage"), 10);
    EXPECT_EQ(window(h), nullptr);
    h.run(1);
    EXPECT_FALSE(buttonOn(h, "s_damage"));
}

TEST(Upgrades, CannonStatsShowTheCappedCountOverTheHullsLimit) {
    HangarWorld h;
    h.openMenu();
    h.store().setInt("Ship0cannons", 3); // base 2 + 3 is over hull 0's 4
    h.store().setInt("Gold", 1000);
    h.openMenu();
    manager(h).ButtonMenu("Ships");
    h.run(1);
    // The label caps 2 + 3 = 5 at the limit of 4, while the level that decides on buying counts
    // just the 3 saved steps.
    EXPECT_EQ(count(h, "s_cannons"), "4 / 4");
    EXPECT_EQ(h.at<game::ButtonUpgrade>("s_cannons")->MaxLevel, 4) << "the hull's limit replaces the scene's";
    EXPECT_TRUE(buttonOn(h, "s_cannons")) << "3 steps of 4 bought: one more may still be paid for";
    EXPECT_EQ(count(h, "s_cnippel"), "0 / 1");
    EXPECT_EQ(count(h, "s_backMine"), "0 / 1");
    EXPECT_EQ(count(h, "s_maxHp"), "100");
    EXPECT_EQ(count(h, "s_speed"), "5");
}

TEST(Upgrades, ChoosingAnotherHullFollowsItsValuesAndLimits) {
    HangarWorld h;
    h.openMenu();
    // Hull 3 is marked as owned before the menu opens again; otherwise the press would only
    // preview it and the stats would be hidden.
    h.store().setInt("Ship3", 1);
    h.openMenu();
    manager(h).ButtonMenu("Ships");
    ASSERT_TRUE(h.press("Ship3"));
    // 100 from the template and 130 that hull 3 starts with. The labels change within the press,
    // without a frame in between.
    EXPECT_EQ(count(h, "s_maxHp"), "230");
    EXPECT_EQ(count(h, "s_damage"), "18") << "10.6 + 8";
    // 2 from the template and 3 saved for hull 3; hull 0 below has 1 saved, giving 3.
    EXPECT_EQ(count(h, "s_cannons"), "5 / 8");
    EXPECT_EQ(count(h, "s_cnippel"), "0 / 3");
    ASSERT_TRUE(h.press("Ship0"));
    EXPECT_EQ(count(h, "s_cannons"), "3 / 4");
}

TEST(Upgrades, EditedAmountsAndMisbuiltButtonsAreHarmless) {
    HangarWorld h;
    h.openMenu();
    // Added as it stands, this would bring the stat down to 50.
    h.store().setInt("Ship0maxHp", -50);
    h.store().setInt("Gold", 1000);
    h.openMenu();
    manager(h).ButtonMenu("Ships");
    h.run(1);
    EXPECT_EQ(count(h, "s_maxHp"), "100") << "a negative amount counts as 0";
    EXPECT_TRUE(h.log().contains("Ship0maxHp = -50"));

    auto* speed = h.at<game::ButtonUpgrade>("s_speed");
    speed->numberPlus = 0; // a step of 0 would divide by zero
    h.run(1);
    ASSERT_TRUE(h.press("s_speed"));
    // The window takes a step of 0 as 1, so the purchase still moves the saved amount, from 0 to
    // 1.
    EXPECT_EQ(window(h)->vCount, 1);
    window(h)->BuyThis();
    EXPECT_EQ(h.store().getInt("Ship0speed"), 1);
    // Closed first, so the lookup after the next press finds the damage window and not this one.
    window(h)->CancelButton();

    // A window pointed at a key that is no upgrade takes no gold.
    ASSERT_TRUE(h.press("s_damage"));
    game::UpgradeWindow* w = window(h);
    ASSERT_NE(w, nullptr);
    const int32_t gold = h.store().getInt("Gold");
    // Taken as an upgrade key, this would have the step written over the player's gold.
    w->PrefName = "Gold";
    w->BuyThis();
    EXPECT_EQ(h.store().getInt("Gold"), gold);
    w->PrefName = "Ship0damage";
    // A negative step would pass for a purchase while lowering the saved amount, so neither the
    // amount nor the gold may change.
    w->vCount = -2;
    w->BuyThis();
    EXPECT_EQ(h.store().getInt("Ship0damage"), 0);
    EXPECT_EQ(h.store().getInt("Gold"), gold);
}

TEST(Upgrades, TheFirstStartBonusCountsTowardTheLimit) {
    HangarWorld h;
    h.openMenu();
    h.store().setInt("Ship5", 1);
    // Choosing the hull through its key means that the panel opens on hull 5 without a press in
    // the grid.
    h.store().setInt("CurShips", 5);
    h.store().setInt("Gold", 1000);
    h.openMenu();
    manager(h).ButtonMenu("Ships");
    h.run(1);
    // Hull 5 starts with 250 extra hit points: 25 steps of 10, past the button's 5.
    EXPECT_EQ(count(h, "s_maxHp"), "350");
    EXPECT_FALSE(buttonOn(h, "s_maxHp"));
}

// The window buys for the hull it was opened on: showing another hull, or going BACK, closes it, so
// no purchase can land on a hull the panel no longer shows.
TEST(Upgrades, TheWindowClosesWhenTheHullShownChangesAndOnBack) {
    for (const char* leave : {"another hull", "BACK"}) {
        SCOPED_TRACE(leave);
        // A new hangar for each way of leaving, so the second round does not start from the hull
        // or panel the first one ended on.
        HangarWorld h;
        h.openMenu();
        h.store().setInt("Ship3", 1);
        // Opens the menu again after hull 3 was marked as owned, so pressing it chooses the hull
        // and does not just preview it.
        openShop(h, 1000);
        // Hulls can start with different amounts, so both are read before the window opens and
        // compared with themselves afterwards.
        const int32_t damage0 = h.store().getInt("Ship0damage");
        const int32_t damage3 = h.store().getInt("Ship3damage"); // the first-start bonus
        ASSERT_TRUE(h.press("Ship0"));
        ASSERT_TRUE(h.press("s_damage"));
        ASSERT_NE(window(h), nullptr);
        if (std::string(leave) == "BACK") manager(h).ButtonMenu("Menu");
        else ASSERT_TRUE(h.press("Ship3"));
        h.run(1);
        EXPECT_EQ(window(h), nullptr);
        EXPECT_EQ(h.store().getInt("Gold"), 1000);
        EXPECT_EQ(h.store().getInt("Ship0damage"), damage0);
        EXPECT_EQ(h.store().getInt("Ship3damage"), damage3);
    }
}

// The "you can afford it" arrows wait for the prices: with no gold they never show, not even at load.
TEST(Upgrades, NoAffordArrowShowsAtLoadWithoutTheGold) {
    HangarWorld h;
    h.store().setInt("Gold", 0);
    std::string error;
    // The scene is loaded directly and the frames are run one at a time, so the loop also sees the
    // earliest ones, before the grid buttons have reported their prices. A missing price taken as
    // 0 would look affordable even with 0 gold.
    ASSERT_TRUE(h.world().loadSceneNow("Menu", &error)) << error;
    for (int i = 0; i < 60; ++i) {
        h.run(1);
        for (const char* arrow : {"upgradeArrowS1", "upgradeArrowS2", "upgradeArrowC1", "upgradeArrowC2"})
            ASSERT_FALSE(h.active(arrow)) << arrow << " at frame " << i;
    }
}

} // namespace

namespace {

// The stat buttons keep what they read while the profile stands still; nothing written to it, by
// this game or by another connection to the same file, may leave them showing the old state.
TEST(Upgrades, StatButtonsFollowWritesFromThisStoreAndFromAnotherOnTheSameFile) {
    // Declared before the hangar and the second store, so it is destroyed after both and the file
    // is no longer in use when the directory goes.
    test_support::TempDir dir("broadside-upgrades");
    const std::string file = (dir.path() / "profile.db").string();
    HangarWorld h(file);
    openShop(h, 50);
    EXPECT_FALSE(buttonOn(h, "s_damage")) << "50 gold buys no step at 100";

    // Declared before the store that is given it, so the log outlives the store.
    eng::Log otherLog;
    std::unique_ptr<eng::KeyValueStore> other = eng::KeyValueStore::open(file, otherLog);
    ASSERT_NE(other, nullptr);
    struct Write {
        bool throughOther;   // the second store, else the game's own
        const char* key;
        int32_t value;
        bool on;             // the damage button afterwards
    };
    // The rows build on one another, starting from 50 gold and no added damage, and each flips the
    // button, so a kept old state fails in any row. Amount 10 is level 5 of 5 and turns it off, 8
    // is level 4 and turns it on again with the 100 gold still saved.
    const Write writes[] = {
        {true, "Gold", 250, true},          {false, "Gold", 99, false},  {false, "Gold", 100, true},
        {true, "Ship0damage", 10, false},   {true, "Ship0damage", 8, true}, {true, "Gold", 0, false},
    };
    for (const Write& w : writes) {
        (w.throughOther ? *other : h.store()).setInt(w.key, w.value);
        // A single frame has to be enough, whichever of the two stores made the write.
        h.run(1);
        EXPECT_EQ(buttonOn(h, "s_damage"), w.on) << w.key << " = " << w.value;
        EXPECT_EQ(arrowOn(h, "s_damage"), w.on) << w.key << " = " << w.value;
    }
}

} // namespace
