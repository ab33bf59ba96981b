#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <cstdint>

namespace game {

// The guided first match (scene "0"): a small state machine that shows one hint overlay per step,
// waits for the player to move and then to sink the placed enemy ship, plays the cue sound of its own
// object at each completed step, reports each step to analytics and finally hands over to battle "1".
class TutorialManager : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "TutorialManager";
    static void describe(eng::Describer<TutorialManager>& d);

    // Stages of the state machine, in the order they pass.
    static constexpr int32_t kStageStart = 0;    // first frame: hide the enemy, say the tutorial began
    static constexpr int32_t kStageMove = 1;     // waiting for the joystick
    static constexpr int32_t kStageAttack = 2;   // waiting for the enemy ship to be sunk
    static constexpr int32_t kStageSunk = 3;     // showing the last overlay for a moment
    static constexpr int32_t kStageLeaving = 4;  // battle "1" is loading
    static constexpr float kSunkShowTime = 2.f;  // seconds STEP3 stays before battle "1" is requested

    eng::ObjectRef STEP1;      // hint overlay of step 1: move the ship (shown as the scene has it)
    eng::ObjectRef STEP2;      // hint overlay of step 2: attack the enemy
    eng::ObjectRef STEP3;      // overlay shown once the enemy is sunk
    eng::ObjectRef EnemyShip;  // the harmless enemy placed in the scene, hidden until the player moves

    void onFirstFrame() override;
    void onFrame() override;

    int32_t currentStage() const { return stage; } // 0..4

private:
    void startTutorial();     // stage 0 -> 1
    void completeMovement();  // stage 1 -> 2
    void completeAttack();    // stage 2 -> 3
    void finishTutorial();    // stage 3 -> 4
    bool joystickMoved() const;
    void playCue(); // the sound source on this object, when there is one

    int32_t stage = kStageStart;  // current step, 0..4
    float timer = 0.f;            // seconds spent in stage 3
};

} // namespace game
