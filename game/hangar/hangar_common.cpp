/*
 * Looks up the hangar's shared objects by name and checks profile values against the catalogues
 * before other code uses them. The chosen hull and captain both pass through checkedItem, and the
 * key checks rebuild each valid key from the catalogue and compare whole strings, so nothing has
 * to be parsed.
 */
#include "game/hangar/hangar_common.h"

#include "engine/audio/audio_source.h"
#include "engine/store/key_value_store.h"
#include "game/battle/game_manager.h"
#include "game/hangar/menu_manager.h"
#include "game/profile/profile.h"
#include "game/profile/keys.h"

#include <algorithm>
#include <limits>

namespace game::hangar {

GameManager* gameManager(eng::World& world) { return world.findComponent<GameManager>("GameManager"); }

MenuManager* menuManager(eng::World& world) { return world.findComponent<MenuManager>("MenuManager"); }

// Sizes above the 32-bit limit stop at that limit instead of turning negative in the cast.
int32_t countOf(size_t size) {
    return static_cast<int32_t>(std::min<size_t>(size, static_cast<size_t>(std::numeric_limits<int32_t>::max())));
}

int32_t checkedItem(eng::World& world, int32_t num, int32_t count, std::string_view source) {
    // The upper end is exclusive: with 6 items, 5 is kept and 6 becomes 0.
    if (num >= 0 && num < count) return num;
    world.log().line("hangar: " + std::string(source) + " = " + std::to_string(num) + " is not one of the " +
                     std::to_string(count) + " items; showing item 0");
    return 0;
}

int32_t chosenHull(eng::World& world) {
    const GameManager* gm = gameManager(world);
    const int32_t count = gm ? countOf(gm->skinShip.size()) : 0;
    // The count is raised to at least 1, so a saved 0 passes without a log line when there is no
    // catalogue; any other value then falls back to 0.
    return checkedItem(world, world.store().getInt(profile::keys::kCurShips), std::max(count, 1), profile::keys::kCurShips);
}

int32_t chosenCaptain(eng::World& world) {
    const GameManager* gm = gameManager(world);
    const int32_t count = gm ? countOf(gm->skinCapitan.size()) : 0;
    return checkedItem(world, world.store().getInt(profile::keys::kCurCapitan), std::max(count, 1), profile::keys::kCurCapitan);
}

bool isShopItem(eng::World& world, const std::string& name) {
    const GameManager* gm = gameManager(world);
    // Without a catalogue no key is accepted, so ButtonBuy refuses the purchase.
    if (!gm) return false;
    for (int32_t i = 0; i < countOf(gm->skinShip.size()); ++i)
        if (name == profile::shipKey(i)) return true;
    for (int32_t c = 0; c < countOf(gm->skinCapitan.size()); ++c)
        if (name == profile::capitanKey(c)) return true;
    return false;
}

bool isUpgradeKey(eng::World& world, const std::string& key) {
    const GameManager* gm = gameManager(world);
    if (!gm) return false;
    for (int32_t i = 0; i < countOf(gm->skinShip.size()); ++i)
        for (std::string_view stat : profile::kStatNames)
            if (key == profile::upgradeKey(i, stat)) return true;
    return false;
}

int32_t saturatingAdd(int32_t a, int64_t b) {
    // b is limited first, because adding a to an extreme 64-bit value could itself overflow. For
    // example 2000000000 + 1000000000 fits the 64-bit sum and is then cut to 2147483647.
    const int64_t sum = static_cast<int64_t>(a) + std::clamp<int64_t>(b, std::numeric_limits<int32_t>::min(),
                                                                     std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void playClick(eng::World& world) {
    if (auto* s = world.findComponent<eng::AudioSource>("MenuManager")) s->Play();
}

void playCoins(eng::World& world) {
    if (auto* s = world.findComponent<eng::AudioSource>("s_coins")) s->Play();
}

} // namespace game::hangar
