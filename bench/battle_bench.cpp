// Frame cost of a battle on the real content as the fleet grows (8 to 1,000 ships) and as the
// projectiles in flight grow at a fixed fleet. The target search is all-pairs by design, so these
// show how the cost grows; the README has the figures and what grows how.
#include "bench/stress_content.h"
#include "game/battle/bullet.h"
#include "game/battle/controll.h"
#include "game/battle/game_manager.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <random>

namespace {

constexpr float kFrame = 1.f / 60.f;        // the game's frame, seconds
constexpr int kWarmUpFrames = 120;          // first frames, loadouts and first volleys before timing
constexpr float kUnsinkable = 1e9f;         // hit points of the player's ship: the match never ends
constexpr int kSampleEvery = 16;            // frames between samples of the projectile count
constexpr int kProjectileFleet = 8;         // ships of the projectile benchmark: a match's fleet
constexpr float kMuzzleHeight = 1.7f;       // where the game's projectiles start, world units
constexpr float kBenchGravity = 12.f / 25.f; // a ball fired at range 25: lands about 26 units out

// A stress battle kept running: the player's ship cannot sink, and the scene is loaded afresh once a
// quarter of the fleet has sunk, so every timed frame has close to N ships afloat.
class StressBattle {
public:
    explicit StressBattle(int ships) : ships_(ships), content_(ships) {}

    bool start(std::string* error) {
        if (!content_.ok()) {
            *error = content_.error();
            return false;
        }
        session_ = bench::headlessSession(content_.dir(), error);
        return session_ && restart(error);
    }

    bool restart(std::string* error = nullptr) {
        eng::World& w = world();
        if (!w.loadSceneNow("stress", error)) return false;
        w.frame(kFrame); // first frames: loadouts run, the player's ship takes its hit points
        if (game::GameManager* gm = manager())
            if (eng::GameObject* player = gm->Character.get())
                if (auto* c = player->getComponent<game::Controll>()) c->maxHp = c->curHp = kUnsinkable;
        for (int i = 1; i < kWarmUpFrames; ++i) w.frame(kFrame);
        return true;
    }

    // Fewer than three quarters of the ships afloat, or the scene is gone.
    bool depleted() const {
        const game::GameManager* gm = manager();
        return !gm || gm->numerPlayers < ships_ * 3 / 4 || session_->world().sceneName() != "stress";
    }

    eng::World& world() { return session_->world(); }
    game::GameManager* manager() const { return session_->world().findComponent<game::GameManager>("GameManager"); }
    double arenaRadius() const { return content_.arenaRadius(); }

private:
    int ships_ = 0;                          // fleet size at the start of each load
    bench::StressContent content_;           // the generated scene
    std::unique_ptr<app::Session> session_;  // on content_
};

// One timed frame, laid out for drawing as a window build's is (World::layOut: name plates, markers,
// the small map), without the drawing itself. Kept out of line so a profiler can count the timed
// frames alone, e.g. valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*timedFrame*'.
[[gnu::noinline]] void timedFrame(eng::World& world) {
    world.frame(kFrame);
    world.layOut();
}

// Runs timed frames, reloading untimed when the fleet runs down; `extra` runs inside each timed frame.
template <class Extra>
void runFrames(benchmark::State& state, StressBattle& battle, Extra&& extra) {
    double afloat = 0, projectiles = 0, samples = 0;
    int64_t frame = 0;
    for (auto _ : state) {
        extra();
        timedFrame(battle.world());
        if (++frame % kSampleEvery == 0) {
            if (const game::GameManager* gm = battle.manager()) afloat += gm->numerPlayers;
            projectiles += static_cast<double>(battle.world().countWithTag("Bullet"));
            samples += 1;
        }
        if (battle.depleted()) {
            state.PauseTiming();
            battle.restart();
            state.ResumeTiming();
        }
    }
    if (samples > 0) {
        state.counters["afloat"] = afloat / samples;
        state.counters["projectiles"] = projectiles / samples;
    }
    state.counters["objects"] = static_cast<double>(battle.world().liveObjectCount());
}

void BM_BattleFrame(benchmark::State& state) {
    const int ships = static_cast<int>(state.range(0));
    StressBattle battle(ships);
    std::string error;
    if (!battle.start(&error)) return state.SkipWithError(error.c_str());
    runFrames(state, battle, [] {});
    state.counters["ships"] = ships;
}
BENCHMARK(BM_BattleFrame)->Arg(8)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A match's fleet with the sky full of extra cannon balls: each frame tops the bench's own balls up
// to N, fired from random points of the arena on random headings (harmless: no damage), so the count
// in flight holds at about N plus what the ships fire themselves. Shows what a projectile costs and
// whether that cost grows with the number of projectiles.
void BM_BattleFrameProjectiles(benchmark::State& state) {
    const size_t wanted = static_cast<size_t>(state.range(0));
    StressBattle battle(kProjectileFleet);
    std::string error;
    if (!battle.start(&error)) return state.SkipWithError(error.c_str());
    const eng::TemplateRef ball{"CannonBall"};
    std::mt19937 rng(77u);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    const float radius = static_cast<float>(battle.arenaRadius());
    std::vector<eng::ObjectRef> flying; // the bench's own balls
    const auto topUp = [&] {
        std::erase_if(flying, [](const eng::ObjectRef& r) { return !r; });
        while (flying.size() < wanted) {
            const float a = unit(rng) * 6.2831853f, d = radius * std::sqrt(unit(rng));
            const glm::quat heading = glm::angleAxis(unit(rng) * 6.2831853f, glm::vec3(0.f, 1.f, 0.f));
            const eng::ObjectRef shot =
                battle.world().instantiate(ball, glm::vec3(d * std::sin(a), kMuzzleHeight, d * std::cos(a)), heading);
            eng::GameObject* g = shot.get();
            if (!g) return;
            g->setName("Bench salvo"); // nobody's ship: it hits every ship alike
            if (auto* b = g->getComponent<game::Bullet>()) {
                b->Damage = 0.f;
                b->speed = 1.f;
                b->bulletGravity = kBenchGravity;
            }
            flying.push_back(shot);
        }
    };
    runFrames(state, battle, topUp);
    state.counters["bench_balls"] = static_cast<double>(wanted);
}
BENCHMARK(BM_BattleFrameProjectiles)->Arg(0)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

} // namespace
