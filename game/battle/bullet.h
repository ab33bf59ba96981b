#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace game {

// A projectile in flight (cannon ball, chain shot) or floating (mine). Its object name is the name
// of the ship that fired it.
class Bullet final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "Bullet";
    static void describe(eng::Describer<Bullet>& d);

    float speed = 1.f;            // forward speed factor: 10 × speed units per second
    float bulletGravity = 1.f;    // descent factor (moving) or sinking speed, units per second (static)
    bool Static = false;          // a mine that floats in place
    float liveTime = 10.f;        // seconds a static projectile floats before it sinks
    float slowEffectTime = 0.f;   // slow time given to the ship it hits, seconds; 0 or less: none
    float Damage = 10.f;          // hit points taken from the ship it hits

    void onFrame() override;

private:
    bool off = false;            // removed after falling into the sea
};

} // namespace game
