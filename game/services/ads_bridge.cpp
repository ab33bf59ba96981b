/*
 * Forwards each enable to the world's claimed AdsManager, looked up afresh and never cached.
 */
#include "game/services/ads_bridge.h"

#include "engine/core/world.h"
#include "game/services/ads_manager.h"

namespace game {

void adsBridge::describe(eng::Describer<adsBridge>&) {}

void adsBridge::onEnable() {
    if (AdsManager* manager = AdsManager::instance(world())) manager->showInter();
}

} // namespace game
