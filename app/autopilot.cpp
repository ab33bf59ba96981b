#include "app/autopilot.h"

#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <limits>

namespace app {

namespace {

constexpr uint32_t kNotShipsLayer = ~(1u << 8); // islands and scenery; ships, shots and barrels are on 8
constexpr float kZoneMargin = 0.82f;            // head back to the centre beyond this share of the zone radius

// How restless the simulated player is, per frame of 1/60 s.
constexpr float kWanderChance = 1.f / 240.f; // starts wandering about every 4 seconds
constexpr float kCoastChance = 1.f / 600.f;  // lets go of the joystick about every 10 seconds
constexpr float kFireChance = 1.f / 90.f;    // presses the fire button about every 1.5 seconds

// How a novice plays.
constexpr float kReactMin = 0.2f;              // shortest reaction delay, seconds
constexpr float kReactSpread = 0.3f;           // reaction delays reach kReactMin plus this, seconds
constexpr float kOvershoot = 0.45f;            // share of a course change steered past the new course
constexpr float kOvershootCap = 1.05f;         // largest overshoot, radians (60 degrees)
constexpr float kDriftChance = 1.f / 1500.f;   // forgets the zone about every 25 seconds
constexpr float kDriftMin = 2.f;               // shortest forgetting, seconds
constexpr float kDriftSpread = 3.f;            // forgetting lasts up to kDriftMin plus this, seconds

float wrapAngle(float a) { return std::remainder(a, 2.f * glm::pi<float>()); }

bool press(eng::World& world, const char* name) {
    eng::GameObject* g = world.find(name).get();
    auto* b = g ? g->getComponent<eng::Button>() : nullptr;
    return b && b->press();
}

} // namespace

void Autopilot::drive(eng::World& world) { steer(world, manager(world), 0.f, true); }

void Autopilot::drive(eng::World& world, std::mt19937& rng) {
    // Looked up once for both: pressing AUTO or fire neither makes nor removes a match manager.
    game::GameManager* gm = manager(world);
    perturb(world, gm, rng);
    if (style_ == Style::Novice) perturbNovice(rng);
    const float dt = world.time().frame;
    wanderTimer_ -= dt;
    coastTimer_ -= dt;
    driftTimer_ -= dt;
    steer(world, gm, wanderTimer_ > 0.f ? wander_ : 0.f, coastTimer_ <= 0.f);
}

game::GameManager* Autopilot::manager(eng::World& world) {
    return game::GameManager::find(world, manager_);
}

void Autopilot::perturb(eng::World& world, game::GameManager* gm, std::mt19937& rng) {
    eng::GameObject* ship = gm ? gm->Character.get() : nullptr;
    if (!ship || !gm->GameScene) return;
    std::uniform_real_distribution<float> u(0.f, 1.f);
    if (const auto* c = ship->getComponent<game::Controll>(); c && !c->AutoAttack && press(world, "ButtonAuto"))
        ++autoPresses_;
    if (wanderTimer_ <= 0.f && u(rng) < kWanderChance) {
        wander_ = (u(rng) < 0.5f ? -1.f : 1.f) * (20.f + 100.f * u(rng));
        wanderTimer_ = 0.3f + 1.2f * u(rng);
    }
    if (coastTimer_ <= 0.f && u(rng) < kCoastChance) coastTimer_ = 0.2f + 0.6f * u(rng);
    if (u(rng) < kFireChance && press(world, "ButtonFire")) ++firePresses_;
}

void Autopilot::perturbNovice(std::mt19937& rng) {
    std::uniform_real_distribution<float> u(0.f, 1.f);
    if (reactTimer_ <= 0.f) reactDelay_ = kReactMin + kReactSpread * u(rng);
    if (driftTimer_ <= 0.f && u(rng) < kDriftChance) driftTimer_ = kDriftMin + kDriftSpread * u(rng);
}

float Autopilot::answer(float wanted, float dt) {
    if (style_ == Style::Expert) return wanted;
    reactTimer_ -= dt;
    if (!holding_) {
        heldHeading_ = wanted;
        holding_ = true;
    }
    if (reactTimer_ > 0.f) return heldHeading_;
    // It looks again: the stick goes past the new course by a share of the change.
    reactTimer_ = reactDelay_ > 0.f ? reactDelay_ : kReactMin;
    const float change = wrapAngle(wanted - heldHeading_);
    const float past = std::clamp(change * kOvershoot, -kOvershootCap, kOvershootCap);
    heldHeading_ = wrapAngle(wanted + past);
    return heldHeading_;
}

bool Autopilot::steer(eng::World& world, game::GameManager* gm, float offsetDegrees, bool hold) {
    eng::Input& in = world.input();
    eng::GameObject* ship = gm ? gm->Character.get() : nullptr;
    if (!ship || !gm->GameScene) {
        in.setAxis("Horizontal", 0.f);
        in.setAxis("Vertical", 0.f);
        in.setPointerHeld(false);
        holding_ = false;
        return false;
    }
    const glm::vec3 p = ship->transform().position();
    glm::vec3 goal{0.f};
    const float r = std::sqrt(p.x * p.x + p.z * p.z);
    if (r > gm->zoneRadial * kZoneMargin && driftTimer_ <= 0.f) {
        goal = glm::vec3(0.f);
    } else {
        float best = std::numeric_limits<float>::max();
        for (const auto& tag : {"Player", "Item"})
            world.forEachWithTag(tag, [&](const eng::GameObject& o) {
                if (&o == ship) return;
                const glm::vec3 q = o.transform().position();
                // Barrels count as a little nearer: they are free experience.
                const float d = glm::length(q - p) * (std::string_view(tag) == "Item" ? 0.8f : 1.f);
                if (d < best && std::sqrt(q.x * q.x + q.z * q.z) < gm->zoneRadial) {
                    best = d;
                    goal = q;
                }
            });
    }
    glm::vec3 dir = goal - p;
    dir.y = 0.f;
    if (glm::length(dir) < 0.5f) dir = ship->transform().forward();

    // An island ahead: swing to one side for a while, as a person would.
    biasTimer_ -= world.time().frame;
    const glm::vec3 fwd = ship->transform().forward();
    if (biasTimer_ <= 0.f && world.raycast(p + glm::vec3(0, 0.5f, 0), fwd, 12.f, kNotShipsLayer)) {
        steerBias_ = world.random().value() < 0.5f ? 70.f : -70.f;
        biasTimer_ = 1.2f;
    }
    float heading = std::atan2(dir.x, dir.z) + glm::radians(offsetDegrees);
    if (biasTimer_ > 0.f) heading += glm::radians(steerBias_);
    heading = answer(heading, world.time().frame);
    in.setAxis("Horizontal", hold ? std::sin(heading) : 0.f);
    in.setAxis("Vertical", hold ? std::cos(heading) : 0.f);
    in.setPointerHeld(hold);
    return true;
}

} // namespace app
