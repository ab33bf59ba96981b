#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <cstdint>
#include <string>

namespace game {

// One button of a shop grid: a hull ("Ship" + number) or a captain ("Capitan" + number). Its object
// name is the item's name, which is also the item's ownership key. Pressing it previews the item on
// the stands; an owned item becomes the chosen one, an item for sale brings up the buy button.
class OnGridButton final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "OnGridButton";
    static void describe(eng::Describer<OnGridButton>& d);

    eng::ObjectRef Icon;        // child image showing the item's icon
    eng::ObjectRef Price;       // child label showing the price; its parent is the price tag
    eng::ObjectRef CannonPanel; // child panel with the hull's cannon count (hull buttons only)
    eng::ObjectRef MaxCannon;   // label in the cannon panel
    int32_t price = 0;          // the item's price, gold
    eng::Sprite icon;           // the item's icon
    bool Ship = false;          // a hull button
    bool Capitan = false;       // a captain button
    int32_t Num = 0;            // the item number (catalogue index)
    std::string prefName;       // the item name, e.g. "Ship3"

    void onFrame() override;

    // Fills the button for item `PrefName` numbered `num` (called by the grid that made it).
    void SetButtonElements(const std::string& PrefName, int32_t num);
    void ButtonPress();
    // The item was just bought: the price tag goes and the item becomes the chosen one.
    void DelPrice();

    bool owned() const { return buy; }

private:
    bool buy = false;   // the item is owned
    float timer = 0.f;  // seconds since the first frame, never reset
};

} // namespace game
