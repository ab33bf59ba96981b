/*
 * Opens a banner by growing its vertical scale from 0 to 1, holds it, then shuts it at once.
 * ShowText sets the label and starts the opening; onFrame carries it on. The doit flag marks the
 * opening, a non-zero timer the hold.
 */
#include "game/battle/info_plane.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"

namespace game {

namespace {

constexpr float kHoldStart = 0.01f; // a non-zero timer starts the hold once fully open
constexpr float kHoldEnd = 1.4f;    // the banner closes once the timer passes this, seconds

} // namespace

void InfoPlane::describe(eng::Describer<InfoPlane>& d) {
    d.field("t_info", &InfoPlane::t_info);
    d.field("ColorTemplate", &InfoPlane::ColorTemplate);
    d.field("speed", &InfoPlane::speed);
    d.field("doit", &InfoPlane::doit);
    d.field("cordY", &InfoPlane::cordY);
    d.field("timer", &InfoPlane::timer);
}

void InfoPlane::ShowText(const std::string& txt, int32_t clr) {
    if (eng::GameObject* g = t_info.get())
        if (auto* label = g->getComponent<eng::Label>()) {
            label->text = txt;
            // An index outside the list, such as -1, leaves the label's present colour.
            if (clr >= 0 && static_cast<size_t>(clr) < ColorTemplate.size())
                label->color = ColorTemplate[static_cast<size_t>(clr)];
        }
    // Clearing the timer ends a running hold, so a new text reopens from zero.
    cordY = 0.f;
    timer = 0.f;
    doit = true;
}

void InfoPlane::onFrame() {
    const float dt = world().time().frame;
    if (doit) {
        cordY += dt * speed;
        if (cordY > 1.f) {
            doit = false;
            cordY = 1.f;
            timer = kHoldStart;
        }
        transform().setLocalScale({1.f, cordY, 1.f});
    }
    // Runs in the frame that ends the opening too, so the hold lasts about 1.39 seconds.
    if (timer != 0.f) {
        timer += dt;
        if (timer > kHoldEnd) {
            timer = 0.f;
            transform().setLocalScale({1.f, 0.f, 1.f});
        }
    }
}

} // namespace game
