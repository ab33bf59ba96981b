#include "game/hangar/overlay_canvas.h"

#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/battle/game_manager.h"
#include "game/presentation/tr.h"
#include "game/tutorial/tutorial_manager.h"

#include <algorithm>

namespace game {

void OverlayCanvas::describe(eng::Describer<OverlayCanvas>& d) {
    d.field("MenuPlane", &OverlayCanvas::MenuPlane);
    d.field("menuTemplate", &OverlayCanvas::menuTemplate);
    d.field("pauses", &OverlayCanvas::pauses);
    d.field("exitCaption", &OverlayCanvas::exitCaption);
    d.field("menuPlane", &OverlayCanvas::menuPlane);
    d.field("openCopies", &OverlayCanvas::openCopies);
    d.field("pausing", &OverlayCanvas::pausing);
    d.op("ButtonPress", &OverlayCanvas::ButtonPress);
}

void OverlayCanvas::onFirstFrame() {
    if (eng::GameObject* plane = MenuPlane.get()) plane->setActive(false);
}

void OverlayCanvas::onFrame() {
    // A copy taken away by other means (the console, say) must not leave the match paused.
    followShownMenus();
    // Esc, and the gamepad's Start, which the input layer hands on as Esc.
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
        relabelExit(*c);
        menuPlane = copy;
        openCopies.push_back(copy);
    }
    if (eng::GameObject* again = MenuPlane.get()) again->setActive(false);
    followShownMenus();
}

void OverlayCanvas::closeMenu() {
    if (eng::GameObject* plane = MenuPlane.get()) plane->setActive(false);
    world().destroy(menuPlane); // only the newest copy; an older one stays until the scene goes
    followShownMenus();
}

void OverlayCanvas::followShownMenus() {
    std::erase_if(openCopies, [](const eng::ObjectRef& c) { return !c; });
    // Only a pause this overlay made is ended here.
    const bool open = pauses && !openCopies.empty();
    if (open != pausing) {
        world().setPaused(open);
        pausing = open;
    }
}

void OverlayCanvas::leaveMatch() {
    GameManager* gm = world().findComponent<GameManager>("GameManager");
    if (!gm) return;
    // Leaving closes the menu and ends the pause: the match manager must run its next step to save
    // the result and load the result screen.
    for (const eng::ObjectRef& c : openCopies) world().destroy(c);
    followShownMenus();
    gm->leave = 1;
    gm->timerEnd = kLeaveCountdown;
    // The tutorial match does not end through the match manager: its own way out takes over.
    if (gm->Tutorial)
        if (auto* tutorial = world().findComponent<TutorialManager>("TutorialManager")) tutorial->Leave();
}

void OverlayCanvas::bindButtons(eng::GameObject& copy) {
    // A template cannot point outside itself, so its overlay buttons arrive without a target.
    for (eng::Button* b : copy.getComponentsInChildren<eng::Button>())
        if (b->component == kTypeName) b->target = objectRef();
}

void OverlayCanvas::relabelExit(eng::GameObject& copy) const {
    if (exitCaption.empty()) return;
    if (eng::GameObject* caption = copy.findPath("ButtonExit/ButtonExitCaption").get())
        if (auto* label = caption->getComponent<eng::Label>()) label->text = tr(world(), exitCaption);
}

} // namespace game
