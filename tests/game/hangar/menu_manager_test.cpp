// The hangar manager on the fixture hangar: what a fresh and a returning profile find, navigation
// between the panels, the gold label and hint arrows, the sound switch, the nickname field with its
// debug codes, and the start button's scene rotation.
#include "game/hangar/menu_manager.h"

#include "engine/render/camera.h"
#include "game/hangar/mini_tutor.h"
#include "game/profile/profile.h"
#include "hangar_world.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using hangar_test::HangarWorld;

// With no main camera the result is -999 on each axis, so a comparison fails with a recognisable
// number instead of dereferencing null.
glm::vec3 cameraPosition(HangarWorld& h) {
    eng::GameObject* cam = h.world().mainCamera().get();
    return cam ? cam->transform().position() : glm::vec3(-999.f);
}

// Compares each axis on its own with a tolerance of 1e-4. The checks are non-fatal, so one call
// can report up to three wrong axes and the test carries on.
void expectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Throws instead of returning null, because a reference cannot be empty; gtest turns the exception
// into a failure of the running test. The component belongs to the loaded scene, so fetch it again
// after another openMenu.
game::MenuManager& manager(HangarWorld& h) {
    auto* mm = h.at<game::MenuManager>("MenuManager");
    if (!mm) throw std::runtime_error("no MenuManager");
    return *mm;
}

// ---- first start and every load -----------------------------------------------------------------

TEST(MenuManagerProfile, AFreshProfileIsInitialisedByTheFirstLoad) {
    // The default store is in memory and starts empty, which is what makes the profile fresh.
    HangarWorld h;
    h.openMenu();
    eng::KeyValueStore& s = h.store();
    EXPECT_EQ(s.getInt("firstStart12"), 1);
    EXPECT_EQ(s.getInt("Gold"), 0);
    EXPECT_EQ(s.getInt("Ship0"), 1);
    for (int i = 1; i < 6; ++i) EXPECT_EQ(s.getInt(game::profile::shipKey(i)), 0) << i;
    EXPECT_EQ(s.getInt("Capitan0"), 1);
    // The fixture has only three captains, yet keys up to index 10 are read: getInt answers 0 for
    // a key that was never written. This loop therefore proves "not owned", not "key present"; the
    // next test tells the two apart.
    for (int c = 1; c < 11; ++c) EXPECT_EQ(s.getInt(game::profile::capitanKey(c)), 0) << c;
    EXPECT_EQ(s.getInt("Ship4damage"), 10);
    EXPECT_EQ(s.getInt("Ship5maxHp"), 250);
    EXPECT_EQ(s.getInt("StartCounts"), 0);
    const std::string nick = s.getString("Nickname");
    // Six letters of "Player" plus five digits make 11. This is an ASSERT because the substr and
    // stoi below would throw on a shorter name.
    ASSERT_EQ(nick.size(), 11u) << nick;
    EXPECT_EQ(nick.substr(0, 6), "Player");
    const int n = std::stoi(nick.substr(6));
    // Both bounds are included and both have five digits, which agrees with the length of 11
    // checked above.
    EXPECT_GE(n, 32341);
    EXPECT_LE(n, 99897);

    game::MenuManager& mm = manager(h);
    EXPECT_EQ(mm.curMode, "Main");
    EXPECT_TRUE(h.active("MainScene"));
    EXPECT_FALSE(h.active("ButtonBuy"));
    EXPECT_FALSE(h.active("Cannons"));
    EXPECT_TRUE(h.active("StatsShip"));
    EXPECT_EQ(h.at<eng::InputField>("InputField")->text, nick);
    EXPECT_EQ(h.label("t_gold"), "0");
    expectNear(cameraPosition(h), {-1.f, 43.f, -36.f});
}

TEST(MenuManagerProfile, TheFirstStartWritesOneOwnershipKeyPerCatalogueEntry) {
    // The fixture hangar offers six hulls and three captains: the profile gets exactly those keys, so a
    // hull or captain added to the content's catalogue needs no change in code.
    HangarWorld h;
    h.openMenu();
    std::vector<std::string> keys;
    // The keys are taken from the dump because getInt cannot tell a missing key from a stored 0.
    for (const auto& [key, value] : h.store().dump()) keys.push_back(key);
    const auto has = [&](const std::string& k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); };
    // Indices start at 0, so "Ship5" is the last of six hulls and "Capitan2" the last of three
    // captains. The absent list begins one past each end, at "Ship6" and "Capitan3".
    for (const char* present : {"Ship0", "Ship5", "Ship5backMine", "Capitan0", "Capitan2"}) EXPECT_TRUE(has(present)) << present;
    for (const char* absent : {"Ship6", "Ship6maxHp", "Capitan3", "Capitan10"}) EXPECT_FALSE(has(absent)) << absent;
}

TEST(MenuManagerProfile, EveryLoadResetsTheDebugFlagsAndNothingElse) {
    HangarWorld h;
    h.openMenu();
    eng::KeyValueStore& s = h.store();
    // Gold, Ship2 and StartCounts get values other than the 0 a first start leaves, so running the
    // initialisation a second time would show up in the checks below.
    s.setInt("Gold", 777);
    s.setInt("Ship2", 1);
    s.setInt("Ship2damage", 14);
    s.setInt("StartCounts", 2);
    s.setString("Nickname", "Old Salt");
    for (const char* flag : {"Exp", "BigDamage", "BigShips"}) s.setInt(flag, 1);
    // The store outlives the scene, so this second load finds "firstStart12" already at 1 and
    // meets a returning profile.
    h.openMenu();
    for (const char* flag : {"Exp", "BigDamage", "BigShips"}) EXPECT_EQ(s.getInt(flag), 0) << flag;
    EXPECT_EQ(s.getInt("Gold"), 777);
    EXPECT_EQ(s.getInt("Ship2"), 1);
    EXPECT_EQ(s.getInt("Ship2damage"), 14);
    EXPECT_EQ(s.getInt("StartCounts"), 2);
    EXPECT_EQ(s.getString("Nickname"), "Old Salt");
    EXPECT_EQ(h.label("t_gold"), "777");
    EXPECT_EQ(h.at<eng::InputField>("InputField")->text, "Old Salt");
}

// ---- navigation ----------------------------------------------------------------------------------

TEST(MenuManagerPanels, EachPanelShowsItselfWithItsCamera) {
    HangarWorld h;
    h.openMenu();
    game::MenuManager& mm = manager(h);
    // Loading has already lifted the hidden shop once, so taking one kHideLift off its present
    // height gives back the height written in the scene.
    const float shownY = h.object("Ships")->transform().localPosition().y - game::MenuManager::kHideLift;
    EXPECT_FLOAT_EQ(shownY, -120.f) << "the scene's own height is where the shop shows";

    mm.ButtonMenu("Ships");
    EXPECT_EQ(mm.curMode, "Ships");
    const glm::vec3 ships = h.object("Ships")->transform().localPosition();
    EXPECT_FLOAT_EQ(ships.x, 40.f);
    EXPECT_FLOAT_EQ(ships.y, -120.f);
    EXPECT_FLOAT_EQ(ships.z, 0.f) << "shown at depth 0";
    EXPECT_TRUE(h.active("StatsShip"));
    EXPECT_FALSE(h.active("ButtonBuy"));
    EXPECT_FALSE(h.active("MainScene"));
    expectNear(cameraPosition(h), {-5.9f, 41.f, -36.f});

    mm.ButtonMenu("Cannons");
    // The cannons panel has no mode name of its own: curMode reads "None" while it is open.
    EXPECT_EQ(mm.curMode, "None");
    EXPECT_TRUE(h.active("Cannons"));
    expectNear(cameraPosition(h), {-6.5f, 45.f, -36.f});

    mm.ButtonMenu("Capitan");
    EXPECT_EQ(mm.curMode, "Capitan");
    // Cannons is switched by its active flag, while Ships and Capitan are moved by height. That is
    // why the two kinds of panel are checked differently here.
    EXPECT_FALSE(h.active("Cannons"));
    EXPECT_FLOAT_EQ(h.object("Capitan")->transform().localPosition().y, -120.f);
    expectNear(cameraPosition(h), {-40.f, 45.f, -36.f});

    mm.ButtonMenu("Menu");
    EXPECT_EQ(mm.curMode, "Main");
    EXPECT_TRUE(h.active("MainScene"));
    expectNear(cameraPosition(h), {-1.f, 43.f, -36.f});
}

// Each reset lifts the shop from wherever it stands, so the lifts add up: one after loading, three
// after two more "Menu" calls. Opening the shop must therefore set the height outright;
// subtracting a single lift would leave it two lifts above -120.
TEST(MenuManagerPanels, HiddenShopsClimbWithEveryResetButStillShowAtTheirHeight) {
    HangarWorld h;
    h.openMenu();
    game::MenuManager& mm = manager(h);
    const float first = h.object("Ships")->transform().localPosition().y;
    mm.ButtonMenu("Menu");
    mm.ButtonMenu("Menu");
    EXPECT_FLOAT_EQ(h.object("Ships")->transform().localPosition().y, first + 2 * game::MenuManager::kHideLift);
    EXPECT_TRUE(h.active("Ships")) << "hidden by height, never switched off";
    mm.ButtonMenu("Ships");
    EXPECT_FLOAT_EQ(h.object("Ships")->transform().localPosition().y, -120.f);
}

TEST(MenuManagerPanels, EveryNavigationClicksAndAnUnknownNameOnlyClicks) {
    HangarWorld h;
    h.openMenu();
    game::MenuManager& mm = manager(h);
    // The count is read after loading and compared as a difference, so sounds played earlier do
    // not matter.
    const uint32_t before = h.plays("MenuManager");
    mm.ButtonMenu("Ships");
    mm.ButtonMenu("Harbour");
    EXPECT_EQ(h.plays("MenuManager"), before + 2);
    EXPECT_EQ(mm.curMode, "Ships") << "an unknown name changes nothing";
}

// ---- gold and hint arrows -------------------------------------------------------------------------

TEST(MenuManagerGold, SetGoldAddsAndShowsTheSumWithoutWrapping) {
    HangarWorld h;
    h.openMenu();
    game::MenuManager& mm = manager(h);
    // The argument is an amount to add, not a new total: 0 + 300 - 120 = 180.
    mm.SetGold(300);
    mm.SetGold(-120);
    EXPECT_EQ(h.store().getInt("Gold"), 180);
    EXPECT_EQ(h.label("t_gold"), "180");
    // Written straight to the store, so SetGold has to start from the saved value and not from a
    // remembered one. 2147483600 + 1000 would be 2147484600, above the largest int32_t, and the
    // sum is held at 2147483647.
    h.store().setInt("Gold", 2147483600);
    mm.SetGold(1000);
    EXPECT_EQ(h.store().getInt("Gold"), 2147483647);
}

// One amount of gold and the arrows it should light; the two arrows of a pair are expected to
// agree.
struct ArrowCase {
    int32_t gold;   // saved gold
    bool ships;     // hull arrows lit
    bool captains;  // captain arrows lit
};

class MenuManagerArrows : public ::testing::TestWithParam<ArrowCase> {};

// The cheapest hull for sale costs 600, the cheapest captain 300.
TEST_P(MenuManagerArrows, LightWhenTheCheapestItemForSaleIsAffordable) {
    const ArrowCase c = GetParam();
    HangarWorld h;
    h.openMenu();
    h.store().setInt("Gold", c.gold);
    // 40 frames of 1/60 s are about 0.67 s. The gold was changed after loading, so the arrows must
    // follow the store while the hangar runs.
    h.run(40); // past the half second in which the arrows keep their scene state
    EXPECT_EQ(manager(h).minShipPrice, 600);
    EXPECT_EQ(manager(h).minCapitanPrice, 300);
    EXPECT_EQ(h.object("upgradeArrowS1")->activeSelf(), c.ships);
    EXPECT_EQ(h.object("upgradeArrowS2")->activeSelf(), c.ships);
    EXPECT_EQ(h.object("upgradeArrowC1")->activeSelf(), c.captains);
    EXPECT_EQ(h.object("upgradeArrowC2")->activeSelf(), c.captains);
}

// Each price is tried one below and exactly at it: 299 and 300 for captains, 599 and 600 for
// hulls. Having exactly the price is enough.
INSTANTIATE_TEST_SUITE_P(Gold, MenuManagerArrows,
                         ::testing::Values(ArrowCase{0, false, false}, ArrowCase{299, false, false},
                                           ArrowCase{300, false, true}, ArrowCase{599, false, true},
                                           ArrowCase{600, true, true}),
                         [](const auto& i) { return test_support::caseName("Gold", i.param.gold); });

// Until the grid has reported its prices no arrow may say "you can afford it": with no gold saved
// the arrows are hidden from the first frame on, not flashed for half a second.
TEST(MenuManagerGold, ArrowsStayHiddenWhileThePricesAreUnknown) {
    // One frame here and 20 below make 21 frames, or 0.35 s. The second run ends after 41 frames,
    // about 0.68 s, when the prices are known but 0 gold still buys nothing.
    HangarWorld h;
    h.openMenu(1);
    h.run(20); // 0.35 s: the prices are not known yet
    EXPECT_FALSE(h.object("upgradeArrowS1")->activeSelf());
    h.run(20);
    EXPECT_FALSE(h.object("upgradeArrowS1")->activeSelf());
}

// ---- sound ------------------------------------------------------------------------------------------

TEST(MenuManagerSound, ASavedMuteSilencesAtLoadAndOnePressRestores) {
    HangarWorld h;
    h.openMenu();
    // Nothing is saved under "Sounds" yet, and that counts as sound on. The key holds the mute: 0
    // is audible, 1 is silent.
    EXPECT_FLOAT_EQ(h.world().audio().globalVolume, 1.f);
    EXPECT_FLOAT_EQ(h.at<eng::Image>("b_sounds")->color.w, 1.f) << "the scene's colour stays";
    EXPECT_FLOAT_EQ(h.at<eng::Image>("b_sounds")->color.x, 0.9f);

    h.store().setInt("Sounds", 1);
    h.openMenu();
    EXPECT_FLOAT_EQ(h.world().audio().globalVolume, 0.f);
    // Muting fades only the button's alpha, the w part, to 0.3; unmuting brings it back to 1.
    EXPECT_FLOAT_EQ(h.at<eng::Image>("b_sounds")->color.w, 0.3f);
    const uint32_t clicks = h.plays("MenuManager");
    ASSERT_TRUE(h.press("b_sounds"));
    EXPECT_EQ(h.store().getInt("Sounds"), 0);
    EXPECT_FLOAT_EQ(h.world().audio().globalVolume, 1.f);
    EXPECT_FLOAT_EQ(h.at<eng::Image>("b_sounds")->color.w, 1.f);
    EXPECT_EQ(h.plays("MenuManager"), clicks) << "the sound button makes no click";
    ASSERT_TRUE(h.press("b_sounds"));
    EXPECT_EQ(h.store().getInt("Sounds"), 1);
    EXPECT_FLOAT_EQ(h.world().audio().globalVolume, 0.f);
}

TEST(MenuManagerSound, AnEditedValueCountsAsMutedAndStillTogglesInOnePress) {
    HangarWorld h;
    // This is the smallest int32_t, written as a subtraction because 2147483648 does not fit an
    // int literal. A toggle computed as 1 - value would overflow on it, so any muted value has to
    // go straight to 0. It is stored before the first load, which must leave it alone.
    h.store().setInt("Sounds", -2147483647 - 1);
    h.openMenu();
    EXPECT_FLOAT_EQ(h.world().audio().globalVolume, 0.f);
    ASSERT_TRUE(h.press("b_sounds"));
    EXPECT_EQ(h.store().getInt("Sounds"), 0);
    EXPECT_FLOAT_EQ(h.world().audio().globalVolume, 1.f);
}

// ---- nickname -----------------------------------------------------------------------------------------

struct NickCase {
    std::string typed;  // the committed text
    bool accepted;      // saved as the nickname
};

class MenuManagerNickname : public ::testing::TestWithParam<NickCase> {};

// "Saved" goes into the store behind the field's back, so a refused text can only be replaced by
// it if the manager reads the store again. The commit itself reports true even when the text is
// refused.
TEST_P(MenuManagerNickname, BlankTextIsRefusedAndTheSavedNameComesBack) {
    const NickCase c = GetParam();
    HangarWorld h;
    h.openMenu();
    h.store().setString("Nickname", "Saved");
    auto* field = h.at<eng::InputField>("InputField");
    field->text = c.typed;
    ASSERT_TRUE(field->commit());
    EXPECT_EQ(h.store().getString("Nickname"), c.accepted ? c.typed : "Saved");
    EXPECT_EQ(field->text, c.accepted ? c.typed : "Saved");
}

// Text made only of spaces is refused at lengths 0, 3 and 15 but accepted at 16, so the rule is
// not a general whitespace test. Trimming the text would break the 16-space case and also change "
// a", which is saved with its leading spaces.
INSTANTIATE_TEST_SUITE_P(Texts, MenuManagerNickname,
                         ::testing::Values(NickCase{"", false}, NickCase{"   ", false},
                                           NickCase{std::string(15, ' '), false}, NickCase{"  a", true},
                                           NickCase{std::string(16, ' '), true}, NickCase{"Grace O'Malley", true}),
                         [](const auto& i) { return test_support::caseName(i.param.typed, i.param.typed.size(), "Chars"); });

TEST(MenuManagerNickname, DebugCodesRaiseTheirFlagUntilTheNextLoad) {
    struct Code {
        const char* text;
        const char* flag;
    };
    // Each code gets its own world, so a flag raised by one code cannot be counted for the next.
    for (const Code c : {Code{"8231lvl", "Exp"}, Code{"8231fierce", "BigDamage"}, Code{"8231fleet", "BigShips"}}) {
        SCOPED_TRACE(c.text);
        HangarWorld h;
        h.openMenu();
        auto* field = h.at<eng::InputField>("InputField");
        field->text = c.text;
        ASSERT_TRUE(field->commit());
        EXPECT_EQ(h.store().getInt(c.flag), 1);
        EXPECT_EQ(h.store().getString("Nickname"), c.text) << "a code is also a name";
        int raised = 0;
        // The code's own flag was just found to be 1, so a sum of 1 over all three leaves the
        // others at 0.
        for (const char* f : {"Exp", "BigDamage", "BigShips"}) raised += h.store().getInt(f);
        EXPECT_EQ(raised, 1) << "each code raises only its own flag";
        // The code stays saved as the nickname, yet the flag drops to 0: loading a name does not
        // act on it, only committing it does.
        h.openMenu();
        EXPECT_EQ(h.store().getInt(c.flag), 0);
        EXPECT_EQ(h.store().getString("Nickname"), c.text);
    }
}

TEST(MenuManagerNickname, TheCodesComeFromTheSettings) {
    HangarWorld h;
    // Set before the hangar loads, so the test holds whether the codes are read at load or at
    // commit.
    h.world().settings().set("debug.codeFleet", "armada");
    h.openMenu();
    auto* field = h.at<eng::InputField>("InputField");
    field->text = "8231fleet";
    ASSERT_TRUE(field->commit());
    EXPECT_EQ(h.store().getInt("BigShips"), 0) << "the default code no longer works once replaced";
    field->text = "armada";
    ASSERT_TRUE(field->commit());
    EXPECT_EQ(h.store().getInt("BigShips"), 1);
}

TEST(MenuManagerNickname, AnyLengthAndScriptIsStoredAndShownWhole) {
    HangarWorld h;
    h.openMenu();
    auto* field = h.at<eng::InputField>("InputField");
    const std::string longName(5000, 'x');
    const std::string script = "\xD0\x9A\xD0\xB0\xD0\xBF\xD0\xB8\xD1\x82\xD0\xB0\xD0\xBD \xE8\x88\xB9\xE9\x95\xB7 \xF0\x9F\x9A\xA2";
    for (const std::string& name : {longName, script}) {
        // Assigning the text directly bypasses the typing limit, which only type() applies.
        field->text = name;
        ASSERT_TRUE(field->commit());
        EXPECT_EQ(h.store().getString("Nickname"), name);
        h.openMenu();
        // The load replaced the scene, so the field is looked up again instead of using the old
        // pointer.
        field = h.at<eng::InputField>("InputField");
        EXPECT_EQ(field->text, name) << "shown whole at the next load; the limit is for typing";
    }
    // Typing stops at the field's limit, counted in characters, never splitting one.
    field->text.clear();
    // The escapes are 14 bytes but 7 characters, so the 16-character limit leaves room for 9 more.
    // A limit of 16 bytes would keep just two characters of the tail.
    field->type("\xD0\x9A\xD0\xB0\xD0\xBF\xD0\xB8\xD1\x82\xD0\xB0\xD0\xBD-and-a-very-long-tail");
    EXPECT_EQ(field->text, "\xD0\x9A\xD0\xB0\xD0\xBF\xD0\xB8\xD1\x82\xD0\xB0\xD0\xBD-and-a-ve"); // 7 + 9
}

// ---- starting a match --------------------------------------------------------------------------------

struct StartCase {
    int32_t saved;        // "StartCounts" before the press
    std::string scene;    // scene the card loads
    int32_t next;         // "StartCounts" after
};

class MenuManagerStart : public ::testing::TestWithParam<StartCase> {};

// The counter is set after loading, so the press must read it from the store. It moves on at the
// press itself, before the card has loaded anything.
TEST_P(MenuManagerStart, TheCardLoadsTheSavedSceneAndTheCounterMovesOn) {
    const StartCase c = GetParam();
    HangarWorld h;
    h.openMenu();
    h.store().setInt("StartCounts", c.saved);
    ASSERT_TRUE(h.press("b_start"));
    EXPECT_EQ(h.store().getInt("StartCounts"), c.next);
    auto* card = h.at<game::MiniTutor>("HintCard");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->level, c.scene);
    EXPECT_EQ(h.object("HintCard")->transform().parent(), h.world().find("Canvas"));
    // 200 frames of 1/60 s are about 3.3 s, enough to outlast the card's 2.4 s.
    h.run(200);
    EXPECT_EQ(h.world().sceneName(), c.scene);
}

// A valid count names the scene and is then raised by one, but 3 goes back to 1, so scene "0" does
// not come round again. Values outside 0 to 3 are treated as 1: 7 loads "1" and saves 2. The
// largest int32_t is included because adding one to it would overflow.
INSTANTIATE_TEST_SUITE_P(Rotation, MenuManagerStart,
                         ::testing::Values(StartCase{0, "0", 1}, StartCase{1, "1", 2}, StartCase{2, "2", 3},
                                           StartCase{3, "3", 1},
                                           // Edited values name no level scene: the rotation restarts.
                                           StartCase{7, "1", 2}, StartCase{-5, "1", 2},
                                           StartCase{2147483647, "1", 2}),
                         [](const auto& i) { return test_support::caseName("Saved", i.param.saved); });

TEST(MenuManagerStart, AFreshProfileStartsTheTutorialThenCyclesTheBattles) {
    HangarWorld h;
    std::vector<std::string> scenes;
    // Six rounds take the counter through 0, 1, 2, 3, 1, 2. Only the store carries it over, since
    // each round leaves the hangar for a level and loads the hangar again.
    for (int i = 0; i < 6; ++i) {
        h.openMenu();
        manager(h).StartGame();
        h.run(200);
        scenes.push_back(h.world().sceneName());
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"0", "1", "2", "3", "1", "2"}));
}

// A second press is not ignored while a card is showing: each call adds a card and moves the
// counter, 0 to 1 to 2.
TEST(MenuManagerStart, TwoPressesMakeTwoCardsAndAdvanceTwice) {
    HangarWorld h;
    h.openMenu();
    manager(h).StartGame();
    manager(h).StartGame();
    EXPECT_EQ(h.store().getInt("StartCounts"), 2);
    int cards = 0;
    // Cards are counted by component over all objects, because a lookup by name returns a single
    // object.
    for (const auto& r : h.world().allObjects()) cards += r->getComponent<game::MiniTutor>() ? 1 : 0;
    EXPECT_EQ(cards, 2);
}

} // namespace
