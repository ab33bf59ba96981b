#include "game/battle/hud_view.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/ui_layout.h"
#include "engine/ui/widgets.h"

#include <algorithm>
#include <limits>

namespace game {

bool HudView::measure(eng::World& world, const eng::Canvas& canvas) {
    const eng::GameObject* cam = world.mainCamera().get();
    const eng::Camera* camera = cam ? cam->getComponent<eng::Camera>() : nullptr;
    camera_ = camera != nullptr;
    if (!camera) return false;
    aspect_ = world.config().viewAspect;
    projection_ = camera->projection(aspect_);
    // Canvas units depend only on the view's shape: measure a window of that shape.
    const glm::vec2 window{aspect_ * canvas.referenceResolution.y, canvas.referenceResolution.y};
    screen_ = window / eng::UiLayout::scaleFor(canvas, window);
    return true;
}

glm::vec2 HudView::project(glm::vec3 world) const {
    if (!camera_) return 0.5f * screen_;
    // A point behind the camera (the sea just below a camera tilted down) lands far beyond the edge
    // its offset across and up the view says: the projection holds its depth at a tiny positive value.
    const glm::vec3 v = projection_.point(world);
    return glm::vec2(v.x, v.y) * screen_;
}

CanvasRect HudView::inset(glm::vec4 insets) const {
    CanvasRect r{{insets.x, insets.z}, {screen_.x - insets.y, screen_.y - insets.w}};
    // Insets wider than the screen (a narrow portrait window) leave the centre line rather than nothing.
    if (r.min.x > r.max.x) r.min.x = r.max.x = 0.5f * screen_.x;
    if (r.min.y > r.max.y) r.min.y = r.max.y = 0.5f * screen_.y;
    return r;
}

glm::vec2 HudView::edgePoint(const CanvasRect& area, glm::vec2 from, glm::vec2 dir) {
    float t = std::numeric_limits<float>::max();
    // The nearest of the four edges the ray crosses going forward.
    if (dir.x > 0.f) t = std::min(t, (area.max.x - from.x) / dir.x);
    if (dir.x < 0.f) t = std::min(t, (area.min.x - from.x) / dir.x);
    if (dir.y > 0.f) t = std::min(t, (area.max.y - from.y) / dir.y);
    if (dir.y < 0.f) t = std::min(t, (area.min.y - from.y) / dir.y);
    if (t == std::numeric_limits<float>::max()) return from;
    const glm::vec2 p = from + std::max(t, 0.f) * dir;
    return glm::clamp(p, area.min, area.max);
}

} // namespace game
