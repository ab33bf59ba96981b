#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <string>
#include <vector>

namespace game {

// Number of level-up skills; skill numbers run 0..kSkillCount-1.
inline constexpr int32_t kSkillCount = 9;

// The level-up panel: on creation it deals three different skills onto its three cards; a press on
// a card applies that skill to the player's ship and closes the panel (its root object goes).
class SkillPanel final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "SkillPanel";
    static void describe(eng::Describer<SkillPanel>& d);

    std::vector<eng::Sprite> SkillIco;       // one icon per skill, by skill number
    std::vector<std::string> skillText;      // captions by skill number; entries 0..8 rewritten on creation
    std::vector<eng::ObjectRef> SkillObject; // the three cards, in card order
    std::vector<int32_t> SkillNum;           // the skill drawn for each card

    void onCreate() override;

    void SkillEffect(int32_t numSkill); // applies one skill to the player's ship and closes the panel

    // The text-table key of skill `n`'s caption; empty outside 0..8.
    static const char* captionKey(int32_t n);

private:
    eng::ObjectRef Character; // the player's ship, taken on creation

    void deal();
};

} // namespace game
