#include "game/battle/plate_spread.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/scene_visuals.h"
#include "game/battle/controll.h"
#include "game/battle/info_bar.h"

#include <algorithm>
#include <cmath>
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
    PlateSpreadScratch scratch;
    std::vector<float> lift;
    spreadPlates(plates, height, gap, scratch, lift);
    return lift;
}

void spreadPlates(const std::vector<Plate>& plates, float height, float gap, PlateSpreadScratch& scratch,
                  std::vector<float>& lift) {
    const size_t n = plates.size();
    std::vector<size_t>& order = scratch.order;
    order.resize(n);
    std::iota(order.begin(), order.end(), size_t{0});
    // Stable by height (insertion sort: a handful of plates, and no buffer to allocate each frame).
    const auto lower = [&](size_t a, size_t b) { return plates[a].up < plates[b].up; };
    if (n <= 64) {
        for (size_t k = 1; k < n; ++k)
            for (size_t m = k; m > 0 && lower(order[m], order[m - 1]); --m)
                std::swap(order[m], order[m - 1]);
    } else {
        std::stable_sort(order.begin(), order.end(), lower);
    }
    // Placed plates by column of the widest plate's width: a plate can only cover plates in its own
    // column and the next ones, so a fleet of a thousand compares each plate with a few neighbours.
    float widest = 1e-3f;
    for (const Plate& p : plates) widest = std::max(widest, p.width);
    std::vector<int64_t>& columnOf = scratch.columnOf;
    columnOf.resize(n);
    for (size_t i = 0; i < n; ++i)
        columnOf[i] = static_cast<int64_t>(std::floor(plates[i].across / widest));
    // Each column's plates in the order they are placed, in flat arrays: the plates of column k placed
    // so far are the first placedCount[k] of its run, oldest first.
    auto& byColumn = scratch.byColumn;
    byColumn.resize(n);
    for (size_t rank = 0; rank < n; ++rank)
        byColumn[rank] = {columnOf[order[rank]], rank};
    std::sort(byColumn.begin(), byColumn.end());
    std::vector<int64_t>& columns = scratch.columns;
    std::vector<size_t>& columnStart = scratch.columnStart;
    columns.clear();
    columnStart.clear();
    for (size_t k = 0; k < n; ++k) {
        if (k == 0 || byColumn[k].first != columns.back()) {
            columns.push_back(byColumn[k].first);
            columnStart.push_back(k);
        }
    }
    columnStart.push_back(n);
    std::vector<size_t>& placedCount = scratch.placedCount;
    placedCount.assign(columns.size(), 0);
    const auto slotOf = [&](int64_t column) {
        const auto it = std::lower_bound(columns.begin(), columns.end(), column);
        return it != columns.end() && *it == column ? static_cast<size_t>(it - columns.begin()) : columns.size();
    };

    lift.assign(n, 0.f);
    for (const size_t i : order) {
        const Plate& p = plates[i];
        const int64_t c = columnOf[i];
        const size_t near[3] = {slotOf(c - 1), slotOf(c), slotOf(c + 1)};
        // Each pass lifts past the plates it covers; it settles once a pass moves nothing.
        for (size_t pass = 0; pass <= n; ++pass) {
            bool moved = false;
            for (const size_t slot : near) {
                if (slot == columns.size()) continue;
                for (size_t m = columnStart[slot]; m < columnStart[slot] + placedCount[slot]; ++m) {
                    const size_t j = order[byColumn[m].second];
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
        ++placedCount[near[1]];
    }
}

void PlateSpread::describe(eng::Describer<PlateSpread>& d) {
    d.field("plateWidth", &PlateSpread::plateWidth);
    d.field("plateHeight", &PlateSpread::plateHeight);
    d.field("glyphWidth", &PlateSpread::glyphWidth);
    d.field("gap", &PlateSpread::gap);
    d.field("lift", &PlateSpread::lift);
}

void PlateSpread::onFrame() { world().oweLayout(*this); }

// The first bar to lay out in a round lays out every plate and hands each bar its lift; the others only
// apply theirs. Each bar has been put on its ship in the frame (InfoBar) and ships sail in the physics
// steps, so one layout holds for every bar of the round.
void PlateSpread::onLayout() {
    if (layoutRound != world().layoutRounds()) layOut();
    if (lift > 0.f) transform().setPosition(transform().position() + liftDirection * lift);
}

void PlateSpread::layOut() {
    eng::World& w = world();
    const uint64_t round = w.layoutRounds();
    const eng::GameObject* cam = w.mainCamera().get();
    std::vector<Plate>& plates = plates_;
    std::vector<PlateSpread*>& bars = bars_;
    plates.clear();
    bars.clear();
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
    std::vector<float>& lifts = lifts_;
    spreadPlates(plates, plateHeight, gap, scratch_, lifts);
    lift = 0.f; // a bar whose ship is not listed (sinking this frame) stays on its ship
    layoutRound = round;
    for (size_t i = 0; i < bars.size(); ++i) {
        bars[i]->lift = cam ? lifts[i] : 0.f;
        bars[i]->liftDirection = up;
        bars[i]->layoutRound = round;
    }
}

} // namespace game
