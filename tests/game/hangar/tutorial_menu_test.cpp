#include "game/hangar/tutorial_menu.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/hangar/menu_manager.h"
#include "game/profile/profile.h"
#include "game/register_types.h"
#include "game/services/analytics_journal.h"
#include "tests/support/fixture_world.h"
#include "tests/support/case_name.h"
#include "tests/support/shipped_profile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr float kEighth = 0.125f; // exact in binary, so the 0.3-second wait ends on a known frame

using Events = std::vector<std::string>;

// A hangar visit on the tutorial fixtures with an initialised in-memory profile and an analytics
// journal in place of the service.
class HangarTutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        world_->setService<game::AnalyticsService>(&journal_);
        ASSERT_TRUE(test_support::shippedFirstStart(*store_, world_->random()));
        store_->setInt("Gold", 50);
    }

    // Enters the hangar with the two keys as given and runs its first frame.
    void visit(int32_t tutorMenu, int32_t startCounts, float dt = kFrame) {
        store_->setInt("TutorMenu", tutorMenu);
        store_->setInt("StartCounts", startCounts);
        std::string error;
        ASSERT_TRUE(world_->loadSceneNow("Menu", &error)) << error;
        tutorialObject_ = world_->find("TutorialMenu");
        ASSERT_TRUE(tutorialObject_);
        step1_ = tutorialObject_->child("Step1");
        step2_ = tutorialObject_->child("Step2");
        world_->frame(dt);
    }

    game::TutorialMenu* tutorial() const {
        eng::GameObject* g = tutorialObject_.get();
        return g ? g->getComponent<game::TutorialMenu>() : nullptr;
    }
    game::MenuManager* menu() const { return world_->findComponent<game::MenuManager>("MenuManager"); }
    static bool shown(const eng::ObjectRef& r) { return r && r->activeSelf(); }

    // Tutorial steps reported since the last call, each forced send as "send".
    Events events() {
        Events out;
        for (const eng::Json& e : journal_.takeSince()) {
            if (e.contains("send")) {
                out.push_back("send");
            } else {
                EXPECT_EQ(e["name"], "tutorial");
                out.push_back(e["params"][0][1].get<std::string>());
            }
        }
        return out;
    }

    game::AnalyticsJournal journal_;
    test_support::FixtureWorld fixture_{"tutorial"}; // world, in-memory store and log
    // The names the tests use, on the fixture's world.
    eng::World* const world_ = &fixture_.world();
    eng::KeyValueStore* const store_ = &fixture_.store();
    eng::ObjectRef tutorialObject_;
    eng::ObjectRef step1_;
    eng::ObjectRef step2_;
};

// ---------------------------------------------------------------------------- which visit

struct VisitCase {
    int32_t tutorMenu;
    int32_t startCounts;
    enum { Runs, Removed, Destroyed } outcome;
};

class HangarTutorialVisit : public HangarTutorialTest, public ::testing::WithParamInterface<VisitCase> {};

TEST_P(HangarTutorialVisit, RunsOnlyInTheVisitAfterTheFirstBattle) {
    const VisitCase& c = GetParam();
    visit(c.tutorMenu, c.startCounts);
    switch (c.outcome) {
    case VisitCase::Runs:
        ASSERT_NE(tutorial(), nullptr);
        EXPECT_EQ(tutorial()->currentStep(), 1);
        EXPECT_TRUE(shown(step1_));
        EXPECT_FALSE(shown(step2_));
        EXPECT_EQ(store_->getInt("Gold"), 350);
        EXPECT_EQ(world_->findComponent<eng::Label>("t_gold")->text, "350");
        EXPECT_EQ(events(), (Events{"04_start_tutorial_upgrade", "send"}));
        break;
    case VisitCase::Removed: // done before: only the behaviour goes, the scene stays as it is
        EXPECT_TRUE(tutorialObject_);
        EXPECT_EQ(tutorial(), nullptr);
        EXPECT_TRUE(step1_);
        EXPECT_FALSE(shown(step1_));
        EXPECT_EQ(store_->getInt("Gold"), 50);
        EXPECT_TRUE(events().empty());
        break;
    case VisitCase::Destroyed: // not this visit: the tutorial object and its overlays go at once
        EXPECT_FALSE(tutorialObject_);
        EXPECT_FALSE(step1_);
        EXPECT_EQ(store_->getInt("Gold"), 50);
        EXPECT_TRUE(events().empty());
        break;
    }
    EXPECT_EQ(store_->getInt("TutorMenu"), c.tutorMenu);
    EXPECT_EQ(store_->getInt("StartCounts"), c.startCounts);
}

INSTANTIATE_TEST_SUITE_P(Keys, HangarTutorialVisit,
                         ::testing::Values(VisitCase{0, 1, VisitCase::Runs}, VisitCase{1, 1, VisitCase::Removed},
                                           VisitCase{1, 2, VisitCase::Removed}, VisitCase{0, 2, VisitCase::Destroyed},
                                           VisitCase{0, 0, VisitCase::Destroyed}, VisitCase{0, 3, VisitCase::Destroyed}),
                         [](const auto& i) { return test_support::caseName("TutorMenu", i.param.tutorMenu, "Starts", i.param.startCounts); });

TEST_F(HangarTutorialTest, AnUnfinishedTutorialGrantsItsGoldAgainNextVisit) {
    visit(0, 1);
    world_->frame(kFrame);
    visit(0, 1); // the game was closed half-way: the keys are unchanged
    EXPECT_EQ(store_->getInt("Gold"), 650);
    EXPECT_EQ(events(), (Events{"04_start_tutorial_upgrade", "send", "04_start_tutorial_upgrade", "send"}));
}

// ---------------------------------------------------------------------------- the two steps

TEST_F(HangarTutorialTest, OnlyTheHullPanelLeadsToStepTwo) {
    visit(0, 1);
    events();
    menu()->ButtonMenu("Capitan");
    world_->frame(kFrame);
    menu()->ButtonMenu("Cannons");
    world_->frame(kFrame);
    EXPECT_EQ(tutorial()->currentStep(), 1);
    EXPECT_TRUE(events().empty());

    menu()->ButtonMenu("Ships");
    world_->frame(kFrame);
    EXPECT_EQ(tutorial()->currentStep(), 2);
    EXPECT_FALSE(shown(step1_));
    EXPECT_TRUE(shown(step2_));
    EXPECT_EQ(events(), (Events{"05_tap_to_ships_button", "send"}));

    // Leaving the panel again does not undo the step nor report it twice.
    menu()->ButtonMenu("Menu");
    world_->frame(kFrame);
    menu()->ButtonMenu("Ships");
    world_->frame(kFrame);
    EXPECT_EQ(tutorial()->currentStep(), 2);
    EXPECT_TRUE(events().empty());
}

TEST_F(HangarTutorialTest, AWindowOpenedAtOnceCountsOnceThreeTenthsHavePassed) {
    visit(0, 1, kEighth);
    events();
    menu()->ButtonMenu("Ships");
    world_->createObject("UpgradeWindow"); // opened in the very frame the panel opened
    world_->frame(kEighth); // step 2 begins: 0.125 s
    world_->frame(kEighth); // 0.25 s
    ASSERT_TRUE(tutorialObject_);
    EXPECT_EQ(store_->getInt("TutorMenu"), 0);
    EXPECT_EQ(events(), (Events{"05_tap_to_ships_button", "send"}));

    world_->frame(kEighth); // 0.375 s, the window still open: done
    EXPECT_FALSE(tutorialObject_);
    EXPECT_FALSE(step2_);
    EXPECT_EQ(store_->getInt("TutorMenu"), 1);
    EXPECT_EQ(store_->getInt("StartCounts"), 2);
    EXPECT_EQ(store_->getInt("Gold"), 350); // the upgrade itself was not bought
    EXPECT_EQ(events(), (Events{"06_item_upgraded", "send"}));
}

TEST_F(HangarTutorialTest, AWindowClosedBeforeThreeTenthsDoesNotCount) {
    visit(0, 1, kEighth);
    menu()->ButtonMenu("Ships");
    const eng::ObjectRef window = world_->createObject("UpgradeWindow");
    world_->frame(kEighth);
    world_->frame(kEighth);
    world_->destroy(window);
    for (int i = 0; i < 40; ++i) world_->frame(kEighth);
    ASSERT_TRUE(tutorialObject_);
    EXPECT_EQ(tutorial()->currentStep(), 2);
    EXPECT_EQ(store_->getInt("TutorMenu"), 0);
    EXPECT_EQ(store_->getInt("StartCounts"), 1);

    world_->createObject("UpgradeWindow"); // a window opened later counts in the next frame
    world_->frame(kEighth);
    EXPECT_FALSE(tutorialObject_);
    EXPECT_EQ(store_->getInt("TutorMenu"), 1);
    EXPECT_EQ(store_->getInt("StartCounts"), 2);
}

} // namespace
