/*
 * Turns battle reports into what the player sees. Hits in either direction share one routine that
 * spawns a coloured number, and sinkings share another that puts text on a banner. Partners are
 * looked up at each call, and an absent one drops only its own piece of feedback.
 */
#include "game/battle/combat_feedback.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/battle/camera_shake.h"
#include "game/battle/damage_number.h"
#include "game/battle/feedback_banner.h"
#include "game/presentation/tr.h"

namespace game {

void CombatFeedback::describe(eng::Describer<CombatFeedback>& d) {
    d.field("numberTemplate", &CombatFeedback::numberTemplate);
    d.field("dealtColor", &CombatFeedback::dealtColor);
    d.field("takenColor", &CombatFeedback::takenColor);
    d.field("numberOffset", &CombatFeedback::numberOffset);
    d.field("killBanner", &CombatFeedback::killBanner);
    d.field("sunkCard", &CombatFeedback::sunkCard);
}

void CombatFeedback::hitDealt(float amount, glm::vec3 at) { number(amount, at, dealtColor); }

void CombatFeedback::hitTaken(float amount, glm::vec3 at, bool projectile) {
    number(amount, at, takenColor);
    if (!projectile) return;
    // The shake sits on this same object. It does not depend on the amount: a projectile hit of 0
    // shows no number but still shakes.
    if (auto* shake = getComponent<CameraShake>()) shake->Shake();
}

void CombatFeedback::playerSank(const std::string& victim) { showOn(killBanner, tr(world(), "hud.you_sank", victim)); }

void CombatFeedback::playerSunk(const std::string& killer, bool byZone) {
    // The zone has no name to show, so killer is ignored when byZone is set.
    showOn(sunkCard, byZone ? tr(world(), "hud.sunk_by_zone") : tr(world(), "hud.sunk_by", killer));
}

void CombatFeedback::number(float amount, glm::vec3 at, eng::Color color) {
    // The negated comparison turns away NaN as well as zero and negative amounts.
    if (!(amount > 0.f) || numberTemplate.empty()) return; // heals and harmless hits show nothing
    const eng::ObjectRef copy = world().instantiate(numberTemplate, at + numberOffset);
    eng::GameObject* g = copy.get();
    if (auto* n = g ? g->getComponent<DamageNumber>() : nullptr) n->Show(amount, color);
}

void CombatFeedback::showOn(const eng::ObjectRef& banner, const std::string& text) const {
    eng::GameObject* g = banner.get();
    if (auto* b = g ? g->getComponent<FeedbackBanner>() : nullptr) b->Show(text);
}

} // namespace game
