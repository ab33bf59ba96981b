/*
 * Hands the game's behaviour classes to the engine's type registry, one add call per class, so
 * that scene content can refer to them. Nothing is created or run here. The class is given as a
 * template argument, so its full definition must be included above, and a renamed or removed class
 * stops the build at its line. A forgotten line does not: the code still compiles, and the type is
 * simply unknown to the registry.
 */
#include "game/register_types.h"

#include "game/battle/ai.h"
#include "game/battle/box_respawn.h"
#include "game/battle/bullet.h"
#include "game/battle/camera_movement.h"
#include "game/battle/camera_shake.h"
#include "game/battle/combat_feedback.h"
#include "game/battle/damage_number.h"
#include "game/battle/feedback_banner.h"
#include "game/battle/hit_flash.h"
#include "game/battle/cannons.h"
#include "game/battle/controll.h"
#include "game/battle/edge_markers.h"
#include "game/battle/enemy_arrow.h"
#include "game/battle/game_manager.h"
#include "game/battle/hp_respawn.h"
#include "game/battle/info_bar.h"
#include "game/battle/info_plane.h"
#include "game/battle/info_text.h"
#include "game/battle/level_progress.h"
#include "game/battle/minimap.h"
#include "game/battle/on_cannon.h"
#include "game/battle/on_island_bullet_destroy.h"
#include "game/battle/on_model_ship.h"
#include "game/battle/plate_spread.h"
#include "game/battle/set_ship_settings.h"
#include "game/battle/set_ship_settings_bot.h"
#include "game/battle/set_ship_settings_tutorial.h"
#include "game/battle/skill_panel.h"
#include "game/battle/skill_panel_placement.h"
#include "game/battle/skill_random.h"
#include "game/battle/zone_arrow.h"
#include "game/battle/zone_warning.h"
#include "game/hangar/button_buy.h"
#include "game/hangar/button_upgrade.h"
#include "game/hangar/character_icon.h"
#include "game/hangar/fill_grid.h"
#include "game/hangar/hull_preview.h"
#include "game/hangar/menu_manager.h"
#include "game/hangar/mini_tutor.h"
#include "game/hangar/on_button_upgrade.h"
#include "game/hangar/on_grid_button.h"
#include "game/hangar/overlay_canvas.h"
#include "game/hangar/reward_scene.h"
#include "game/hangar/tutorial_menu.h"
#include "game/hangar/upgrade_window.h"
#include "game/presentation/del_parent_null.h"
#include "game/presentation/new_line_text.h"
#include "game/presentation/on_text_layer.h"
#include "game/presentation/pos_to_pos.h"
#include "game/presentation/remove_render.h"
#include "game/presentation/rotate.h"
#include "game/presentation/sound_volumes.h"
#include "game/presentation/tile_move.h"
#include "game/presentation/translate_languages.h"
#include "game/presentation/translate_text.h"
#include "game/services/ads_bridge.h"
#include "game/services/advert_break.h"
#include "game/services/ads_manager.h"
#include "game/services/house_ad_card.h"
#include "game/services/house_ad_runner.h"
#include "game/profile/save_notice.h"
#include "game/services/metrica.h"
#include "game/tutorial/tutorial_manager.h"

namespace game {

// To add a behaviour, include its header and add a line here. The behaviour classes carry a static
// kTypeName and a static describe() that lists what content may set or call: Rotate offers the one
// field RotVector3, SoundVolumes seven fields and six operations, and TileMove nothing beyond its
// name.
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
    r.add<EnemyArrow>();
    r.add<ZoneArrow>();
    r.add<ZoneWarning>();
    r.add<Minimap>();
    r.add<EdgeMarkers>();
    r.add<PlateSpread>();
    r.add<LevelProgress>();
    r.add<InfoPlane>();
    r.add<InfoText>();
    r.add<BoxRespawn>();
    r.add<HpRespawn>();
    r.add<SkillPanel>();
    r.add<SkillPanelPlacement>();
    r.add<SkillRandom>();
    r.add<CameraMovement>();
    r.add<CameraShake>();
    r.add<CombatFeedback>();
    r.add<DamageNumber>();
    r.add<FeedbackBanner>();
    r.add<HitFlash>();
    r.add<AI>();
    // The hangar's types start here and run down to TutorialMenu; TutorialManager, after them,
    // comes from the tutorial folder.
    r.add<RewardScene>();
    r.add<MenuManager>();
    r.add<FillGrid>();
    r.add<OnGridButton>();
    r.add<ButtonBuy>();
    r.add<HullPreview>();
    r.add<CharacterIcon>();
    r.add<ButtonUpgrade>();
    r.add<UpgradeWindow>();
    r.add<OnButtonUpgrade>();
    r.add<MiniTutor>();
    r.add<OverlayCanvas>();
    r.add<TutorialMenu>();
    r.add<TutorialManager>();
    r.add<TileMove>();
    r.add<Rotate>();
    r.add<SoundVolumes>();
    r.add<PosToPos>();
    r.add<DelParentNull>();
    // The lower-case class names are deliberate to keep: C++ tells them apart by case, and
    // removeRender, translateLanguages and translateText repeat the same spelling in kTypeName.
    r.add<removeRender>();
    r.add<OnTextLayer>();
    r.add<newLineText>();
    r.add<translateLanguages>();
    // Registered beside translateLanguages, not in place of it: this one reads the text table by
    // key, the other carries its translations in its own fields.
    r.add<translateText>();
    r.add<Metrica>();
    r.add<SaveNotice>();
    // AdService and InterstitialAd have no line here because they are not behaviours; the service
    // is reached through the world instead.
    r.add<AdsManager>();
    r.add<adsBridge>();
    r.add<AdvertBreak>();
    r.add<HouseAdCard>();
    r.add<HouseAdRunner>();
}

} // namespace game
