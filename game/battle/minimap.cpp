/*
 * Turns the match state into a player-centred map in two steps. Each frame records the player's
 * position while that ship exists and asks the world for a layout. The layout then works out the
 * rim and scale, places both rings around the world origin and gives the nearest rivals pooled
 * dots. mapPoint and placeRing read the stored scale, and mapPoint the rim too, so both values
 * must be set before the placing starts.
 */
#include "game/battle/minimap.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/battle/game_manager.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace game {

void Minimap::describe(eng::Describer<Minimap>& d) {
    d.field("zoneRing", &Minimap::zoneRing);
    d.field("nextRing", &Minimap::nextRing);
    d.field("playerDot", &Minimap::playerDot);
    d.field("nextSeconds", &Minimap::nextSeconds);
    d.field("rimShare", &Minimap::rimShare);
    d.field("minShown", &Minimap::minShown);
    d.field("dotSize", &Minimap::dotSize);
    d.field("maxDots", &Minimap::maxDots);
    d.field("enemyColor", &Minimap::enemyColor);
    d.field("unitsPerWorld", &Minimap::unitsPerWorld);
    d.field("nextRadius", &Minimap::nextRadius);
}

glm::vec2 Minimap::mapPoint(glm::vec3 p, glm::vec3 centre) const {
    glm::vec2 m = glm::vec2(p.x - centre.x, p.z - centre.z) * unitsPerWorld;
    const float len = glm::length(m);
    if (len > rim && len > 0.f) m *= rim / len; // beyond the rim: on it, in its direction
    return m;
}

// Grows the pool until index i exists, then hands back the pooled object. Sprite, size and colour
// are set only at creation, so a later change of dotSize or enemyColor does not reach dots already
// made. Null means no object could be had, and the layout stops adding dots there.
eng::GameObject* Minimap::dot(size_t i) {
    while (dotPool.size() <= i) {
        const eng::ObjectRef made = world().createObject("MapDot", objectRef());
        eng::GameObject* g = made.get();
        if (!g) return nullptr;
        auto* rect = g->addComponent<eng::UiRect>();
        rect->size = glm::vec2(dotSize);
        auto* image = g->addComponent<eng::Image>();
        image->sprite.name = "dot";
        image->color = enemyColor;
        dotPool.push_back(made);
    }
    return dotPool[i].get();
}

void Minimap::placeRing(eng::GameObject* ring, glm::vec2 at, float radius) const {
    if (!ring) return;
    ring->transform().setLocalPosition({at.x, at.y, 0.f});
    if (auto* rect = ring->getComponent<eng::UiRect>()) rect->size = glm::vec2(2.f * radius * unitsPerWorld);
}

// Where the player's ship is, every frame, so that a map first read after it went down is centred
// where it sank; the rest waits for a read.
void Minimap::onFrame() {
    const auto* gm = GameManager::find(world(), manager_);
    if (const eng::GameObject* player = gm ? gm->Character.get() : nullptr) lastCentre = player->transform().position();
    world().oweLayout(*this);
}

void Minimap::onLayout() {
    eng::World& w = world();
    const auto* gm = GameManager::find(w, manager_);
    const eng::GameObject* player = gm ? gm->Character.get() : nullptr;
    const auto* own = getComponent<eng::UiRect>();
    if (!gm || !own) return;
    // After the player's ship sinks the map stays centred where it went down.
    const glm::vec3 centre = player ? player->transform().position() : lastCentre;

    const float zone = std::max(gm->zoneRadial, 0.f);
    rim = 0.5f * std::min(own->size.x, own->size.y) * std::clamp(rimShare, 0.f, 1.f);
    const float farEdge = glm::length(glm::vec2(centre.x, centre.z)) + zone;
    // The zone is centred on the world origin, so its far edge lies at the player's distance from
    // there plus the radius. With a rim of 92, a player 30 out and a zone of 100, the scale is 92
    // / 130, about 0.71. The floor of 1 keeps the divisor above zero.
    unitsPerWorld = rim / std::max({farEdge, minShown, 1.f});
    const bool shrinking = gm->zoneRadial > gm->minRadial;
    // A zone of 100 shrinking by 1 per second gives 70 after 30 seconds, or 80 if minRadial is 80.
    nextRadius = shrinking ? std::max(gm->zoneRadial - std::max(gm->speedZone, 0.f) * nextSeconds, gm->minRadial)
                           : zone;
    nextRadius = std::max(nextRadius, 0.f);

    const glm::vec2 origin = mapPoint(glm::vec3(0.f), centre);
    placeRing(zoneRing.get(), origin, zone);
    placeRing(nextRing.get(), origin, nextRadius);
    if (eng::GameObject* p = playerDot.get()) p->setActive(player != nullptr);

    // The nearest `maxDots` rivals (a match has seven; a fleet of hundreds would bury the map).
    std::vector<std::pair<float, const eng::GameObject*>> rivals;
    for (const eng::ObjectRef& ref : w.findAllWithTag("Player"))
        if (const eng::GameObject* ship = ref.get(); ship && ship != player)
            rivals.emplace_back(glm::length(ship->transform().position() - centre), ship);
    // A negative maxDots becomes 0 before the cast, which would otherwise wrap it to a huge count.
    const size_t wanted = std::min(rivals.size(), static_cast<size_t>(std::max(maxDots, 0)));
    // Only the first wanted entries need ordering; when every rival fits, the order makes no
    // difference.
    if (wanted < rivals.size())
        std::partial_sort(rivals.begin(), rivals.begin() + static_cast<std::ptrdiff_t>(wanted), rivals.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t n = 0;
    for (size_t i = 0; i < wanted; ++i) {
        eng::GameObject* d = dot(n);
        if (!d) break;
        const glm::vec2 at = mapPoint(rivals[i].second->transform().position(), centre);
        d->setActive(true);
        d->transform().setLocalPosition({at.x, at.y, 0.f});
        ++n;
    }
    shownDots = n;
    // Dots left over from a busier layout are hidden rather than destroyed, ready for reuse.
    for (size_t i = n; i < dotPool.size(); ++i)
        if (eng::GameObject* d = dotPool[i].get()) d->setActive(false);
}

} // namespace game
