// The shop grids and the buy button on the fixture hangar: the grids as built, previews, choosing
// owned items, purchases at, below and above the price, and the cheapest-price report.
#include "game/hangar/button_buy.h"
#include "game/hangar/button_upgrade.h"
#include "game/hangar/menu_manager.h"
#include "game/hangar/on_grid_button.h"

#include "hangar_world.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hangar_test::HangarWorld;

// Each test builds its own hangar, presses shop buttons and reads the result from saved keys,
// labels and scene objects. Pressing an item not yet owned fills the buy button with that item's
// key, skin and price; the purchase then weighs the price against the saved gold. A purchase
// writes the item's key and the chosen number and updates the grid within the same press, while
// the cheapest price needs one more frame. Ownership has to be saved before the menu is opened,
// since the grid reads it then.
game::MenuManager& manager(HangarWorld& h) { return *h.at<game::MenuManager>("MenuManager"); }

// Names come out in child order, so comparing with a vector checks the order of the buttons as
// well as their names.
std::vector<std::string> childNames(HangarWorld& h, const char* parent) {
    std::vector<std::string> out;
    for (const auto& c : h.object(parent)->transform().children()) out.push_back(c->name());
    return out;
}

// Tests whether the tag exists, not whether it is shown: a tag that was merely hidden would still
// count.
bool hasPriceTag(HangarWorld& h, const char* button) {
    return static_cast<bool>(h.object(button)->child("PriceTag"));
}

std::string standHull(HangarWorld& h) {
    const auto& kids = h.object("ShipResp")->transform().children();
    // With no model or several, the count is returned in angle brackets, as in "<2 models>", so a
    // failed comparison says what was on the stand and an empty list is not indexed.
    return kids.size() == 1 ? kids[0]->name() : "<" + std::to_string(kids.size()) + " models>";
}

// Opens the hull shop and presses a hull button, as a player would.
void pressHull(HangarWorld& h, const char* button) {
    manager(h).ButtonMenu("Ships");
    // A failed ASSERT in a helper leaves the helper but not the test that called it.
    ASSERT_TRUE(h.press(button)) << button;
}

TEST(ShopGrid, BuildsOneButtonPerItemInOrderWithPricesAndCannonCounts) {
    HangarWorld h;
    h.openMenu();
    EXPECT_EQ(childNames(h, "ContentShip"),
              (std::vector<std::string>{"Ship0", "Ship1", "Ship2", "Ship3", "Ship4", "Ship5"}));
    EXPECT_EQ(childNames(h, "ContentCapitan"), (std::vector<std::string>{"Capitan0", "Capitan1", "Capitan2"}));
    auto* b3 = h.at<game::OnGridButton>("Ship3");
    EXPECT_EQ(b3->Num, 3);
    EXPECT_EQ(b3->prefName, "Ship3");
    EXPECT_TRUE(b3->Ship);
    EXPECT_EQ(b3->price, 3200);
    EXPECT_EQ(h.object("Ship3")->child("Icon")->getComponent<eng::Image>()->sprite.name, "hull3");
    EXPECT_EQ(h.object("Ship3")->findPath("PriceTag/Price")->getComponent<eng::Label>()->text, "3200");
    EXPECT_EQ(h.object("Ship3")->findPath("CannonPanel/MaxCannon")->getComponent<eng::Label>()->text, "max 8");
    EXPECT_FALSE(hasPriceTag(h, "Ship0")) << "owned from the start";
    EXPECT_TRUE(h.at<game::OnGridButton>("Ship0")->owned());
    EXPECT_TRUE(hasPriceTag(h, "Ship1"));
    auto* c2 = h.at<game::OnGridButton>("Capitan2");
    EXPECT_TRUE(c2->Capitan);
    EXPECT_EQ(c2->price, 450);
    EXPECT_EQ(h.object("Capitan2")->child("Icon")->getComponent<eng::Image>()->sprite.name, "captain2");
    EXPECT_FALSE(h.object("Capitan2")->child("CannonPanel")->activeSelf()) << "captains have no cannons";
    // Hull 0 is the chosen one, so its button is built gold without a call to the tinting methods.
    EXPECT_EQ(h.object("Ship0")->getComponent<eng::Image>()->color, eng::Color(1.f, 0.85f, 0.4f, 1.f));
    EXPECT_EQ(h.object("Ship1")->getComponent<eng::Image>()->color, eng::Color(0.5f, 0.5f, 0.5f, 1.f))
        << "the others keep the template's colour until the grid is tinted";
}

TEST(ShopGrid, PressingAHullForSalePreviewsItWithoutChoosingIt) {
    HangarWorld h;
    h.openMenu();
    pressHull(h, "Ship2");
    EXPECT_EQ(standHull(h), "Hull2");
    EXPECT_FALSE(h.active("StatsShip"));
    EXPECT_TRUE(h.active("ButtonBuy"));
    EXPECT_EQ(h.label("t_buyPrice"), "1500");
    auto* offer = h.at<game::ButtonBuy>("ButtonBuy");
    EXPECT_EQ(offer->PrefName, "Ship2");
    EXPECT_EQ(offer->skin_name, "ship");
    EXPECT_EQ(offer->Price, 1500);
    // A preview changes the stand, the offer and the tint, but the saved choice stays at hull 0.
    EXPECT_EQ(h.store().getInt("CurShips"), 0);
    EXPECT_EQ(h.object("Ship2")->getComponent<eng::Image>()->color, eng::Color(1.f, 0.85f, 0.4f, 1.f));
    manager(h).ButtonMenu("Menu");
    EXPECT_EQ(standHull(h), "Hull0") << "the main panel shows the chosen hull again";
}

TEST(ShopGrid, PressingAnOwnedHullChoosesItAndShowsItsStats) {
    HangarWorld h;
    h.openMenu();
    h.store().setInt("Ship1", 1);
    h.openMenu(); // the grid reads ownership when it is built
    // Previewing hull 2 first brings up the offer and hides the stats, so the checks below prove
    // that the owned hull's press switches both back.
    pressHull(h, "Ship2");
    ASSERT_TRUE(h.press("Ship1"));
    EXPECT_EQ(h.store().getInt("CurShips"), 1);
    EXPECT_FALSE(h.active("ButtonBuy"));
    EXPECT_TRUE(h.active("StatsShip"));
    EXPECT_EQ(h.object("s_maxHp")->child("t_count")->getComponent<eng::Label>()->text, "130")
        << "hull 1 starts with 30 extra hit points";
}

// Hull 1 costs 600, so `bought` has to be true exactly when `gold` is 600 or more.
struct BuyCase {
    int32_t gold;    // saved before pressing buy
    bool bought;     // the purchase goes through
};

class ShopPurchase : public ::testing::TestWithParam<BuyCase> {};

TEST_P(ShopPurchase, GoldAtThePriceBuysAndOneLessShowsTheMessage) {
    const BuyCase c = GetParam();
    HangarWorld h;
    h.openMenu();
    pressHull(h, "Ship1");
    // The offer is already on screen when the gold is written, so the purchase has to read the
    // amount at the press.
    h.store().setInt("Gold", c.gold);
    // Earlier presses may have made sounds too, so the counts are taken here and compared by
    // difference.
    const uint32_t coins = h.plays("s_coins");
    const uint32_t clicks = h.plays("MenuManager");
    // The button takes the press even with 0 gold; the refusal comes from the purchase itself,
    // which can then show its message.
    ASSERT_TRUE(h.press("ButtonBuy"));
    if (c.bought) {
        // The price is taken once: 5000 leaves 4400, and 600 leaves exactly 0.
        EXPECT_EQ(h.store().getInt("Gold"), c.gold - 600);
        EXPECT_EQ(h.label("t_gold"), std::to_string(c.gold - 600));
        EXPECT_EQ(h.store().getInt("Ship1"), 1);
        EXPECT_EQ(h.store().getInt("CurShips"), 1) << "a bought hull is chosen at once";
        EXPECT_FALSE(h.active("ButtonBuy"));
        EXPECT_FALSE(hasPriceTag(h, "Ship1"));
        EXPECT_TRUE(h.at<game::OnGridButton>("Ship1")->owned());
        EXPECT_TRUE(h.active("StatsShip"));
        EXPECT_EQ(h.object("s_damage")->child("t_count")->getComponent<eng::Label>()->text, "14")
            << "the stat buttons show the new hull: 10.6 + 4";
        EXPECT_EQ(h.plays("s_coins"), coins + 1);
        EXPECT_EQ(h.label("t_info"), "");
    } else {
        EXPECT_EQ(h.store().getInt("Gold"), c.gold);
        EXPECT_EQ(h.store().getInt("Ship1"), 0);
        EXPECT_EQ(h.store().getInt("CurShips"), 0);
        EXPECT_TRUE(h.active("ButtonBuy")) << "the offer stays";
        EXPECT_TRUE(hasPriceTag(h, "Ship1"));
        EXPECT_EQ(h.plays("s_coins"), coins);
        EXPECT_EQ(h.plays("MenuManager"), clicks + 1);
        EXPECT_EQ(h.label("t_info"), "NOT ENOUGH MONEY");
        EXPECT_EQ(h.at<eng::Label>("t_info")->color, eng::Color(1.f, 0.f, 0.f, 1.f)) << "colour 0";
    }
}

// 600 and 599 sit on the two sides of the price. The case names are made from the gold alone and
// must be unique, so a second row with the same gold would clash.
INSTANTIATE_TEST_SUITE_P(Gold, ShopPurchase,
                         ::testing::Values(BuyCase{600, true}, BuyCase{599, false}, BuyCase{0, false},
                                           BuyCase{5000, true}),
                         [](const auto& i) { return test_support::caseName("Gold", i.param.gold); });

TEST(ShopPurchase, BuyingACaptainChoosesItAndLeavesTheStatPanelAlone) {
    HangarWorld h;
    h.openMenu();
    manager(h).ButtonMenu("Capitan");
    // The panel's state is compared with what it was before, so the test does not depend on
    // whether the captain panel shows the stats.
    const bool statsBefore = h.active("StatsShip");
    ASSERT_TRUE(h.press("Capitan2"));
    // The captain stands there before being paid for: this is still the preview.
    EXPECT_EQ(h.object("CapitanResp")->transform().children()[0]->name(), "Cap2");
    EXPECT_EQ(h.active("StatsShip"), statsBefore);
    EXPECT_EQ(h.at<game::ButtonBuy>("ButtonBuy")->skin_name, "capitan");
    h.store().setInt("Gold", 450);
    ASSERT_TRUE(h.press("ButtonBuy"));
    EXPECT_EQ(h.store().getInt("Capitan2"), 1);
    EXPECT_EQ(h.store().getInt("CurCapitan"), 2);
    EXPECT_EQ(h.store().getInt("Gold"), 0);
    EXPECT_EQ(h.active("StatsShip"), statsBefore);
    // Captains are chosen through CurCapitan, so the hull choice must not move to 2 with it.
    EXPECT_EQ(h.store().getInt("CurShips"), 0);
}

TEST(ShopPurchase, TheCheapestPriceForSaleIsReportedAgainAfterEachPurchase) {
    HangarWorld h;
    h.openMenu();
    // The grid buttons report their prices from their own frames, so the minimum is read after
    // some have run.
    h.run(40);
    game::MenuManager& mm = manager(h);
    EXPECT_EQ(mm.minShipPrice, 600);
    pressHull(h, "Ship1");
    h.store().setInt("Gold", 600);
    ASSERT_TRUE(h.press("ButtonBuy"));
    EXPECT_EQ(mm.minShipPrice, game::MenuManager::kNoPrice) << "until the other buttons' next frame";
    h.run(1);
    // With hull 1 sold, hull 2 at 1500 is the cheapest of those left.
    EXPECT_EQ(mm.minShipPrice, 1500);

    // With every hull owned nothing lowers it again.
    for (int i = 2; i < 6; ++i) {
        const std::string name = "Ship" + std::to_string(i);
        ASSERT_TRUE(h.press(name));
        // The gold is filled up each round, so the earlier purchases cannot leave too little for
        // the next hull.
        h.store().setInt("Gold", 20000);
        ASSERT_TRUE(h.press("ButtonBuy")) << name;
    }
    h.run(5);
    EXPECT_EQ(mm.minShipPrice, game::MenuManager::kNoPrice);
    // Each purchase also chooses the hull, so the last one bought stays chosen.
    EXPECT_EQ(h.store().getInt("CurShips"), 5);
}

TEST(ShopPurchase, AnOfferThatIsNoItemForSaleChangesNothing) {
    HangarWorld h;
    h.openMenu();
    pressHull(h, "Ship1");
    h.store().setInt("Gold", 1000);
    auto* offer = h.at<game::ButtonBuy>("ButtonBuy");
    // In turn: the gold key itself, a number past the six hulls, a negative number, a key that
    // belongs to no shop item, and a hull already owned.
    for (const std::string bad : {"Gold", "Ship6", "Capitan-1", "StartCounts", "Ship0"}) {
        offer->PrefName = bad;
        // 10 is well within the 1000 gold, so a refusal can only come from the key.
        offer->Price = 10;
        offer->TryBuy();
        EXPECT_EQ(h.store().getInt("Gold"), 1000) << bad;
    }
    // A purchase marks its key with 1, so a 0 here shows that the unrelated key was not written.
    EXPECT_EQ(h.store().getInt("StartCounts"), 0);
    EXPECT_EQ(h.store().getInt("Ship0"), 1);
    offer->PrefName = "Ship1";
    // A plain comparison would let this through, as 1000 is more than -500, and subtracting it
    // would raise the gold to 1500.
    offer->Price = -500;
    offer->TryBuy();
    EXPECT_EQ(h.store().getInt("Gold"), 1000) << "a negative price never pays the player";
    EXPECT_EQ(h.store().getInt("Ship1"), 0);
}

} // namespace
