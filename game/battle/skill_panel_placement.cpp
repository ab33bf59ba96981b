#include "game/battle/skill_panel_placement.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/ui_layout.h"
#include "engine/ui/widgets.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"

#include <algorithm>
#include <array>
#include <limits>

namespace game {

namespace {

constexpr float kMinScale = 0.2f; // below this the cards cannot be read; the panel stays at least this big

// The screen's size in canvas units: it depends only on the view's shape, since the canvas scale is
// a blend of the width and height ratios.
glm::vec2 canvasUnits(const eng::Canvas& canvas, float aspect) {
    const glm::vec2 window{aspect * canvas.referenceResolution.y, canvas.referenceResolution.y};
    return window / eng::UiLayout::canvasScale(canvas.referenceResolution, canvas.matchWidthOrHeight, window);
}

// The screen rectangle, in canvas units, of a world box around `origin`; grows `into`.
void addBox(const eng::Camera& camera, float aspect, glm::vec2 screen, glm::vec3 origin, glm::vec3 lo,
            glm::vec3 hi, CanvasRect& into) {
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
        const glm::vec3 v = camera.viewportPoint(origin + p, aspect);
        if (v.z <= 0.f) continue; // behind the camera: not on screen
        const glm::vec2 c = glm::vec2(v) * screen;
        into.min = glm::min(into.min, c);
        into.max = glm::max(into.max, c);
    }
}

} // namespace

PanelPlace placePanel(glm::vec2 screen, const CanvasRect& keepClear, glm::vec2 panel, float margin,
                      float maxHeightShare) {
    const float above = screen.y - std::max(keepClear.max.y, 0.f) - margin; // room between the edge and the ship
    const float below = std::min(keepClear.min.y, screen.y) - margin;
    PanelPlace place;
    place.top = above >= below;
    const float room = std::max(place.top ? above : below, 0.f);
    if (panel.x <= 0.f || panel.y <= 0.f) return place;
    const float fit = std::min({room / panel.y, maxHeightShare * screen.y / panel.y,
                                (screen.x - 2.f * margin) / panel.x, 1.f});
    place.scale = std::max(fit, kMinScale);
    return place;
}

void SkillPanelPlacement::describe(eng::Describer<SkillPanelPlacement>& d) {
    d.field("panel", &SkillPanelPlacement::panel);
    d.field("margin", &SkillPanelPlacement::margin);
    d.field("clearance", &SkillPanelPlacement::clearance);
    d.field("maxHeightShare", &SkillPanelPlacement::maxHeightShare);
    d.field("hullMin", &SkillPanelPlacement::hullMin);
    d.field("hullMax", &SkillPanelPlacement::hullMax);
    d.field("barMin", &SkillPanelPlacement::barMin);
    d.field("barMax", &SkillPanelPlacement::barMax);
}

// Placed at once, so the first frame drawn with the panel already leaves the ship in view.
void SkillPanelPlacement::onCreate() { place(); }
void SkillPanelPlacement::onFrame() { place(); }

bool SkillPanelPlacement::keepClear(CanvasRect& rect, glm::vec2& screen) const {
    eng::World& w = world();
    const eng::GameObject* parent = transform().parent().get();
    const auto* canvas = parent ? parent->getComponent<eng::Canvas>() : nullptr;
    const auto* gm = w.findComponent<GameManager>("GameManager");
    const eng::GameObject* ship = gm ? gm->Character.get() : nullptr;
    const eng::GameObject* cam = w.mainCamera().get();
    const auto* camera = cam ? cam->getComponent<eng::Camera>() : nullptr;
    if (!canvas || !ship || !camera) return false;
    const float aspect = w.config().viewAspect;
    screen = canvasUnits(*canvas, aspect);
    constexpr float kFar = std::numeric_limits<float>::max();
    rect = CanvasRect{glm::vec2(kFar), glm::vec2(-kFar)};
    addBox(*camera, aspect, screen, ship->transform().position(), hullMin, hullMax, rect);
    const auto* ctrl = ship->getComponent<Controll>();
    if (const eng::GameObject* bar = ctrl ? ctrl->infoBar.get() : nullptr)
        addBox(*camera, aspect, screen, bar->transform().position(), barMin, barMax, rect);
    if (rect.min.x > rect.max.x) return false; // nothing of the ship in front of the camera
    rect.min -= glm::vec2(clearance);
    rect.max += glm::vec2(clearance);
    return true;
}

void SkillPanelPlacement::place() {
    eng::GameObject* p = panel.get();
    auto* panelRect = p ? p->getComponent<eng::UiRect>() : nullptr;
    auto* ownRect = getComponent<eng::UiRect>();
    if (!panelRect || !ownRect) return;
    CanvasRect clear;
    glm::vec2 screen{0.f};
    if (!keepClear(clear, screen)) return; // nothing to keep clear of: the panel stays as made
    // The root covers the whole screen, so the panel's edge anchors are the screen's edges.
    ownRect->anchor = ownRect->pivot = glm::vec2(0.5f);
    ownRect->size = screen;
    const PanelPlace at = placePanel(screen, clear, panelRect->size, margin, maxHeightShare);
    const float edge = at.top ? 1.f : 0.f;
    panelRect->anchor = panelRect->pivot = glm::vec2(0.5f, edge);
    p->transform().setLocalPosition({0.f, at.top ? -margin : margin, 0.f});
    p->transform().setLocalScale({at.scale, at.scale, 1.f});
}

} // namespace game
