#include "game/battle/skill_random.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"
#include "game/battle/skill_panel.h"

#include <algorithm>
#include <limits>

namespace game {

namespace {

// The lowest skill number a ship with `numberShots` shots may be offered: a triple-shot ship gets no
// shot-count skill, a double-shot ship only the triple.
int32_t lowestSkill(int32_t numberShots) {
    if (numberShots >= 3) return 2;
    if (numberShots == 2) return 1;
    return 0;
}

} // namespace

void SkillRandom::describe(eng::Describer<SkillRandom>& d) {
    d.field("skillPic", &SkillRandom::skillPic);
    d.field("skillText", &SkillRandom::skillText);
    d.field("numSkill", &SkillRandom::numSkill);
    d.field("SkillIco", &SkillRandom::SkillIco);
    d.field("skillDescription", &SkillRandom::skillDescription);
    d.field("maxSkills", &SkillRandom::maxSkills);
    d.field("sklObj", &SkillRandom::sklObj);
    d.op("SetSkill", &SkillRandom::SetSkill);
    d.op("ButtonPressed", &SkillRandom::ButtonPressed);
}

int32_t SkillRandom::distinctDrawable(int32_t numberShots, int32_t maxSkills) {
    const int32_t lowest = lowestSkill(numberShots);
    if (maxSkills <= lowest) return 1; // a draw in an empty range gives its lower end
    int32_t n = maxSkills - lowest;
    if (numberShots == 1 && lowest == 0 && maxSkills >= 2) n -= 1; // the triple is offered as the double
    return n;
}

int32_t SkillRandom::SetSkill() {
    eng::World& w = world();
    sklObj = transform().parent();
    if (eng::GameObject* panelObject = sklObj.get())
        if (const auto* panel = panelObject->getComponent<SkillPanel>()) {
            SkillIco = panel->SkillIco;
            skillDescription = panel->skillText;
        }
    maxSkills = static_cast<int32_t>(std::min<size_t>(SkillIco.size(), static_cast<size_t>(std::numeric_limits<int32_t>::max())));

    int32_t n = 0; // shots per cannon of the player's ship; 0 when there is none
    if (const auto* gm = w.findComponent<GameManager>("GameManager"))
        if (eng::GameObject* ship = gm->Character.get())
            if (const auto* c = ship->getComponent<Controll>()) n = c->numberShots;

    int32_t r = w.random().range(lowestSkill(n), maxSkills);
    if (r == 1 && n == 1) r = 0; // a single-shot ship is offered the double in place of the triple

    const size_t index = static_cast<size_t>(r);
    if (eng::GameObject* pic = skillPic.get())
        if (auto* image = pic->getComponent<eng::Image>(); image && index < SkillIco.size()) image->sprite = SkillIco[index];
    if (eng::GameObject* text = skillText.get())
        if (auto* label = text->getComponent<eng::Label>())
            label->text = index < skillDescription.size() ? skillDescription[index] : std::string();
    numSkill = r;
    return r;
}

void SkillRandom::ButtonPressed() {
    if (eng::GameObject* panelObject = sklObj.get())
        if (auto* panel = panelObject->getComponent<SkillPanel>()) panel->SkillEffect(numSkill);
}

} // namespace game
