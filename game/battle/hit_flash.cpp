#include "game/battle/hit_flash.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/battle/controll.h"

#include <algorithm>

namespace game {

void HitFlash::describe(eng::Describer<HitFlash>& d) {
    d.field("flashSeconds", &HitFlash::flashSeconds);
    d.field("flashColor", &HitFlash::flashColor);
    d.field("flashMix", &HitFlash::flashMix);
}

void HitFlash::Flash() {
    if (!(flashSeconds > 0.f)) return;
    if (tinted.empty()) {
        // The hull's colours are taken when a tint starts (the hull model is placed by the loadout, after
        // this behaviour is made); a hit during a tint only restarts it from the same colours.
        const auto* ship = getComponent<Controll>();
        const eng::GameObject* body = ship ? ship->Body.get() : nullptr;
        if (!body) return;
        for (eng::MeshRenderer* r : body->getComponentsInChildren<eng::MeshRenderer>())
            tinted.push_back({eng::CompRef<eng::MeshRenderer>(r), r->color});
        if (tinted.empty()) return;
    }
    left = flashSeconds;
    tint(1.f);
}

void HitFlash::onFrame() {
    if (!flashing()) return;
    left -= world().time().frame;
    if (left > 0.f) tint(left / flashSeconds);
    else restore();
}

void HitFlash::restore() {
    tint(0.f);
    tinted.clear();
    left = 0.f;
}

void HitFlash::tint(float share) {
    const float t = std::clamp(flashMix, 0.f, 1.f) * std::clamp(share, 0.f, 1.f);
    for (const Tinted& h : tinted)
        if (eng::MeshRenderer* r = h.renderer.get()) {
            eng::Color c = glm::mix(h.own, flashColor, t);
            c.w = h.own.w; // a tint never changes how see-through a part is
            r->color = c;
        }
}

} // namespace game
