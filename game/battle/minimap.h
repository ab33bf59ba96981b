#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <glm/glm.hpp>

#include <vector>

namespace game {

// On the battle's small map (an image with a UiRect): the player's ship at the centre, every other
// ship (the nearest `maxDots`) as a dot, the danger zone's circle and the circle it will have shrunk to `nextSeconds` from
// now, north (world +z) up. The scale follows the match so the whole zone always fits: the map's rim
// is `rimShare` of its half size away from the centre and stands for the distance to the zone's far
// edge, never less than `minShown` world units. Ships beyond the rim sit on it. Laid out when the
// interface is read (World::layOut), as the world stands then.
class Minimap final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "Minimap";
    static void describe(eng::Describer<Minimap>& d);

    eng::ObjectRef zoneRing;                        // the zone's circle, an image child
    eng::ObjectRef nextRing;                        // the circle of the zone `nextSeconds` from now, an image child
    eng::ObjectRef playerDot;                       // the player's dot, at the centre, an image child
    float nextSeconds = 30.f;                       // how far ahead the next circle looks, seconds
    float rimShare = 0.92f;                         // the rim's share of the map's half size
    float minShown = 40.f;                          // world units the rim stands for at least
    float dotSize = 16.f;                           // a ship's dot, canvas units across
    int32_t maxDots = 32;                           // dots at most: the nearest rivals
    glm::vec4 enemyColor{1.f, 0.35f, 0.3f, 1.f};    // the other ships' dots
    float unitsPerWorld = 0.f;                      // canvas units per world unit as last laid out
    float nextRadius = 0.f;                         // world radius of the next circle as last laid out

    void onFrame() override;
    void onLayout() override;

    // The map position (canvas units from the map's centre) of world point `p`; the player at `centre`.
    glm::vec2 mapPoint(glm::vec3 p, glm::vec3 centre) const;
    size_t dotsShown() const { return shownDots; }
    const std::vector<eng::ObjectRef>& dots() const { return dotPool; } // the first dotsShown() are in use

private:
    eng::GameObject* dot(size_t i);                 // the i-th enemy dot, made on first need
    void placeRing(eng::GameObject* ring, glm::vec2 at, float radius) const;

    std::vector<eng::ObjectRef> dotPool;            // enemy dots made so far, children of this object
    eng::ObjectRef manager_;                        // the match manager's object as last found (GameManager::find)
    size_t shownDots = 0;                           // dots in use as last laid out
    float rim = 0.f;                                // canvas units from the centre to the rim
    glm::vec3 lastCentre{0.f};                      // the player's ship when last seen, world units
};

} // namespace game
