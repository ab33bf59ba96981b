/*
 * Watches the ship's count of zone hits and opens a timed banner when it rises while the warning
 * is armed. Opening disarms it, and it is armed again once the ship's distance from the world
 * origin is no longer above the zone radius. The countdown runs before the ship lookup, so an open
 * banner still closes when there is no ship.
 */
#include "game/battle/zone_warning.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"

#include <glm/glm.hpp>

namespace game {

void ZoneWarning::describe(eng::Describer<ZoneWarning>& d) {
    d.field("panel", &ZoneWarning::panel);
    d.field("showSeconds", &ZoneWarning::showSeconds);
    d.field("shows", &ZoneWarning::shows);
    d.field("timer", &ZoneWarning::timer);
}

void ZoneWarning::onFirstFrame() {
    if (eng::GameObject* p = panel.get()) p->setActive(false);
}

void ZoneWarning::open() {
    ++shows;
    timer = showSeconds;
    armed = false;
    if (eng::GameObject* p = panel.get()) p->setActive(true);
    if (auto* sound = getComponent<eng::AudioSource>()) sound->Play();
}

void ZoneWarning::onFrame() {
    if (timer > 0.f) {
        timer -= world().time().frame;
        if (timer <= 0.f) {
            timer = 0.f;
            if (eng::GameObject* p = panel.get()) p->setActive(false);
        }
    }
    const GameManager* gm = GameManager::find(world(), manager_);
    const eng::GameObject* ship = gm ? gm->Character.get() : nullptr;
    const auto* ctrl = ship ? ship->getComponent<Controll>() : nullptr;
    if (!ctrl) return;
    if (ctrl->zoneHits > seenHits && armed) open();
    // Followed even while disarmed, so hits taken after the warning are not announced once the
    // ship is back.
    seenHits = ctrl->zoneHits;
    if (!(glm::length(ship->transform().position()) > gm->zoneRadial)) armed = true;
}

} // namespace game
