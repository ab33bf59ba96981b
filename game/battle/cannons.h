#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace game {

// The cannon rack: passes the ship's target and volley orders to every cannon under it.
class Cannons final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "Cannons";
    static void describe(eng::Describer<Cannons>& d);

    void SetTargetCannons(eng::ObjectRef target); // every cannon's target; empty for none
    void Fire();                                  // every cannon's Fire, in child order
};

} // namespace game
