#include "game/battle/controll.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/battle/ai.h"
#include "game/battle/bullet.h"
#include "game/battle/camera_movement.h"
#include "game/battle/cannons.h"
#include "game/battle/game_manager.h"
#include "game/battle/info_bar.h"
#include "game/battle/on_model_ship.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr float kParkHeight = 9999.f;      // the steering arrow is hidden this far up, world units
constexpr float kThrottleRise = 2.2f;      // throttle gained per second while the joystick is held
constexpr float kThrottleDecay = 0.8f;     // throttle lost per second at all times
constexpr float kTurnFactor = 0.1f;        // turn fraction per second per point of mobility
constexpr float kTargetCheck = 0.7f;       // seconds between target checks
constexpr float kSearchLimit = 1.15f;      // a new target must lie within this × attackRange
constexpr float kDropLimit = 1.25f;        // a held target is dropped beyond this × attackRange
constexpr float kNoTargetSearch = 999.f;   // search distance when no target is held
constexpr float kSquaredMargin = 1.001f;   // slack on a squared-distance rejection, far above rounding
constexpr float kSlowFactor = 0.65f;       // speed factor while slowed
constexpr float kKillExp = 100.f;          // experience for a ship the player sinks
constexpr float kBarrelExp = 40.f;         // experience for a barrel the player takes
constexpr float kBarrelHeal = 0.25f;       // share of maxHp a hit-point barrel restores
constexpr float kSinkTime = 3.f;           // seconds the body sinks before it goes
constexpr float kEffectLift = 0.5f;        // hit and pick-up effects stand this far above the contact
constexpr float kSinkEffectLift = 3.f;     // the sinking effect stands this far above the ship
constexpr size_t kHitEffect = 2;           // GameManager.Effects entries
constexpr size_t kPickupEffect = 3;
constexpr size_t kSinkEffect = 4;

// Zone damage by distance from the origin once outside the zone: each step above its threshold
// applies on its own, so far-out ships lose 5 + 25 + 25 + 40 + 60 hit points a second.
struct ZoneTier {
    float beyond; // world units from the origin
    float damage; // hit points per check
};
constexpr ZoneTier kZoneTiers[] = {{85.f, 25.f}, {100.f, 25.f}, {110.f, 40.f}, {120.f, 60.f}};
constexpr float kZoneBaseDamage = 5.f;

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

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

InfoBar* Controll::bar() const {
    eng::GameObject* g = infoBar.get();
    return g ? g->getComponent<InfoBar>() : nullptr;
}

game::Cannons* Controll::rack() const {
    eng::GameObject* g = Cannons.get();
    return g ? g->getComponent<game::Cannons>() : nullptr;
}

bool Controll::afloat(const eng::ObjectRef& ship) {
    eng::GameObject* g = ship.get();
    if (!g) return false;
    const Controll* c = g->getComponent<Controll>();
    return c && !c->sunk;
}

void Controll::spawnEffect(size_t index, glm::vec3 position) const {
    GameManager* gm = manager();
    if (!gm || index >= gm->Effects.size() || gm->Effects[index].empty()) return;
    const eng::TemplateRef effect = gm->Effects[index];
    world().instantiate(effect, position); // the effect template's own rotation
}

void Controll::parkArrow() {
    if (eng::GameObject* arrow = MovementArrow.get())
        arrow->transform().setPosition(transform().position() + glm::vec3(0.f, kParkHeight, 0.f));
}

// ---------------------------------------------------------------- first frame

void Controll::onFirstFrame() {
    eng::World& w = world();
    killerName = kNoAttacker;
    curHp = maxHp; // the loadout has run by now
    if (InfoBar* b = bar()) b->SetHp(maxHp, curHp);

    atkDelayTemp = 99.f; // the first volley is never held back
    findTargetTimer = w.random().range(0.001f, 0.699f); // ships do not all search in the same frame
    rb = eng::CompRef<eng::Rigidbody>(object().getComponent<eng::Rigidbody>());

    const std::vector<eng::ObjectRef> kids = transform().children(); // copied: destroying edits the list
    for (const eng::ObjectRef& k : kids) {
        eng::GameObject* g = k.get();
        if (!g) continue;
        if (g->name() == "MovementArrow") {
            MovementArrow = k;
        } else if (g->name() == "Capitan") {
            Capitan = k;
        } else if (g->name() == "attackRange") {
            if (Bot) w.destroy(k);
            else attackRangeObj = k;
        }
    }

    if (GameManager* gm = manager()) allPlayers = gm->allPlayers;

    if (Bot) firstFrameBot();
    else firstFramePlayer();
}

void Controll::firstFrameBot() {
    if (InfoBar* b = bar()) {
        const std::string name = b->RandomNicknameOtherThan(world().store().getString("Nickname"));
        object().setName(name);
        if (InfoBar* again = bar()) again->setNick(name);
    }
    world().destroy(MovementArrow);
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
        gm->Character = objectRef();
        gm->CheckAuto();
    }

    if (eng::GameObject* arrow = MovementArrow.get()) {
        arrow->transform().setParent({}, true); // shown in world space while steering
        parkArrow();
    }

    SetAttackRange();

    if (eng::GameObject* cam = w.mainCamera().get())
        if (auto* follow = cam->getComponent<CameraMovement>()) follow->hero = objectRef();

    // Projectiles carry their ship's name; this is how a sinking is credited to the player.
    const std::string nick = w.store().getString("Nickname");
    object().setName(nick);
    if (InfoBar* b = bar()) b->setNick(nick);
}

// ---------------------------------------------------------------- movement

void Controll::onPhysicsStep() {
    if (sunk) return;
    if (Bot) {
        // Bots always sail at full speed; their AI only turns them.
        transform().translateSelf(glm::vec3(0.f, 0.f, speed * world().time().step * slowCoef));
        return;
    }
    steerPlayer();
}

void Controll::steerPlayer() {
    eng::Input& in = world().input();
    const float step = world().time().step;
    const float h = in.axis("Horizontal");
    const float v = in.axis("Vertical");

    if (in.pointerHeld() && (h != 0.f || v != 0.f)) {
        coef = std::min(coef + step * kThrottleRise, 1.f);
        MovePlayer(glm::vec2(h * 100.f, v * 100.f));
        if (eng::GameObject* arrow = MovementArrow.get()) {
            arrow->transform().setPosition(transform().position());
            arrow->transform().setEulerAngles(glm::vec3(0.f, std::atan2(h, v) * eng::kRadToDeg, 0.f));
        }
    }
    if (in.pointerReleased()) parkArrow();

    transform().translateSelf(glm::vec3(0.f, 0.f, speed * step * coef * slowCoef));

    // Decays even while held, so holding nets 1.4 a second and a released ship coasts 1.25 s.
    if (coef > 0.f) coef -= step * kThrottleDecay;
    else coef = 0.f;

    if (in.keyPressed("space")) DoFire();
}

void Controll::MovePlayer(glm::vec2 move) { MovePlayer(move, world().time().step); }

void Controll::MovePlayer(glm::vec2 move, float seconds) {
    // Only the direction counts: scale so that neither component exceeds 1.
    if (std::fabs(move.x) > 1.f) move *= std::fabs(1.f / move.x);
    if (std::fabs(move.y) > 1.f) move *= std::fabs(1.f / move.y);
    const float target = std::atan2(move.x, move.y) * eng::kRadToDeg;
    // One physics step closes the share `perStep` of the angle; `seconds` of steps leave
    // (1 - perStep)^(seconds / step) of it. A caller once a frame (the AI) thus turns as far in a
    // second at 30, 60 or 144 frames a second as the player's ship does in its 50 steps.
    const float step = world().time().step;
    const float perStep = clamp01(step * kTurnFactor * mobility);
    const float steps = step > 0.f ? std::max(seconds, 0.f) / step : 0.f;
    const float t = perStep >= 1.f ? 1.f : 1.f - std::pow(1.f - perStep, steps);
    const float heading = transform().eulerAngles().y;
    float d = target - heading;
    d = std::clamp(d - std::floor(d / 360.f) * 360.f, 0.f, 360.f);
    if (d > 180.f) d -= 360.f;
    transform().setEulerAngles(glm::vec3(0.f, heading + t * d, 0.f));
}

// ---------------------------------------------------------------- every frame

void Controll::onFrame() {
    if (sunk) return;
    if (AutoAttack && afloat(targetPlayer)) DoFire();

    const float dt = world().time().frame;
    atkDelayTemp += dt;
    findTargetTimer += dt;
    zoneTimer += dt;

    if (zoneTimer > 1.f) checkZone();
    if (sunk) return;

    if (slowEffectTime > 0.f) {
        slowEffectTime -= dt;
        slowCoef = kSlowFactor;
    } else {
        slowCoef = 1.f;
    }

    if (findTargetTimer > kTargetCheck) checkTarget();
}

void Controll::checkZone() {
    zoneTimer = 0.f; // inside the zone too: the next check is a second away either way
    const GameManager* gm = manager();
    if (!gm) return;
    const float radius = gm->zoneRadial;
    const float r = glm::length(transform().position());
    if (!(r > radius)) return;
    DoDamage(kZoneBaseDamage);
    for (const ZoneTier& tier : kZoneTiers)
        if (r > tier.beyond) DoDamage(tier.damage); // a sunk ship ignores the rest
}

void Controll::dropTarget() {
    targetPlayer.reset();
    if (game::Cannons* c = rack()) c->SetTargetCannons({});
}

void Controll::checkTarget() {
    findTargetTimer = 0.f;
    if (afloat(targetPlayer)) {
        // Kept within range; beyond it only a nearer ship replaces it, and far beyond it is lost.
        const float d = glm::distance(transform().position(), eng::positionOf(targetPlayer));
        if (d > attackRange) {
            if (d > kDropLimit * attackRange) dropTarget();
            else FindTarget(d);
        }
    }
    if (!afloat(targetPlayer)) FindTarget(kNoTargetSearch);
}

void Controll::FindTarget(float tempDist) {
    if (allPlayers.size() <= 1) allPlayers = world().findAllWithTag("Player");
    const glm::vec3 here = transform().position();
    const eng::ObjectRef self = objectRef();
    const float limit = kSearchLimit * attackRange;
    float best = tempDist;
    bool taken = false;
    // Every ship checks every ship, so this loop is the battle's one cost that grows with the square of
    // the fleet. Most ships are far away: a squared distance rejects them before the sunk check and the
    // square root. The margin keeps the rejection conservative, so the exact test below, the same
    // square root as glm::distance, alone decides and the chosen target is what it always was.
    // Strictly nearer wins, so between equal distances the earlier ship in spawning order stays.
    for (const eng::ObjectRef& e : allPlayers) {
        const eng::GameObject* g = e.get();
        if (!g || e == self) continue;
        const glm::vec3 offset = g->transform().position() - here;
        const float squared = glm::dot(offset, offset);
        const float reach = std::min(best, limit);
        if (squared > reach * reach * kSquaredMargin) continue;
        if (!afloat(e)) continue;
        const float d = std::sqrt(squared);
        if (d < best && d < limit) {
            targetPlayer = e;
            best = d;
            taken = true;
        }
    }
    if (taken)
        if (game::Cannons* c = rack()) c->SetTargetCannons(targetPlayer);
}

// ---------------------------------------------------------------- fire and damage

void Controll::DoFire() {
    if (!(atkDelayTemp > attackDelay)) return; // reaching the delay exactly is not enough
    // A volley waits for the salvo in flight: ordered now it would restart it and drop its last
    // shots (a triple shot at a 1 s reload fired about 2.3 of its 3).
    if (const game::Cannons* c = rack(); c && c->salvoInFlight()) return;
    atkDelayTemp = 0.f;
    if (InfoBar* b = bar()) b->SetAttackDelay(attackDelay);
    if (game::Cannons* c = rack()) c->Fire();
}

void Controll::DoDamage(float dmg) {
    if (sunk) return; // a ship sinks once, whatever else hits it in the same step
    curHp -= dmg;
    if (curHp > maxHp) curHp = maxHp;
    if (curHp < 1.f) {
        Death();
        curHp = 0.f;
    }
    if (InfoBar* b = bar()) b->SetHp(maxHp, curHp);
    killerName = kNoAttacker;
}

void Controll::Death() {
    if (sunk) return;
    sunk = true;
    eng::World& w = world();

    // No attacker is never the player, even under a saved nickname that spells the stand-in.
    const bool byPlayer = killerName != kNoAttacker && killerName == w.store().getString("Nickname");
    if (GameManager* gm = manager(); gm && byPlayer) {
        gm->SetKills(1);
        if (GameManager* again = manager()) again->GetExp(kKillExp);
    }
    if (GameManager* gm = manager()) {
        // How ships sink, for balancing: the zone (no attacker), the player, or a bot.
        if (killerName == kNoAttacker) ++gm->sinkingsByZone;
        else if (byPlayer) ++gm->sinkingsByPlayer;
        else ++gm->sinkingsByBots;
        gm->SetPlayers(-1);
    }

    w.destroy(Cannons);
    w.destroy(MovementArrow);
    w.destroy(rb.get());
    w.destroy(infoBar);
    w.destroy(Capitan);

    // The wreck raises no more contacts.
    if (eng::GameObject* model = Model.get())
        for (eng::SphereCollider* c : model->getComponentsInChildren<eng::SphereCollider>()) w.destroy(c);

    // Only the body sinks, under a stand-in that outlives the ship for the length of the animation.
    const glm::vec3 position = transform().position();
    const glm::quat rotation = transform().rotation();
    const eng::ObjectRef fake = w.createObject("fake");
    if (eng::GameObject* f = fake.get()) {
        f->transform().setPosition(position);
        f->transform().setRotation(rotation);
    }
    if (eng::GameObject* body = Body.get()) {
        body->transform().setParent(fake, true);
        if (auto* anim = body->getComponent<eng::Animator>()) anim->SetBool("death", true);
    }

    if (Bot)
        if (AI* ai = object().getComponent<AI>()) w.destroy(ai); // no more steering from this frame on
    w.destroy(objectRef());
    w.destroy(fake, kSinkTime);

    spawnEffect(kSinkEffect, position + glm::vec3(0.f, kSinkEffectLift, 0.f));

    if (!Bot) {
        w.destroy(attackRangeObj);
        if (GameManager* gm = manager()) gm->timerEnd = 0.01f; // starts the end of the match
    }
}

// ---------------------------------------------------------------- contacts

void Controll::onTriggerContact(eng::GameObject& other) {
    if (sunk) return;
    if (other.tag() == "Bullet") takeBullet(other);
    else if (other.tag() == "Item") takeItem(other);
}

void Controll::takeBullet(eng::GameObject& bullet) {
    // A ship's own projectiles, and those of any ship with the same name, pass through it.
    if (bullet.name() == object().name()) return;
    const Bullet* b = bullet.getComponent<Bullet>();
    if (!b) return;
    const eng::ObjectRef ref = bullet.ref();
    const float damageTaken = b->Damage;
    const float slow = b->slowEffectTime;
    const glm::vec3 at = bullet.transform().position();

    killerName = bullet.name();
    DoDamage(damageTaken);
    spawnEffect(kHitEffect, at + glm::vec3(0.f, kEffectLift, 0.f));
    if (slow > 0.f) slowEffectTime = slow; // replaces what is left, does not add
    world().destroy(ref);
}

void Controll::takeItem(eng::GameObject& item) {
    const std::string name = item.name();
    const eng::ObjectRef ref = item.ref();
    const glm::vec3 at = item.transform().position();
    const bool expBarrel = name == "ExpBarrel";
    if (!expBarrel && name != "HpBarrel") return;

    if (!Bot) {
        if (expBarrel)
            if (GameManager* gm = manager()) gm->GetExp(kBarrelExp);
        if (auto* sound = world().findComponent<eng::AudioSource>("s_pickItem")) sound->Play();
    }
    // A bot takes barrels too: it gains nothing but the player loses the barrel.
    if (!expBarrel) DoDamage(-kBarrelHeal * maxHp);
    spawnEffect(kPickupEffect, at + glm::vec3(0.f, kEffectLift, 0.f));
    world().destroy(ref);
}

// ---------------------------------------------------------------- range and models

void Controll::SetAttackRange() {
    if (eng::GameObject* ring = attackRangeObj.get()) ring->transform().setLocalScale(glm::vec3(attackRange));
    if (eng::GameObject* cam = world().mainCamera().get())
        if (auto* camera = cam->getComponent<eng::Camera>()) camera->fieldOfView = attackRange + 5.f;
}

void Controll::SetShipSkin(int32_t num) {
    eng::World& w = world();
    const GameManager* gm = manager();
    eng::GameObject* body = Body.get();
    if (!gm || !body) return;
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
    h->transform().setLocalEulerAngles(glm::vec3(0.f, -90.f, 0.f));

    if (auto* fit = h->getComponent<OnModelShip>()) fit->SetCannonsPos();

    // Bots and the player's ship differ in sheen.
    if (eng::GameObject* again = hull.get()) {
        if (auto* r = again->getComponent<eng::MeshRenderer>()) r->setFloat(Bot ? "_Metallic" : "_Glossiness", 0.3f);
        if (!Bot)
            for (const eng::ObjectRef& c : again->transform().children()) {
                eng::GameObject* g = c.get();
                if (!g || (g->name() != "Sail" && g->name() != "Sail (1)" && g->name() != "Sail (2)")) continue;
                if (auto* r = g->getComponent<eng::MeshRenderer>()) r->setFloat("_Glossiness", 0.5f);
            }
    }

    // The hull's limits were copied onto this ship by the fitting.
    if (cannons > maxCannons) cannons = maxCannons;
    if (backMineCount > maxBackMine) backMineCount = maxBackMine;
    if (cnippelCount > maxCnippel) cnippelCount = maxCnippel;
}

void Controll::SetCapitanSkin(int32_t num) {
    eng::World& w = world();
    const GameManager* gm = manager();
    eng::GameObject* seat = Capitan.get();
    if (!gm || !seat) return;
    if (num < 0 || static_cast<size_t>(num) >= gm->skinCapitan.size()) {
        w.log().line(fmt::format("captain {} is not in the catalogue of {} captains; the seat stays empty", num,
                                 gm->skinCapitan.size()));
        return;
    }
    const eng::TemplateRef captain = gm->skinCapitan[static_cast<size_t>(num)];
    const eng::ObjectRef model =
        w.instantiate(captain, seat->transform().position(), seat->transform().rotation(), Capitan);
    if (eng::GameObject* m = model.get()) m->transform().setLocalEulerAngles(glm::vec3(0.f));
}

} // namespace game
