#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <cstdint>
#include <string_view>

namespace game {

// The result screen: shows kills and place, pays the gold award, and leads back to the hangar or on
// into the next battle of the rotation.
class RewardScene final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "RewardScene";
    static void describe(eng::Describer<RewardScene>& d);

    // The gold rule. A loss pays lossBase − lossPerPlace × place, never below minAward: past the floor's
    // place the formula turns negative, and a result screen must never cost the player gold.
    int32_t winAward = 160;     // gold for a win (place 1, or no place saved)
    int32_t lossBase = 140;     // gold of the loss formula before the place is taken off
    int32_t lossPerPlace = 15;  // gold taken off per place of a loss
    int32_t minAward = 5;       // the least a loss pays (place 9's award); a negative value counts as 0

    void onFirstFrame() override;
    void ButtonMainMenu();
    void ButtonNext();

    // Gold paid for a place by the rule above; never negative.
    int32_t award(int32_t place) const;

private:
    void setLabel(std::string_view objectName, std::string_view text); // quietly skips a missing label
    void playClick();                                                  // this object's own sound
};

} // namespace game
