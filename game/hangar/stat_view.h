#pragma once
// How the hangar shows one stat of one hull: the ship template's base value plus the saved amount,
// as the stat panel's buttons and the preview of a hull for sale both show it.
#include "engine/core/world.h"

#include <cstdint>
#include <string>

namespace game {

struct StatView {
    int32_t value = 0;    // as shown: hit points, damage and speed whole, cannon counts capped at the limit
    int32_t limit = 0;    // the hull's limit (cannon stats only)
    bool counted = false; // a cannon stat, shown as "value / limit"

    std::string text() const; // "430", "4 / 10"

    // Stat `stat` ("maxHp", "damage", "speed", "cannons", "cnippel", "backMine") of catalogue hull
    // `hull` with `amount` bought. `limitWithoutCatalogue` stands for the hull's limit when there is
    // no catalogue to read it from.
    static StatView of(eng::World& world, int32_t hull, const std::string& stat, int32_t amount,
                       int32_t limitWithoutCatalogue);
};

} // namespace game
