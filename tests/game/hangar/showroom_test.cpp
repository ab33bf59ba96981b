// The hangar's stands: which cannon models a hull shows for its saved upgrades, the display scale,
// the captain in the seat and on its own stand, and the grid tints.
#include "game/hangar/menu_manager.h"

#include "hangar_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using hangar_test::HangarWorld;

// The tests save upgrade amounts or choices, have the manager show a hull or captain, and then
// look at the models under the two stands. Keys are read at the moment a model is shown, so they
// are written before RespShip or before the menu opens. Showing a hull puts a new copy on the
// stand and drops the models its saved amounts do not cover, so a pointer into the previous copy
// must be fetched again. The tint tests work on the shop grids instead and read the button
// colours.
game::MenuManager& manager(HangarWorld& h) { return *h.at<game::MenuManager>("MenuManager"); }

// The one hull model on the hull stand.
eng::GameObject* standModel(HangarWorld& h) {
    const auto& kids = h.object("ShipResp")->transform().children();
    // Null stands for an empty stand as well as for one with several hulls; most callers use the
    // result unchecked, so a wrong count stops the test there.
    return kids.size() == 1 ? kids[0].get() : nullptr;
}

// A set, so the order of the models does not matter. Without a hull it is empty, and a check that
// a model is absent would then pass by itself.
std::set<std::string> cannonModels(HangarWorld& h) {
    std::set<std::string> out;
    eng::GameObject* model = standModel(h);
    if (!model) return out;
    for (const auto& c : model->child("CannonsPos")->transform().children()) out.insert(c->name());
    return out;
}

TEST(Showroom, AFreshHullZeroShowsOnlyItsFirstBroadsideCannon) {
    HangarWorld h;
    h.openMenu();
    ASSERT_NE(standModel(h), nullptr);
    EXPECT_EQ(standModel(h)->name(), "Hull0");
    EXPECT_EQ(cannonModels(h), (std::set<std::string>{"1", "Pivot"})) << "one cannon, no chain shot, no mines";
}

TEST(Showroom, ChainShotAndMineModelsFollowTheirOwnKeys) {
    HangarWorld h;
    h.openMenu();
    h.store().setInt("Ship2cnippel", 2);
    // The 0 is written outright, so the result does not depend on any amount the profile starts
    // hull 2 with.
    h.store().setInt("Ship2backMine", 0);
    h.store().setInt("Ship2cannons", 3);
    // The stand follows the keys only when the hull is shown again, hence a call after each
    // change.
    manager(h).RespShip(2);
    EXPECT_EQ(cannonModels(h), (std::set<std::string>{"1", "2", "3", "cnippelCannon", "cnippelCannon2", "Pivot"}));
    h.store().setInt("Ship2backMine", 5);
    manager(h).RespShip(2);
    const std::set<std::string> shown = cannonModels(h);
    for (const char* m : {"mineCannon", "mineCannon2", "mineCannon3", "mineCannon4", "mineCannon5"})
        EXPECT_EQ(shown.count(m), 1u) << m;
}

TEST(Showroom, CannonTenShowsOnlyFromTenCannons) {
    HangarWorld h;
    h.openMenu();
    h.store().setInt("Ship3cannons", 9);
    manager(h).RespShip(3);
    // The names have to be compared as numbers: as text, "10" sorts before "9" and would stay with
    // 9 cannons.
    EXPECT_EQ(cannonModels(h).count("10"), 0u);
    // Cannon 9 being there shows that the stand holds a hull, so the missing 10 is not just an
    // empty set.
    EXPECT_EQ(cannonModels(h).count("9"), 1u);
    h.store().setInt("Ship3cannons", 10);
    manager(h).RespShip(3);
    EXPECT_EQ(cannonModels(h).count("10"), 1u);
}

TEST(Showroom, AShortNameThatIsNoNumberStaysAndIsLogged) {
    HangarWorld h;
    h.openMenu();
    manager(h).RespShip(1);
    // "Flag" gives no number to hold against the cannon count, so it is kept as part of the hull.
    EXPECT_EQ(cannonModels(h).count("Flag"), 1u);
    EXPECT_TRUE(h.log().contains("'Flag' is not numbered"));
}

TEST(Showroom, EachHullHasItsDisplayScale) {
    // Indexed by hull number; the scale is the same on all three axes.
    const float expected[] = {0.55f, 0.55f, 0.4f, 0.4f, 0.35f, 0.35f};
    HangarWorld h;
    h.openMenu();
    for (int hull = 0; hull < 6; ++hull) {
        manager(h).RespShip(hull);
        eng::GameObject* m = standModel(h);
        ASSERT_NE(m, nullptr) << hull;
        EXPECT_EQ(m->name(), "Hull" + std::to_string(hull));
        const glm::vec3 s = m->transform().localScale();
        EXPECT_FLOAT_EQ(s.x, expected[hull]) << hull;
        EXPECT_FLOAT_EQ(s.y, expected[hull]) << hull;
        EXPECT_FLOAT_EQ(s.z, expected[hull]) << hull;
        const glm::vec3 p = m->transform().localPosition();
        EXPECT_EQ(p, glm::vec3(0.f)) << "placed at the stand's origin";
    }
}

TEST(Showroom, TheStandNeverHoldsTwoHullsAndTheTemplateKeepsItsModels) {
    HangarWorld h;
    h.openMenu();
    // No frame runs between the calls, so each one has to take the old hull out of the child list
    // at once rather than at the end of a frame.
    for (int i = 0; i < 3; ++i) manager(h).RespShip(4);
    EXPECT_EQ(h.object("ShipResp")->transform().children().size(), 1u);
    // The template is not touched by what a copy loses: a new copy still has every model.
    eng::GameObject* copy = h.world().instantiate(eng::TemplateRef{"Hull4"}).get();
    ASSERT_NE(copy, nullptr);
    // This copy is made straight from the template, without RespShip, so no saved amount has
    // removed anything from it.
    EXPECT_EQ(copy->child("CannonsPos")->transform().children().size(), 21u);
}

TEST(Showroom, TheCaptainTakesTheSeatAndTheStandAndTheSeatFigureGoes) {
    HangarWorld h;
    h.openMenu();
    manager(h).RespCapitan(2);
    // The seat is part of the hull model, so this pointer belongs to the copy now on the stand.
    eng::GameObject* seat = standModel(h)->child("Capitan").get();
    ASSERT_NE(seat, nullptr);
    ASSERT_EQ(seat->transform().children().size(), 1u) << "the template's own seat figure is removed";
    EXPECT_EQ(seat->transform().children()[0]->name(), "Cap2");
    const auto& stand = h.object("CapitanResp")->transform().children();
    ASSERT_EQ(stand.size(), 1u);
    EXPECT_EQ(stand[0]->name(), "Cap2");
    // The seat copy takes on the hull's display scale; the stand copy keeps its own.
    EXPECT_NEAR(seat->transform().children()[0]->transform().lossyScale().x, 0.55f, 1e-5f);
    EXPECT_NEAR(stand[0]->transform().lossyScale().x, 1.f, 1e-5f);

    // Showing the hull again puts the chosen captain back in both places.
    h.store().setInt("CurCapitan", 1);
    manager(h).RespShip(0);
    // RespShip has replaced the hull, so the seat is looked up again in the new copy.
    seat = standModel(h)->child("Capitan").get();
    ASSERT_EQ(seat->transform().children().size(), 1u);
    EXPECT_EQ(seat->transform().children()[0]->name(), "Cap1");
    EXPECT_EQ(h.object("CapitanResp")->transform().children()[0]->name(), "Cap1");
}

// Besides collecting the gold buttons, this fails the test for a button that has neither the gold
// nor the purple tint, such as one still in the template's grey.
std::vector<std::string> goldButtons(HangarWorld& h, const char* grid) {
    std::vector<std::string> out;
    for (const auto& c : h.object(grid)->transform().children())
        if (c->getComponent<eng::Image>()->color == eng::Color(1.f, 0.85f, 0.4f, 1.f)) out.push_back(c->name());
        else EXPECT_EQ(c->getComponent<eng::Image>()->color, eng::Color(0.24f, 0.1f, 0.41f, 1.f)) << c->name();
    return out;
}

TEST(Showroom, GridTintsMarkTheChosenOrTheGivenItem) {
    HangarWorld h;
    h.store().setInt("CurShips", 3);
    h.store().setInt("CurCapitan", 2);
    h.openMenu();
    // -1 asks for the saved choice, here hull 3; a number from 0 up marks that item whatever is
    // saved.
    manager(h).RefreshShipColor(-1);
    EXPECT_EQ(goldButtons(h, "ContentShip"), std::vector<std::string>{"Ship3"});
    manager(h).RefreshShipColor(5);
    EXPECT_EQ(goldButtons(h, "ContentShip"), std::vector<std::string>{"Ship5"});
    manager(h).RefreshCapitanColor(-1);
    EXPECT_EQ(goldButtons(h, "ContentCapitan"), std::vector<std::string>{"Capitan2"});
    manager(h).RefreshCapitanColor(0);
    EXPECT_EQ(goldButtons(h, "ContentCapitan"), std::vector<std::string>{"Capitan0"});
}

TEST(Showroom, ChosenNumbersOutsideTheCataloguesShowTheFirstItems) {
    HangarWorld h;
    // One number lies above its range (hulls 0 to 5) and the other below its own (captains 0 to
    // 2), so both ends are covered.
    h.store().setInt("CurShips", 99);
    h.store().setInt("CurCapitan", -3);
    h.openMenu();
    ASSERT_NE(standModel(h), nullptr);
    EXPECT_EQ(standModel(h)->name(), "Hull0");
    EXPECT_EQ(h.object("CapitanResp")->transform().children()[0]->name(), "Cap0");
    EXPECT_TRUE(h.log().contains("CurShips = 99"));
    EXPECT_TRUE(h.log().contains("CurCapitan = -3"));
    EXPECT_EQ(h.store().getInt("CurShips"), 99) << "the profile is left for the player to see";
    // Asking for a hull past the catalogue leaves the stand as it was.
    manager(h).RespShip(6);
    EXPECT_EQ(standModel(h)->name(), "Hull0");
    manager(h).RespCapitan(3);
    EXPECT_EQ(h.object("CapitanResp")->transform().children()[0]->name(), "Cap0");
}

} // namespace
