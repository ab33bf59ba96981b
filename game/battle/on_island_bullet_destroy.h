#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace game {

// On each island: a projectile that touches it is removed with the hit effect.
class OnIslandBulletDestroy final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "OnIslandBulletDestroy";
    static void describe(eng::Describer<OnIslandBulletDestroy>&) {}
    void onTriggerContact(eng::GameObject& other) override;
};

} // namespace game
