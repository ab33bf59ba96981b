#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <cstdint>

namespace game {

// Lifts in-world text above the scenery by giving its mesh renderer a high drawing order.
class OnTextLayer final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "OnTextLayer";
    static void describe(eng::Describer<OnTextLayer>& d) { d.field("Order", &OnTextLayer::Order); }
    void onFirstFrame() override;

    int32_t Order = 0; // drawing order given to the mesh renderer; 0 stands for 600
};

} // namespace game
