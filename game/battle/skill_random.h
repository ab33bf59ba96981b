#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <string>
#include <vector>

namespace game {

// One card of the level-up panel (a direct child of the panel object): shows one drawn skill and,
// pressed, hands that skill to the panel.
class SkillRandom final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "SkillRandom";
    static void describe(eng::Describer<SkillRandom>& d);

    eng::ObjectRef skillPic;  // the card's image; shows the skill's icon
    eng::ObjectRef skillText; // the card's label; shows the skill's caption
    int32_t numSkill = 0;     // skill number on the card

    // Draws a skill the player's ship may still take, shows it and returns its number.
    int32_t SetSkill();
    void ButtonPressed(); // the card's button

    // The distinct skill numbers a draw can give with `numberShots` shots and `maxSkills` icons.
    static int32_t distinctDrawable(int32_t numberShots, int32_t maxSkills);

private:
    std::vector<eng::Sprite> SkillIco;         // the panel's icons, copied at each draw
    std::vector<std::string> skillDescription; // the panel's captions, copied at each draw
    int32_t maxSkills = 0;                     // icons in the panel; exclusive end of a draw
    eng::ObjectRef sklObj;                     // the panel object (this card's parent)
};

} // namespace game
