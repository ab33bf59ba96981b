// Frame cost of a battle as the number of ships grows. Each run copies the game's content to a
// temporary folder, adds a generated stress scene with N spawn points (the real ship template,
// bots, islands and waypoints), and times whole frames. The target search is all-pairs by design,
// so this shows how the cost grows; see the README for the figures.
#include "app/session.h"
#include "game/battle/game_manager.h"
#include "game/profile/profile.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string stressContent(int ships) {
    const fs::path dir = fs::temp_directory_path() / ("broadside-stress-" + std::to_string(ships));
    fs::remove_all(dir);
    fs::copy(BROADSIDE_SOURCE_CONTENT_DIR, dir, fs::copy_options::recursive);
    std::ifstream in(dir / "scenes" / "1.json");
    json scene = json::parse(in);
    json objects = json::array();
    for (auto& o : scene["objects"]) {
        const std::string tag = o.value("tag", "");
        if (tag == "Respawn") continue;
        if (o.value("name", "") == "GameManager") {
            auto& gm = o["components"][0];
            // Arena grows with the fleet so density stays like a match; the zone stands still.
            gm["startRadial"] = 1000.0;
            gm["minRadial"] = 0.0;
            gm["speedZone"] = 0.0;
        }
        objects.push_back(o);
    }
    const double arena = 70.0 * std::sqrt(ships / 8.0);
    for (int k = 0; k < ships; ++k) {
        const double a = k * 2.399963; // golden angle: an even spread over the disc
        const double r = arena * std::sqrt((k + 0.5) / ships);
        objects.push_back({{"name", "Spawn" + std::to_string(k)},
                           {"tag", "Respawn"},
                           {"position", {r * std::sin(a), 0.0, r * std::cos(a)}}});
    }
    scene["objects"] = objects;
    std::ofstream(dir / "scenes" / "stress.json") << scene.dump();
    return dir.string();
}

void BM_BattleFrame(benchmark::State& state) {
    const int ships = static_cast<int>(state.range(0));
    app::Options o;
    o.headless = true;
    o.profile = ":memory:";
    o.content = stressContent(ships);
    o.seed = 5;
    o.seedGiven = true;
    std::string error;
    auto session = app::Session::create(o, &error);
    if (!session) {
        state.SkipWithError(error.c_str());
        return;
    }
    game::profile::firstStartInit(session->store(), session->world().random());
    session->store().setInt("Auto", 1);
    auto load = [&] {
        session->world().loadSceneNow("stress");
        for (int i = 0; i < 120; ++i) session->world().frame(1.f / 60.f); // first frames, loadouts, first volleys
    };
    load();
    for (auto _ : state) {
        session->world().frame(1.f / 60.f);
        auto* gm = session->world().findComponent<game::GameManager>("GameManager");
        if (!gm || gm->numerPlayers < ships * 3 / 4 || session->world().sceneName() != "stress") {
            state.PauseTiming();
            load(); // keep the fleet near full strength so every sample measures N ships
            state.ResumeTiming();
        }
    }
    state.counters["ships"] = ships;
    state.counters["objects"] = static_cast<double>(session->world().liveObjectCount());
}
BENCHMARK(BM_BattleFrame)->Arg(8)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
