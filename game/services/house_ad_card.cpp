/*
 * Counts frame time until the advert may be dismissed, then lets the button or Esc end it through
 * the house advert service.
 */
#include "game/services/house_ad_card.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/services/house_ad_service.h"

namespace game {

void HouseAdCard::describe(eng::Describer<HouseAdCard>& d) {
    d.field("closeButton", &HouseAdCard::closeButton);
    d.field("closeDelay", &HouseAdCard::closeDelay);
    d.op("Close", &HouseAdCard::Close);
}

void HouseAdCard::onCreate() {
    // A delay of zero or less is closable at once, so the button starts visible.
    if (eng::GameObject* b = closeButton.get()) b->setActive(closable());
}

void HouseAdCard::onFrame() {
    if (closable()) {
        // Esc does what the close button does, for a player at the keyboard.
        if (world().input().keyPressedThisFrame("escape")) Close();
        // The timer stops here, so the activation below runs once, on the frame that reaches the
        // delay.
        return;
    }
    timer += world().time().frame;
    if (!closable()) return;
    if (eng::GameObject* b = closeButton.get()) b->setActive(true);
}

void HouseAdCard::Close() {
    if (!closable()) return;
    if (HouseAdService* ads = world().service<HouseAdService>()) {
        // The service destroys the card itself and queues the closed notification.
        ads->cardClosed(objectRef());
        return;
    }
    world().destroy(objectRef());
}

} // namespace game
