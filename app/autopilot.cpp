#include "app/autopilot.h"

#include "engine/core/world.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"

#include <cmath>
#include <limits>

namespace app {

namespace {

constexpr uint32_t kNotShipsLayer = ~(1u << 8); // islands and scenery; ships, shots and barrels are on 8
constexpr float kZoneMargin = 0.82f;            // head back to the centre beyond this share of the zone radius

} // namespace

void Autopilot::drive(eng::World& world) {
    eng::Input& in = world.input();
    auto* gm = world.findComponent<game::GameManager>("GameManager");
    eng::GameObject* ship = gm ? gm->Character.get() : nullptr;
    if (!ship || !gm->GameScene) {
        in.setAxis("Horizontal", 0.f);
        in.setAxis("Vertical", 0.f);
        in.setPointerHeld(false);
        return;
    }
    const glm::vec3 p = ship->transform().position();
    glm::vec3 goal{0.f};
    const float r = std::sqrt(p.x * p.x + p.z * p.z);
    if (r > gm->zoneRadial * kZoneMargin) {
        goal = glm::vec3(0.f);
    } else {
        float best = std::numeric_limits<float>::max();
        for (const auto& tag : {"Player", "Item"})
            for (const eng::ObjectRef& o : world.findAllWithTag(tag)) {
                if (o.get() == ship) continue;
                const glm::vec3 q = o->transform().position();
                // Barrels count as a little nearer: they are free experience.
                const float d = glm::length(q - p) * (std::string_view(tag) == "Item" ? 0.8f : 1.f);
                if (d < best && std::sqrt(q.x * q.x + q.z * q.z) < gm->zoneRadial) {
                    best = d;
                    goal = q;
                }
            }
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
    float heading = std::atan2(dir.x, dir.z);
    if (biasTimer_ > 0.f) heading += glm::radians(steerBias_);
    in.setAxis("Horizontal", std::sin(heading));
    in.setAxis("Vertical", std::cos(heading));
    in.setPointerHeld(true);
}

} // namespace app
