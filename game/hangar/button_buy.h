#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <cstdint>
#include <string>

namespace game {

// The one buy button of the hangar: offers the item last pressed in a shop grid. A purchase is one
// store transaction (ownership, the chosen item and the gold), so it lands whole or not at all.
class ButtonBuy final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "ButtonBuy";
    static void describe(eng::Describer<ButtonBuy>& d);

    eng::ObjectRef textPrice; // label showing the price
    std::string PrefName;     // the item on offer, e.g. "Ship2"
    std::string skin_name;    // its kind: "ship" or "capitan"
    int32_t Price = 0;        // its price, gold

    void TryBuy();
    void SetPrice(); // shows Price on textPrice
};

} // namespace game
