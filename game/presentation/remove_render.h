#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace game {

// Hides its object on creation by switching off its mesh renderer; colliders and children keep working.
class removeRender final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "removeRender";
    static void describe(eng::Describer<removeRender>&) {}
    void onCreate() override;
};

} // namespace game
