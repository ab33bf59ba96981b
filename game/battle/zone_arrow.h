#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <glm/glm.hpp>

namespace game {

// On a battle interface object that fills its canvas: while the player's ship is outside the danger
// zone, or its shrinking edge will reach the ship within `aheadSeconds`, shows the child `arrow`
// pointing from the ship toward the zone's centre (the nearest way to safety): on the nearest water
// that stays safe that long when it is in view, else at the edge of the margin-free part of the
// screen. Hidden while the ship is safely inside or gone. Laid out when the interface is read
// (World::layOut), as the world stands then.
class ZoneArrow final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "ZoneArrow";
    static void describe(eng::Describer<ZoneArrow>& d);

    eng::ObjectRef arrow;                              // the pointer image, a child of this object
    float aheadSeconds = 8.f;                          // warn this long before the edge reaches the ship, seconds
    glm::vec4 safeInsets{40.f, 300.f, 40.f, 160.f};    // screen margins kept for controls: left, right, bottom, top, canvas units
    float headingStep = 15.f;                          // the pointer's picture turns in steps of this many degrees
    glm::vec4 outsideColor{1.f, 0.25f, 0.2f, 1.f};     // the pointer while the ship takes zone damage
    glm::vec4 aheadColor{1.f, 0.8f, 0.15f, 1.f};       // the pointer while the edge is closing on the ship
    bool shown = false;                                // the pointer is up, as last laid out
    bool outside = false;                              // the ship is beyond the zone's edge, as last laid out
    glm::vec2 pointing{0.f};                           // screen direction of the pointer, unit length (y up)

    void onFrame() override;
    void onLayout() override;

private:
    void hide();
};

// The picture name of a pointer heading `degrees` clockwise from screen up, rounded to `step` degrees:
// "pointer0" .. "pointer345" for steps of 15.
std::string pointerSprite(float degrees, float step);
// Degrees clockwise from screen up of screen direction `dir` (y up).
float screenHeading(glm::vec2 dir);

} // namespace game
