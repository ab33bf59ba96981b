/*
 * Passes the frame time to the house advert service's tick; without a service the frame does
 * nothing.
 */
#include "game/services/house_ad_runner.h"

#include "engine/core/world.h"
#include "game/services/house_ad_service.h"

namespace game {

void HouseAdRunner::describe(eng::Describer<HouseAdRunner>&) {}

void HouseAdRunner::onFrame() {
    if (HouseAdService* ads = world().service<HouseAdService>()) ads->tick(world().time().frame);
}

} // namespace game
