#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <glm/glm.hpp>

#include <utility>
#include <vector>

namespace game {

// On a battle interface object that fills its canvas: marks the nearest `count` enemy ships that the
// player cannot see, those off the screen or in the margins the controls take (`safeInsets`), with a
// pointer at the edge of the margin-free area, in the ship's direction from the player's ship. Laid
// out when the interface is read (World::layOut), as the world stands then.
class EdgeMarkers final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "EdgeMarkers";
    static void describe(eng::Describer<EdgeMarkers>& d);

    int32_t count = 3;                                // markers at most
    glm::vec4 safeInsets{40.f, 300.f, 40.f, 160.f};   // screen margins kept for controls: left, right, bottom, top, canvas units
    float markerSize = 56.f;                          // a marker, canvas units across
    float headingStep = 15.f;                         // the pointer's picture turns in steps of this many degrees
    glm::vec4 color{1.f, 0.4f, 0.3f, 0.95f};          // the markers' tint

    void onFrame() override;
    void onLayout() override;

    const std::vector<eng::ObjectRef>& marked() const { return marked_; } // the ships marked as last laid out, nearest first
    const std::vector<eng::ObjectRef>& markers() const { return pool_; }  // the first marked().size() are shown

private:
    eng::GameObject* marker(size_t i);                // the i-th marker, made on first need

    std::vector<eng::ObjectRef> pool_;                // markers made so far, children of this object
    std::vector<eng::ObjectRef> marked_;              // ships marked as last laid out
    std::vector<std::pair<float, eng::ObjectRef>> hidden_; // the last layout's nearest hidden enemies: distance, ship
};

} // namespace game
