#include "game/battle/level_progress.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"

#include <algorithm>

namespace game {

namespace {

constexpr float kChangeRate = 3.f; // changes per second: one change takes a third of a second

} // namespace

void LevelProgress::describe(eng::Describer<LevelProgress>& d) {
    d.field("curFill", &LevelProgress::curFill);
    d.field("curFillStart", &LevelProgress::curFillStart);
    d.field("timer", &LevelProgress::timer);
    d.op("SetFill", &LevelProgress::SetFill);
}

// A change started during another begins from the fill reached so far.
void LevelProgress::SetFill(float fl) {
    curFill = fl;
    const auto* image = getComponent<eng::Image>();
    curFillStart = image ? image->fillAmount : 0.f;
    timer = 0.f;
}

void LevelProgress::onFrame() {
    if (!(timer <= 1.f)) return;
    timer += kChangeRate * world().time().frame;
    const float t = std::clamp(timer, 0.f, 1.f);
    if (auto* image = getComponent<eng::Image>()) image->fillAmount = curFillStart + t * (curFill - curFillStart);
}

} // namespace game
