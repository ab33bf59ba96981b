#include "game/hangar/overlay_canvas.h"

#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/battle/game_manager.h"

namespace game {

void OverlayCanvas::describe(eng::Describer<OverlayCanvas>& d) {
    d.field("MenuPlane", &OverlayCanvas::MenuPlane);
    d.field("menuTemplate", &OverlayCanvas::menuTemplate);
    d.field("menuPlane", &OverlayCanvas::menuPlane);
    d.op("ButtonPress", &OverlayCanvas::ButtonPress);
}

void OverlayCanvas::onFirstFrame() {
    if (eng::GameObject* plane = MenuPlane.get()) plane->setActive(false);
}

void OverlayCanvas::onFrame() {
    if (!world().input().keyPressedThisFrame("escape")) return;
    ButtonPress(menuPlane ? "ButtonClose" : "ButtonHome");
}

void OverlayCanvas::ButtonPress(const std::string& str) {
    // Independent tests on the exact name; any other name does nothing.
    if (str == "ButtonHome") openMenu();
    if (str == "ButtonClose") closeMenu();
    if (str == "ButtonExit") leaveMatch();
}

void OverlayCanvas::openMenu() {
    eng::World& w = world();
    eng::GameObject* plane = MenuPlane.get();
    if (!plane) return;
    plane->setActive(true);
    const eng::Transform& pt = plane->transform();
    const glm::vec3 position = pt.position();
    const glm::quat rotation = pt.rotation();
    const glm::vec3 localPosition = pt.localPosition();
    const glm::vec3 localScale = pt.localScale();

    const eng::ObjectRef copy = w.instantiate(menuTemplate, position, rotation, transform().parent());
    if (eng::GameObject* c = copy.get()) {
        c->transform().setLocalPosition(localPosition);
        c->transform().setLocalScale(localScale);
        c->setActive(true);
        bindButtons(*c);
        menuPlane = copy;
    }
    if (eng::GameObject* again = MenuPlane.get()) again->setActive(false);
}

void OverlayCanvas::closeMenu() {
    if (eng::GameObject* plane = MenuPlane.get()) plane->setActive(false);
    world().destroy(menuPlane); // only the newest copy; an older one stays until the scene goes
}

void OverlayCanvas::leaveMatch() {
    GameManager* gm = world().findComponent<GameManager>("GameManager");
    if (!gm) return;
    gm->leave = 1;
    gm->timerEnd = kLeaveCountdown;
}

void OverlayCanvas::bindButtons(eng::GameObject& copy) {
    // A template cannot point outside itself, so its overlay buttons arrive without a target.
    for (eng::Button* b : copy.getComponentsInChildren<eng::Button>())
        if (b->component == kTypeName) b->target = objectRef();
}

} // namespace game
