#include "game/battle/plate_spread.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/scene_visuals.h"
#include "game/battle/controll.h"
#include "game/battle/info_bar.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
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
    // Placed plates by column of the widest plate's width: a plate can only cover plates in its own
    // column and the next ones, so a fleet of a thousand compares each plate with a few neighbours.
    float widest = 1e-3f;
    for (const Plate& p : plates) widest = std::max(widest, p.width);
    auto column = [&](float across) { return static_cast<int64_t>(std::floor(across / widest)); };
    std::unordered_map<int64_t, std::vector<size_t>> placed;
    std::vector<float> lift(plates.size(), 0.f);
    for (const size_t i : order) {
        const Plate& p = plates[i];
        const int64_t c = column(p.across);
        // Each pass lifts past the plates it covers; it settles once a pass moves nothing.
        for (size_t pass = 0; pass <= plates.size(); ++pass) {
            bool moved = false;
            for (int64_t k = c - 1; k <= c + 1; ++k) {
                const auto it = placed.find(k);
                if (it == placed.end()) continue;
                for (const size_t j : it->second) {
                    const Plate& q = plates[j];
                    const bool sideBySide = std::abs(p.across - q.across) >= 0.5f * (p.width + q.width);
                    const float bottom = p.up + lift[i], other = q.up + lift[j];
                    if (sideBySide || bottom >= other + height + gap || other >= bottom + height + gap) continue;
                    lift[i] = other + height + gap - p.up;
                    moved = true;
                }
            }
            if (!moved) break;
        }
        placed[c].push_back(i);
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

// The first bar to run in a frame lays out every plate and hands each bar its lift; the others only
// apply theirs. Ships have finished moving for the frame by now (they sail in the physics steps), so
// one layout holds for every bar of the frame.
void PlateSpread::onFrame() {
    if (layoutFrame != world().time().frameCount) layOut();
    // The bar has just been put on its ship this frame; the lift goes on top of that.
    if (lift > 0.f) transform().setPosition(transform().position() + liftDirection * lift);
}

void PlateSpread::layOut() {
    eng::World& w = world();
    const uint64_t frame = w.time().frameCount;
    const eng::GameObject* cam = w.mainCamera().get();
    std::vector<Plate> plates;
    std::vector<PlateSpread*> bars;
    const glm::quat turn = cam ? cam->transform().rotation() : glm::quat(1.f, 0.f, 0.f, 0.f);
    const glm::vec3 right = turn * glm::vec3(1.f, 0.f, 0.f);
    const glm::vec3 up = turn * glm::vec3(0.f, 1.f, 0.f);
    for (const eng::ObjectRef& ref : w.findAllWithTag("Player")) {
        const eng::GameObject* ship = ref.get();
        const auto* ctrl = ship ? ship->getComponent<Controll>() : nullptr;
        eng::GameObject* barObj = ctrl ? ctrl->infoBar.get() : nullptr;
        const auto* bar = barObj ? barObj->getComponent<InfoBar>() : nullptr;
        auto* spread = barObj ? barObj->getComponent<PlateSpread>() : nullptr;
        if (!bar || !spread) continue;
        float width = spread->plateWidth;
        const eng::GameObject* nameObj = bar->t_name1.get();
        if (const auto* name = nameObj ? nameObj->getComponent<eng::TextMesh>() : nullptr)
            width = std::max(width, spread->glyphWidth * name->characterSize * static_cast<float>(codePoints(name->text)));
        const glm::vec3 at = ship->transform().position();
        plates.push_back({glm::dot(at, right), glm::dot(at, up), width});
        bars.push_back(spread);
    }
    const std::vector<float> lifts = spreadPlates(plates, plateHeight, gap);
    lift = 0.f; // a bar whose ship is not listed (sinking this frame) stays on its ship
    layoutFrame = frame;
    for (size_t i = 0; i < bars.size(); ++i) {
        bars[i]->lift = cam ? lifts[i] : 0.f;
        bars[i]->liftDirection = up;
        bars[i]->layoutFrame = frame;
    }
}

} // namespace game
