#pragma once
// pickTarget's body (declared in fleet_index.h): a template, so the search's afloat test inlines.
#include "engine/core/game_object.h"

#include <algorithm>
#include <cmath>

namespace game {

inline constexpr float kTargetSquaredMargin = 1.001f; // slack on a squared-distance rejection, far above rounding

template <class Afloat>
size_t pickTarget(const std::vector<eng::ObjectRef>& ships, const eng::ObjectRef& self, glm::vec3 here, float tempDist,
                  float limit, const std::vector<uint32_t>* candidates, Afloat&& afloat) {
    float best = tempDist;
    size_t chosen = ships.size();
    const auto consider = [&](size_t i) {
        const eng::ObjectRef& e = ships[i];
        const eng::GameObject* g = e.get();
        if (!g || e == self) return;
        const glm::vec3 offset = g->transform().position() - here;
        const float squared = glm::dot(offset, offset);
        const float reach = std::min(best, limit);
        if (squared > reach * reach * kTargetSquaredMargin) return;
        if (!afloat(e)) return;
        const float d = std::sqrt(squared);
        // Strictly nearer wins, so between equal distances the earlier ship in the list stays.
        if (d < best && d < limit) {
            chosen = i;
            best = d;
        }
    };
    if (candidates) {
        for (const uint32_t i : *candidates) consider(i);
    } else {
        for (size_t i = 0; i < ships.size(); ++i) consider(i);
    }
    return chosen;
}

} // namespace game
