#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace game {

// The pointer from the player's ship toward its current target. Made as a direct child of every
// ship; on its first frame it stands on its own, and on a bot it removes itself.
class EnemyArrow final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "EnemyArrow";
    static void describe(eng::Describer<EnemyArrow>& d);

    void onFirstFrame() override;
    void onFrame() override;

private:
    eng::ObjectRef heroObj; // the ship the pointer belongs to
};

} // namespace game
