// Time to load each scene of the game through World::loadSceneNow on the real content: building
// every object, applying its values and running onCreate (a battle scene spawns its 8 ships there).
// Each timed load starts from an empty scene, so the figure is the load alone, not the teardown of
// the scene before it. A battle spawns and fits its ships in its first two frames, after the load:
// those are timed apart, as the counter first_frames_us (both frames together, microseconds).
#include "bench/stress_content.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Back to an empty world: objects kept across scenes go too (firstScene makes some, once a run).
void clear(eng::World& w) {
    for (const eng::ObjectRef& r : w.allObjectsIncludingInactive())
        if (eng::GameObject* g = r.get(); g && !g->transform().parent()) w.destroy(r);
    w.loadSceneNow("bench-empty"); // sweeps what was destroyed
}

void BM_LoadScene(benchmark::State& state, const char* scene) {
    const bench::StressContent content(8); // the real content plus an empty scene
    if (!content.ok()) return state.SkipWithError(content.error().c_str());
    std::string error;
    auto session = bench::headlessSession(content.dir(), &error);
    if (!session) return state.SkipWithError(error.c_str());
    eng::World& w = session->world();
    clear(w);
    size_t objects = 0;
    double firstFrames = 0.0; // seconds, summed over iterations
    for (auto _ : state) {
        if (!w.loadSceneNow(scene, &error)) return state.SkipWithError(error.c_str());
        state.PauseTiming();
        const auto begin = std::chrono::steady_clock::now();
        w.frame(1.f / 60.f);
        w.frame(1.f / 60.f);
        firstFrames += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        objects = w.liveObjectCount();
        clear(w);
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects); // after the first two frames
    state.counters["first_frames_us"] = firstFrames * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(BM_LoadScene, firstScene, "firstScene")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadScene, Menu, "Menu")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadScene, 0, "0")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadScene, 1, "1")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadScene, 2, "2")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadScene, 3, "3")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadScene, Reward, "Reward")->Unit(benchmark::kMicrosecond);

} // namespace
