#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace game {

// On the root of every hull template: what the hull can carry, its shop data, and the markers that
// fit a ship's captain seat and cannons to it.
class OnModelShip final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "OnModelShip";
    static void describe(eng::Describer<OnModelShip>& d);

    int32_t maxCannons = 1;          // broadside cannons the hull can carry
    int32_t maxCnippel = 0;          // chain-shot cannons the hull can carry
    int32_t maxBackMine = 0;         // mine launchers the hull can carry
    eng::Sprite Icon;                // picture in the shop
    int32_t Price = 0;               // price in gold
    eng::ObjectRef CannonsPos;       // the hangar's cannon models; removed in battle
    eng::ObjectRef Capitan;          // captain's seat marker
    eng::ObjectRef cnippelCannon, cnippelCannon2, cnippelCannon3, cnippelCannon4, cnippelCannon5; // chain-shot mounts
    eng::ObjectRef mineCannon, mineCannon2, mineCannon3, mineCannon4, mineCannon5;                // mine mounts
    eng::ObjectRef c1, c2, c3, c4, c5, c6, c7, c8, c9, c10; // broadside mounts for cannons "1".."10"

    void SetCannonsPos(); // fits the ship (this model's parent's parent) to this hull
};

} // namespace game
