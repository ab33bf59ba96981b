/*
 * Keeps one barrel spot's state and hands it every frame to keepBarrel, which does the work under
 * the name "HpBarrel".
 */
#include "game/battle/hp_respawn.h"

#include "game/battle/box_respawn.h"

namespace game {

void HpRespawn::describe(eng::Describer<HpRespawn>& d) {
    d.field("box", &HpRespawn::box);
    d.field("respawnTime", &HpRespawn::respawnTime);
    d.field("boxCurrent", &HpRespawn::boxCurrent);
    d.field("timer", &HpRespawn::timer);
}

void HpRespawn::onFrame() { keepBarrel(*this, box, respawnTime, boxCurrent, timer, "HpBarrel"); }

} // namespace game
