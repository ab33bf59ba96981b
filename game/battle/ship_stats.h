#pragma once
#include <cstdint>

namespace game {

// A ship's stats: what its template sets, the loadout rolls or upgrades, the skills raise and the cannons
// read. Controll carries it and declares each member as a field under the same name.
struct ShipStats {
    float maxHp = 100.f;           // maximum hit points
    float speed = 5.f;             // forward speed at full throttle, world units per second
    float mobility = 5.f;          // turn rate: each turn step closes clamp01(step × 0.1 × mobility) of the angle
    float attackRange = 25.f;      // target search range, world units
    bool cnippel = false;          // carries chain-shot cannons
    int32_t maxCnippel = 0;        // chain-shot cannons the hull can carry
    int32_t cnippelCount = 0;      // chain-shot cannons carried
    bool backMine = false;         // carries mine launchers
    int32_t maxBackMine = 0;       // mine launchers the hull can carry
    int32_t backMineCount = 0;     // mine launchers carried
    int32_t cannons = 0;           // broadside cannons carried
    int32_t maxCannons = 0;        // broadside cannons the hull can carry
    int32_t numberShots = 1;       // shots each cannon fires per volley
    float bulletSpeed = 1.f;       // projectile speed factor
    float damage = 10.f;           // damage of a cannon ball, hit points
    float attackDelay = 2.f;       // reload delay between volleys, seconds
    float accuracy = 5.f;          // spread of each shot's heading, degrees either side
    int32_t typeShip = 0;          // not read by any operation
    int32_t numCapitan = 0;        // not read by any operation
};

} // namespace game
