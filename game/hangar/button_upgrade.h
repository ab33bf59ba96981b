#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <cstdint>
#include <string>

namespace game {

// One stat button of the panel "StatsShip": shows the chosen hull's value of one stat ("maxHp",
// "damage", "speed", "cannons", "cnippel", "backMine") and opens the upgrade window for it. The
// saved amount of the stat for hull i is the key "Ship" + i + stat; one step adds `numberPlus`, and
// the level (amount ÷ step) may grow up to `MaxLevel`.
class ButtonUpgrade final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "ButtonUpgrade";
    static void describe(eng::Describer<ButtonUpgrade>& d);

    std::string PrefName;   // the stat name
    int32_t Price = 0;      // gold per step, the same at every level
    int32_t MaxLevel = 0;   // steps that may be bought; the hull's limit for the three cannon stats
    int32_t numberPlus = 1; // amount one step adds to the key; positive

    void onFirstFrame() override;
    void onFrame() override;

    // Reads the chosen hull's value and limit and writes the labels. Run again whenever the chosen
    // hull or a value changes.
    void SetUp();
    void UpgradeThis(); // opens the upgrade window

    // The set-up of every child of the stat panel except "visual".
    static void SetUpAll(eng::ObjectRef statsShip);

    int32_t shownValue() const { return FromV; }

private:
    int32_t step() const;                      // numberPlus, or 1 for a misbuilt button (logged)
    int32_t savedAmount(int32_t hull) const;   // the key, 0 for a negative edited value (logged)

    eng::ObjectRef upgradeArrow; // child "upgradeArrow": lit while a step can be bought
    eng::ObjectRef ico;          // child "ico": the stat's icon
    int32_t FromV = 0;           // the value as shown now
    std::string statKey;         // the key read at set-up: "Ship" + chosen hull + PrefName
    bool readKept = false;       // readAmount and readGold hold what the store had at readStamp
    uint64_t readStamp = 0;      // the store's change stamp when they were read
    int32_t readAmount = 0;      // statKey as read
    int32_t readGold = 0;        // the gold as read
};

} // namespace game
