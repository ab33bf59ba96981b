#include "game/battle/plate_spread.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/scene_visuals.h"
#include "game/battle/controll.h"
#include "game/battle/info_bar.h"

#include <algorithm>
#include <numeric>
#include <string_view>

namespace game {

namespace {

// Characters of UTF-8 text (continuation bytes not counted).
size_t codePoints(std::string_view s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
    }));
}

} // namespace

std::vector<float> spreadPlates(const std::vector<Plate>& plates, float height, float gap) {
    std::vector<size_t> order(plates.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return plates[a].up < plates[b].up; });
    std::vector<float> lift(plates.size(), 0.f);
    std::vector<size_t> placed;
    for (const size_t i : order) {
        const Plate& p = plates[i];
        // Each pass lifts past one covered plate; a plate can need at most one pass per plate below it.
        for (size_t pass = 0; pass <= placed.size(); ++pass) {
            bool moved = false;
            for (const size_t j : placed) {
                const Plate& q = plates[j];
                const bool sideBySide = std::abs(p.across - q.across) >= 0.5f * (p.width + q.width);
                const float bottom = p.up + lift[i], other = q.up + lift[j];
                if (sideBySide || bottom >= other + height + gap || other >= bottom + height + gap) continue;
                lift[i] = other + height + gap - p.up;
                moved = true;
            }
            if (!moved) break;
        }
        placed.push_back(i);
    }
    return lift;
}

void PlateSpread::describe(eng::Describer<PlateSpread>& d) {
    d.field("plateWidth", &PlateSpread::plateWidth);
    d.field("plateHeight", &PlateSpread::plateHeight);
    d.field("glyphWidth", &PlateSpread::glyphWidth);
    d.field("gap", &PlateSpread::gap);
    d.field("lift", &PlateSpread::lift);
}

void PlateSpread::onFrame() {
    eng::World& w = world();
    const eng::GameObject* cam = w.mainCamera().get();
    const auto* own = getComponent<InfoBar>();
    if (!cam || !own) return;
    const glm::quat turn = cam->transform().rotation();
    const glm::vec3 right = turn * glm::vec3(1.f, 0.f, 0.f);
    const glm::vec3 up = turn * glm::vec3(0.f, 1.f, 0.f);

    std::vector<Plate> plates;
    size_t self = SIZE_MAX;
    for (const eng::ObjectRef& ref : w.findAllWithTag("Player")) {
        const eng::GameObject* ship = ref.get();
        const auto* ctrl = ship ? ship->getComponent<Controll>() : nullptr;
        const eng::GameObject* barObj = ctrl ? ctrl->infoBar.get() : nullptr;
        const auto* bar = barObj ? barObj->getComponent<InfoBar>() : nullptr;
        if (!bar) continue;
        float width = plateWidth;
        const eng::GameObject* nameObj = bar->t_name1.get();
        if (const auto* name = nameObj ? nameObj->getComponent<eng::TextMesh>() : nullptr)
            width = std::max(width, glyphWidth * name->characterSize * static_cast<float>(codePoints(name->text)));
        const glm::vec3 at = ship->transform().position();
        if (bar == own) self = plates.size();
        plates.push_back({glm::dot(at, right), glm::dot(at, up), width});
    }
    lift = 0.f;
    if (self == SIZE_MAX) return;
    lift = spreadPlates(plates, plateHeight, gap)[self];
    // The bar has just been put on its ship this frame; the lift goes on top of that.
    if (lift > 0.f) transform().setPosition(transform().position() + up * lift);
}

} // namespace game
