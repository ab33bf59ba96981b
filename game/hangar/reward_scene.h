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

    // Gold for a win.
    static constexpr int32_t kWinAward = 160;
    // Gold for a loss never drops below the award of place 9. Past place 9 the loss formula turns
    // negative (place 10 would take 10 gold away), and a result screen must never cost the player
    // gold, so every place from 9 on pays this.
    static constexpr int32_t kMinAward = 5;

    void onFirstFrame() override;
    void ButtonMainMenu();
    void ButtonNext();

    // Gold paid for a place: 160 for a win, 140 − 15 × place for a loss, never below the floor.
    static int32_t award(int32_t place);

private:
    void setLabel(std::string_view objectName, std::string_view text); // quietly skips a missing label
    void playClick();                                                  // this object's own sound
};

} // namespace game
