#include "game/battle/edge_markers.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/battle/game_manager.h"
#include "game/battle/hud_view.h"
#include "game/battle/zone_arrow.h"

#include <algorithm>
#include <utility>

namespace game {

void EdgeMarkers::describe(eng::Describer<EdgeMarkers>& d) {
    d.field("count", &EdgeMarkers::count);
    d.field("safeInsets", &EdgeMarkers::safeInsets);
    d.field("markerSize", &EdgeMarkers::markerSize);
    d.field("headingStep", &EdgeMarkers::headingStep);
    d.field("color", &EdgeMarkers::color);
}

eng::GameObject* EdgeMarkers::marker(size_t i) {
    while (pool_.size() <= i) {
        const eng::ObjectRef made = world().createObject("EdgeMarker", objectRef());
        eng::GameObject* g = made.get();
        if (!g) return nullptr;
        auto* rect = g->addComponent<eng::UiRect>();
        rect->anchor = glm::vec2(0.f);
        rect->size = glm::vec2(markerSize);
        g->addComponent<eng::Image>()->color = color;
        pool_.push_back(made);
    }
    return pool_[i].get();
}

void EdgeMarkers::onFrame() { world().oweLayout(*this); }

void EdgeMarkers::onLayout() {
    marked_.clear();
    eng::World& w = world();
    const auto* gm = w.findComponent<GameManager>("GameManager");
    const eng::GameObject* player = gm ? gm->Character.get() : nullptr;
    const eng::GameObject* root = transform().parent().get();
    const auto* canvas = root ? root->getComponent<eng::Canvas>() : nullptr;
    HudView view;
    if (player && canvas && view.measure(w, *canvas)) {
        const CanvasRect area = view.inset(safeInsets);
        const glm::vec3 own = player->transform().position();
        // The nearest `count` hidden enemies, nearest first (creation order breaks ties, so the choice
        // is steady): an insertion sort, stable like the library's, of only as many as can be marked,
        // so that a fleet of a thousand costs a thousand short insertions, not a sort of all of them.
        // A ship goes in while fewer than `count` seen so far are as near as it is.
        const size_t keep = static_cast<size_t>(std::max(count, 0));
        std::vector<std::pair<float, eng::ObjectRef>>& hidden = hidden_;
        hidden.clear();
        for (const eng::ObjectRef& ref : w.findAllWithTag("Player")) {
            const eng::GameObject* ship = ref.get();
            if (!ship || ship == player) continue;
            if (HudView::inside(area, view.project(ship->transform().position()))) continue;
            const float distance = glm::length(ship->transform().position() - own);
            if (hidden.size() == keep && (keep == 0 || !(distance < hidden.back().first))) continue;
            if (hidden.size() == keep) hidden.pop_back();
            hidden.emplace_back(distance, ref);
            for (size_t k = hidden.size() - 1; k > 0 && hidden[k].first < hidden[k - 1].first; --k)
                std::swap(hidden[k], hidden[k - 1]);
        }
        const size_t n = hidden.size();
        const glm::vec2 from = glm::clamp(view.project(own), area.min, area.max);
        for (size_t i = 0; i < n; ++i) {
            const eng::GameObject* ship = hidden[i].second.get();
            const glm::vec2 dir = view.project(ship->transform().position()) - from;
            if (glm::length(dir) < 1e-3f) continue; // straight under the player's ship: no direction to give
            eng::GameObject* m = marker(marked_.size());
            if (!m) break;
            const glm::vec2 pointing = glm::normalize(dir);
            // The marker's middle sits half its size inside the edge, so all of it shows.
            const glm::vec2 at = HudView::edgePoint(area, from, pointing) - pointing * (0.5f * markerSize);
            m->setActive(true);
            m->transform().setLocalPosition({at.x, at.y, 0.f});
            if (auto* image = m->getComponent<eng::Image>())
                image->sprite.name = pointerSprite(screenHeading(pointing), headingStep);
            marked_.push_back(hidden[i].second);
        }
    }
    for (size_t i = marked_.size(); i < pool_.size(); ++i)
        if (eng::GameObject* m = pool_[i].get()) m->setActive(false);
}

} // namespace game
