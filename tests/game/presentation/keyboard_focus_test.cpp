// Menus by keyboard and gamepad on the shipped screens: Tab (and the d-pad) walks every button of the
// screen once round, Enter presses the focused one, Esc / B takes the screen's way back, and a battle's
// own controls stay out of the focus so its keys keep playing.
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/ui_focus.h"
#include "engine/render/ui_layout.h"
#include "engine/render/ui_pointer.h"
#include "engine/ui/widgets.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kWidth = 1280; // a 4:3 window: the shapes test covers the rest
constexpr int kHeight = 960;

class KeyboardFocus : public ::testing::Test {
protected:
    eng::World& world() { return fixture_.world(); }
    void open(const std::string& scene) {
        std::string error;
        ASSERT_TRUE(world().loadSceneNow(scene, &error)) << error;
        frames(3);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world().frame(kFrame);
    }
    const eng::UiLayout& layout() {
        layout_.build(world(), kWidth, kHeight);
        return layout_;
    }
    std::string focusedName() const {
        const eng::GameObject* g = focus_.focused().get();
        return g ? g->name() : "";
    }
    // Names met walking Tab from the first widget until the focus comes back to it.
    std::vector<std::string> tabWalk() {
        std::vector<std::string> names;
        if (!focus_.move(layout(), eng::FocusMove::Next)) return names;
        const std::string first = focusedName();
        names.push_back(first);
        for (int i = 0; i < 64; ++i) {
            EXPECT_TRUE(focus_.move(layout(), eng::FocusMove::Next));
            if (focusedName() == first) return names;
            names.push_back(focusedName());
        }
        ADD_FAILURE() << "Tab never came back to " << first;
        return names;
    }
    // Tabs until `name` has the focus, then presses Enter.
    void enterOn(const std::string& name) {
        for (int i = 0; i < 64 && focusedName() != name; ++i) ASSERT_TRUE(focus_.move(layout(), eng::FocusMove::Next));
        ASSERT_EQ(focusedName(), name);
        ASSERT_TRUE(focus_.activate(layout(), pointer_));
        frames(3);
    }

    test_support::FixtureWorld fixture_{test_support::onShippedContent()};
    eng::UiLayout layout_;
    eng::UiFocus focus_;
    eng::UiPointer pointer_;
};

TEST_F(KeyboardFocus, TabWalksEveryButtonOfTheHangarOnceAndEnterOpensAPanel) {
    open("Menu");
    const std::vector<std::string> walk = tabWalk();
    EXPECT_EQ(walk, (std::vector<std::string>{"InputField", "b_sounds", "b_musicDown", "b_musicUp", "b_effectsDown",
                                             "b_effectsUp", "b_start", "b_ships", "b_cannons", "b_capitan"}));
    enterOn("b_ships");
    // The hidden main screen's buttons are out of reach: Tab walks the ships panel now.
    const std::vector<std::string> shipsWalk = tabWalk();
    EXPECT_EQ(std::count(shipsWalk.begin(), shipsWalk.end(), "b_start"), 0);
    EXPECT_EQ(std::count(shipsWalk.begin(), shipsWalk.end(), "b_shipsBack"), 1);
    // Esc goes back to the hangar's main screen.
    ASSERT_TRUE(focus_.back(layout()));
    frames(3);
    EXPECT_EQ(tabWalk(), walk);
}

TEST_F(KeyboardFocus, RingFollowsTheFocusAndArrowsMoveByPlace) {
    open("Menu");
    ASSERT_TRUE(focus_.move(layout(), eng::FocusMove::Next));
    EXPECT_TRUE(world().findComponent<eng::InputField>("InputField")->focusRing);
    while (focusedName() != "b_ships") ASSERT_TRUE(focus_.move(layout(), eng::FocusMove::Next));
    EXPECT_FALSE(world().findComponent<eng::InputField>("InputField")->focusRing);
    EXPECT_TRUE(world().findComponent<eng::Button>("b_ships")->focusRing);
    ASSERT_TRUE(focus_.move(layout(), eng::FocusMove::Right));
    EXPECT_EQ(focusedName(), "b_cannons");
    ASSERT_TRUE(focus_.move(layout(), eng::FocusMove::Left));
    EXPECT_EQ(focusedName(), "b_ships");
    ASSERT_TRUE(focus_.move(layout(), eng::FocusMove::Left));
    EXPECT_EQ(focusedName(), "b_ships") << "nothing further left: the focus stays";
    focus_.clear();
    EXPECT_FALSE(world().findComponent<eng::Button>("b_ships")->focusRing);
}

TEST_F(KeyboardFocus, EnterOnTheNameFieldGivesItTheKeyboard) {
    open("Menu");
    enterOn("InputField");
    EXPECT_EQ(pointer_.focused(), world().findComponent<eng::InputField>("InputField"));
}

TEST_F(KeyboardFocus, EveryShopPanelHasAWayBack) {
    for (const char* button : {"b_ships", "b_cannons", "b_capitan"}) {
        SCOPED_TRACE(button);
        open("Menu");
        focus_.clear();
        const std::vector<std::string> main = tabWalk();
        enterOn(button);
        const std::vector<std::string> panel = tabWalk();
        EXPECT_FALSE(panel.empty());
        EXPECT_EQ(std::count(panel.begin(), panel.end(), "b_start"), 0) << "the main screen is out of reach";
        ASSERT_TRUE(focus_.back(layout()));
        frames(3);
        EXPECT_EQ(tabWalk(), main);
    }
}

TEST_F(KeyboardFocus, BattleKeysPlayUntilTheMenuOpensThenTheMenuHasTheFocus) {
    open("1");
    eng::UiPointer pointer;
    EXPECT_FALSE(focus_.move(layout(), eng::FocusMove::Next)) << "fire, auto and menu have keys of their own";
    EXPECT_FALSE(focus_.activate(layout(), pointer)) << "Space and A still fire";
    EXPECT_FALSE(focus_.back(layout())) << "Esc and B still open the menu";
    ASSERT_TRUE(world().findComponent<eng::Button>("ButtonHome")->press());
    frames(2);
    // The pause menu, top to bottom: resume, the music and effects levels, leave.
    EXPECT_EQ(tabWalk(), (std::vector<std::string>{"ButtonClose", "MusicDown", "MusicUp", "EffectsDown", "EffectsUp",
                                                   "ButtonExit"}));
    EXPECT_TRUE(world().paused());
    // Esc and B are its way back: they resume the battle.
    ASSERT_TRUE(focus_.back(layout()));
    frames(2);
    EXPECT_FALSE(world().paused());
    EXPECT_FALSE(focus_.move(layout(), eng::FocusMove::Next)) << "the battle's keys are the battle's again";
}

TEST_F(KeyboardFocus, RewardWalksItsButtonsAndEscGoesToTheHangar) {
    open("Reward");
    const std::vector<std::string> walk = tabWalk();
    ASSERT_FALSE(walk.empty());
    for (const std::string& name : walk) EXPECT_TRUE(name == "b_next" || name == "b_tryagain" || name == "b_menu") << name;
    EXPECT_NE(std::find(walk.begin(), walk.end(), "b_menu"), walk.end());
    ASSERT_TRUE(focus_.back(layout()));
    frames(3);
    EXPECT_NE(world().find("MenuManager").get(), nullptr) << "back on the hangar";
}

} // namespace
