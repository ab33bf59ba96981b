/*
 * Sets a ship up and runs its clocks. The skin calls build the hull and captain from the game
 * manager's lists and cut the ship's counts to the hull's limits. The first frame then fills the
 * hit points, gathers the child objects and splits into a bot path, which ends by adding the AI,
 * and a player path, which registers the ship with the manager and the camera. After that each
 * frame fires at the held target, advances the timers and starts the zone and target checks when
 * they are due. A sunk ship does none of this.
 */
#include "game/battle/controll.h"

#include "engine/audio/audio_source.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/store/key_value_store.h"
#include "game/battle/ai.h"
#include "game/battle/cannons.h"
#include "game/battle/camera_movement.h"
#include "game/battle/game_manager.h"
#include "game/battle/info_bar.h"
#include "game/battle/on_model_ship.h"
#include "game/profile/keys.h"

#include <fmt/format.h>

// The ship's reflected fields, its partners, its first frame and every-frame timers, and its models.
// The helm (controll_helm.cpp), the targeting and volleys (controll_targeting.cpp) and the damage,
// sinking and pick-ups (controll_health.cpp) are the rest of the same behaviour.

namespace game {

namespace {

constexpr float kTargetCheck = 0.7f;       // seconds between target checks
constexpr float kSlowFactor = 0.65f;       // speed factor while slowed

} // namespace

void Controll::describe(eng::Describer<Controll>& d) {
    d.field("Bot", &Controll::Bot);
    d.field("AutoAttack", &Controll::AutoAttack);
    d.field("maxHp", &Controll::maxHp);
    d.field("speed", &Controll::speed);
    d.field("mobility", &Controll::mobility);
    d.field("attackRange", &Controll::attackRange);
    d.field("cnippel", &Controll::cnippel);
    d.field("maxCnippel", &Controll::maxCnippel);
    d.field("cnippelCount", &Controll::cnippelCount);
    d.field("backMine", &Controll::backMine);
    d.field("maxBackMine", &Controll::maxBackMine);
    d.field("backMineCount", &Controll::backMineCount);
    d.field("cannons", &Controll::cannons);
    d.field("maxCannons", &Controll::maxCannons);
    d.field("numberShots", &Controll::numberShots);
    d.field("bulletSpeed", &Controll::bulletSpeed);
    d.field("damage", &Controll::damage);
    d.field("attackDelay", &Controll::attackDelay);
    d.field("accuracy", &Controll::accuracy);
    d.field("typeShip", &Controll::typeShip);
    d.field("numCapitan", &Controll::numCapitan);
    d.field("targetPlayer", &Controll::targetPlayer);
    d.field("Cannons", &Controll::Cannons);
    d.field("Body", &Controll::Body);
    d.field("Capitan", &Controll::Capitan);
    d.field("infoBar", &Controll::infoBar);
    d.field("Model", &Controll::Model);
    d.field("curHp", &Controll::curHp);
    d.field("slowEffectTime", &Controll::slowEffectTime);
    d.field("zoneHits", &Controll::zoneHits);
    d.field("killExp", &Controll::killExp);
    d.field("barrelExp", &Controll::barrelExp);
    d.field("barrelHeal", &Controll::barrelHeal);
    d.field("zoneDamage", &Controll::zoneDamage);
    d.field("turnFactor", &Controll::turnFactor);
    d.field("zoneTierBeyond", &Controll::zoneTierBeyond);
    d.field("zoneTierDamage", &Controll::zoneTierDamage);
    d.field("allPlayers", &Controll::allPlayers);
    d.field("MovementArrow", &Controll::MovementArrow);
    d.field("attackRangeObj", &Controll::attackRangeObj);
    d.field("rb", &Controll::rb);
    d.field("coef", &Controll::coef);
    d.field("atkDelayTemp", &Controll::atkDelayTemp);
    d.field("findTargetTimer", &Controll::findTargetTimer);
    d.field("zoneTimer", &Controll::zoneTimer);
    d.field("slowCoef", &Controll::slowCoef);
    d.field("killerName", &Controll::killerName);
    d.field("sunk", &Controll::sunk);
    d.op("DoFire", &Controll::DoFire);
    d.op("DoDamage", &Controll::DoDamage);
    d.op("Death", &Controll::Death);
    d.op("SetAttackRange", &Controll::SetAttackRange);
    d.op("SetShipSkin", &Controll::SetShipSkin);
    d.op("SetCapitanSkin", &Controll::SetCapitanSkin);
}

// ---------------------------------------------------------------- partners

GameManager* Controll::manager() const { return world().findComponent<GameManager>("GameManager"); }

// Resolved anew on every call and never stored as a pointer. Null means the object is gone or has
// no InfoBar, so callers must test the result.
InfoBar* Controll::bar() const {
    eng::GameObject* g = infoBar.get();
    return g ? g->getComponent<InfoBar>() : nullptr;
}

// The class name needs its namespace here, because the member Cannons hides it inside this class.
game::Cannons* Controll::rack() const {
    eng::GameObject* g = Cannons.get();
    return g ? g->getComponent<game::Cannons>() : nullptr;
}

// An empty reference, an object that is not a ship and a sunk ship all count as not afloat, so
// callers can pass a target without testing it first.
bool Controll::afloat(const eng::ObjectRef& ship) {
    eng::GameObject* g = ship.get();
    if (!g) return false;
    const Controll* c = g->getComponent<Controll>();
    // A hidden ship (the tutorial's enemy before its step) is not in play: nobody aims or fires at it.
    return c && !c->sunk && g->activeInHierarchy();
}

// Effects are optional: with no manager, an index past the list or an empty slot, nothing is
// spawned and nothing is logged.
void Controll::spawnEffect(size_t index, glm::vec3 position, bool sound) const {
    GameManager* gm = manager();
    if (!gm || index >= gm->Effects.size() || gm->Effects[index].empty()) return;
    const eng::TemplateRef effect = gm->Effects[index];
    const eng::ObjectRef copy = world().instantiate(effect, position); // the effect template's own rotation
    if (eng::GameObject* g = copy.get(); g && sound)
        if (auto* source = g->getComponent<eng::AudioSource>()) source->Play();
}

// ---------------------------------------------------------------- first frame

void Controll::onFirstFrame() {
    eng::World& w = world();
    killerName = kNoAttacker;
    curHp = maxHp; // the loadout has run by now
    if (InfoBar* b = bar()) b->SetHp(maxHp, curHp);

    atkDelayTemp = 99.f; // the first volley is never held back
    // The range ends just below kTargetCheck, so each ship's first search comes within 0.7
    // seconds: a clock that starts at 0.5 passes the limit after about 0.2.
    findTargetTimer = w.random().range(0.001f, 0.699f); // ships do not all search in the same frame
    rb = eng::CompRef<eng::Rigidbody>(object().getComponent<eng::Rigidbody>());

    const std::vector<eng::ObjectRef> kids = transform().children(); // copied: destroying edits the list
    for (const eng::ObjectRef& k : kids) {
        eng::GameObject* g = k.get();
        if (!g) continue;
        if (g->name() == "MovementArrow") {
            // Recorded for bots too, since firstFrameBot destroys the arrow through this
            // reference.
            MovementArrow = k;
        } else if (g->name() == "Capitan") {
            Capitan = k;
        } else if (g->name() == "attackRange") {
            if (Bot) w.destroy(k);
            else attackRangeObj = k;
        }
    }

    if (GameManager* gm = manager()) allPlayers = gm->allPlayers;

    // Both paths use the references gathered by the child scan, so they must come after it.
    if (Bot) firstFrameBot();
    else firstFramePlayer();
}

void Controll::firstFrameBot() {
    if (InfoBar* b = bar()) {
        // The player's nickname is excluded because sinkings are credited by ship name: a bot with
        // the same name would be taken for the player. A bot without an info bar keeps the name it
        // has.
        const std::string name = b->RandomNicknameOtherThan(world().store().getString(profile::keys::kNickname));
        object().setName(name);
        if (InfoBar* again = bar()) again->setNick(name);
    }
    world().destroy(MovementArrow);
    // The AI steers through the Controll on its own object and sets AutoAttack by distance, so it
    // belongs on the ship itself.
    object().addComponent<AI>();
}

void Controll::firstFramePlayer() {
    eng::World& w = world();
    // The arcs of chain shot and mines are only drawn when the ship carries them.
    if (eng::GameObject* ring = attackRangeObj.get()) {
        const std::vector<eng::ObjectRef> marks = ring->transform().children();
        for (const eng::ObjectRef& m : marks) {
            eng::GameObject* g = m.get();
            if (!g) continue;
            if ((g->name() == "atk_forward" && !cnippel) || (g->name() == "atk_back" && !backMine)) w.destroy(m);
        }
    }

    if (GameManager* gm = manager()) {
        // Bots wait for this: until it finds Character here, a bot's AI returns early from its
        // frame and neither steers nor sets AutoAttack.
        gm->Character = objectRef();
        gm->CheckAuto();
    }

    if (eng::GameObject* arrow = MovementArrow.get()) {
        arrow->transform().setParent({}, true); // shown in world space while steering
        parkArrow();
    }

    SetAttackRange();

    // The camera skips its follow step while hero is empty, so this is what makes it glide after
    // the ship.
    if (eng::GameObject* cam = w.mainCamera().get())
        if (auto* follow = cam->getComponent<CameraMovement>()) follow->hero = objectRef();

    // Projectiles carry their ship's name; this is how a sinking is credited to the player.
    const std::string nick = w.store().getString(profile::keys::kNickname);
    object().setName(nick);
    if (InfoBar* b = bar()) b->setNick(nick);
}

// ---------------------------------------------------------------- every frame

void Controll::onFrame() {
    if (sunk) return;
    // Targets are checked only at intervals, so the one held may have sunk or been removed since
    // the last check and is tested again before each shot.
    if (AutoAttack && afloat(targetPlayer)) DoFire();

    const float dt = world().time().frame;
    // These three clocks count up and are not reset in this function.
    atkDelayTemp += dt;
    findTargetTimer += dt;
    zoneTimer += dt;

    if (zoneTimer > 1.f) checkZone();
    // The zone check can sink the ship in this very frame; a ship just sunk must not go on to look
    // for a target.
    if (sunk) return;

    if (slowEffectTime > 0.f) {
        // The factor is restored one frame after the time runs out: with 0.01 seconds left and a
        // frame of 0.016, the time drops to -0.006 but this frame is still slowed, and the next
        // one sets 1.
        slowEffectTime -= dt;
        slowCoef = kSlowFactor;
    } else {
        slowCoef = 1.f;
    }

    if (findTargetTimer > kTargetCheck) checkTarget();
}

// ---------------------------------------------------------------- range and models

void Controll::SetAttackRange() {
    if (eng::GameObject* ring = attackRangeObj.get()) ring->transform().setLocalScale(glm::vec3(attackRange));
    // A range of 40 gives a field of view of 45. Bot is not tested here, so a call on a bot's ship
    // would set the player's view from the bot's range.
    if (eng::GameObject* cam = world().mainCamera().get())
        if (auto* camera = cam->getComponent<eng::Camera>()) camera->fieldOfView = attackRange + 5.f;
}

void Controll::SetShipSkin(int32_t num) {
    eng::World& w = world();
    const GameManager* gm = manager();
    eng::GameObject* body = Body.get();
    if (!gm || !body) return;
    // Valid numbers run from 0 to the list size less one: with 5 hulls, 4 is the last and 5 is
    // refused.
    if (num < 0 || static_cast<size_t>(num) >= gm->skinShip.size()) {
        w.log().line(fmt::format("hull {} is not in the catalogue of {} hulls; the ship keeps its bare body", num,
                                 gm->skinShip.size()));
        return;
    }
    const eng::TemplateRef hullTemplate = gm->skinShip[static_cast<size_t>(num)];
    // Built under Body at Body's own position and rotation, so its on-creation step sees the ship.
    const eng::ObjectRef hull =
        w.instantiate(hullTemplate, body->transform().position(), body->transform().rotation(), Body);
    eng::GameObject* h = hull.get();
    if (!h) return;
    // Replaces the rotation given at creation, leaving the hull a quarter turn from Body. It is
    // set before SetCannonsPos, so the fitting works on a hull already in its final pose.
    h->transform().setLocalEulerAngles(glm::vec3(0.f, -90.f, 0.f));

    if (auto* fit = h->getComponent<OnModelShip>()) fit->SetCannonsPos();

    // Bots and the player's ship differ in sheen.
    if (eng::GameObject* again = hull.get()) {
        if (auto* r = again->getComponent<eng::MeshRenderer>()) r->setFloat(Bot ? "_Metallic" : "_Glossiness", 0.3f);
        if (!Bot)
            for (const eng::ObjectRef& c : again->transform().children()) {
                eng::GameObject* g = c.get();
                // Sails are found by exact name among the hull's direct children; one named
                // otherwise or nested deeper keeps the gloss of its own material.
                if (!g || (g->name() != "Sail" && g->name() != "Sail (1)" && g->name() != "Sail (2)")) continue;
                if (auto* r = g->getComponent<eng::MeshRenderer>()) r->setFloat("_Glossiness", 0.5f);
            }
    }

    // The hull's limits were copied onto this ship by the fitting.
    if (cannons > maxCannons) cannons = maxCannons;
    // Counts are only ever lowered: with a limit of 2, 3 mines become 2 and 1 stays 1. This has to
    // follow the fitting, which brings the limits, and the early returns above leave the counts as
    // they were.
    if (backMineCount > maxBackMine) backMineCount = maxBackMine;
    if (cnippelCount > maxCnippel) cnippelCount = maxCnippel;
}

void Controll::SetCapitanSkin(int32_t num) {
    eng::World& w = world();
    const GameManager* gm = manager();
    eng::GameObject* seat = Capitan.get();
    // A missing manager or seat ends the call silently, while a bad number is logged. Capitan is
    // also filled by the child scan in onFirstFrame, so an earlier call needs the field set
    // already.
    if (!gm || !seat) return;
    if (num < 0 || static_cast<size_t>(num) >= gm->skinCapitan.size()) {
        w.log().line(fmt::format("captain {} is not in the catalogue of {} captains; the seat stays empty", num,
                                 gm->skinCapitan.size()));
        return;
    }
    const eng::TemplateRef captain = gm->skinCapitan[static_cast<size_t>(num)];
    const eng::ObjectRef model =
        w.instantiate(captain, seat->transform().position(), seat->transform().rotation(), Capitan);
    // Zero local angles make the captain face exactly as the seat does, whatever rotation the
    // template has.
    if (eng::GameObject* m = model.get()) m->transform().setLocalEulerAngles(glm::vec3(0.f));
}

} // namespace game
