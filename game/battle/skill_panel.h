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
class Controll;

class SkillPanel final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "SkillPanel";
    static void describe(eng::Describer<SkillPanel>& d);

    std::vector<eng::Sprite> SkillIco;       // one icon per skill, by skill number
    std::vector<std::string> skillText;      // captions by skill number; entries 0..8 rewritten on creation
    std::vector<eng::ObjectRef> SkillObject; // the three cards, in card order
    std::vector<int32_t> SkillNum;           // the skill drawn for each card
    std::vector<eng::ObjectRef> SkillAmount; // each card's amount label, in card order
    // Amount captions by skill number: keys of the text table ("skill.amount.mobility") whose texts
    // are fmt patterns over {before}, {after}, {change} (after - before) and {percent} (the change in
    // per cent of before): "reload {percent:+.0f}%". An entry that is no key is the pattern itself.
    std::vector<std::string> amountText;
    std::vector<std::string> pickKeys;       // the key that picks each card, in card order ("1")
    std::vector<std::string> pickButtons;    // the gamepad button that picks each card ("pad_x")
    float bulletSpeedCeiling = 3.f;          // projectile speed factor the bullet-speed skill stops at

    void onCreate() override;
    void onFrame() override; // a pick key chooses its card on the newest open panel

    // What skill `numSkill` would do to the ship now, by `pattern` (a text key or a pattern), in the
    // player's language; "" when the pattern does not fit.
    std::string amount(int32_t numSkill, const Controll& ship, const std::string& pattern) const;

    void SkillEffect(int32_t numSkill); // applies one skill to the player's ship and closes the panel

    // The text-table key of skill `n`'s caption; empty outside 0..8.
    static const char* captionKey(int32_t n);

private:
    eng::ObjectRef Character; // the player's ship, taken on creation

    void deal();
    void showAmounts() const;
    bool newestPanel() const; // no panel opened after this one is still open
};

} // namespace game
