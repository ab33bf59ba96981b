#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <cstdint>

namespace game {

class MenuManager;

// The hangar tutorial in the scene "Menu". It runs in the visit after the tutorial match and the
// first battle ("TutorMenu" 0, "StartCounts" 1): grants 300 gold, points at the hull panel button,
// then, once the hull panel is open, at an upgrade; opening an upgrade window completes it, which it
// marks in the saved profile. In any other visit it takes itself out on its first frame.
class TutorialMenu final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "TutorialMenu";
    static void describe(eng::Describer<TutorialMenu>& d);

    static constexpr int32_t kGrant = 300;        // gold given as the tutorial starts
    static constexpr float kUpgradeDelay = 0.3f;  // seconds of step 2 before an open window counts
    static constexpr int32_t kNextScene = 2;      // "StartCounts" once done: the next start loads "2"

    eng::ObjectRef step1;  // overlay of step 1, pointing at the hull panel button
    eng::ObjectRef step2;  // overlay of step 2, pointing at an upgrade button

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

    int32_t currentStep() const { return step; } // 1 or 2

private:
    void startTutorial();   // step 1 shown, gold granted
    void enterStepTwo();    // the hull panel was opened
    void complete();        // an upgrade window was opened

    float timer = 0.f;               // seconds spent in step 2
    int32_t step = 1;                // 1 or 2
    eng::CompRef<MenuManager> MM;    // the hangar manager on "MenuManager"
    int32_t openedTutorMenu = 0;     // "TutorMenu" as the hangar opened
    int32_t openedStartCounts = 0;   // "StartCounts" as the hangar opened
};

} // namespace game
