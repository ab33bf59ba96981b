/*
 * Each frame only books a layout pass, and that pass does the work from the ship, zone and canvas
 * as they then stand. It compares the ship's distance from the world origin with the zone radius,
 * now and as predicted, then projects both points into canvas units to get a direction. The arrow
 * is turned by choosing a picture: direction becomes heading, heading becomes sprite name. Both
 * early exits go through hide(), which keeps the flags in step with the arrow object.
 */
#include "game/battle/zone_arrow.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/battle/game_manager.h"
#include "game/battle/hud_view.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

void ZoneArrow::describe(eng::Describer<ZoneArrow>& d) {
    d.field("arrow", &ZoneArrow::arrow);
    d.field("aheadSeconds", &ZoneArrow::aheadSeconds);
    d.field("safeInsets", &ZoneArrow::safeInsets);
    d.field("headingStep", &ZoneArrow::headingStep);
    d.field("outsideColor", &ZoneArrow::outsideColor);
    d.field("aheadColor", &ZoneArrow::aheadColor);
    d.field("shown", &ZoneArrow::shown);
    d.field("outside", &ZoneArrow::outside);
    d.field("pointing", &ZoneArrow::pointing);
}

float screenHeading(glm::vec2 dir) {
    // Passing x before y makes up zero and clockwise positive: (1, 0) gives 90, and (-1, 0) gives
    // -90, returned as 270.
    float deg = std::atan2(dir.x, dir.y) * eng::kRadToDeg;
    return deg < 0.f ? deg + 360.f : deg;
}

std::string pointerSprite(float degrees, float step) {
    const float s = std::clamp(step, 1.f, 90.f);
    int n = static_cast<int>(std::lround(degrees / s) * static_cast<long>(std::lround(s)));
    // Rounding can reach a full turn: 353 degrees in steps of 15 rounds to 24 * 15 = 360, which
    // must become "pointer0".
    n %= 360;
    if (n < 0) n += 360;
    return "pointer" + std::to_string(n);
}

// The last `pointing` is kept, so it means something only while `shown` is true.
void ZoneArrow::hide() {
    shown = false;
    outside = false;
    if (eng::GameObject* a = arrow.get()) a->setActive(false);
}

void ZoneArrow::onFrame() { world().oweLayout(*this); }

void ZoneArrow::onLayout() {
    eng::World& w = world();
    const auto* gm = w.findComponent<GameManager>("GameManager");
    const eng::GameObject* ship = gm ? gm->Character.get() : nullptr;
    eng::GameObject* a = arrow.get();
    const eng::GameObject* root = transform().parent().get();
    const auto* canvas = root ? root->getComponent<eng::Canvas>() : nullptr;
    HudView view;
    // A non-null ship also proves `gm` non-null, which the code below relies on.
    if (!ship || !a || !canvas || !view.measure(w, *canvas)) {
        hide();
        return;
    }

    // Zone distances are measured from the world origin in three dimensions, as the damage is.
    const glm::vec3 p = ship->transform().position();
    const float r = glm::length(p);
    const bool shrinking = gm->zoneRadial > gm->minRadial;
    const float closing = shrinking ? std::max(gm->speedZone, 0.f) * std::max(aheadSeconds, 0.f) : 0.f;
    outside = r > gm->zoneRadial;
    // With radius 50, speed 2 and 8 seconds, closing is 16, so a ship at 40 is warned (40 > 34)
    // though not yet outside.
    const bool overtaken = r > gm->zoneRadial - closing;
    const glm::vec2 from = view.project(p);
    const glm::vec2 dir = view.project(glm::vec3(0.f)) - from;
    // A direction this short cannot be normalized reliably.
    if (!overtaken || glm::length(dir) < 1e-3f) {
        hide();
        return;
    }

    shown = true;
    pointing = glm::normalize(dir);
    const CanvasRect area = view.inset(safeInsets);
    const glm::vec2 start = glm::clamp(from, area.min, area.max);
    glm::vec2 at = HudView::edgePoint(area, start, pointing);
    // The nearest water that stays safe for `aheadSeconds`: when it is in view the pointer stands
    // there, where the ship has to go, rather than past it at the screen's edge.
    const float safeRadius = std::max(gm->zoneRadial - closing, 0.f);
    // Scales the position toward the origin: at distance 40 with safe radius 34 the factor is
    // 0.85. The cap of 1 prevents pushing it outward.
    const glm::vec2 safe = view.project(p * (r > 0.f ? std::min(safeRadius / r, 1.f) : 0.f));
    if (HudView::inside(area, safe) && glm::length(safe - start) < glm::length(at - start)) at = safe;
    a->setActive(true);
    if (auto* rect = a->getComponent<eng::UiRect>()) {
        // Anchored at the lower left corner, so the local position below can be given in canvas
        // units.
        rect->anchor = glm::vec2(0.f);
        rect->pivot = glm::vec2(0.5f);
        // The pointer's tip at the spot; all of it inside the margin-free area.
        const glm::vec2 half = 0.5f * rect->size;
        a->transform().setLocalPosition({std::clamp(at.x - pointing.x * half.x, area.min.x, area.max.x),
                                         std::clamp(at.y - pointing.y * half.y, area.min.y, area.max.y), 0.f});
    }
    if (auto* image = a->getComponent<eng::Image>()) {
        image->sprite.name = pointerSprite(screenHeading(pointing), headingStep);
        image->color = outside ? outsideColor : aheadColor;
    }
}

} // namespace game
