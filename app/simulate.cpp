#include "app/simulate.h"

#include "app/autopilot.h"
#include "app/session.h"
#include "game/profile/profile.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace app {

namespace {

constexpr float kFrame = 1.f / 60.f;          // the frame of a phone at full rate, seconds
constexpr double kBattleCapSeconds = 900.0;   // a battle still running after 15 minutes is a fault
constexpr int kRewardFrames = 3;              // frames on the result screen before moving on

} // namespace

int simulate(Session& session, int64_t battles, std::ostream& out) {
    eng::World& world = session.world();
    eng::KeyValueStore& store = session.store();
    game::profile::resetDebugFlags(store);
    game::profile::firstStartInit(store, world.random());
    store.setInt("Auto", 1); // the autopilot steers; automatic fire does the shooting

    Autopilot pilot;
    std::vector<double> lengths;
    int wins = 0;
    int64_t placeSum = 0;
    int64_t killSum = 0;
    for (int64_t b = 1; b <= battles; ++b) {
        const std::string scene = std::to_string((b - 1) % 3 + 1);
        if (!world.loadSceneNow(scene)) {
            out << fmt::format("{{\"battle\":{},\"scene\":\"{}\",\"error\":\"the scene did not load\"}}\n", b, scene);
            return 1;
        }
        const int32_t goldBefore = store.getInt("Gold");
        int64_t frames = 0;
        while (world.sceneName() == scene && frames * kFrame < kBattleCapSeconds) {
            pilot.drive(world);
            world.frame(kFrame);
            ++frames;
        }
        if (world.sceneName() != "Reward") {
            out << fmt::format("{{\"battle\":{},\"scene\":\"{}\",\"error\":\"the battle did not reach Reward\"}}\n", b,
                               scene);
            return 1;
        }
        for (int i = 0; i < kRewardFrames; ++i) world.frame(kFrame); // the result screen pays on its first frame
        const int32_t place = store.getInt("place");
        const int32_t kills = store.getInt("kills");
        const int32_t award = store.getInt("Gold") - goldBefore;
        const double seconds = static_cast<double>(frames) * kFrame;
        lengths.push_back(seconds);
        wins += place <= 1 ? 1 : 0;
        placeSum += place;
        killSum += kills;
        nlohmann::ordered_json line = {{"battle", b},     {"scene", scene},   {"place", place},
                                       {"kills", kills},  {"award", award},   {"simulated_seconds", std::round(seconds * 10) / 10},
                                       {"frames", frames}};
        out << line.dump() << '\n';
        out.flush();
    }
    std::sort(lengths.begin(), lengths.end());
    const auto pct = [&](double q) { return lengths.empty() ? 0.0 : lengths[static_cast<size_t>(q * (lengths.size() - 1))]; };
    nlohmann::ordered_json summary = {
        {"summary", true},
        {"battles", battles},
        {"wins", wins},
        {"mean_place", battles ? static_cast<double>(placeSum) / static_cast<double>(battles) : 0.0},
        {"mean_kills", battles ? static_cast<double>(killSum) / static_cast<double>(battles) : 0.0},
        {"seconds_min", pct(0.0)},
        {"seconds_median", pct(0.5)},
        {"seconds_max", pct(1.0)},
        {"gold", store.getInt("Gold")}};
    out << summary.dump() << '\n';
    return 0;
}

} // namespace app
