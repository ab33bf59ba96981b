#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"
#include "engine/physics/colliders.h"
#include "game/battle/ship_stats.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace game {

class Cannons;
class CombatFeedback;
class GameManager;
class InfoBar;

// Name the attacker carries while no projectile's damage is being applied. Saved and generated
// nicknames are text a player can type or a list entry; this one holds a control character (U+0001)
// that the nickname field cannot produce, so a zone sinking is never mistaken for a player's kill.
inline constexpr const char* kNoAttacker = "\x01no attacker";

// Every ship of a match: its stats (ShipStats, the one record the loadout fills, the skills raise and the
// cannons read) and its running. The running is split by concern over four files of this one behaviour:
// controll.cpp (fields, first frame, timers, models), controll_helm.cpp (sailing and turning),
// controll_targeting.cpp (target search and volleys), controll_health.cpp (zone, hits, barrels, sinking).
class Controll final : public eng::Behaviour, public ShipStats {
public:
    static constexpr const char* kTypeName = "Controll";
    static void describe(eng::Describer<Controll>& d);

    bool Bot = false;              // a bot ship
    bool AutoAttack = false;       // fire whenever a target is held and the reload has passed
    eng::ObjectRef targetPlayer;   // the ship aimed at
    eng::ObjectRef Cannons;        // the cannon rack
    eng::ObjectRef Body;           // the body: hull model parent, carries the sinking Animator
    eng::ObjectRef Capitan;        // the captain's seat
    eng::ObjectRef infoBar;        // the ship bar (registers itself)
    eng::ObjectRef Model;          // the hull model under Body
    float curHp = 0.f;             // current hit points, 0..maxHp
    float slowEffectTime = 0.f;    // seconds of slowing left
    int32_t zoneHits = 0;          // once-a-second zone checks that found the ship outside (the warning reads it)
    float killExp = 100.f;         // experience for a ship the player sinks
    float barrelExp = 40.f;        // experience for an experience barrel the player takes
    float barrelHeal = 0.25f;      // share of maxHp a hit-point barrel restores
    float zoneDamage = 5.f;        // hit points lost per second outside the danger zone
    float turnFactor = 0.1f;       // turn fraction per second per point of mobility (the helm's gain)
    std::vector<float> zoneTierBeyond = {85.f, 100.f, 110.f, 120.f}; // zone tiers: world units from the origin
    std::vector<float> zoneTierDamage = {25.f, 25.f, 40.f, 60.f};    // hit points a second more beyond each tier

    void onFirstFrame() override;
    void onPhysicsStep() override;
    void onFrame() override;
    void onTriggerContact(eng::GameObject& other) override;

    void DoFire();
    void MovePlayer(glm::vec2 move);  // one physics step's turn toward the direction of move (x across, y ahead)
    void MovePlayer(glm::vec2 move, float seconds); // the turn of `seconds` of steps, for callers once a frame
    void DoDamage(float dmg);         // negative heals
    void Death();
    void SetAttackRange();
    void SetShipSkin(int32_t num);
    void SetCapitanSkin(int32_t num);


private:
    void FindTarget(float tempDist);

    void firstFrameBot();
    void firstFramePlayer();
    void steerPlayer();                          // the joystick, throttle and fire key of one step
    void checkZone();                            // the once-a-second danger-zone damage
    void checkTarget();                          // keep, replace or drop the target
    void takeBullet(eng::GameObject& bullet);
    void takeItem(eng::GameObject& item);
    void parkArrow();                            // steering arrow out of sight
    // Copy of GameManager.Effects[index]; with `sound`, the copy's sound source (if any) plays too.
    void spawnEffect(size_t index, glm::vec3 position, bool sound = false) const;
    void dropTarget();
    GameManager* manager() const;                // "GameManager", when present
    CombatFeedback* feedback() const;            // "CombatFeedback", when the scene shows hits
    bool firedByPlayer(const std::string& shooter) const; // `shooter` is the player's ship's name
    InfoBar* bar() const;                        // the ship bar, when present
    game::Cannons* rack() const;                 // the cannon rack, when present
    static bool afloat(const eng::ObjectRef& ship); // a live ship in play (shown) whose Death has not run

    std::vector<eng::ObjectRef> allPlayers;     // the ships of the match, as listed after spawning
    std::vector<uint32_t> nearShips_;           // the target search's candidates: positions in allPlayers
    eng::ObjectRef MovementArrow;               // the steering arrow
    eng::ObjectRef attackRangeObj;              // the range ring (player's ship only)
    eng::CompRef<eng::Rigidbody> rb;            // the ship's rigid body
    float coef = 0.f;                           // throttle of the player's ship, 0..1
    float atkDelayTemp = 99.f;                  // seconds since the last volley
    float findTargetTimer = 0.f;                // seconds since the last target check
    float zoneTimer = 0.f;                      // seconds since the last danger-zone check
    float slowCoef = 1.f;                       // speed factor: 0.65 while slowed
    std::string killerName = kNoAttacker;       // the attacker while a projectile's damage is applied
    bool sunk = false;                          // Death has run
    // The last turn share MovePlayer worked out: a bot turns by the same frame time every frame, so the
    // power is asked for the same numbers again and again.
    struct TurnShare {
        float perStep = -1.f; // share of the angle one step closes; -1 = none worked out yet
        float steps = 0.f;    // steps' worth of time
        float share = 0.f;    // 1 - (1 - perStep)^steps
    };
    TurnShare turnShare_;
};

} // namespace game
