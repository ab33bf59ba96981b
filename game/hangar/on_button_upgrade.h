#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace game {

// Marks an upgrade button; it holds nothing and does nothing.
class OnButtonUpgrade final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "OnButtonUpgrade";
    static void describe(eng::Describer<OnButtonUpgrade>&) {}
};

} // namespace game
