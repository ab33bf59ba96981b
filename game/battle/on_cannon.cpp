#include "game/battle/on_cannon.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/types.h"
#include "engine/core/world.h"
#include "game/battle/bullet.h"
#include "game/battle/cannon_arc.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace game {

namespace {

constexpr float kNoShot = 99999.f;          // shotTimer while no shot is pending, seconds
constexpr float kMuzzleHeight = 1.7f;       // every projectile starts at this world height
constexpr float kMuzzleOffset = 0.7f;       // projectile start ahead of the cannon, world units
constexpr float kDescentPerRange = 12.f;    // bulletGravity × attackRange: the ball lands just past the range
constexpr float kMinAttackRange = 0.01f;    // a range not above 0 would make the descent infinite or upward
constexpr size_t kMuzzleEffect = 1;         // index into GameManager.Effects
constexpr double kMinArcDistance = 1e-3;    // a target nearer than this (level, world units) is judged the long way

// Bearing from a to b in degrees: 0 toward +z, 90 toward +x.
float bearing(glm::vec3 a, glm::vec3 b) { return std::atan2(b.x - a.x, b.z - a.z) * eng::kRadToDeg; }

// Shortest signed turn from yaw a to yaw b, degrees in (-180, 180].
float shortestTurn(float a, float b) {
    float d = b - a;
    d -= 360.f * std::floor(d / 360.f);
    if (d > 180.f) d -= 360.f;
    return d;
}

// A float's bits (std::bit_cast is missing from the browser toolchain's library).
uint32_t bitsOf(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The rest turn bit for bit, +0 in every imaginary part: the turn a swing from local yaw 0 writes.
bool exactlyAtRest(glm::quat q) {
    return bitsOf(q.w) == bitsOf(1.f) && bitsOf(q.x) == 0u && bitsOf(q.y) == 0u && bitsOf(q.z) == 0u;
}

// Where a cannon stands and how its rack is turned, in the world: what position() and the rack's
// rotation() return, from one walk up the ancestors instead of one each, with the same arithmetic in
// the same order (the point bottom-up, the turn top-down), so every bit is the same.
struct Mount {
    glm::vec3 position{0.f};        // the cannon's world position
    glm::quat rackTurn{1, 0, 0, 0}; // the rack's world rotation; identity for a cannon at top level
    bool racked = false;            // the cannon has a parent
};

Mount mountOf(const eng::Transform& t) {
    constexpr size_t kDepth = 16; // a cannon sits two levels down: rack, ship
    const eng::GameObject* chain[kDepth]; // the rack, then its ancestors up to the top
    size_t n = 0;
    for (const eng::GameObject* a = t.parent().get(); a; a = a->transform().parent().get()) {
        if (n == kDepth) return {t.position(), t.parent()->transform().rotation(), true};
        chain[n++] = a;
    }
    Mount m;
    m.position = t.localPosition();
    m.racked = n > 0;
    for (size_t i = 0; i < n; ++i) {
        const eng::Transform& a = chain[i]->transform();
        m.position = a.localPosition() + a.localRotation() * (a.localScale() * m.position);
    }
    if (n == 0) return m;
    m.rackTurn = chain[n - 1]->transform().localRotation();
    for (size_t i = n - 1; i-- > 0;)
        m.rackTurn = glm::normalize(m.rackTurn * chain[i]->transform().localRotation());
    return m;
}

// A broadside cannon's object name, "1" to "10"; false when the name is not a whole decimal number.
bool cannonNumber(const std::string& name, int32_t& out) {
    const char* first = name.data();
    const char* last = first + name.size();
    const auto [end, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && end == last && !name.empty();
}

// Which side of `arc` a cannon at `mount` turned onto the level bearing of `goal` ends on: its local
// forward axis is that bearing seen from the rack.
CannonArc::Side arcSideToward(const CannonArc& arc, const Mount& mount, glm::vec3 goal) {
    const float dx = goal.x - mount.position.x;
    const float dz = goal.z - mount.position.z;
    const double level = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dz) * dz);
    if (!(level > kMinArcDistance)) return CannonArc::Side::Unsure;
    const glm::vec3 ahead(static_cast<float>(dx / level), 0.f, static_cast<float>(dz / level));
    return arc.sideOf(mount.racked ? glm::conjugate(mount.rackTurn) * ahead : ahead);
}

} // namespace

void OnCannon::describe(eng::Describer<OnCannon>& d) {
    d.field("bullet", &OnCannon::bullet);
    d.field("targetPlayer", &OnCannon::targetPlayer);
    d.field("Cnippel", &OnCannon::Cnippel);
    d.field("BackMine", &OnCannon::BackMine);
    d.field("angleCannon", &OnCannon::angleCannon);
    d.field("NumOtherCannon", &OnCannon::NumOtherCannon);
    d.field("shotWide", &OnCannon::shotWide);
    d.field("ship", &OnCannon::ship);
    d.field("bulletGravity", &OnCannon::bulletGravity);
    d.field("shotTimer", &OnCannon::shotTimer);
    d.field("accuracy", &OnCannon::accuracy);
    d.field("numShot", &OnCannon::numShot);
    d.field("sounds", &OnCannon::sounds);
    d.op("Fire", &OnCannon::Fire);
}

Controll* OnCannon::shipStats() const {
    eng::GameObject* s = ship.get();
    return s ? s->getComponent<Controll>() : nullptr;
}

bool OnCannon::isBroadside() const { return !Cnippel && !BackMine; }

// The rack is built with every cannon a hull could carry; the ship's counts decide which stay.
void OnCannon::onFirstFrame() {
    shotTimer = kNoShot;
    eng::GameObject* rack = transform().parent().get();
    ship = rack ? rack->transform().parent() : eng::ObjectRef();
    const Controll* stats = shipStats();
    if (!stats) return;

    bool keep = true;
    if (Cnippel) {
        keep = stats->cnippel && stats->cnippelCount >= NumOtherCannon;
    } else if (BackMine) {
        keep = stats->backMine && stats->backMineCount >= NumOtherCannon;
    } else {
        int32_t number = 0;
        // A broadside cannon whose name is not a number is not one of the numbered mounts: it stays.
        if (cannonNumber(object().name(), number)) keep = number <= stats->cannons;
    }
    if (!keep) world().destroy(objectRef());
}

void OnCannon::onFrame() {
    aim();
    countShot();
}

void OnCannon::onVisible() { sounds = true; }
void OnCannon::onInvisible() { sounds = false; }

void OnCannon::aim() {
    shotWide = true;
    eng::Transform& t = transform();
    if (eng::GameObject* target = targetPlayer.get()) {
        // Turn at once, level, onto the bearing; there is no turning speed. The rack's world turn is
        // worked out once for reading the cannon's heading and for writing the new one: the same
        // steps as yaw() and setEulerAngles(), which would each walk up to the ship for it (and
        // position() a third time).
        const Mount mount = mountOf(t);
        const glm::vec3 goal = target->transform().position();
        // An arc cannon clearly refused by its arc ends at its rest facing whatever turn it would
        // have taken on the way: the side is told from the direction alone. Near the edge the turn
        // is worked out and its yaw read back, as below.
        const CannonArc::Side side = isBroadside() ? CannonArc::Side::Unsure : arcSideToward(arc(), mount, goal);
        if (side == CannonArc::Side::Outside) {
            restInArc();
            return;
        }
        const glm::quat turn = mount.racked ? glm::normalize(mount.rackTurn * t.localRotation()) : t.localRotation();
        const float yaw = eng::Transform::yawOf(turn);
        const float toTarget = bearing(mount.position, goal);
        const glm::quat heading = eng::Transform::fromEuler({0.f, yaw + shortestTurn(yaw, toTarget), 0.f});
        t.setLocalRotation(mount.racked ? glm::inverse(mount.rackTurn) * heading : heading);
        if (side == CannonArc::Side::Unsure && !isBroadside() && arc().outside(t.localYaw())) restInArc();
        return;
    }
    if (!isBroadside()) {
        shotWide = false; // an arc cannon without a target holds its facing and does not fire
        return;
    }
    // Swing back toward the rest facing, local yaw 0; still free to fire along the present facing.
    // Once there, the swing would write back the very same turn: nothing to do.
    if (exactlyAtRest(t.localRotation())) return;
    const float y = t.localYaw();
    const float k = std::clamp(2.f * world().time().frame, 0.f, 1.f);
    t.setLocalEulerAngles({0.f, y + k * shortestTurn(y, 0.f), 0.f});
}

const CannonArc& OnCannon::arc() {
    // Rebuilt only when the content's kind or width changes (the cosine is worked out once).
    const bool astern = !Cnippel; // a chain-shot cannon that is also marked a mine launcher fires ahead
    if (arc_.astern() != astern || bitsOf(arc_.halfWidth()) != bitsOf(angleCannon)) arc_ = CannonArc(astern, angleCannon);
    return arc_;
}

// A refused arc cannon is put back every frame while its target stays outside the arc: once it is
// there, the write would store the very same turn, so the turn is worked out once and the write skipped.
void OnCannon::restInArc() {
    shotWide = false;
    const float restYaw = Cnippel ? 0.f : 180.f;
    if (bitsOf(restTurn_.yaw) != bitsOf(restYaw)) restTurn_ = {restYaw, eng::Transform::fromEuler({0.f, restYaw, 0.f})};
    eng::Transform& t = transform();
    const glm::quat q = t.localRotation();
    const glm::quat& rest = restTurn_.turn;
    if (bitsOf(q.w) == bitsOf(rest.w) && bitsOf(q.x) == bitsOf(rest.x) && bitsOf(q.y) == bitsOf(rest.y) &&
        bitsOf(q.z) == bitsOf(rest.z))
        return;
    t.setLocalEulerAngles({0.f, restYaw, 0.f});
}

// Runs whether or not the cannon may start a salvo: a pending shot always goes off.
void OnCannon::countShot() {
    shotTimer -= world().time().frame;
    if (shotTimer >= 0.f) return;
    numShot -= 1;
    if (numShot >= 1 && isBroadside()) shotTimer = world().random().range(0.351f, 0.599f);
    else shotTimer = kNoShot; // the last shot, and arc cannons fire one per salvo
    DoShot();
}

// The timer runs down from "none pending" too, so anything within half of it still means none.
bool OnCannon::salvoInFlight() const { return numShot >= 1 && shotTimer < kNoShot * 0.5f; }

// A call during a running salvo restarts it: pending shots of the old one are dropped.
void OnCannon::Fire() {
    if (!shotWide) return;
    const Controll* stats = shipStats();
    if (!stats) return;
    shotTimer = world().random().range(0.001f, 0.299f);
    numShot = stats->numberShots;
    accuracy = stats->accuracy;
    bulletGravity = kDescentPerRange / std::max(stats->attackRange, kMinAttackRange);
}

void OnCannon::DoShot() {
    const Controll* stats = shipStats();
    eng::GameObject* shipObject = ship.get();
    if (!stats || !shipObject || bullet.empty()) return;
    eng::Transform& t = transform();
    const glm::vec3 at = t.position();
    eng::ObjectRef shot = world().instantiate(bullet, glm::vec3(at.x, kMuzzleHeight, at.z), t.rotation());
    eng::GameObject* g = shot.get();
    if (!g) return;
    eng::Transform& st = g->transform();
    st.translateSelf({0.f, 0.f, kMuzzleOffset});

    if (Bullet* b = g->getComponent<Bullet>()) {
        b->Damage = stats->damage * (Cnippel ? 0.4f : 1.f);
        if (BackMine) b->Damage = stats->damage * 1.5f;
        b->speed = stats->bulletSpeed * (Cnippel ? 1.5f : 1.f);
        b->bulletGravity = bulletGravity;
    }
    if (sounds)
        if (eng::AudioSource* audio = getComponent<eng::AudioSource>()) {
            audio->volume = world().random().range(0.2f, 0.45f);
            audio->Play();
        }
    // The name is what credits a hit to this ship and keeps the shot from striking it.
    g->setName(shipObject->name());
    // Spread on the heading only: a turn about world up leaves pitch and roll as they were.
    const float spread = world().random().range(-accuracy, accuracy);
    st.setRotation(glm::angleAxis(glm::radians(spread), glm::vec3(0.f, 1.f, 0.f)) * st.rotation());

    const GameManager* gm = world().findComponent<GameManager>("GameManager");
    if (gm && kMuzzleEffect < gm->Effects.size())
        world().instantiate(gm->Effects[kMuzzleEffect], st.position(), objectRef());
}

} // namespace game
