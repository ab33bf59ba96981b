/*
 * Rolls a bot's stats around those of the player's ship, then draws its hull and captain. onCreate
 * turns the battle count into a Strength, which rollStats uses to scale its random ranges, and
 * drawHull picks a hull near the player's own. The player's stats are read as they stand at that
 * moment, so the player's loadout has to be applied first. The bots share the GameManager's
 * numBigShips count and the world's random sequence.
 */
#include "game/battle/set_ship_settings_bot.h"

#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"
#include "game/battle/set_ship_settings.h"
#include "game/profile/keys.h"

#include <algorithm>
#include <limits>

namespace game {

SetShipSettingsBot::Strength SetShipSettingsBot::strengthFor(const GameManager& gm, int32_t levelCount) {
    // Integer divisions on purpose: the strength and the reload change in whole steps of battles.
    Strength s;
    // The divisor is at least 1, so a setting of 0 cannot divide by zero. With 40 battles a step,
    // a start of 0.7 and a maximum of 1, count 39 gives 0.7 and count 40 gives 1.7, capped to 1.
    const int32_t strengthSteps = levelCount / std::max(gm.botStrengthBattles, 1);
    s.b = std::min(static_cast<float>(strengthSteps) + gm.botStrengthStart, gm.botStrengthMax);
    const int64_t reload = static_cast<int64_t>(gm.botReloadStart) - levelCount / std::max(gm.botReloadBattles, 1);
    s.g = static_cast<float>(std::max<int64_t>(reload, gm.botReloadMin));
    s.e = 0;
    // A band counts only once it is passed: with bands 10 and 20, count 20 gives one extra cannon
    // and count 21 gives two.
    for (const int32_t band : gm.botExtraCannonBands)
        if (levelCount > band) ++s.e;
    return s;
}

void SetShipSettingsBot::rollStats(Controll& ship, const Controll& player, const Strength& s) {
    eng::Random& rnd = world().random();
    const float b = s.b;
    // The draws keep this order so one seed gives one fleet.
    ship.maxHp = player.maxHp + rnd.range(-player.maxHp / 3.f, b * player.maxHp * 0.25f);
    const int64_t cannonCap = static_cast<int64_t>(player.cannons) + s.e;
    // The integer draw leaves out its upper end: a player with 5 cannons and no extras gives 2 to
    // 4.
    ship.cannons = rnd.range(2, static_cast<int32_t>(std::min<int64_t>(cannonCap, std::numeric_limits<int32_t>::max())));
    ship.cnippel = rnd.value() > 0.5f;
    if (ship.cnippel) ship.cnippelCount = rnd.range(1, 6);
    ship.backMine = rnd.value() > 0.5f;
    if (ship.backMine) ship.backMineCount = rnd.range(1, 6);
    ship.accuracy = player.accuracy + rnd.range(-player.accuracy / 3.f, b * player.accuracy * 0.25f);
    ship.damage = b * (player.damage + rnd.range(-0.5f * player.damage, player.damage / 10.f));
    ship.attackDelay = s.g * (player.attackDelay + rnd.range(0.2f * player.attackDelay, 0.8f * player.attackDelay));
    // A larger b takes less speed away: from a player speed of 5, b = 1 leaves about 2.2 to 4.2,
    // and b = 0.7 about 1.7 to 4.1.
    ship.speed = player.speed - rnd.range(player.speed / (b + 5.f), player.speed / (b + 0.8f));
    ship.mobility = player.mobility + rnd.range(-player.mobility / 3.f, player.mobility / (8.f * b));
    ship.attackRange = player.attackRange + rnd.range(-0.25f * b * player.attackRange, 0.25f * player.attackRange);
    ship.bulletSpeed = player.bulletSpeed - rnd.range(0.21f * player.bulletSpeed, 0.35f * player.bulletSpeed);
}

int32_t SetShipSettingsBot::drawHull(GameManager& gm) {
    eng::World& w = world();
    eng::Random& rnd = w.random();
    eng::KeyValueStore& store = w.store();
    // Checked first: the draw's upper end is built from it.
    const int32_t curShips = loadout::checkedIndex(w, store.getInt(profile::keys::kCurShips), gm.skinShip.size(), "hull", profile::keys::kCurShips);
    int32_t d = rnd.range(0, curShips + 4);
    // While the start count is 3 or less, hulls from 2 up are rationed across the bots: each one
    // kept uses up a place in botBigShips, and once these are gone the bot redraws hull 0 or 1.
    if (store.getInt(profile::keys::kStartCounts) <= 3) {
        if (d < 2) {
            d = rnd.range(0, 2);
        } else if (gm.numBigShips < gm.botBigShips) {
            ++gm.numBigShips;
        } else {
            d = rnd.range(0, 2);
        }
    }
    // Replaces whatever was drawn above with hull 2 to 6, before the cap to the last hull: a 6
    // with 4 hulls becomes 3.
    if (store.getInt(profile::keys::kBigShips) != 0) d = rnd.range(2, 7);
    const int32_t lastHull =
        static_cast<int32_t>(std::min<size_t>(gm.skinShip.size(), std::numeric_limits<int32_t>::max())) - 1;
    return std::min(d, lastHull); // -1 with no hulls at all, which placeHull refuses
}

void SetShipSettingsBot::onCreate() {
    eng::World& w = world();
    Controll* ship = getComponent<Controll>();
    if (!ship) {
        removeSelf();
        return;
    }
    GameManager* gm = loadout::findGameManager(w);
    eng::GameObject* playerShip = gm ? gm->Character.get() : nullptr;
    const Controll* player = playerShip ? playerShip->getComponent<Controll>() : nullptr;
    // "level_count" only counts up from 0; a negative value edited in would turn the strength negative.
    const int32_t levelCount = std::max(w.store().getInt(profile::keys::kLevelCount), 0);
    // A player found here implies a GameManager, so gm can be dereferenced. Stats are rolled
    // before placeHull because the hull caps the cannon counts.
    if (player && player != ship) {
        rollStats(*ship, *player, strengthFor(*gm, levelCount));
    } else {
        w.log().line("loadout: no player's ship to roll " + object().name() + " around; it keeps the template's stats");
    }
    if (gm) {
        loadout::placeHull(*ship, drawHull(*gm));
        loadout::placeCaptain(*ship, loadout::randomCaptain(w, *gm));
    } else {
        w.log().line("loadout: no GameManager, so no hull or captain for " + object().name());
    }
    // Comes after the roll, which assigns maxHp and damage outright and would discard these
    // factors.
    if (gm && w.store().getInt(profile::keys::kBigDamage) != 0) {
        ship->maxHp *= gm->fierceHpFactor;
        ship->damage *= gm->fierceDamageFactor;
    }
    removeSelf();
}

} // namespace game
