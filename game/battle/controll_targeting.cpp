#include "game/battle/controll.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/battle/cannons.h"
#include "game/battle/fleet_index.h"
#include "game/battle/info_bar.h"

#include <algorithm>
#include <cmath>

// The ship's targeting: keep, replace or drop the ship aimed at, and fire volleys at it.

namespace game {

namespace {

constexpr float kSearchLimit = 1.15f;      // a new target must lie within this × attackRange
constexpr float kDropLimit = 1.25f;        // a held target is dropped beyond this × attackRange
constexpr float kNoTargetSearch = 999.f;   // search distance when no target is held

} // namespace

void Controll::dropTarget() {
    targetPlayer.reset();
    if (game::Cannons* c = rack()) c->SetTargetCannons({});
}

void Controll::checkTarget() {
    findTargetTimer = 0.f;
    if (afloat(targetPlayer)) {
        // Kept within range; beyond it only a nearer ship replaces it, and far beyond it is lost.
        const float d = glm::distance(transform().position(), eng::positionOf(targetPlayer));
        if (d > attackRange) {
            if (d > kDropLimit * attackRange) dropTarget();
            else FindTarget(d);
        }
    }
    if (!afloat(targetPlayer)) FindTarget(kNoTargetSearch);
}

void Controll::FindTarget(float tempDist) {
    eng::World& w = world();
    if (allPlayers.size() <= 1) allPlayers = w.findAllWithTag("Player");
    const glm::vec3 here = transform().position();
    const float limit = kSearchLimit * attackRange;
    // Every ship checks every ship of its list, which grows with the square of the fleet; the world's
    // one index of where the list's ships stand hands over only those near enough to matter, in list
    // order, so the choice is the all-pairs one (pickTarget), ties and order included.
    FleetIndex& index = w.local<FleetIndex>();
    const bool indexed = index.refresh(w, allPlayers, limit);
    if (indexed) index.near(here, std::min(tempDist, limit), nearShips_);
    const size_t chosen = pickTarget(allPlayers, objectRef(), here, tempDist, limit, indexed ? &nearShips_ : nullptr,
                                     [](const eng::ObjectRef& e) { return afloat(e); });
    if (chosen == allPlayers.size()) return;
    targetPlayer = allPlayers[chosen];
    if (game::Cannons* c = rack()) c->SetTargetCannons(targetPlayer);
}

void Controll::DoFire() {
    if (!(atkDelayTemp > attackDelay)) return; // reaching the delay exactly is not enough
    // A volley waits for the salvo in flight: ordered now it would restart it and drop its last
    // shots (a triple shot at a 1 s reload fired about 2.3 of its 3).
    if (const game::Cannons* c = rack(); c && c->salvoInFlight()) return;
    atkDelayTemp = 0.f;
    if (InfoBar* b = bar()) b->SetAttackDelay(attackDelay);
    if (game::Cannons* c = rack()) c->Fire();
}

} // namespace game
