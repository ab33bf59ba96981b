// Collision step at match scale and beyond: N ships (one hull sphere and two trigger spheres each),
// 500 shells and 20 islands, then 3 look-ahead rays per ship. BM_CollisionWorld runs the grid world;
// BM_PlainLoop does the same work over all pairs and all colliders, as the yardstick it must beat.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/physics/collision_world.h"
#include "engine/physics/shapes.h"

namespace {

using namespace eng::phys;

constexpr float kStep = 0.02f;    // simulated seconds per iteration
constexpr uint8_t kShipLayer = 8; // ships and shells
constexpr uint32_t kRayMask = ~(1u << kShipLayer);
constexpr int kShells = 500;
constexpr int kIslands = 20;

struct Ship {
    glm::vec2 pos{0.f};  // x–z position, world units
    float heading = 0.f; // radians from +x toward +z
    float turn = 0.f;    // radians per second
    float speed = 0.f;   // world units per second
};

struct Shell {
    glm::vec3 pos{0.f}; // world position
    glm::vec2 vel{0.f}; // x–z velocity, world units per second
};

// A match-like sea: the arena grows with the fleet so ships stay as crowded as 8 ships in radius 60.
struct Scene {
    float radius = 0.f;                 // arena radius, world units
    std::vector<Ship> ships;            // body id = index + 1
    std::vector<Shell> shells;          // body id = ships + index + 1
    std::vector<ColliderProxy> islands; // static, layer 0
    std::vector<ColliderProxy> proxies; // this step's colliders, rebuilt every iteration

    explicit Scene(int shipCount) : radius(60.f * std::sqrt(shipCount / 8.f)) {
        std::mt19937 rng(99);
        std::uniform_real_distribution<float> u(0.f, 1.f);
        const auto inDisc = [&](float r) {
            const float a = u(rng) * 6.2831853f, d = r * std::sqrt(u(rng));
            return glm::vec2(std::cos(a), std::sin(a)) * d;
        };
        for (int i = 0; i < shipCount; ++i)
            ships.push_back({inDisc(radius), u(rng) * 6.2831853f, (u(rng) - 0.5f) * 0.6f, 4.f + 4.f * u(rng)});
        for (int i = 0; i < kShells; ++i) {
            const float a = u(rng) * 6.2831853f;
            const glm::vec2 p = inDisc(radius);
            shells.push_back(
                {{p.x, 0.5f + 2.5f * u(rng), p.y}, glm::vec2(std::cos(a), std::sin(a)) * (30.f + 30.f * u(rng))});
        }
        for (int i = 0; i < kIslands; ++i) {
            ColliderProxy c;
            c.id = 2'000'000 + static_cast<uint64_t>(i);
            c.shape = Shape::Cylinder;
            const glm::vec2 p = inDisc(radius * 0.8f);
            c.center = {p.x, 1.f, p.y};
            c.radius = 4.f + 8.f * u(rng);
            c.height = 6.f;
            islands.push_back(c);
        }
    }

    // Leaving the arena puts a thing back in on the far side, so density stays constant.
    glm::vec2 wrap(glm::vec2 p) const { return glm::dot(p, p) > radius * radius ? p * -0.98f : p; }

    void advance() {
        for (Ship& s : ships) {
            s.heading += s.turn * kStep;
            s.pos = wrap(s.pos + glm::vec2(std::cos(s.heading), std::sin(s.heading)) * (s.speed * kStep));
        }
        for (Shell& s : shells) {
            const glm::vec2 p = wrap(glm::vec2(s.pos.x, s.pos.z) + s.vel * kStep);
            s.pos.x = p.x;
            s.pos.z = p.y;
        }
    }

    void fill() {
        proxies.clear();
        for (size_t i = 0; i < ships.size(); ++i) {
            const Ship& s = ships[i];
            const glm::vec3 c{s.pos.x, 1.f, s.pos.y};
            const glm::vec3 fore = glm::vec3(std::cos(s.heading), 0.f, std::sin(s.heading)) * 1.8f;
            ColliderProxy p;
            p.body = i + 1;
            p.layer = kShipLayer;
            p.id = 3 * i + 1;
            p.center = c;
            p.radius = 1.5f;
            proxies.push_back(p);
            p.trigger = true;
            p.radius = 1.2f;
            p.id = 3 * i + 2;
            p.center = c + fore;
            proxies.push_back(p);
            p.id = 3 * i + 3;
            p.center = c - fore;
            proxies.push_back(p);
        }
        for (size_t i = 0; i < shells.size(); ++i) {
            ColliderProxy p;
            p.id = 1'000'000 + i;
            p.body = ships.size() + i + 1;
            p.center = shells[i].pos;
            p.radius = 0.2f;
            p.trigger = true;
            p.layer = kShipLayer;
            proxies.push_back(p);
        }
        proxies.insert(proxies.end(), islands.begin(), islands.end());
    }

    void applyPushes(const std::vector<BodyPush>& pushes) {
        for (const BodyPush& p : pushes)
            if (p.body >= 1 && p.body <= ships.size()) ships[p.body - 1].pos += glm::vec2(p.offset.x, p.offset.z);
    }

    // Look-ahead rays from each ship: 9 ahead, 5 at +-35 degrees. Returns how many hit.
    template <class Cast> int castRays(Cast&& cast) const {
        int hits = 0;
        for (const Ship& s : ships) {
            const glm::vec3 origin{s.pos.x, 1.f, s.pos.y};
            for (const auto& [angle, length] : {std::pair{0.f, 9.f}, std::pair{0.61f, 5.f}, std::pair{-0.61f, 5.f}}) {
                const float a = s.heading + angle;
                hits += cast(origin, glm::vec3(std::cos(a), 0.f, std::sin(a)), length) ? 1 : 0;
            }
        }
        return hits;
    }
};

// The yardstick: every pair through overlaps()/separation(), every ray against every collider. It finds
// contacts before the push (one pass instead of two), which only flatters it.
class PlainLoop {
public:
    void step(std::vector<ColliderProxy>& proxies, std::vector<BodyPush>& pushes, size_t& begun) {
        pushes.clear();
        shares_.clear();
        current_.clear();
        for (size_t i = 0; i < proxies.size(); ++i) {
            const ColliderProxy& a = proxies[i];
            for (size_t j = i + 1; j < proxies.size(); ++j) {
                const ColliderProxy& b = proxies[j];
                if (!a.trigger && !b.trigger) {
                    if (a.body == b.body) continue;
                    const std::optional<glm::vec3> s = separation(a, b);
                    if (!s) continue;
                    if (b.body == 0)
                        shares_.push_back({a.body, *s});
                    else if (a.body == 0)
                        shares_.push_back({b.body, -*s});
                    else {
                        shares_.push_back({a.body, *s * 0.5f});
                        shares_.push_back({b.body, *s * -0.5f});
                    }
                } else if ((a.body == 0 || a.body != b.body) && overlaps(a, b)) {
                    current_.push_back({std::min(a.id, b.id), std::max(a.id, b.id)});
                }
            }
        }
        std::sort(shares_.begin(), shares_.end(), [](const Share& x, const Share& y) { return x.body < y.body; });
        for (const Share& s : shares_) {
            if (pushes.empty() || pushes.back().body != s.body) pushes.push_back({s.body, glm::vec3(0.f)});
            pushes.back().offset += s.offset;
        }
        for (ColliderProxy& p : proxies) {
            const auto it = std::lower_bound(pushes.begin(), pushes.end(), p.body,
                                             [](const BodyPush& x, uint64_t body) { return x.body < body; });
            if (p.body != 0 && it != pushes.end() && it->body == p.body) p.center += it->offset;
        }
        std::sort(current_.begin(), current_.end());
        begun = 0;
        for (const auto& key : current_)
            begun += std::binary_search(previous_.begin(), previous_.end(), key) ? 0 : 1;
        previous_.swap(current_);
        colliders_ = &proxies;
    }

    bool raycast(glm::vec3 origin, glm::vec3 dir, float maxDistance, uint32_t mask) const {
        float best = maxDistance;
        bool hit = false;
        for (const ColliderProxy& p : *colliders_) {
            if (p.trigger || !(mask & (1u << std::min<uint32_t>(p.layer, 31)))) continue;
            if (const std::optional<float> t = rayEntry(p, origin, dir, best)) {
                best = *t;
                hit = true;
            }
        }
        return hit;
    }

private:
    struct Share {
        uint64_t body;    // body that moves
        glm::vec3 offset; // its share of one separation
    };
    std::vector<Share> shares_;                             // push shares this step
    std::vector<std::pair<uint64_t, uint64_t>> current_;    // id pairs touching this step, sorted
    std::vector<std::pair<uint64_t, uint64_t>> previous_;   // the same for the last step
    const std::vector<ColliderProxy>* colliders_ = nullptr; // this step's colliders for rays
};

void report(benchmark::State& state, const Scene& scene, double begun, double pushes, double hits) {
    const double n = static_cast<double>(state.iterations());
    state.counters["colliders"] = static_cast<double>(scene.proxies.size());
    state.counters["begun_per_step"] = begun / n;
    state.counters["pushes_per_step"] = pushes / n;
    state.counters["ray_hits_per_step"] = hits / n;
}

void BM_CollisionWorld(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    CollisionWorld world;
    std::vector<ContactPair> begun;
    std::vector<BodyPush> pushes;
    double begunTotal = 0, pushTotal = 0, hitTotal = 0;
    for (auto _ : state) {
        scene.advance();
        scene.fill();
        world.step(scene.proxies, begun, pushes);
        scene.applyPushes(pushes);
        hitTotal += scene.castRays(
            [&](glm::vec3 o, glm::vec3 d, float len) { return world.raycast(o, d, len, kRayMask).has_value(); });
        begunTotal += static_cast<double>(begun.size());
        pushTotal += static_cast<double>(pushes.size());
    }
    report(state, scene, begunTotal, pushTotal, hitTotal);
}

void BM_PlainLoop(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    PlainLoop loop;
    std::vector<BodyPush> pushes;
    double begunTotal = 0, pushTotal = 0, hitTotal = 0;
    for (auto _ : state) {
        scene.advance();
        scene.fill();
        size_t begun = 0;
        loop.step(scene.proxies, pushes, begun);
        scene.applyPushes(pushes);
        hitTotal +=
            scene.castRays([&](glm::vec3 o, glm::vec3 d, float len) { return loop.raycast(o, d, len, kRayMask); });
        begunTotal += static_cast<double>(begun);
        pushTotal += static_cast<double>(pushes.size());
    }
    report(state, scene, begunTotal, pushTotal, hitTotal);
}

BENCHMARK(BM_CollisionWorld)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoop)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
