#include "game/services/advert_break.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "game/profile/keys.h"

namespace game {

void AdvertBreak::describe(eng::Describer<AdvertBreak>& d) {
    d.field("advert", &AdvertBreak::advert);
    d.field("everyBattles", &AdvertBreak::everyBattles);
}

bool AdvertBreak::isBreak(int32_t battleCount, bool tutorialDone, int32_t everyBattles) {
    if (!tutorialDone || everyBattles < 1 || battleCount < 1) return false;
    return battleCount % everyBattles == 0;
}

void AdvertBreak::onFirstFrame() {
    eng::World& w = world();
    eng::KeyValueStore& store = w.store();
    const bool tutorialDone = store.getInt(profile::keys::kTutorMenu) == 1;
    if (!isBreak(store.getInt(profile::keys::kLevelCount), tutorialDone, everyBattles)) return;
    eng::GameObject* g = advert.get();
    if (!g) return;
    // The scene keeps it off, so switching it on is what shows the advert, once per screen.
    g->setActive(true);
    taken = true;
}

} // namespace game
