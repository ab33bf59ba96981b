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

// Plates from the lowest up, ties in the given order: the order of std::stable_sort by height. The
// order is (up, index), a total order while no height is NaN, so any correct sort gives the same
// permutation; starting from the last call's, which the next frame mostly keeps, an insertion sort
// moves a few plates instead of sorting a thousand again.
void orderByHeight(const std::vector<Plate>& plates, std::vector<size_t>& order) {
    const size_t n = plates.size();
    const auto lower = [&](size_t a, size_t b) { return plates[a].up < plates[b].up; };
    const bool comparable = std::none_of(plates.begin(), plates.end(), [](const Plate& p) { return std::isnan(p.up); });
    if (comparable && order.size() == n && n > 64) {
        const auto before = [&](size_t a, size_t b) { return plates[a].up < plates[b].up || (!(plates[b].up < plates[a].up) && a < b); };
        const size_t budget = 8 * n; // moves allowed before a full sort is the cheaper way
        size_t moves = 0;
        for (size_t k = 1; k < n && moves <= budget; ++k)
            for (size_t m = k; m > 0 && before(order[m], order[m - 1]) && moves <= budget; --m, ++moves)
                std::swap(order[m], order[m - 1]);
        if (moves <= budget) return;
    }
    order.resize(n);
    std::iota(order.begin(), order.end(), size_t{0});
    // Stable by height (insertion sort: a handful of plates, and no buffer to allocate each frame).
    if (n <= 64) {
        for (size_t k = 1; k < n; ++k)
            for (size_t m = k; m > 0 && lower(order[m], order[m - 1]); --m)
                std::swap(order[m], order[m - 1]);
    } else {
        std::stable_sort(order.begin(), order.end(), lower);
    }
}

// (column, rank) of every plate sorted, as std::sort of the pairs gives them (each pair is distinct),
// with the distinct columns and where each one's run starts. Columns span few values across a fleet's
// sea, so the ranks are dealt into their columns' runs in one pass instead of sorted.
void fileByColumn(const std::vector<size_t>& order, PlateSpreadScratch& scratch) {
    const size_t n = order.size();
    const std::vector<int64_t>& columnOf = scratch.columnOf;
    auto& byColumn = scratch.byColumn;
    std::vector<int64_t>& columns = scratch.columns;
    std::vector<size_t>& columnStart = scratch.columnStart;
    byColumn.resize(n);
    columns.clear();
    columnStart.clear();
    int64_t low = 0, high = 0;
    for (size_t i = 0; i < n; ++i) {
        low = i == 0 ? columnOf[i] : std::min(low, columnOf[i]);
        high = i == 0 ? columnOf[i] : std::max(high, columnOf[i]);
    }
    const double span = static_cast<double>(high) - static_cast<double>(low); // no overflow for far outliers
    if (n > 0 && span <= 4.0 * static_cast<double>(n)) {
        std::vector<size_t>& runOf = scratch.runOf; // per column value from `low`: plates, then run start
        runOf.assign(static_cast<size_t>(high - low) + 1, 0);
        for (size_t i = 0; i < n; ++i) ++runOf[static_cast<size_t>(columnOf[i] - low)];
        size_t at = 0;
        for (size_t v = 0; v < runOf.size(); ++v) {
            const size_t count = runOf[v];
            if (count == 0) continue;
            columns.push_back(low + static_cast<int64_t>(v));
            columnStart.push_back(at);
            runOf[v] = at;
            at += count;
        }
        for (size_t rank = 0; rank < n; ++rank) {
            const int64_t c = columnOf[order[rank]];
            byColumn[runOf[static_cast<size_t>(c - low)]++] = {c, rank};
        }
    } else {
        for (size_t rank = 0; rank < n; ++rank)
            byColumn[rank] = {columnOf[order[rank]], rank};
        std::sort(byColumn.begin(), byColumn.end());
        for (size_t k = 0; k < n; ++k) {
            if (k == 0 || byColumn[k].first != columns.back()) {
                columns.push_back(byColumn[k].first);
                columnStart.push_back(k);
            }
        }
    }
    columnStart.push_back(n);
}

} // namespace

void spreadPlates(const std::vector<Plate>& plates, float height, float gap, PlateSpreadScratch& scratch,
                  std::vector<float>& lift) {
    const size_t n = plates.size();
    std::vector<size_t>& order = scratch.order;
    orderByHeight(plates, order);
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
    fileByColumn(order, scratch);
    const auto& byColumn = scratch.byColumn;
    const std::vector<int64_t>& columns = scratch.columns;
    const std::vector<size_t>& columnStart = scratch.columnStart;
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

std::vector<float> spreadPlates(const std::vector<Plate>& plates, float height, float gap) {
    PlateSpreadScratch scratch;
    std::vector<float> lift;
    spreadPlates(plates, height, gap, scratch, lift);
    return lift;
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
