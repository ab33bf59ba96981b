#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"
#include "game/battle/cannon_arc.h"

#include <glm/gtc/quaternion.hpp>

namespace game {

class Controll;

// One cannon of a rack: a broadside cannon ("1".."10") that turns freely, a chain-shot cannon firing
// ahead within an arc, or a mine launcher dropping mines astern within an arc.
class OnCannon final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "OnCannon";
    static void describe(eng::Describer<OnCannon>& d);

    eng::TemplateRef bullet;       // projectile copied for each shot
    eng::ObjectRef targetPlayer;   // the ship aimed at
    bool Cnippel = false;          // chain-shot cannon
    bool BackMine = false;         // mine launcher
    float angleCannon = 30.f;      // half-width of the firing arc, degrees (not for broadside cannons)
    int32_t NumOtherCannon = 1;    // rank within its kind, from 1

    void onFirstFrame() override;
    void onFrame() override;
    void onVisible() override;
    void onInvisible() override;

    void Fire(); // starts a salvo if the cannon may fire
    bool salvoInFlight() const; // a shot of the last salvo is still to go off

private:
    void DoShot();                // fires one projectile with the ship's damage, speed and name
    void aim();                   // faces the target (or swings back to rest) and decides shotWide
    void countShot();             // runs the salvo clock; fires when a shot falls due
    Controll* shipStats() const;  // the ship's stats, or nullptr when the ship is gone
    bool isBroadside() const;     // neither chain shot nor mine launcher
    const CannonArc& arc();       // the firing arc of an arc cannon, from Cnippel, BackMine and angleCannon
    void restInArc();             // refused by the arc: back to the rest facing, may not fire

    bool shotWide = true;         // the cannon may start a salvo
    eng::ObjectRef ship;          // the cannon's ship (parent's parent)
    float bulletGravity = 0.f;    // descent factor for the salvo's projectiles: 12 / attackRange
    float shotTimer = 99999.f;    // seconds to the next shot; 99999 = none pending
    float accuracy = 0.f;         // yaw spread of the salvo, degrees
    int32_t numShot = 0;          // shots left in the salvo
    bool sounds = false;          // visible to a camera: shots are heard
    CannonArc arc_;               // arc() as last built
    struct RestTurn {
        float yaw = -1.f;             // local yaw of the rest facing, degrees; -1 = not worked out yet
        glm::quat turn{1, 0, 0, 0};   // Transform::fromEuler of that yaw, as setLocalEulerAngles stores it
    };
    RestTurn restTurn_;           // restInArc's facing, worked out once
};

} // namespace game
