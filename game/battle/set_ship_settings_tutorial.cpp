#include "game/battle/set_ship_settings_tutorial.h"

#include "engine/core/world.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"
#include "game/battle/set_ship_settings.h"

namespace game {

namespace {

constexpr int32_t kTutorialHull = 2; // a mid-sized hull: big enough to be an easy first target

} // namespace

void SetShipSettingsTutorial::onCreate() {
    eng::World& w = world();
    Controll* ship = getComponent<Controll>();
    if (!ship) {
        removeSelf();
        return;
    }
    // A target to practise on: no cannons and a reload that never comes, so it never fires.
    ship->cannons = 0;
    ship->cnippel = false;
    ship->backMine = false;
    ship->accuracy = 10.f;
    ship->damage = 0.f;
    ship->attackDelay = 9999.f;
    ship->maxHp = 65.f;
    ship->speed = 1.5f;
    ship->mobility = 6.f;
    ship->attackRange = 15.f;

    if (const GameManager* gm = loadout::findGameManager(w)) {
        loadout::placeHull(*ship, loadout::checkedIndex(w, kTutorialHull, gm->skinShip.size(), "hull", "tutorial enemy"));
        loadout::placeCaptain(*ship, loadout::randomCaptain(w, *gm));
    } else {
        w.log().line("loadout: no GameManager, so no hull or captain for the tutorial enemy");
    }
    removeSelf();
}

} // namespace game
