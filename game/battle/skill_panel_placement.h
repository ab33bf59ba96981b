#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <glm/glm.hpp>

namespace game {

// A rectangle in canvas units, origin at the screen's bottom left, y up.
struct CanvasRect {
    glm::vec2 min{0.f}; // lower left corner
    glm::vec2 max{0.f}; // upper right corner
    bool intersects(const CanvasRect& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

// Where the level-up panel goes: a band along the top or bottom edge, whichever leaves more room
// beside the player's ship and its bar, shrunk until it clears both.
struct PanelPlace {
    bool top = true;   // along the top edge; else the bottom
    float scale = 1.f; // of the panel's own size
};

// `screen`: the canvas size in units; `keepClear`: the ship and its bar with their clearance;
// `panel`: the panel's own size; `margin`: gap to the screen edge; `maxHeightShare`: the largest
// share of the screen's height the panel may take.
PanelPlace placePanel(glm::vec2 screen, const CanvasRect& keepClear, glm::vec2 panel, float margin,
                      float maxHeightShare);

// On the root of the level-up panel: keeps the panel (its child `panel`) at the screen edge away from
// the player's ship and bar, every frame, since the ship sails on while the panel is open.
class SkillPanelPlacement final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "SkillPanelPlacement";
    static void describe(eng::Describer<SkillPanelPlacement>& d);

    eng::ObjectRef panel;               // the panel with the cards, a child of this root
    float margin = 24.f;                // gap to the screen edge, canvas units
    float clearance = 16.f;             // kept free around the ship and its bar, canvas units
    float maxHeightShare = 0.45f;       // the panel's height at most this share of the screen's
    glm::vec3 hullMin{-3.f, 0.f, -6.f}; // the hull's box around the ship's position, world units
    glm::vec3 hullMax{3.f, 4.f, 6.f};
    glm::vec3 barMin{-5.f, 4.4f, 0.2f}; // the bar's box around the bar's position (names included)
    glm::vec3 barMax{5.f, 6.6f, 2.6f};

    void onCreate() override;
    void onFrame() override;

    // What must stay clear (the ship and bar, with clearance) and the screen, in canvas units; false
    // when there is no ship, camera or canvas to measure against.
    bool keepClear(CanvasRect& rect, glm::vec2& screen) const;

private:
    void place();
};

} // namespace game
