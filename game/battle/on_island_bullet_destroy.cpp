#include "game/battle/on_island_bullet_destroy.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/battle/game_manager.h"

namespace game {

namespace {

constexpr size_t kHitEffect = 2;        // index into GameManager.Effects
constexpr float kHitEffectRise = 0.5f;  // the hit effect shows this far above the projectile, world units

} // namespace

// Mines are projectiles too: one drifting onto an island goes the same way.
void OnIslandBulletDestroy::onTriggerContact(eng::GameObject& other) {
    if (other.tag() != "Bullet" || other.destroyed()) return;
    const glm::vec3 at = other.transform().position() + glm::vec3(0.f, kHitEffectRise, 0.f);
    const GameManager* gm = world().findComponent<GameManager>("GameManager");
    if (gm && kHitEffect < gm->Effects.size()) world().instantiate(gm->Effects[kHitEffect], at);
    world().destroy(other.ref());
}

} // namespace game
