#pragma once
#include "engine/core/component.h"
#include "engine/core/type_info.h"

#include <cstdint>

namespace game {

// Shop data on the root of a captain template: its picture and price. Plain data; the shop reads it.
class CharacterIcon final : public eng::Component {
public:
    static constexpr const char* kTypeName = "CharacterIcon";
    static void describe(eng::Describer<CharacterIcon>& d);

    eng::Sprite Icon;  // picture in the shop
    int32_t Price = 0; // price, gold
};

} // namespace game
