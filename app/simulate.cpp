#include "app/simulate.h"

#include "app/autopilot.h"
#include "app/session.h"
#include "engine/ui/widgets.h"
#include "game/battle/game_manager.h"
#include "game/battle/skill_random.h"
#include "game/profile/profile.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <random>
#include <vector>

namespace app {

namespace {

constexpr float kFrame = 1.f / 60.f;          // the frame of a phone at full rate, seconds
constexpr double kBattleCapSeconds = 900.0;   // a battle still running after 15 minutes is a fault
constexpr int kRewardFrames = 3;              // frames on the result screen before moving on
constexpr int kSkillThinkFrames = 60;         // a new player looks at the skill cards for a second

// How the ships of one battle sank, as the match manager counted them.
struct Sinkings {
    int64_t zone = 0;   // by the danger zone
    int64_t bots = 0;   // by a bot's projectile
    int64_t player = 0; // by the player's projectile
};

Sinkings sinkingsOf(const game::GameManager& gm) {
    return {gm.sinkingsByZone, gm.sinkingsByBots, gm.sinkingsByPlayer};
}

// Chooses a card on an open skill panel after a moment's thought, as a new player would: any card,
// none preferred. The choice uses its own generator so the game's random numbers stay the game's.
class SkillPicker {
public:
    void drive(eng::World& world, std::mt19937& rng) {
        const eng::ObjectRef panel = world.find("SkillPanel");
        if (!panel) {
            seen_.reset();
            frames_ = 0;
            return;
        }
        if (!(panel == seen_)) {
            seen_ = panel;
            frames_ = 0;
        }
        if (++frames_ < kSkillThinkFrames) return;
        std::vector<eng::Button*> cards;
        for (game::SkillRandom* card : panel->getComponentsInChildren<game::SkillRandom>())
            if (auto* button = card->getComponent<eng::Button>()) cards.push_back(button);
        if (cards.empty()) return;
        std::uniform_int_distribution<size_t> pick(0, cards.size() - 1);
        cards[pick(rng)]->press();
        frames_ = 0;
    }

private:
    eng::ObjectRef seen_; // the panel being looked at
    int frames_ = 0;      // frames it has been looked at
};

} // namespace

int simulate(Session& session, int64_t battles, std::ostream& out) {
    eng::World& world = session.world();
    eng::KeyValueStore& store = session.store();
    game::profile::resetDebugFlags(store);
    game::profile::firstStartInit(store, world.random());
    store.setInt("Auto", 1); // the autopilot steers; automatic fire does the shooting

    Autopilot pilot;
    SkillPicker picker;
    std::mt19937 choices(1u); // the skill choices; a fixed seed, so a run replays exactly
    std::vector<double> lengths;
    std::map<int32_t, int64_t> places; // battles ended in each place
    Sinkings sunkTotal;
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
        Sinkings sunk;
        while (world.sceneName() == scene && frames * kFrame < kBattleCapSeconds) {
            // Read before each frame: the manager is gone once the result screen has loaded.
            if (const auto* gm = world.findComponent<game::GameManager>("GameManager")) sunk = sinkingsOf(*gm);
            pilot.drive(world);
            picker.drive(world, choices);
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
        ++places[place];
        sunkTotal.zone += sunk.zone;
        sunkTotal.bots += sunk.bots;
        sunkTotal.player += sunk.player;
        nlohmann::ordered_json line = {{"battle", b},     {"scene", scene},   {"place", place},
                                       {"kills", kills},  {"award", award},   {"simulated_seconds", std::round(seconds * 10) / 10},
                                       {"frames", frames}, {"sunk_by_zone", sunk.zone}, {"sunk_by_bots", sunk.bots},
                                       {"sunk_by_player", sunk.player}};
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
        {"places", nlohmann::ordered_json::object()},
        {"sunk_by_zone", sunkTotal.zone},
        {"sunk_by_bots", sunkTotal.bots},
        {"sunk_by_player", sunkTotal.player},
        {"gold", store.getInt("Gold")}};
    for (const auto& [place, count] : places) summary["places"][std::to_string(place)] = count;
    out << summary.dump() << '\n';
    return 0;
}

} // namespace app
