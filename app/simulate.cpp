#include "app/simulate.h"

#include "app/autopilot.h"
#include "app/hangar_pilot.h"
#include "app/profile_invariants.h"
#include "app/session.h"
#include "engine/ui/widgets.h"
#include "game/battle/game_manager.h"
#include "game/battle/skill_random.h"
#include "game/hangar/reward_scene.h"
#include "game/profile/keys.h"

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
constexpr double kScreenCapSeconds = 300.0;   // a screen between battles still open after 5 minutes is a fault
constexpr int kRewardFrames = 3;              // frames on the result screen before the result is read
constexpr int kSkillThinkFrames = 60;         // a new player looks at the skill cards for a second
constexpr int kExitInvariantBroken = 3;       // exit code of a run that broke a profile invariant

// How the ships of one battle sank, as the match manager counted them.
struct Sinkings {
    int64_t zone = 0;   // by the danger zone
    int64_t bots = 0;   // by a bot's projectile
    int64_t player = 0; // by the player's projectile
};

Sinkings sinkingsOf(const game::GameManager& gm) {
    return {gm.sinkingsByZone, gm.sinkingsByBots, gm.sinkingsByPlayer};
}

// A sinking ship is destroyed within its frame, so a ship still there after a frame is afloat.
bool playerAfloat(const game::GameManager& gm) { return static_cast<bool>(gm.Character.get()); }

// What sank the player's ship, for balancing: the sinking counted in the frame it went down.
const char* sunkBy(const Sinkings& before, const Sinkings& after) {
    if (after.zone > before.zone) return "zone";
    if (after.bots > before.bots) return "bot";
    return "unknown";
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

bool pressButton(eng::World& world, const char* name) {
    eng::GameObject* g = world.find(name).get();
    auto* b = g ? g->getComponent<eng::Button>() : nullptr;
    return b && b->press();
}

bool isMatch(eng::World& world) {
    const auto* gm = world.findComponent<game::GameManager>("GameManager");
    return gm && gm->GameScene;
}

// Everything one run counts, for the battle lines and the summary.
struct RunTally {
    std::vector<double> lengths;       // simulated seconds of each battle
    std::map<int32_t, int64_t> places; // battles ended in each place
    Sinkings sunk;                     // all battles
    int64_t wins = 0;                  // battles won
    int64_t placeSum = 0;              // for the mean place
    int64_t killSum = 0;               // for the mean kills
    int64_t granted = 0;               // gold the hangar gave (its tutorial), not earned in battle
    int64_t tutorialMatches = 0;       // tutorial matches played on the way
};

// The simulated player's whole run; one object per simulate() call.
class Run {
public:
    Run(Session& session, std::ostream& out, ProfileLimits limits, uint64_t seed)
        : session_(session), world_(session.world()), store_(session.store()), out_(out),
          invariants_(std::move(limits)), seed_(seed) {
        std::seed_seq seq{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32)};
        rng_.seed(seq);
    }

    int play(int64_t battles) {
        std::string error;
        if (world_.sceneName().empty() && !world_.loadSceneNow("firstScene", &error))
            return fault(fmt::format("the start-up scene did not load: {}", error));
        while (battle_ < battles) {
            int code = 0;
            if (isMatch(world_)) code = playMatch();
            else if (world_.sceneName() == "Menu") code = visitHangar();
            else if (world_.sceneName() == "Reward") code = leaveReward();
            else code = passScreen();
            if (code != 0) return code;
        }
        summary(battles);
        return 0;
    }

private:
    int fault(const std::string& what) {
        nlohmann::ordered_json line = {{"battle", battle_ + 1}, {"scene", world_.sceneName()}, {"error", what}};
        out_ << line.dump() << '\n';
        return 1;
    }

    // Prints every broken rule; true when there was one.
    bool report(const char* when, const std::vector<InvariantViolation>& found) {
        for (const InvariantViolation& v : found) {
            nlohmann::ordered_json line = {{"invariant_violation", true}, {"battle", battle_}, {"when", when},
                                           {"check", v.check},         {"detail", v.detail}};
            out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        }
        out_.flush();
        return !found.empty();
    }

    bool checkProfile(const char* when) {
        std::vector<InvariantViolation> found = invariants_.check(store_);
        for (InvariantViolation& v : hangar_.takeViolations()) found.push_back(std::move(v));
        return report(when, found);
    }

    // One match, to its end. A battle ends on the result screen; the tutorial match leads straight
    // into the first battle and is not counted.
    int playMatch() {
        const std::string scene = world_.sceneName();
        const bool tutorial = static_cast<bool>(world_.find("TutorialManager"));
        const int32_t goldBefore = store_.getInt(game::profile::keys::kGold);
        const int32_t hull = store_.getInt(game::profile::keys::kCurShips);
        const int32_t captain = store_.getInt(game::profile::keys::kCurCapitan);
        int64_t frames = 0;
        Sinkings sunk;
        const char* playerSunkBy = nullptr; // stays empty while the player's ship is afloat
        double playerSunkAt = 0.0;          // simulated seconds into the battle
        // Read around each frame: the manager is gone once the result screen has loaded. What is
        // read after one frame is what the next one starts from (nothing runs between them).
        eng::ObjectRef known; // the manager's object, looked up by name only when it is gone
        const game::GameManager* gm = game::GameManager::find(world_, known);
        while (world_.sceneName() == scene && frames * kFrame < kBattleCapSeconds) {
            if (gm) sunk = sinkingsOf(*gm);
            const bool afloat = gm && playerAfloat(*gm);
            pilot_.drive(world_, rng_);
            picker_.drive(world_, rng_);
            world_.frame(kFrame);
            ++frames;
            gm = game::GameManager::find(world_, known);
            if (afloat && gm && !playerSunkBy && !playerAfloat(*gm)) {
                playerSunkBy = sunkBy(sunk, sinkingsOf(*gm));
                playerSunkAt = static_cast<double>(frames) * kFrame;
            }
        }
        if (tutorial && world_.sceneName() != scene) {
            ++tally_.tutorialMatches;
            return 0;
        }
        if (world_.sceneName() != "Reward") {
            return world_.sceneName() == scene ? fault("the battle did not end within 15 minutes")
                                               : fault(fmt::format("the battle went to '{}', not to Reward",
                                                                   world_.sceneName()));
        }
        for (int i = 0; i < kRewardFrames; ++i) world_.frame(kFrame); // the result screen pays on its first frame
        ++battle_;
        const int32_t place = store_.getInt(game::profile::keys::kPlace);
        const int32_t kills = store_.getInt(game::profile::keys::kKills);
        const int32_t award = store_.getInt(game::profile::keys::kGold) - goldBefore;
        const double seconds = static_cast<double>(frames) * kFrame;
        tally_.lengths.push_back(seconds);
        tally_.wins += place <= 1 ? 1 : 0;
        tally_.placeSum += place;
        tally_.killSum += kills;
        ++tally_.places[place];
        tally_.sunk.zone += sunk.zone;
        tally_.sunk.bots += sunk.bots;
        tally_.sunk.player += sunk.player;
        nlohmann::ordered_json line = {{"battle", battle_},         {"scene", scene},
                                       {"place", place},            {"kills", kills},
                                       {"award", award},            {"simulated_seconds", std::round(seconds * 10) / 10},
                                       {"frames", frames},          {"sunk_by_zone", sunk.zone},
                                       {"sunk_by_bots", sunk.bots}, {"sunk_by_player", sunk.player},
                                       {"hull", hull},              {"captain", captain},
                                       {"gold", store_.getInt(game::profile::keys::kGold)}};
        if (playerSunkBy) {
            line["player_sunk_by"] = playerSunkBy;
            line["player_sunk_at"] = std::round(playerSunkAt * 10) / 10;
        }
        out_ << line.dump() << '\n';
        out_.flush();
        std::vector<InvariantViolation> paid;
        const auto* rule = world_.findComponent<game::RewardScene>("RewardScene");
        if (!rule) paid.push_back({"award_wrong", "the result screen has no RewardScene to pay by"});
        else if (const int32_t due = rule->payment(place, store_.getInt(game::profile::keys::kLeftMatch) == 1,
                                                   store_.getInt(game::profile::keys::kMatchSeconds));
                 award != due)
            paid.push_back({"award_wrong", fmt::format("place {} paid {} gold, not {}", place, award, due)});
        if (report("after battle", paid)) return kExitInvariantBroken;
        return checkProfile("after battle") ? kExitInvariantBroken : 0;
    }

    // One hangar visit, to the start of the next match.
    int visitHangar() {
        const uint64_t scene = world_.scenesLoaded();
        const int32_t goldBefore = store_.getInt(game::profile::keys::kGold);
        const int64_t spentBefore = hangar_.tally().spent;
        hangar_.beginVisit(world_, rng_);
        int64_t frames = 0;
        while (world_.scenesLoaded() == scene && frames * kFrame < kScreenCapSeconds) {
            hangar_.drive(world_, rng_);
            world_.frame(kFrame);
            ++frames;
        }
        if (world_.scenesLoaded() == scene) return fault("the hangar did not start a match within 5 minutes");
        // Gold the visit gained beyond what it spent came from the hangar itself (its tutorial).
        tally_.granted += store_.getInt(game::profile::keys::kGold) - goldBefore + (hangar_.tally().spent - spentBefore);
        return checkProfile("after hangar visit") ? kExitInvariantBroken : 0;
    }

    // The result screen, after its result was read: an advert break first when it shows one, then
    // back to the hangar.
    int leaveReward() {
        const uint64_t scene = world_.scenesLoaded();
        int64_t frames = 0;
        int wait = std::uniform_int_distribution<int>(20, 90)(rng_); // the result is read first
        while (world_.scenesLoaded() == scene && frames * kFrame < kScreenCapSeconds) {
            if (session_.ads().shownCard()) {
                pressButton(world_, "CloseButton"); // there once the card lets the player go
            } else if (--wait <= 0) {
                pressButton(world_, "b_menu");
            }
            world_.frame(kFrame);
            ++frames;
        }
        if (world_.scenesLoaded() == scene) return fault("the result screen did not lead back to the hangar");
        return 0;
    }

    // A screen with nothing to press (the start-up scene): frames until it hands over.
    int passScreen() {
        const uint64_t scene = world_.scenesLoaded();
        int64_t frames = 0;
        while (world_.scenesLoaded() == scene && frames * kFrame < kScreenCapSeconds) {
            world_.frame(kFrame);
            ++frames;
        }
        return world_.scenesLoaded() == scene ? fault("the screen never handed over to another") : 0;
    }

    void summary(int64_t battles) {
        std::vector<double>& lengths = tally_.lengths;
        std::sort(lengths.begin(), lengths.end());
        const auto pct = [&](double q) {
            return lengths.empty() ? 0.0 : lengths[static_cast<size_t>(q * static_cast<double>(lengths.size() - 1))];
        };
        const HangarPilot::Tally& h = hangar_.tally();
        const double n = battles ? static_cast<double>(battles) : 1.0;
        nlohmann::ordered_json s = {{"summary", true},
                                    {"battles", battles},
                                    {"wins", tally_.wins},
                                    {"mean_place", static_cast<double>(tally_.placeSum) / n},
                                    {"mean_kills", static_cast<double>(tally_.killSum) / n},
                                    {"seconds_min", pct(0.0)},
                                    {"seconds_median", pct(0.5)},
                                    {"seconds_max", pct(1.0)},
                                    {"places", nlohmann::ordered_json::object()},
                                    {"sunk_by_zone", tally_.sunk.zone},
                                    {"sunk_by_bots", tally_.sunk.bots},
                                    {"sunk_by_player", tally_.sunk.player},
                                    {"gold", store_.getInt(game::profile::keys::kGold)},
                                    {"tutorial_matches", tally_.tutorialMatches},
                                    {"hangar_visits", h.visits},
                                    {"purchases", h.purchases},
                                    {"purchases_refused", h.refusedNoMoney},
                                    {"upgrades", h.upgrades},
                                    {"upgrades_refused", h.upgradeRefused},
                                    {"choices", h.choices},
                                    {"spent", h.spent},
                                    {"granted", tally_.granted},
                                    {"fire_presses", pilot_.firePresses()},
                                    {"invariant_checks", invariants_.checks()},
                                    {"seed", seed_},
                                    {"pilot", pilot_.style() == Autopilot::Style::Novice ? "novice" : "expert"}};
        for (const auto& [place, count] : tally_.places) s["places"][std::to_string(place)] = count;
        out_ << s.dump() << '\n';
    }

    Session& session_;             // the game being played
    eng::World& world_;            // its world
    eng::KeyValueStore& store_;    // its profile
    std::ostream& out_;            // the JSON lines
    ProfileInvariants invariants_; // checked after every battle and hangar visit
    uint64_t seed_ = 0;            // of rng_
    std::mt19937 rng_;             // every choice of the simulated player
    Autopilot pilot_{session_.options().pilot == "novice" ? Autopilot::Style::Novice
                                                           : Autopilot::Style::Expert}; // the ship in battle
    SkillPicker picker_;           // the skill cards
    HangarPilot hangar_;           // the hangar between battles
    RunTally tally_;               // what the run counted
    int64_t battle_ = 0;           // battles ended so far
};

} // namespace

int simulate(Session& session, int64_t battles, std::ostream& out) {
    ProfileLimits limits;
    std::string error;
    if (!readProfileLimits(session.world().config().contentDir, &limits, &error)) {
        out << nlohmann::json({{"error", "the profile limits cannot be read: " + error}}).dump() << '\n';
        return 1;
    }
    // The simulated player's choices follow --seed; without one they are as random as the game's.
    const uint64_t seed = session.options().seedGiven ? session.options().seed
                                                      : (static_cast<uint64_t>(std::random_device{}()) << 32) ^
                                                            std::random_device{}();
    Run run(session, out, std::move(limits), seed);
    return run.play(battles);
}

} // namespace app
