#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <cstdint>

namespace game {

class Controll;
class GameManager;

// A bot's loadout, rolled around the player's finished ship with a strength that grows with the
// battles played. Runs once on creation and removes itself.
class SetShipSettingsBot final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "SetShipSettingsBot";
    static void describe(eng::Describer<SetShipSettingsBot>&) {}
    void onCreate() override;

    // How hard the bots are, from the battles the player has started (the curve is GameManager's).
    struct Strength {
        float b = 0.5f;    // stat strength (shipped: 0.7 for the first 39 battles, then 1)
        float g = 2.f;     // reload factor (shipped: 2 for the first 7 battles, then 1)
        int32_t e = 0;     // extra broadside cannons over the player's (shipped: none)
    };
    static Strength strengthFor(const GameManager& gm, int32_t levelCount);

private:

    void rollStats(Controll& ship, const Controll& player, const Strength& s); // the stats around the player's
    int32_t drawHull(GameManager& gm);                                           // hull number, at most the last hull
};

} // namespace game
