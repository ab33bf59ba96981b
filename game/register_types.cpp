#include "game/register_types.h"

#include "game/battle/ai.h"
#include "game/battle/bullet.h"
#include "game/battle/camera_movement.h"
#include "game/battle/cannons.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"
#include "game/battle/info_bar.h"
#include "game/battle/on_cannon.h"
#include "game/battle/on_island_bullet_destroy.h"
#include "game/battle/on_model_ship.h"
#include "game/battle/set_ship_settings.h"
#include "game/battle/set_ship_settings_bot.h"
#include "game/battle/set_ship_settings_tutorial.h"
#include "game/hangar/reward_scene.h"

namespace game {

void registerGameTypes(eng::TypeRegistry& r) {
    r.add<GameManager>();
    r.add<Controll>();
    r.add<OnModelShip>();
    r.add<SetShipSettings>();
    r.add<SetShipSettingsBot>();
    r.add<SetShipSettingsTutorial>();
    r.add<Cannons>();
    r.add<OnCannon>();
    r.add<Bullet>();
    r.add<OnIslandBulletDestroy>();
    r.add<InfoBar>();
    r.add<CameraMovement>();
    r.add<AI>();
    r.add<RewardScene>();
}

} // namespace game
