#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <cstdint>

namespace game {

// The stats of a hull for sale, shown beside the buy button while the hull shop offers it: the
// values the stat panel will show once it is bought (the ship template's base plus the amounts the
// profile holds for that hull). Rows are the children of `panel` named "p_" + stat ("p_maxHp"), each
// with a value label "t_value".
class HullPreview final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "HullPreview";
    static void describe(eng::Describer<HullPreview>& d);

    eng::ObjectRef buyButton; // the shared buy button (carries ButtonBuy): its offer names the hull
    eng::ObjectRef panel;     // shown while a hull is offered; holds the rows

    void onFrame() override;

    int32_t shownHull() const { return shown; } // -1 while hidden

private:
    int32_t offeredHull() const; // the hull the buy button offers in the hull shop, or -1
    void fill(int32_t hull);

    int32_t shown = -1; // hull whose stats the rows hold, -1 while hidden
};

} // namespace game
