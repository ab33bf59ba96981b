#include "game/hangar/overlay_canvas.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/battle/game_manager.h"
#include "game/register_types.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.f / 60.f;

// A battle with no ships and the in-match overlay: the test says how many ships are afloat, so the
// match runs until the overlay ends it.
class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override { open(test_support::onFixture("tutorial")); }

    // A fresh world (and in-memory profile) on `config` in place of the current one.
    void open(eng::WorldConfig config) {
        fixture_ = std::make_unique<test_support::FixtureWorld>(std::move(config));
        world_ = &fixture_->world();
        store_ = &fixture_->store();
    }

    // Loads the battle with `afloat` ships counted and runs its first frame.
    void openBattle(int32_t afloat, bool tutorial = false) {
        std::string error;
        ASSERT_TRUE(world_->loadSceneNow("battle", &error)) << error;
        game::GameManager* gm = manager();
        ASSERT_NE(gm, nullptr);
        gm->numerPlayers = afloat;
        gm->Tutorial = tutorial;
        world_->frame(kFrame);
        ASSERT_NE(overlay(), nullptr);
    }

    game::GameManager* manager() const { return world_->findComponent<game::GameManager>("GameManager"); }
    game::OverlayCanvas* overlay() const { return world_->findComponent<game::OverlayCanvas>("Overlay"); }
    void press(eng::ObjectRef button) {
        ASSERT_TRUE(button);
        eng::Button* b = button->getComponent<eng::Button>();
        ASSERT_NE(b, nullptr);
        std::string error;
        ASSERT_TRUE(b->press(&error)) << error;
    }

    std::unique_ptr<test_support::FixtureWorld> fixture_; // world, in-memory store and log
    eng::World* world_ = nullptr;                          // fixture_'s, by the names used below
    eng::KeyValueStore* store_ = nullptr;
};

TEST_F(OverlayTest, TheMenuButtonShowsACopyWherePanelStandsWithButtonsBoundToTheOverlay) {
    openBattle(5);
    game::OverlayCanvas* ov = overlay();
    const eng::ObjectRef plane = ov->MenuPlane;
    ASSERT_TRUE(plane);
    EXPECT_FALSE(plane->activeSelf()); // hidden from the first frame on

    press(world_->find("ButtonHome"));
    const eng::ObjectRef copy = ov->shownMenu();
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy == plane);
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_FALSE(plane->activeSelf());
    // Under the overlay's parent, at the panel's own local place and size.
    EXPECT_TRUE(copy->transform().parent() == world_->find("Canvas"));
    EXPECT_EQ(copy->transform().localPosition(), plane->transform().localPosition());
    EXPECT_EQ(copy->transform().localScale(), plane->transform().localScale());
    EXPECT_EQ(copy->transform().localPosition(), glm::vec3(12.f, -30.f, 0.f));

    for (const char* name : {"ButtonClose", "ButtonExit"}) {
        const eng::GameObject* b = copy->child(name).get();
        ASSERT_NE(b, nullptr) << name;
        EXPECT_TRUE(b->getComponent<eng::Button>()->target == ov->objectRef()) << name;
    }

    // The copy's close button takes it away; the match goes on.
    press(copy->child("ButtonClose"));
    EXPECT_FALSE(copy);
    EXPECT_FALSE(ov->shownMenu());
    world_->frame(kFrame);
    EXPECT_EQ(world_->sceneName(), "battle");
    EXPECT_EQ(manager()->leave, 0);
}

TEST_F(OverlayTest, OpeningTwiceShowsTwoCopiesAndCloseTakesOnlyTheNewer) {
    openBattle(5);
    game::OverlayCanvas* ov = overlay();
    ov->ButtonPress("ButtonHome");
    const eng::ObjectRef first = ov->shownMenu();
    ov->ButtonPress("ButtonHome");
    const eng::ObjectRef second = ov->shownMenu();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_FALSE(first == second);

    ov->ButtonPress("ButtonClose");
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    ov->ButtonPress("ButtonClose"); // nothing left that it knows of
    EXPECT_TRUE(first);
    EXPECT_FALSE(ov->MenuPlane->activeSelf());
}

TEST_F(OverlayTest, OtherNamesDoNothing) {
    openBattle(5);
    game::OverlayCanvas* ov = overlay();
    for (const char* name : {"", "buttonhome", "ButtonHome ", "ButtonExitt", "Menu"}) {
        ov->ButtonPress(name);
        EXPECT_FALSE(ov->shownMenu()) << name;
        EXPECT_EQ(manager()->leave, 0) << name;
        EXPECT_EQ(manager()->timerEnd, 0.f) << name;
    }
    world_->frame(kFrame);
    EXPECT_EQ(world_->sceneName(), "battle");
}

TEST_F(OverlayTest, LeavingSavesThePlaceAndLoadsTheResultInTheNextFrame) {
    openBattle(5); // four rivals and the player
    game::GameManager* gm = manager();
    overlay()->ButtonPress("ButtonHome");
    press(overlay()->shownMenu()->child("ButtonExit"));
    EXPECT_EQ(gm->leave, 1);
    EXPECT_FLOAT_EQ(gm->timerEnd, 2.51f);
    world_->frame(kFrame);
    EXPECT_EQ(world_->sceneName(), "Reward");
    EXPECT_EQ(store_->getInt("place"), 5);
}

// A tutorial match without a tutorial manager (this fixture): the match manager ignores the end there,
// so the exit has nothing to end. The shipped tutorial's exit hands over to battle "1" through its
// TutorialManager (pause_menu_test.cpp).
TEST_F(OverlayTest, LeavingTheTutorialDoesNothing) {
    openBattle(5, true);
    overlay()->ButtonPress("ButtonExit");
    world_->frame(kFrame);
    EXPECT_EQ(manager()->leave, 1);
    for (int i = 0; i < 300; ++i) world_->frame(kFrame);
    EXPECT_EQ(world_->sceneName(), "battle");
    EXPECT_EQ(store_->getInt("place"), 0);
}

TEST_F(OverlayTest, LeavingDuringTheEndWaitCutsItShortAndKeepsTheSavedResult) {
    openBattle(1); // one ship afloat: the end begins at once and its 2.5-second wait runs
    world_->frame(kFrame);
    ASSERT_EQ(store_->getInt("place"), 2); // the player has no ship here, so counts as sunk
    store_->setInt("place", 77); // marks the saved result, so a second save would show
    overlay()->ButtonPress("ButtonExit");
    world_->frame(kFrame);
    EXPECT_EQ(world_->sceneName(), "Reward");
    EXPECT_EQ(store_->getInt("place"), 77);
}

TEST_F(OverlayTest, EscapeOpensTheMenuAndClosesIt) {
    openBattle(5);
    game::OverlayCanvas* ov = overlay();
    world_->input().pressKey("escape");
    world_->frame(kFrame);
    const eng::ObjectRef copy = ov->shownMenu();
    ASSERT_TRUE(copy);
    world_->frame(kFrame); // a key press is seen in one frame only
    EXPECT_TRUE(copy);
    world_->input().pressKey("escape");
    world_->frame(kFrame);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(ov->shownMenu());
}

// The shipped overlay template, copied into an empty world: the button opens a panel under the
// overlay's own canvas, whose buttons reach the overlay.
TEST_F(OverlayTest, TheShippedOverlayOpensItsPanelAndLeaves) {
    open(test_support::onShippedContent());
    const eng::ObjectRef root = world_->instantiate(eng::TemplateRef{"OverlayCanvas"});
    ASSERT_TRUE(root);
    world_->frame(kFrame);
    game::OverlayCanvas* ov = root->findPath("Overlay").get()->getComponent<game::OverlayCanvas>();
    ASSERT_NE(ov, nullptr);
    ASSERT_TRUE(ov->MenuPlane);
    EXPECT_FALSE(ov->MenuPlane->activeSelf());

    press(root->findPath("Overlay/ButtonHome"));
    const eng::ObjectRef copy = ov->shownMenu();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->transform().parent() == root);
    press(copy->child("ButtonClose"));
    EXPECT_FALSE(copy);
    press(root->findPath("Overlay/ButtonHome"));
    ASSERT_TRUE(ov->shownMenu());
    EXPECT_NO_FATAL_FAILURE(press(ov->shownMenu()->child("ButtonExit"))); // no match manager here: quietly nothing
}

} // namespace
