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
    // A match left through its menu pays its place's award, but never more than this much gold per
    // minute played: the median played match's rate, so leaving at once and starting again never
    // earns faster than playing. Matches that end by sinking or winning pay the award above.
    int32_t leaveGoldPerMinute = 95; // gold per minute of play; a negative value counts as 0

    void onFirstFrame() override;
    void ButtonMainMenu();
    void ButtonNext();

    // Gold paid for a place by the rule above; never negative.
    int32_t award(int32_t place) const;
    // The most a match left after `seconds` of play may pay: leaveGoldPerMinute for each whole
    // minute and pro rata for the rest, rounded down; never negative.
    int32_t leaveCap(int32_t seconds) const;
    // What the result screen pays: award(place), capped by leaveCap(seconds) when the match was left.
    int32_t payment(int32_t place, bool left, int32_t seconds) const;

private:
    void setLabel(std::string_view objectName, std::string_view text); // quietly skips a missing label
    void explainLeave(int32_t seconds); // says on "t_payNote" how a left match was paid
    void playClick();                                                  // this object's own sound
};

} // namespace game
