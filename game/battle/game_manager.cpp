#include "game/battle/game_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/battle/controll.h"
#include "game/battle/level_progress.h"
#include "game/battle/set_ship_settings.h"
#include "game/battle/set_ship_settings_bot.h"
#include "game/presentation/tr.h"
#include "game/services/metrica.h"
#include "game/profile/keys.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

GameManager* GameManager::find(eng::World& world, eng::ObjectRef& known) {
    if (eng::GameObject* g = known.get(); g && g->activeInHierarchy() && g->name() == kObjectName)
        if (auto* gm = g->getComponent<GameManager>()) return gm;
    known = world.find(kObjectName);
    eng::GameObject* g = known.get();
    return g ? g->getComponent<GameManager>() : nullptr;
}

namespace {

constexpr float kEndDelay = 2.5f;          // seconds from the end of a match to the result screen
constexpr float kEndStart = 0.01f;         // a timerEnd value that starts the end
constexpr float kExpPerLevel = 100.f;      // experience (after the gain factor) per level
constexpr float kGrandExp = 110.f;         // the debug flag's experience: always a level-up
const eng::Color kAutoOn{0.f, 1.f, 0.f, 1.f};    // automatic-fire button lit
const eng::Color kAutoOff{1.f, 0.25f, 0.f, 1.f}; // automatic-fire button dark

// Level names reported for the battle scenes; the tutorial "0" and anything else has none.
std::string levelNameOf(const std::string& scene) {
    if (scene == "1") return "ice";
    if (scene == "2") return "summer";
    if (scene == "3") return "storm";
    return {};
}

// Truncation toward zero that stays defined for values no int32 can hold.
int32_t truncToInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.f) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Counter + change without wrapping: the console (or any caller) may pass any 32-bit change.
int32_t saturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = int64_t{a} + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

BattleResult battleResult(int32_t place, int32_t leave, float timer) {
    BattleResult r;
    r.result = leave == 1 ? "leave" : place < 2 ? "win" : "lose";
    r.progress = place < 2 ? 100 : truncToInt(static_cast<float>(place) / -9.f * 100.f + 110.f);
    r.time = truncToInt(timer);
    return r;
}

void GameManager::describe(eng::Describer<GameManager>& d) {
    d.field("GameScene", &GameManager::GameScene);
    d.field("Tutorial", &GameManager::Tutorial);
    d.field("ShipController", &GameManager::ShipController);
    d.field("Effects", &GameManager::Effects);
    d.field("skinShip", &GameManager::skinShip);
    d.field("skinCapitan", &GameManager::skinCapitan);
    d.field("SkillPanel", &GameManager::SkillPanel);
    d.field("Character", &GameManager::Character);
    d.field("dangeonZone", &GameManager::dangeonZone);
    d.field("zone", &GameManager::zone);
    d.field("startRadial", &GameManager::startRadial);
    d.field("minRadial", &GameManager::minRadial);
    d.field("speedZone", &GameManager::speedZone);
    d.field("zoneRadial", &GameManager::zoneRadial);
    d.field("numerPlayers", &GameManager::numerPlayers);
    d.field("numerKills", &GameManager::numerKills);
    d.field("allPlayers", &GameManager::allPlayers);
    d.field("timerEnd", &GameManager::timerEnd);
    d.field("numBigShips", &GameManager::numBigShips);
    d.field("leave", &GameManager::leave);
    d.field("sinkingsByZone", &GameManager::sinkingsByZone);
    d.field("sinkingsByBots", &GameManager::sinkingsByBots);
    d.field("sinkingsByPlayer", &GameManager::sinkingsByPlayer);
    d.field("botStrengthStart", &GameManager::botStrengthStart);
    d.field("botStrengthMax", &GameManager::botStrengthMax);
    d.field("botStrengthBattles", &GameManager::botStrengthBattles);
    d.field("botReloadStart", &GameManager::botReloadStart);
    d.field("botReloadMin", &GameManager::botReloadMin);
    d.field("botReloadBattles", &GameManager::botReloadBattles);
    d.field("botExtraCannonBands", &GameManager::botExtraCannonBands);
    d.field("botBigShips", &GameManager::botBigShips);
    d.field("fierceHpFactor", &GameManager::fierceHpFactor);
    d.field("fierceDamageFactor", &GameManager::fierceDamageFactor);
    d.field("Canvas", &GameManager::Canvas);
    d.field("levelProgress", &GameManager::levelProgress);
    d.field("textLevel", &GameManager::textLevel);
    d.field("pivotEnemy", &GameManager::pivotEnemy);
    d.field("endStart", &GameManager::endStart);
    d.field("levelName", &GameManager::levelName);
    d.field("exp", &GameManager::exp);
    d.field("level", &GameManager::level);
    d.field("timer", &GameManager::timer);
    d.field("grandExp", &GameManager::grandExp);
    d.op("LevelFinish", &GameManager::LevelFinish);
    d.op("GetExp", &GameManager::GetExp);
    d.op("SetKills", &GameManager::SetKills);
    d.op("SetPlayers", &GameManager::SetPlayers);
    d.op("CheckAuto", &GameManager::CheckAuto);
    d.op("ButtonAutoAttack", &GameManager::ButtonAutoAttack);
    d.op("ButtonFire", &GameManager::ButtonFire);
}

void GameManager::onFirstFrame() {
    if (!GameScene) return;
    eng::World& w = world();
    levelProgress = w.find("levelProgress");
    textLevel = w.find("textLevel");
    showLevel(); // the scene's own "LEVEL 0" is English
    Canvas = w.find("Canvas");
    pivotEnemy = w.find("_PivotEnemy");
    levelName = levelNameOf(w.sceneName());

    if (w.sceneName() != "0") {
        // The tutorial is not a battle: only real battles count toward the bots' strength.
        const int32_t before = w.store().getInt(profile::keys::kLevelCount);
        const int32_t count = before < std::numeric_limits<int32_t>::max() ? before + 1 : before;
        w.store().setInt(profile::keys::kLevelCount, count);
        if (Metrica* metrica = w.findComponent<Metrica>("Analytics")) metrica->level_start(0, levelName, count);
    }

    zoneRadial = startRadial;
    if (!dangeonZone.empty()) zone = w.instantiate(dangeonZone, glm::vec3(0.f)); // the template's rotation

    Respawn();

    if (w.store().getInt(profile::keys::kExp) != 0) grandExp = 1;
}

void GameManager::Respawn() {
    eng::World& w = world();
    const std::vector<eng::ObjectRef> points = w.findAllWithTag("Respawn");
    const int32_t n = static_cast<int32_t>(std::min<size_t>(points.size(), std::numeric_limits<int32_t>::max()));
    std::vector<bool> used(static_cast<size_t>(n), false); // a point is used once its ship stands on it
    for (int32_t k = n; k >= 1; --k) {
        int32_t index = w.random().range(0, n);
        while (used[static_cast<size_t>(index)]) index = w.random().range(0, n);
        used[static_cast<size_t>(index)] = true;
        const eng::ObjectRef point = points[static_cast<size_t>(index)];

        const eng::ObjectRef ship = w.instantiate(ShipController, eng::positionOf(point));
        if (eng::GameObject* g = ship.get()) {
            // The player's ship comes first so every bot's loadout can be rolled around it.
            if (k == n) {
                Character = ship;
                g->addComponent<SetShipSettings>();
            } else {
                if (auto* c = g->getComponent<Controll>()) c->Bot = true;
                g->addComponent<SetShipSettingsBot>();
            }
        }
        w.destroy(point);
    }
    allPlayers = w.findAllWithTag("Player");
    SetPlayers(static_cast<int32_t>(std::min<size_t>(allPlayers.size(), std::numeric_limits<int32_t>::max())));
}

void GameManager::onFrame() {
    if (!GameScene) return;
    const float dt = world().time().frame;
    timer += dt;

    if (zoneRadial > minRadial) {
        // The last step may dip a little below minRadial; the zone simply stops there.
        zoneRadial -= dt * speedZone;
        const glm::vec3 scale(zoneRadial, 1.f, zoneRadial);
        if (eng::GameObject* z = zone.get()) z->transform().setLocalScale(scale);
        if (eng::GameObject* p = pivotEnemy.get()) p->transform().setLocalScale(scale);
    }

    if (numerPlayers <= 1 && !endStart) timerEnd = kEndStart;
    if (!(timerEnd > 0.f) || Tutorial) return;

    if (!endStart) LevelFinish("SaveParams");
    endStart = true;
    timerEnd += dt;
    if (timerEnd > kEndDelay) LevelFinish("EndScene");
}

GameManager::FinishReport GameManager::finishReport(int32_t place) const {
    FinishReport r;
    r.levelName = levelName;
    r.levelCount = world().store().getInt(profile::keys::kLevelCount);
    r.outcome = battleResult(place, leave, timer);
    return r;
}

void GameManager::LevelFinish(const std::string& stage) {
    eng::World& w = world();
    if (stage == "SaveParams") {
        // A sunk ship is no longer counted in numerPlayers, so a sunk player is at least second.
        const int32_t n = numerPlayers;
        const int32_t place = Character ? std::max(n, 1) : std::max(n, 2);
        w.store().setInt(profile::keys::kPlace, place);
        w.store().setInt(profile::keys::kKills, numerKills);
        // What the result screen needs to pay a left match by its length rather than by its place.
        w.store().setInt(profile::keys::kLeftMatch, leave == 1 ? 1 : 0);
        w.store().setInt(profile::keys::kMatchSeconds, std::max(truncToInt(timer), 0));
        Metrica* metrica = w.sceneName() != "0" ? w.findComponent<Metrica>("Analytics") : nullptr;
        if (metrica) {
            const FinishReport report = finishReport(place);
            metrica->level_finish(0, report.levelName, report.levelCount, report.outcome.result,
                                  report.outcome.progress, report.outcome.time, 0);
        }
    } else if (stage == "EndScene") {
        w.loadScene("Reward");
    } else if (stage == "EndTutorial") {
        w.loadScene("1");
    }
}

void GameManager::GetExp(float ex) {
    if (Tutorial) return;
    eng::World& w = world();
    float f = static_cast<float>(level) * -6.f / 100.f + 1.f; // 1 at level 0, 0.06 less per level
    if (f < 0.4f) f = 0.4f;
    w.log().line(fmt::format("{}", f));
    exp += f * ex;

    if (grandExp >= 1) {
        exp = kGrandExp;
    } else if (exp < kExpPerLevel) {
        setFill(exp / kExpPerLevel);
        return;
    }

    exp = 0.f; // any excess is dropped: at most one level per gain
    level += 1;
    showLevel();
    if (Canvas && !SkillPanel.empty()) {
        // Built under the canvas, at its position, so the panel finds its interface root on creation.
        const eng::ObjectRef panel = w.instantiate(SkillPanel, Canvas->transform().position(), Canvas);
        if (eng::GameObject* p = panel.get()) {
            p->transform().setLocalScale(glm::vec3(1.f));
            p->transform().setLocalPosition(glm::vec3(0.f));
        }
    }
    setFill(0.f);
}

void GameManager::showLevel() {
    if (eng::GameObject* t = textLevel.get())
        if (auto* label = t->getComponent<eng::Label>()) label->text = tr(world(), "battle.level_n", level);
}

void GameManager::setFill(float fill) const {
    // The fill bar animates itself; a scene without one still plays.
    if (eng::GameObject* bar = levelProgress.get())
        if (auto* progress = bar->getComponent<LevelProgress>()) progress->SetFill(fill);
}

void GameManager::showText(const char* objectName, const std::string& text) const {
    if (auto* label = world().findComponent<eng::Label>(objectName)) label->text = text;
}

void GameManager::SetKills(int32_t n) {
    numerKills = saturatingAdd(numerKills, n);
    showText("t_kills", std::to_string(numerKills));
}

void GameManager::SetPlayers(int32_t n) {
    numerPlayers = saturatingAdd(numerPlayers, n);
    showText("t_players", std::to_string(numerPlayers));
}

Controll* GameManager::playerShip() const {
    eng::GameObject* g = Character.get();
    return g ? g->getComponent<Controll>() : nullptr;
}

void GameManager::CheckAuto() {
    eng::World& w = world();
    const bool on = w.store().getInt(profile::keys::kAuto) == 1;
    if (Controll* c = playerShip()) c->AutoAttack = on;
    showText("textAuto", tr(w, on ? "battle.auto_on" : "battle.auto_off"));
    const eng::Color color = on ? kAutoOn : kAutoOff;
    if (auto* label = w.findComponent<eng::Label>("textAuto")) label->color = color;
    if (auto* label = w.findComponent<eng::Label>("Textaaa")) label->color = color;
    if (auto* image = w.findComponent<eng::Image>("ButtonAuto")) image->color = color;
}

void GameManager::ButtonAutoAttack() {
    Controll* c = playerShip();
    if (!c) return;
    world().store().setInt(profile::keys::kAuto, c->AutoAttack ? 0 : 1); // kept for later matches
    CheckAuto();
}

void GameManager::ButtonFire() {
    if (Controll* c = playerShip()) c->DoFire(); // the ship's reload decides whether a volley goes off
}

} // namespace game
