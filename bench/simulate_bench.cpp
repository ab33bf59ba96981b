// Headless simulation speed: the real loop of `broadside --headless --simulate` (autopilot, skill
// choices, automatic fire) over whole battles of scenes "1", "2" and "3" on the real content,
// reported as simulated seconds per wall-clock second, and per second of the process's processor time
// (the same on an idle machine; on a shared one the wall clock also counts time spent waiting).
#include "app/simulate.h"
#include "bench/stress_content.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <sstream>

namespace {

constexpr int64_t kBattlesPerIteration = 3; // one of each battle scene

// Simulated seconds of the battle lines simulate() printed (the summary line has none).
double simulatedSeconds(const std::string& output, int64_t* battles) {
    std::istringstream lines(output);
    double seconds = 0.0;
    for (std::string line; std::getline(lines, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("simulated_seconds")) {
            seconds += j["simulated_seconds"].get<double>();
            ++*battles;
        }
    }
    return seconds;
}

void BM_SimulateBattles(benchmark::State& state) {
    std::string error;
    auto session = bench::headlessSession(BROADSIDE_SOURCE_CONTENT_DIR, &error);
    if (!session) return state.SkipWithError(error.c_str());
    if (!session->world().loadSceneNow("firstScene", &error)) return state.SkipWithError(error.c_str());
    double simulated = 0.0, wall = 0.0, cpu = 0.0; // seconds
    int64_t battles = 0;
    for (auto _ : state) {
        std::ostringstream out;
        const auto begin = std::chrono::steady_clock::now();
        const std::clock_t cpuBegin = std::clock();
        const int code = app::simulate(*session, kBattlesPerIteration, out);
        cpu += static_cast<double>(std::clock() - cpuBegin) / CLOCKS_PER_SEC;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (code != 0) return state.SkipWithError(out.str().c_str());
        simulated += simulatedSeconds(out.str(), &battles);
    }
    state.counters["battles"] = static_cast<double>(battles);
    state.counters["simulated_s"] = simulated;
    state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0.0;
    state.counters["sim_s_per_cpu_s"] = cpu > 0 ? simulated / cpu : 0.0;
}
BENCHMARK(BM_SimulateBattles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
