/*
 * Keeps a barrel spot stocked, one step per frame. The spot's clock starts at 0, so the first
 * frame of any length takes it below and places a barrel at once.
 */
#include "game/battle/box_respawn.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace game {

void keepBarrel(eng::Behaviour& spot, const eng::TemplateRef& box, float respawnTime, eng::ObjectRef& boxCurrent,
                float& timer, const char* barrelName) {
    eng::World& w = spot.world();
    timer -= w.time().frame;
    if (timer < 0.f && !boxCurrent) {
        // Placed with the template's own rotation; the ship controller knows a barrel by this name.
        boxCurrent = w.instantiate(box, spot.transform().position());
        if (eng::GameObject* barrel = boxCurrent.get()) barrel->setName(barrelName);
    }
    // Refilled on each frame with a barrel present, the placing frame included, so the wait after
    // a taking starts from the full respawnTime.
    if (boxCurrent) timer = respawnTime;
}

void BoxRespawn::describe(eng::Describer<BoxRespawn>& d) {
    d.field("box", &BoxRespawn::box);
    d.field("respawnTime", &BoxRespawn::respawnTime);
    d.field("boxCurrent", &BoxRespawn::boxCurrent);
    d.field("timer", &BoxRespawn::timer);
}

void BoxRespawn::onFrame() { keepBarrel(*this, box, respawnTime, boxCurrent, timer, "ExpBarrel"); }

} // namespace game
