#include "game/battle/enemy_arrow.h"

#include "engine/core/world.h"
#include "game/battle/controll.h"

#include <cmath>

namespace game {

namespace {

const glm::vec3 kOutOfView{0.f, 999.f, 0.f}; // where the pointer waits while there is no target

// Shortest signed turn from heading a to heading b, degrees in (-180, 180].
float shortestTurn(float a, float b) {
    float d = std::fmod(b - a, 360.f);
    if (d < 0.f) d += 360.f;
    return d > 180.f ? d - 360.f : d;
}

} // namespace

void EnemyArrow::describe(eng::Describer<EnemyArrow>& d) { d.field("heroObj", &EnemyArrow::heroObj); }

// The ship marks a bot right after its copy is made, so its flag is settled by this first frame.
void EnemyArrow::onFirstFrame() {
    heroObj = transform().parent();
    transform().setParent({}, true);
    eng::GameObject* ship = heroObj.get();
    const Controll* ctrl = ship ? ship->getComponent<Controll>() : nullptr;
    if (ctrl && ctrl->Bot) world().destroy(objectRef());
}

void EnemyArrow::onFrame() {
    eng::GameObject* ship = heroObj.get();
    const Controll* ctrl = ship ? ship->getComponent<Controll>() : nullptr;
    if (!ctrl) {
        world().destroy(objectRef());
        return;
    }
    eng::GameObject* target = ctrl->targetPlayer.get();
    if (!target) {
        transform().setPosition(kOutOfView);
        return;
    }
    transform().setPosition(ship->transform().position());
    const glm::vec3 from = transform().position();
    const glm::vec3 to = target->transform().position();
    const float bearing = std::atan2(to.x - from.x, to.z - from.z) * eng::kRadToDeg;
    const float yaw = transform().yaw();
    transform().setEulerAngles({0.f, yaw + shortestTurn(yaw, bearing), 0.f});
}

} // namespace game
