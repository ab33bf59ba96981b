#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <cstdint>

namespace game {

class GameManager;

// The guided first match (scene "0"): a small state machine that shows one hint overlay per step,
// waits for the player to move and then to sink the placed enemy ship, plays the cue sound of its own
// object at each completed step, reports each step to analytics and finally hands over to battle "1".
class TutorialManager final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "TutorialManager";
    static void describe(eng::Describer<TutorialManager>& d);

    // Stages of the state machine, in the order they pass.
    static constexpr int32_t kStageStart = 0;    // first frame: hide the enemy, say the tutorial began
    static constexpr int32_t kStageMove = 1;     // waiting for the joystick
    static constexpr int32_t kStageAttack = 2;   // waiting for the enemy ship to be sunk
    static constexpr int32_t kStageSunk = 3;     // a moment before handing over (STEP3 shown when the enemy sank)
    static constexpr int32_t kStageLeaving = 4;  // battle "1" is loading
    static constexpr float kSunkShowTime = 2.f;  // seconds of stage 3 before battle "1" is requested

    eng::ObjectRef STEP1;      // hint overlay of step 1: move the ship (shown as the scene has it)
    eng::ObjectRef STEP2;      // hint overlay of step 2: attack the enemy
    eng::ObjectRef STEP3;      // overlay shown once the enemy is sunk
    eng::ObjectRef EnemyShip;  // the harmless enemy placed in the scene, hidden until the player moves
    // Seconds of stage 2 after which a tutorial whose enemy is still afloat gives up and hands over to
    // battle "1" all the same (an enemy that cannot be reached must not hold a new player for ever);
    // 0 waits for ever. Set on the scene, far beyond what sinking the enemy takes.
    float giveUpSeconds = 0.f;

    void onFirstFrame() override;
    void onFrame() override;

    // The player left through the in-match menu: the tutorial ends at once the way a given-up one
    // does (no step reported, no cue) and hands over to battle "1", the course's next match.
    void Leave();

    int32_t currentStage() const { return stage; } // 0..4
    bool gaveUp() const { return abandoned; }      // handed over without the enemy sunk

    // The tutorial cannot be completed any more: the player's ship, once afloat, is gone (sunk by
    // the zone), or stage 2 has outlasted giveUpSeconds.
    bool stalled() const;

private:
    void startTutorial();     // stage 0 -> 1
    void completeMovement();  // stage 1 -> 2
    void completeAttack();    // stage 2 -> 3
    void giveUp();            // stage 1 or 2 -> 3, with no step reported and no cue
    void finishTutorial();    // stage 3 -> 4
    bool joystickMoved() const;
    void playCue(); // the sound source on this object, when there is one
    void watchPlayerShip();   // notes the player's ship the first time the match manager has one

    int32_t stage = kStageStart;  // current step, 0..4
    float timer = 0.f;            // seconds spent in stage 3
    float attackTimer = 0.f;      // seconds spent in stage 2
    eng::CompRef<GameManager> manager; // the match manager on "GameManager", found on the first frame
    eng::ObjectRef playerShip;    // the player's ship as first seen; reads absent once it has sunk
    bool playerSeen = false;      // the player's ship has been afloat in this match
    bool abandoned = false;       // the tutorial gave up rather than being completed
};

} // namespace game
