#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace game {

// Scrolling stripe: the tiled sprite on its object grows in height by 1 world unit per second, so
// the repeated pattern creeps along while the width stays.
class TileMove final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "TileMove";
    static void describe(eng::Describer<TileMove>&) {}
    void onFrame() override;
};

} // namespace game
