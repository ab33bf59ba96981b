#pragma once
#include "engine/render/camera.h"
#include "game/battle/skill_panel_placement.h"

#include <glm/glm.hpp>

namespace eng {
class World;
class Canvas;
} // namespace eng

namespace game {

// The battle as the screen shows it, for the interface that marks things on it: the main camera's
// projection worked out in canvas units (origin at the screen's bottom left, y up) of one canvas, for
// the view's present shape. Made afresh each frame; holds no reference past the call that made it.
class HudView {
public:
    // False when the world has no main camera with a Camera.
    bool measure(eng::World& world, const eng::Canvas& canvas);

    glm::vec2 screen() const { return screen_; } // the whole screen, canvas units
    // Where a world point lands, canvas units; points beyond the screen land beyond its edges, points
    // behind the camera far beyond the edge they lie past.
    glm::vec2 project(glm::vec3 world) const;
    // The screen less `insets` (left, right, bottom, top), canvas units.
    CanvasRect inset(glm::vec4 insets) const;

    // The point where the ray from `from` (inside `area`) along `dir` leaves `area`; `from` itself
    // when `dir` is zero.
    static glm::vec2 edgePoint(const CanvasRect& area, glm::vec2 from, glm::vec2 dir);
    static bool inside(const CanvasRect& area, glm::vec2 p) {
        return p.x >= area.min.x && p.x <= area.max.x && p.y >= area.min.y && p.y <= area.max.y;
    }

private:
    bool camera_ = false;                 // the world had a main camera when measured
    eng::ViewportProjection projection_;  // the main camera's, as it stood when measured
    float aspect_ = 16.f / 9.f;           // view width / height
    glm::vec2 screen_{1920.f, 1080.f};    // canvas units
};

} // namespace game
