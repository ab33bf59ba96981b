#include "game/battle/bullet.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/battle/game_manager.h"

namespace game {

namespace {

constexpr float kSeaFloor = -0.2f;       // a projectile at or below this world height has sunk
constexpr float kFloatHeight = 0.05f;    // a floating mine's world height
constexpr float kForwardPerSpeed = 10.f; // units per second per unit of speed
constexpr float kDropPerGravity = 0.15f; // descent per unit forward-speed-second per unit of bulletGravity
constexpr size_t kWaterEffect = 0;       // index into GameManager.Effects

} // namespace

void Bullet::describe(eng::Describer<Bullet>& d) {
    d.field("speed", &Bullet::speed);
    d.field("bulletGravity", &Bullet::bulletGravity);
    d.field("Static", &Bullet::Static);
    d.field("liveTime", &Bullet::liveTime);
    d.field("slowEffectTime", &Bullet::slowEffectTime);
    d.field("Damage", &Bullet::Damage);
    d.field("off", &Bullet::off);
}

// A straight path sloping down at a constant rate: with bulletGravity = 12 / range the ball meets the
// sea 19/18 of the range beyond its muzzle offset, whatever its speed.
void Bullet::onFrame() {
    eng::Transform& t = transform();
    const float dt = world().time().frame;
    const glm::vec3 p = t.position();
    if (p.y > kSeaFloor) {
        if (Static) {
            liveTime -= dt;
            if (liveTime < 0.f) t.translateSelf({0.f, -bulletGravity * dt, 0.f}); // sinks
            else t.setPosition({p.x, kFloatHeight, p.z});                         // floats in place
        } else {
            const float advance = dt * speed * kForwardPerSpeed;
            t.translateSelf({0.f, -kDropPerGravity * bulletGravity * advance, advance});
        }
        return;
    }
    if (off) return;
    off = true;
    const GameManager* gm = world().findComponent<GameManager>("GameManager");
    if (gm && kWaterEffect < gm->Effects.size())
        world().instantiate(gm->Effects[kWaterEffect], glm::vec3(p.x, 0.f, p.z));
    world().destroy(objectRef());
}

} // namespace game
