#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.h"
#include "engine/store/key_value_store.h"

// The saved profile is nothing but named keys in the store; these are the procedures that name and seed
// them. Key spellings are part of the save format: changing one orphans every existing player's value.
namespace game::profile {

inline constexpr int kHullCount = 6;     // hulls 0..5
inline constexpr int kCaptainCount = 11; // captains 0..10
inline constexpr std::array<std::string_view, 6> kStatNames = {"maxHp", "damage", "speed", "cannons", "cnippel", "backMine"};

std::string shipKey(int hull);                           // "Ship" + decimal hull, e.g. "Ship3" (1 = owned)
std::string capitanKey(int captain);                     // "Capitan" + decimal, e.g. "Capitan10" (1 = owned)
std::string upgradeKey(int hull, std::string_view stat); // "Ship" + hull + stat, e.g. "Ship3cannons"

// Writes "Exp" = 0, "BigDamage" = 0, "BigShips" = 0: debug cheats never survive a launch.
void resetDebugFlags(eng::KeyValueStore& store);

// First-start initialisation. Does nothing and returns false if "firstStart12" is not 0. Otherwise
// writes the starting profile (one owned hull and captain, no gold, a random "Player<n>" nickname with n
// in [32341, 99898), the starting upgrades) and returns true once it is saved; false if the store
// refused it (already logged), in which case nothing was written and the next launch tries again.
// `startingUpgrades` holds one row per hull, columns in kStatNames order (the hangar's
// MenuManager.startingUpgrades); a missing or negative entry starts at 0.
bool firstStartInit(eng::KeyValueStore& store, eng::Random& random, const std::vector<int32_t>& startingUpgrades);

} // namespace game::profile
