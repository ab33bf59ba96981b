#include "game/tutorial/tutorial_manager.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "game/battle/game_manager.h"
#include "game/services/analytics_service.h"

namespace game {

namespace {

void setActive(const eng::ObjectRef& ref, bool on) {
    if (eng::GameObject* g = ref.get()) g->setActive(on);
}

} // namespace

void TutorialManager::describe(eng::Describer<TutorialManager>& d) {
    d.field("STEP1", &TutorialManager::STEP1);
    d.field("STEP2", &TutorialManager::STEP2);
    d.field("STEP3", &TutorialManager::STEP3);
    d.field("EnemyShip", &TutorialManager::EnemyShip);
    d.field("stage", &TutorialManager::stage);
    d.field("timer", &TutorialManager::timer);
    d.field("giveUpSeconds", &TutorialManager::giveUpSeconds);
    d.op("Leave", &TutorialManager::Leave);
}

void TutorialManager::onFirstFrame() {
    // STEP1 stays as the scene shows it: it is the first thing the player reads.
    setActive(STEP2, false);
    setActive(STEP3, false);
    manager = eng::CompRef<GameManager>(world().findComponent<GameManager>("GameManager"));
    watchPlayerShip();
}

void TutorialManager::onFrame() {
    watchPlayerShip();
    // Each check sees the stage the previous one left, so a joystick already held on the very first
    // frame passes stages 0 and 1 together.
    if (stage == kStageStart) startTutorial();
    if (stage == kStageMove && joystickMoved()) completeMovement();
    if (stage == kStageAttack && !EnemyShip) completeAttack();
    // Counted from the frame stage 2 began, as stage 3's pause is.
    if (stage == kStageAttack) attackTimer += world().time().frame;
    // After the steps: an enemy and a player sunk in the same frame still count as an attack won.
    if ((stage == kStageMove || stage == kStageAttack) && stalled()) giveUp();
    if (stage == kStageSunk) {
        timer += world().time().frame;
        if (timer > kSunkShowTime) finishTutorial();
    }
}

void TutorialManager::startTutorial() {
    // Hidden until the player has moved, so it cannot be engaged before step 2.
    setActive(EnemyShip, false);
    stage = kStageMove;
    playCue();
    reportTutorialStep(world(), tutorial_step::kStart);
}

void TutorialManager::completeMovement() {
    playCue();
    world().destroy(STEP1);
    stage = kStageAttack;
    setActive(STEP2, true);
    setActive(EnemyShip, true);
    reportTutorialStep(world(), tutorial_step::kMovement);
}

void TutorialManager::completeAttack() {
    playCue();
    stage = kStageSunk;
    setActive(STEP2, false);
    setActive(STEP3, true);
    reportTutorialStep(world(), tutorial_step::kAttack);
}

bool TutorialManager::stalled() const {
    // The match manager ignores the end of the match here, so without this a player sunk by the zone
    // would look at an empty sea for ever.
    if (playerSeen && !playerShip) return true;
    return stage == kStageAttack && giveUpSeconds > 0.f && attackTimer > giveUpSeconds;
}

void TutorialManager::giveUp() {
    // The same short pause and the same way out as a completed tutorial, but no cue, no STEP3 and
    // no step reported: "03_attack_completed" keeps meaning that the enemy was sunk.
    world().destroy(STEP1);
    setActive(STEP2, false);
    abandoned = true;
    stage = kStageSunk;
    world().log().line(playerShip ? "tutorial: the enemy was not sunk in time; going on to the first battle"
                                  : "tutorial: the player's ship sank; going on to the first battle");
}

void TutorialManager::Leave() {
    if (stage >= kStageLeaving) return; // already on its way out
    if (stage != kStageSunk) {
        world().destroy(STEP1);
        setActive(STEP2, false);
        abandoned = true;
    }
    world().log().line("tutorial: left through the menu; going on to the first battle");
    finishTutorial();
}

void TutorialManager::watchPlayerShip() {
    if (playerSeen) return;
    const GameManager* gm = manager.get();
    if (!gm || !gm->Character) return;
    playerShip = gm->Character;
    playerSeen = true;
}

void TutorialManager::finishTutorial() {
    // No cue here: the scene is about to go.
    if (GameManager* gm = manager.get()) gm->LevelFinish("EndTutorial");
    stage = kStageLeaving;
}

bool TutorialManager::joystickMoved() const {
    const eng::Input& in = world().input();
    return in.axis("Horizontal") != 0.f || in.axis("Vertical") != 0.f;
}

void TutorialManager::playCue() {
    if (eng::AudioSource* cue = getComponent<eng::AudioSource>()) cue->Play();
}

} // namespace game
