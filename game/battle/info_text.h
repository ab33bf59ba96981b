#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace game {

// Marks an object and does nothing else.
class InfoText final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "InfoText";
    static void describe(eng::Describer<InfoText>& d);
};

} // namespace game
