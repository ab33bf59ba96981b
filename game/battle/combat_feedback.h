#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"
#include "engine/core/types.h"

#include <glm/glm.hpp>
#include <string>

namespace game {

// On the scene object "CombatFeedback" of a battle: what the player sees of the fighting. Ships report
// their hits and sinkings here (Controll); this shows the floating damage numbers (hits the player
// deals and takes in two colours), the kill banner, the card when the player's ship sinks, and starts
// the camera's shake on hits the player takes. It decides nothing about the match.
class CombatFeedback final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "CombatFeedback";
    static void describe(eng::Describer<CombatFeedback>& d);

    eng::TemplateRef numberTemplate;                 // the floating number (DamageNumber on its root)
    eng::Color dealtColor{1.f, 0.85f, 0.2f, 1.f};    // numbers of hits the player deals
    eng::Color takenColor{1.f, 0.3f, 0.25f, 1.f};    // numbers of hits the player takes
    glm::vec3 numberOffset{0.f, 7.f, 2.5f};          // world units from the hit to where its number starts
    eng::ObjectRef killBanner;                       // FeedbackBanner: "You sank NAME"
    eng::ObjectRef sunkCard;                         // FeedbackBanner: who sank the player

    // A hit the player's ship dealt to another, of `amount` hit points, at `at`.
    void hitDealt(float amount, glm::vec3 at);
    // A hit the player's ship took; `projectile` false for the danger zone, which shakes nothing.
    void hitTaken(float amount, glm::vec3 at, bool projectile);
    // The player's ship sank the ship named `victim`.
    void playerSank(const std::string& victim);
    // The player's ship sank, sunk by the ship named `killer`, or by the zone when `byZone`.
    void playerSunk(const std::string& killer, bool byZone);

private:
    void number(float amount, glm::vec3 at, eng::Color color);
    void showOn(const eng::ObjectRef& banner, const std::string& text) const;
};

} // namespace game
