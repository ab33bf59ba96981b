#include "game/battle/controll.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/battle/cannons.h"
#include "game/battle/info_bar.h"

#include <algorithm>
#include <cmath>

// The ship's targeting: keep, replace or drop the ship aimed at, and fire volleys at it.

namespace game {

namespace {

constexpr float kSearchLimit = 1.15f;      // a new target must lie within this × attackRange
constexpr float kDropLimit = 1.25f;        // a held target is dropped beyond this × attackRange
constexpr float kNoTargetSearch = 999.f;   // search distance when no target is held
constexpr float kSquaredMargin = 1.001f;   // slack on a squared-distance rejection, far above rounding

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
    if (allPlayers.size() <= 1) allPlayers = world().findAllWithTag("Player");
    const glm::vec3 here = transform().position();
    const eng::ObjectRef self = objectRef();
    const float limit = kSearchLimit * attackRange;
    float best = tempDist;
    bool taken = false;
    // Every ship checks every ship, so this loop is the battle's one cost that grows with the square of
    // the fleet. Most ships are far away: a squared distance rejects them before the sunk check and the
    // square root. The margin keeps the rejection conservative, so the exact test below, the same
    // square root as glm::distance, alone decides and the chosen target is what it always was.
    // Strictly nearer wins, so between equal distances the earlier ship in spawning order stays.
    for (const eng::ObjectRef& e : allPlayers) {
        const eng::GameObject* g = e.get();
        if (!g || e == self) continue;
        const glm::vec3 offset = g->transform().position() - here;
        const float squared = glm::dot(offset, offset);
        const float reach = std::min(best, limit);
        if (squared > reach * reach * kSquaredMargin) continue;
        if (!afloat(e)) continue;
        const float d = std::sqrt(squared);
        if (d < best && d < limit) {
            targetPlayer = e;
            best = d;
            taken = true;
        }
    }
    if (taken)
        if (game::Cannons* c = rack()) c->SetTargetCannons(targetPlayer);
}

void Controll::DoFire() {
    if (!(atkDelayTemp > attackDelay)) return; // reaching the delay exactly is not enough
    atkDelayTemp = 0.f;
    if (InfoBar* b = bar()) b->SetAttackDelay(attackDelay);
    if (game::Cannons* c = rack()) c->Fire();
}

} // namespace game
