#pragma once
#include "app/profile_invariants.h"
#include "engine/core/random.h"
#include "engine/store/key_value_store.h"
#include "game/profile/profile.h"

#include <string>
#include <vector>

namespace test_support {

// The starting upgrades the shipped hangar writes (MenuManager.startingUpgrades in content/), so a
// test's first start gives the profile a new player gets. Empty if the content cannot be read.
inline std::vector<int32_t> shippedStartingUpgrades() {
    app::ProfileLimits limits;
    std::string error;
    if (!app::readProfileLimits(BROADSIDE_CONTENT, &limits, &error)) return {};
    return limits.startingUpgrades;
}

// The first start exactly as the shipped hangar runs it.
inline bool shippedFirstStart(eng::KeyValueStore& store, eng::Random& random) {
    return game::profile::firstStartInit(store, random, shippedStartingUpgrades());
}

} // namespace test_support
