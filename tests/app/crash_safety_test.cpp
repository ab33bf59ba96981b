// The real game killed with SIGKILL at random moments of purchases, upgrades and battle ends, hundreds
// of times: every profile it leaves opens, keeps its invariants, keeps every item and upgrade the
// console had confirmed before the kill, and no analytics event seen reported before the kill is
// missing from the outbox or the delivered file.
//
// Each case runs chains of short lives on one profile folder: a life starts the game, writes its
// whole script of console commands at once, reads a random number of the answers, waits a random
// few milliseconds more (so the kill lands inside a command: mid-purchase, mid-frame, mid-delivery),
// and kills it. The profile is checked after every kill, and the next life continues on it.
#include "app/profile_invariants.h"
#include "engine/core/log.h"
#include "engine/store/key_value_store.h"
#include "game/profile/profile.h"
#include "game/services/analytics_outbox.h"
#include "tests/support/console_child.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>


namespace {

namespace fs = std::filesystem;
using nlohmann::json;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultLivesPerCase = 40; // each life starts an instrumented game: several times slower
#else
constexpr int kDefaultLivesPerCase = 80;
#endif
constexpr int kLivesPerChain = 4;       // lives on one profile folder before a fresh one
constexpr int kAnswerTimeoutMs = 120'000; // generous: a slow machine under the sanitizers

// Lives per case: BROADSIDE_CRASH_LIVES overrides the default (CI scales it, a developer soaks).
int livesPerCase() {
    const char* v = std::getenv("BROADSIDE_CRASH_LIVES");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : kDefaultLivesPerCase;
}

using test_support::TempDir;

// Writes to a pipe whose reader was killed must fail, not end the test binary.
class IgnoreSigpipe {
public:
    IgnoreSigpipe() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &previous_);
    }
    ~IgnoreSigpipe() { ::sigaction(SIGPIPE, &previous_, nullptr); }

private:
    struct sigaction previous_ {};
};

// One life of the game in console mode on the profile folder `dir`.
class Game : public test_support::ConsoleChild {
public:
    Game(const fs::path& dir, uint64_t seed)
        : ConsoleChild({"--content", BROADSIDE_CONTENT, "--profile", (dir / "profile.db").string(), "--analytics-file",
                        (dir / "analytics.jsonl").string(), "--seed", std::to_string(seed)},
                       (dir / "stderr.txt").string()),
          stderrPath_((dir / "stderr.txt").string()) {}

    // One command, its answer's value; null when it failed.
    json ask(const std::string& command) {
        if (!send(command + "\n")) return nullptr;
        const json a = answer(kAnswerTimeoutMs);
        return a.is_object() && a.value("ok", false) ? a.value("value", json()) : json();
    }
    const std::string& stderrPath() const { return stderrPath_; }

private:
    std::string stderrPath_; // its standard error, appended over the lives
};

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What the console confirmed before a kill.
struct Confirmed {
    std::map<std::string, int32_t> atLeast; // keys that only grow (ownership, upgrades, counters): the largest value answered
    std::map<std::string, int> events;      // "name params" of every report seen in `events`, counted
};

std::string eventKey(const std::string& name, const json& params) { return name + " " + params.dump(); }

// The commands of one life and, for each, what its answer confirms.
struct Script {
    std::string text;               // every line, newline-terminated
    std::vector<std::string> reads; // per line: the key a `kv get` reads, "events", "owns KEY" or ""

    void add(const std::string& line, const std::string& reads_ = "") {
        text += line + "\n";
        reads.push_back(reads_);
    }
    void get(const std::string& key) { add("kv get " + key, key); }
    void events() { add("events", "events"); }
};

// Records what an answer confirms; true when it confirmed something.
bool noteAnswer(const std::string& what, const json& answer, Confirmed& c) {
    if (!answer.is_object() || !answer.value("ok", false) || what.empty()) return false;
    const json& value = answer["value"];
    const auto atLeast = [&](const std::string& key, int32_t v) {
        auto [it, fresh] = c.atLeast.emplace(key, v);
        if (!fresh) it->second = std::max(it->second, v);
    };
    if (what.rfind("owns ", 0) == 0) {
        // The buy button is only there while the item on offer is not owned, and the gold covers
        // every price: a press it answered ok is a purchase made.
        atLeast(what.substr(5), 1);
        return true;
    }
    if (what == "events") {
        bool any = false;
        for (const json& e : value)
            if (e.contains("name")) {
                ++c.events[eventKey(e["name"], e["params"])];
                any = true;
            }
        return any;
    }
    if (!value.is_number_integer()) return false;
    atLeast(what, value.get<int32_t>());
    return true;
}

class CrashSafety : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(app::readProfileLimits(BROADSIDE_CONTENT, &limits_, &error)) << error;
    }

    // Every report the outbox still holds and the delivered file has, counted.
    static std::map<std::string, int> kept(const fs::path& dir) {
        std::map<std::string, int> out;
        std::string error, note;
        auto outbox = game::AnalyticsOutbox::open((dir / "analytics.db").string(), &error, &note);
        EXPECT_TRUE(outbox) << error;
        EXPECT_TRUE(note.empty()) << "the outbox was not readable after the kill: " << note;
        if (outbox) {
            std::vector<game::OutboxEvent> waiting;
            EXPECT_TRUE(outbox->oldest(1'000'000, &waiting, &error)) << error;
            for (const game::OutboxEvent& e : waiting) ++out[eventKey(e.name, json::parse(e.params, nullptr, false))];
        }
        std::ifstream delivered(dir / "analytics.jsonl");
        // A line cut short by the kill was not accepted, so its event is still in the outbox.
        for (std::string line; std::getline(delivered, line);) {
            const json j = json::parse(line, nullptr, false);
            if (j.is_object() && j.contains("name")) ++out[eventKey(j["name"], j["params"])];
        }
        return out;
    }

    // The profile after a kill: it opens as it is, keeps its invariants and everything confirmed.
    void checkAfterKill(const fs::path& dir, app::ProfileInvariants& invariants, const Confirmed& confirmed,
                        const std::string& when) {
        SCOPED_TRACE(when);
        eng::Log log;
        auto store = eng::KeyValueStore::open((dir / "profile.db").string(), log);
        ASSERT_TRUE(store) << "the profile does not open";
        EXPECT_TRUE(store->movedAsidePath().empty()) << "the profile was unreadable and moved aside";
        for (const app::InvariantViolation& v : invariants.check(*store)) ADD_FAILURE() << v.check << ": " << v.detail;
        for (const auto& [key, value] : confirmed.atLeast)
            EXPECT_GE(store->getInt(key), value) << key << " was confirmed as " << value << " before the kill";
        const std::map<std::string, int> events = kept(dir);
        for (const auto& [event, count] : confirmed.events) {
            const auto it = events.find(event);
            EXPECT_GE(it == events.end() ? 0 : it->second, count) << "reported before the kill and lost: " << event;
        }
        ++checked_;
    }

    // One life: start, `prepare` (interactive), write the script, read a random share of its answers,
    // kill a random moment later.
    template <class Prepare, class Write>
    void life(const fs::path& dir, std::mt19937& rng, Confirmed& confirmed, Prepare prepare, Write write) {
        Game game(dir, rng());
        ASSERT_TRUE(game.started());
        const json menu = game.ask("wait Menu 600");
        ASSERT_TRUE(menu.is_number()) << "the hangar did not open; stderr: " << fileText(game.stderrPath());
        game.ask("frames 2");
        // Fresh gold each life, set before anything is confirmed: purchases always have something to spend.
        game.ask("kv set Gold 60000");
        Script script;
        prepare(game, script);
        write(script, rng);
        ASSERT_TRUE(game.send(script.text));
        const size_t lines = script.reads.size();
        const size_t answered = std::uniform_int_distribution<size_t>(0, lines)(rng);
        for (size_t i = 0; i < answered; ++i) {
            const json a = game.answer();
            ASSERT_FALSE(a.is_discarded()) << "the game died by itself after " << i << " answers; stderr: "
                                           << fileText(game.stderrPath());
            if (noteAnswer(script.reads[i], a, confirmed)) ++confirmations_;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(rng)));
        ASSERT_TRUE(game.killHard()) << "the game had ended by itself; stderr: " << fileText(game.stderrPath());
        ++kills_;
    }

    template <class Prepare, class Write>
    void runCase(uint32_t seed, Prepare prepare, Write write) {
        IgnoreSigpipe sigpipe;
        std::mt19937 rng(seed);
        const int lives = livesPerCase();
        for (int done = 0; done < lives && !HasFatalFailure();) {
            TempDir dir;
            app::ProfileInvariants invariants(limits_);
            Confirmed confirmed;
            for (int i = 0; i < kLivesPerChain && done < lives && !HasFatalFailure(); ++i, ++done) {
                life(dir.path(), rng, confirmed, prepare, write);
                checkAfterKill(dir.path(), invariants, confirmed, "after kill " + std::to_string(done + 1));
            }
            const std::string errors = fileText((dir.path() / "stderr.txt").string());
            EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
            EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
        }
        EXPECT_EQ(kills_, lives);
        EXPECT_EQ(checked_, lives);
        // The kills fall all over the scripts: most lives confirm something before they end.
        EXPECT_GT(confirmations_, lives) << "too few answers confirmed anything: the kills test nothing";
    }

    // The ownership and upgrade keys a script confirms after a press.
    void getOwnership(Script& s) const {
        for (int h = 0; h < limits_.hulls; ++h) s.get(game::profile::shipKey(h));
        for (int c = 0; c < limits_.captains; ++c) s.get(game::profile::capitanKey(c));
    }

    app::ProfileLimits limits_;
    int kills_ = 0;   // lives ended by SIGKILL
    int checked_ = 0; // profiles checked after a kill
    int confirmations_ = 0; // answers that confirmed a value or a report
};

auto noPreparation = [](Game&, Script&) {};

TEST_F(CrashSafety, KilledDuringPurchasesKeepsEveryConfirmedItemAndReport) {
    runCase(
        11, noPreparation, [this](Script& s, std::mt19937& rng) {
            for (int i = 0; i < 8; ++i) {
                const bool hull = rng() % 2 == 0;
                const int item = static_cast<int>(rng() % static_cast<uint32_t>(hull ? limits_.hulls : limits_.captains));
                s.add(hull ? "press b_ships" : "press b_capitan");
                s.add("press " + (hull ? game::profile::shipKey(item) : game::profile::capitanKey(item)));
                const std::string key = hull ? game::profile::shipKey(item) : game::profile::capitanKey(item);
                s.add("press ButtonBuy", "owns " + key); // refused when the item is owned: nothing on offer
                s.get(hull ? game::profile::shipKey(item) : game::profile::capitanKey(item));
                s.events();
                s.add(hull ? "press b_shipsBack" : "press b_capitanBack");
            }
            getOwnership(s);
            s.events();
        });
}

TEST_F(CrashSafety, KilledDuringUpgradesKeepsEveryConfirmedStep) {
    runCase(
        12,
        [](Game& game, Script&) {
            // A second hull to upgrade besides the first, bought before the kills begin.
            game.ask("press b_ships");
            game.ask("press Ship1");
            game.ask("press ButtonBuy");
        },
        [this](Script& s, std::mt19937& rng) {
            s.add("press b_ships");
            for (int i = 0; i < 6; ++i) {
                const int hull = static_cast<int>(rng() % 2);
                const app::ProfileLimits::Stat& stat = limits_.stats[rng() % limits_.stats.size()];
                s.add("press " + game::profile::shipKey(hull)); // owned: chosen, the stat panel shows it
                s.add("frames 1");                              // the stat buttons update their state
                s.add("press s_" + stat.name);                  // refused at the limit
                s.add("frames 1");
                for (int k = 0; k < 3; ++k) {
                    s.add("press b_upBuy"); // refused once the window has closed itself
                    s.get(game::profile::upgradeKey(hull, stat.name));
                }
                s.add("press b_upClose");
                s.events();
            }
            s.add("press b_shipsBack");
        });
}

TEST_F(CrashSafety, KilledAroundTheEndOfABattleKeepsTheCountersAndReports) {
    runCase(
        13,
        [](Game& game, Script& s) {
            ASSERT_EQ(game.ask("load 1"), "1");
            game.ask("frames 5");
            s.events();
            s.get("level_count");
            const std::string me = game.ask("get GameManager.GameManager.Character");
            const json ships = game.ask("list Player");
            // Every rival sunk by one volley's worth of damage each: the match ends, its result is
            // saved, the result screen loads and pays.
            for (const json& ship : ships)
                if (ship.is_string() && ship != me) s.add("call " + ship.dump() + ".Controll.DoDamage 100000");
        },
        [](Script& s, std::mt19937&) {
            s.add("frames 2");
            s.events();
            s.add("wait Reward 600");
            s.add("frames 3");
            s.get("level_count");
            s.events();
            s.add("press b_menu");
            s.add("wait Menu 60");
            s.add("frames 3");
            s.events();
        });
}

} // namespace
