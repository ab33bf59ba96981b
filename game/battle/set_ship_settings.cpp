/*
 * Applies the player's stored loadout: onCreate reads the chosen hull number, adds that hull's
 * saved upgrades onto the stats the Controll already has, then places the hull model and the
 * captain. The loadout helpers also serve the bot and tutorial ships. They find the GameManager
 * holding the catalogues, check the numbers that pick an entry, and write a log line when a model
 * cannot be placed.
 */
#include "game/battle/set_ship_settings.h"

#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"
#include "game/profile/profile.h"
#include "game/profile/keys.h"

#include <algorithm>
#include <limits>
#include <string>

namespace game {

namespace {

// Upgrade amounts come from the store and may have been edited from outside; a sum that would wrap
// a 32-bit count stops at its limit instead.
int32_t saturatingAdd(int32_t a, int32_t b) {
    // Two 32-bit values fit in a 64-bit sum, so the addition itself cannot overflow: 2147483647 +
    // 1 is 2147483648 here and is then clamped back to 2147483647.
    const int64_t sum = static_cast<int64_t>(a) + static_cast<int64_t>(b);
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// A signed count lets an index of -1 compare as negative instead of turning into a huge unsigned
// value.
int32_t countOf(size_t size) {
    return static_cast<int32_t>(std::min<size_t>(size, static_cast<size_t>(std::numeric_limits<int32_t>::max())));
}

} // namespace

namespace loadout {

GameManager* findGameManager(eng::World& world) { return world.findComponent<GameManager>("GameManager"); }

int32_t checkedIndex(eng::World& world, int32_t num, size_t count, std::string_view what, std::string_view source) {
    if (num >= 0 && num < countOf(count)) return num;
    world.log().line(std::string(source) + ": " + std::string(what) + " " + std::to_string(num) +
                     " is not in the catalogue of " + std::to_string(count) + "; using " + std::string(what) + " 0");
    return 0;
}

// Repeats the range test because a caller may pass -1, and because index 0 is already past the end
// of an empty catalogue (0 >= 0). A refused hull leaves the ship's stats as they are.
void placeHull(Controll& ship, int32_t hull) {
    eng::World& world = ship.world();
    const GameManager* gm = findGameManager(world);
    if (!gm) {
        world.log().line("loadout: no GameManager, so no hull model for " + ship.object().name());
        return;
    }
    if (hull < 0 || hull >= countOf(gm->skinShip.size())) {
        world.log().line("loadout: hull " + std::to_string(hull) + " is not in the catalogue of " +
                         std::to_string(gm->skinShip.size()) + "; " + ship.object().name() + " gets no hull model");
        return;
    }
    ship.SetShipSkin(hull);
}

void placeCaptain(Controll& ship, int32_t captain) {
    eng::World& world = ship.world();
    const GameManager* gm = findGameManager(world);
    if (!gm) {
        world.log().line("loadout: no GameManager, so no captain model for " + ship.object().name());
        return;
    }
    if (captain < 0 || captain >= countOf(gm->skinCapitan.size())) {
        world.log().line("loadout: captain " + std::to_string(captain) + " is not in the catalogue of " +
                         std::to_string(gm->skinCapitan.size()) + "; " + ship.object().name() +
                         " gets no captain model");
        return;
    }
    ship.SetCapitanSkin(captain);
}

int32_t randomCaptain(eng::World& world, const GameManager& gm) {
    // An empty catalogue draws 0, which placeCaptain then refuses.
    return world.random().range(0, countOf(gm.skinCapitan.size()));
}

} // namespace loadout

// Adds to the current stats, so a second run on the same ship would count the upgrades twice.
void SetShipSettings::addUpgrades(Controll& ship, int32_t hull) const {
    eng::KeyValueStore& store = world().store();
    const auto amount = [&](std::string_view stat) { return store.getInt(profile::upgradeKey(hull, stat)); };

    ship.maxHp += static_cast<float>(amount("maxHp"));
    // The hull's turn rate starts from its speed; the level-up skills raise it from there.
    ship.speed += static_cast<float>(amount("speed"));
    // Overwrites the template's mobility, so it has to follow the speed upgrade: speed 5 with an
    // upgrade of 2 gives 7 for both, and adds 0.7 to bulletSpeed below.
    ship.mobility = ship.speed;
    ship.cannons = saturatingAdd(ship.cannons, amount("cannons"));
    // An amount of 0 or less leaves both the flag and the count from the template untouched.
    if (const int32_t cnippel = amount("cnippel"); cnippel >= 1) {
        ship.cnippel = true;
        ship.cnippelCount = saturatingAdd(ship.cnippelCount, cnippel);
    }
    if (const int32_t backMine = amount("backMine"); backMine >= 1) {
        ship.backMine = true;
        ship.backMineCount = saturatingAdd(ship.backMineCount, backMine);
    }
    ship.damage += static_cast<float>(amount("damage"));
    // Faster hulls fire faster shot, but never slower than 0.9 of the base projectile speed.
    ship.bulletSpeed = std::max(ship.bulletSpeed + ship.speed / 10.f, 0.9f);
}

void SetShipSettings::onCreate() {
    eng::World& w = world();
    Controll* ship = getComponent<Controll>();
    if (!ship) {
        removeSelf();
        return;
    }
    const GameManager* gm = loadout::findGameManager(w);
    int32_t hull = w.store().getInt(profile::keys::kCurShips);
    // Checked before the upgrades are read, as one number picks both the upgrade keys and the
    // model: a stored 7 with 5 hulls takes the upgrades and the model of hull 0. Without a
    // GameManager the stored number still selects the upgrades.
    if (gm) hull = loadout::checkedIndex(w, hull, gm->skinShip.size(), "hull", profile::keys::kCurShips);
    addUpgrades(*ship, hull);

    // The hull caps the cannon counts just raised, so it goes on after the upgrades.
    loadout::placeHull(*ship, hull);
    if (gm) {
        const int32_t captain =
            loadout::checkedIndex(w, w.store().getInt(profile::keys::kCurCapitan), gm->skinCapitan.size(), "captain", profile::keys::kCurCapitan);
        loadout::placeCaptain(*ship, captain);
    }
    removeSelf();
}

} // namespace game
