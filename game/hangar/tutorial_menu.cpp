#include "game/hangar/tutorial_menu.h"

#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "game/hangar/menu_manager.h"
#include "game/services/analytics_service.h"
#include "game/profile/keys.h"

namespace game {

namespace {

void setActive(const eng::ObjectRef& ref, bool on) {
    if (eng::GameObject* g = ref.get()) g->setActive(on);
}

} // namespace

void TutorialMenu::describe(eng::Describer<TutorialMenu>& d) {
    d.field("step1", &TutorialMenu::step1);
    d.field("step2", &TutorialMenu::step2);
    d.field("timer", &TutorialMenu::timer);
    d.field("step", &TutorialMenu::step);
    d.field("MM", &TutorialMenu::MM);
}

void TutorialMenu::onCreate() {
    // The visit is judged by the keys as the hangar opened: a start button pressed before this
    // behaviour's first frame (a second tap landing as the hangar appears) has already advanced
    // "StartCounts", and must not turn the very first visit into the tutorial's.
    const eng::KeyValueStore& store = world().store();
    openedTutorMenu = store.getInt(profile::keys::kTutorMenu);
    openedStartCounts = store.getInt(profile::keys::kStartCounts);
}

void TutorialMenu::onFirstFrame() {
    eng::World& w = world();
    MM = eng::CompRef<MenuManager>(w.findComponent<MenuManager>("MenuManager"));
    step = 1;
    if (openedTutorMenu == 1) {
        // Done in an earlier visit: the object and its overlays stay as the scene has them.
        removeSelf();
        return;
    }
    if (openedStartCounts == 1) {
        startTutorial();
        return;
    }
    // Not this visit: the tutorial waits for the visit after the first battle.
    w.destroy(objectRef());
}

void TutorialMenu::onFrame() {
    // Both checks run in the same frame, so step 2's clock starts in the frame the panel opened.
    if (step == 1) {
        const MenuManager* mm = MM.get();
        if (mm && mm->curMode == "Ships") enterStepTwo();
    }
    if (step == 2) {
        timer += world().time().frame;
        if (timer > kUpgradeDelay && world().find("UpgradeWindow")) complete();
    }
}

void TutorialMenu::startTutorial() {
    setActive(step1, true);
    // Granted on every visit that starts the tutorial, so a player who quits half-way gets it again.
    if (MenuManager* mm = MM.get()) mm->SetGold(kGrant);
    reportTutorialStep(world(), tutorial_step::kStartUpgrade);
}

void TutorialMenu::enterStepTwo() {
    step = 2;
    setActive(step2, true);
    setActive(step1, false);
    reportTutorialStep(world(), tutorial_step::kShipsButton);
}

void TutorialMenu::complete() {
    eng::World& w = world();
    {
        // Both keys or neither: a half-written completion would replay the grant or skip scene "2".
        eng::KeyValueStore::Transaction tx = w.store().transaction();
        w.store().setInt(profile::keys::kTutorMenu, 1);
        w.store().setInt(profile::keys::kStartCounts, kNextScene);
        tx.commit();
    }
    // The object is only marked here; this call still runs to its end.
    w.destroy(objectRef());
    reportTutorialStep(w, tutorial_step::kItemUpgraded);
}

} // namespace game
