#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <cstdint>
#include <string>

namespace game {

// The upgrade window on the root of MenuManager.UpgradeWindow's copy (named "UpgradeWindow" while
// open): the value now, the value after one step and the price. Each purchase pays one step and
// raises the saved amount in one store transaction; the window stays open while another step is
// allowed and affordable.
class UpgradeWindow final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "UpgradeWindow";
    static void describe(eng::Describer<UpgradeWindow>& d);

    eng::ObjectRef t_from;  // label: the value now
    eng::ObjectRef t_to;    // label: the value after one step
    eng::ObjectRef ico;     // image: the stat's icon
    eng::ObjectRef price;   // label: the price of one step
    int32_t vFrom = 0;      // the value now
    int32_t vCount = 0;     // amount of one step
    std::string PrefName;   // the full key, e.g. "Ship2damage"
    int32_t Price = 0;      // gold per step
    int32_t MaxLevel = 0;   // step limit

    void Fill();
    void BuyThis();
    void CancelButton();

private:
    void faceReadingDirection() const; // old value first in the language's reading order
};

} // namespace game
