// The soak: the real game played through the whole flow for a dozen battles by the executable
// itself, hangar purchases and upgrades included, on a profile kept on disk; plus the rules the soak
// checks, each shown to catch the fault it names.
#include "app/profile_invariants.h"
#include "app/session.h"
#include "app/simulate.h"
#include "engine/core/log.h"
#include "engine/store/key_value_store.h"
#include "game/profile/profile.h"
#include "tests/support/game_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/shipped_profile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

#if defined(__SANITIZE_ADDRESS__)
// A Debug build under the sanitizers plays a battle in about half a minute: a short soak keeps the
// suite within its time (scripts/soak.sh plays the thousand on an optimised sanitizer build).
constexpr int kSoakBattles = 3;
constexpr bool kSanitized = true;
#else
constexpr int kSoakBattles = 12;
constexpr bool kSanitized = false;
#endif
// A run that buys, upgrades and meets "NOT ENOUGH MONEY" within its first three battles (the
// optimised and the sanitizer builds play the same run). The hangar tutorial's grant is paid once, so
// few seeds buy a hull or captain that early: this one does.
constexpr const char* kSoakSeed = "7";

using test_support::TempDir;

std::string fileText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the game with `args`, standard output and error to files in `dir`; the exit status.
int runGame(const fs::path& dir, std::vector<std::string> args) {
    args.insert(args.begin(), BROADSIDE_EXE);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (dir / "out.jsonl").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, BROADSIDE_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<json> jsonLines(const std::string& text) {
    std::vector<json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line, nullptr, false));
    return out;
}

app::ProfileLimits contentLimits() {
    app::ProfileLimits limits;
    std::string error;
    EXPECT_TRUE(app::readProfileLimits(BROADSIDE_CONTENT, &limits, &error)) << error;
    return limits;
}

TEST(Soak, ADozenBattlesThroughTheHangarSpendTheGoldAndKeepTheProfileSound) {
    TempDir dir;
    const fs::path profile = dir.path() / "profile.db";
    const int code = runGame(dir.path(), {"--headless", "--simulate", std::to_string(kSoakBattles), "--seed", kSoakSeed,
                                          "--content", BROADSIDE_CONTENT, "--profile", profile.string(),
                                          "--analytics-file", (dir.path() / "analytics.jsonl").string()});
    const std::string out = fileText(dir.path() / "out.jsonl");
    const std::string err = fileText(dir.path() / "err.txt");
    ASSERT_EQ(code, 0) << out << err;
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;

    const std::vector<json> lines = jsonLines(out);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kSoakBattles + 1)) << out;
    int64_t awards = 0;
    for (int b = 0; b < kSoakBattles; ++b) {
        const json& l = lines[static_cast<size_t>(b)];
        ASSERT_TRUE(l.is_object()) << out;
        EXPECT_FALSE(l.contains("invariant_violation")) << l.dump();
        EXPECT_EQ(l["battle"], b + 1);
        // The hangar tutorial's visit leaves the rotation where it belongs: "1", "2", "3", ...
        EXPECT_EQ(l["scene"], std::to_string(b % 3 + 1));
        awards += l["award"].get<int64_t>();
    }
    const json& s = lines.back();
    ASSERT_TRUE(s.value("summary", false)) << s.dump();
    EXPECT_EQ(s["battles"], kSoakBattles);
    EXPECT_EQ(s["tutorial_matches"], 1) << "a fresh profile plays the tutorial match first";
    EXPECT_EQ(s["hangar_visits"], kSoakBattles) << "one before the tutorial, one after each battle but the last";
    EXPECT_GT(s["purchases"].get<int>(), 0) << "the gold earned buys hulls or captains";
    EXPECT_GT(s["upgrades"].get<int>(), 0) << "and upgrade steps";
    EXPECT_GT(s["purchases_refused"].get<int>(), 0) << "the NOT ENOUGH MONEY path is taken too";
    EXPECT_GE(s["invariant_checks"].get<int>(), 2 * kSoakBattles - 1);
    // Every coin accounted for: the awards, the hangar tutorial's grant, minus what was spent.
    EXPECT_EQ(s["granted"], 300);
    EXPECT_EQ(s["gold"].get<int64_t>(), awards + s["granted"].get<int64_t>() - s["spent"].get<int64_t>());

    // What the run left on disk opens and keeps the rules, and holds what was bought.
    eng::Log log;
    auto store = eng::KeyValueStore::open(profile.string(), log);
    ASSERT_TRUE(store);
    app::ProfileInvariants rules(contentLimits());
    for (const app::InvariantViolation& v : rules.check(*store)) ADD_FAILURE() << v.check << ": " << v.detail;
    EXPECT_EQ(store->getInt("Gold"), s["gold"].get<int>());
    EXPECT_EQ(store->getInt("level_count"), kSoakBattles);
    int owned = 0;
    for (int h = 0; h < rules.limits().hulls; ++h) owned += store->getInt(game::profile::shipKey(h));
    for (int c = 0; c < rules.limits().captains; ++c) owned += store->getInt(game::profile::capitanKey(c));
    EXPECT_EQ(owned, 2 + s["purchases"].get<int>()) << "hull 0 and captain 0, and each purchase";
}

std::unique_ptr<app::Session> memoryGame(uint64_t seed) { return test_support::headlessGame(seed); }

TEST(Soak, TheSameSeedReplaysTheSameRun) {
    // Replaying is a property of the code, not of memory safety; the optimised suite shows it.
    if (kSanitized) GTEST_SKIP() << "two whole runs are too slow under the sanitizers";
    std::string first, second;
    for (std::string* out : {&first, &second}) {
        auto s = memoryGame(17);
        ASSERT_TRUE(s);
        std::ostringstream lines;
        ASSERT_EQ(app::simulate(*s, 2, lines), 0) << lines.str();
        *out = lines.str();
    }
    EXPECT_EQ(first, second);
}

TEST(Soak, ABrokenProfileEndsTheRunWithAViolationLine) {
    TempDir dir;
    const fs::path profile = dir.path() / "profile.db";
    {
        // An initialised profile whose chosen hull is not owned: the rules say so at the first check.
        eng::Log log;
        auto store = eng::KeyValueStore::open(profile.string(), log);
        ASSERT_TRUE(store);
        eng::Random random(1);
        ASSERT_TRUE(test_support::shippedFirstStart(*store, random));
        ASSERT_TRUE(store->setInt("TutorMenu", 1));
        ASSERT_TRUE(store->setInt("StartCounts", 1));
        ASSERT_TRUE(store->setInt("Capitan4", 5));
    }
    const int code = runGame(dir.path(), {"--headless", "--simulate", "3", "--seed", "1", "--content",
                                          BROADSIDE_CONTENT, "--profile", profile.string(), "--analytics-file",
                                          (dir.path() / "analytics.jsonl").string()});
    const std::string out = fileText(dir.path() / "out.jsonl");
    EXPECT_EQ(code, 3) << out;
    bool seen = false;
    for (const json& l : jsonLines(out))
        if (l.is_object() && l.value("invariant_violation", false)) {
            seen = true;
            EXPECT_EQ(l["check"], "ownership_range") << l.dump();
            EXPECT_NE(l["detail"].get<std::string>().find("Capitan4"), std::string::npos) << l.dump();
        }
    EXPECT_TRUE(seen) << out;
    EXPECT_EQ(out.find("\"summary\""), std::string::npos) << "the run stops at the violation";
}

// Each rule, broken on its own in an otherwise sound profile, and the check that names it.
TEST(ProfileInvariantsRules, EachBrokenRuleIsNamed) {
    struct Case {
        const char* what;                 // the fault
        std::vector<std::pair<std::string, int32_t>> before; // keys written before the first check (empty: none)
        std::vector<std::pair<std::string, int32_t>> after;  // keys written before the second check
        const char* check;                // the rule expected broken
    };
    const std::vector<Case> cases = {
        {"negative gold", {}, {{"Gold", -1}}, "gold_negative"},
        {"chosen hull not owned", {}, {{"CurShips", 3}}, "chosen_not_owned"},
        {"chosen captain beyond the catalogue", {}, {{"CurCapitan", 11}}, "chosen_out_of_range"},
        {"ownership key of 2", {}, {{"Ship2", 2}}, "ownership_range"},
        {"first hull lost", {}, {{"Ship0", 0}}, "first_item_not_owned"},
        {"hull ownership lost", {{"Ship4", 1}}, {{"Ship4", 0}}, "ownership_lost"},
        {"captain ownership lost", {{"Capitan7", 1}}, {{"Capitan7", 0}}, "ownership_lost"},
        {"upgrade lost", {{"Ship0maxHp", 50}}, {{"Ship0maxHp", 25}}, "upgrade_lost"},
        // hull 0: 4 broadside cannons at most (step 1); 16 steps of 25 hit points
        {"cannons over the hull's limit", {}, {{"Ship0cannons", 5}}, "upgrade_over_limit"},
        {"hit points over the limit", {}, {{"Ship5maxHp", 17 * 25}}, "upgrade_over_limit"},
        {"negative upgrade", {}, {{"Ship1damage", -2}}, "upgrade_negative"},
        {"battle counter fell", {{"level_count", 9}}, {{"level_count", 8}}, "counter_fell"},
        {"rotation beyond scene 3", {}, {{"StartCounts", 4}}, "counter_range"},
        {"debug flag of 7", {}, {{"BigShips", 7}}, "flag_range"},
        {"tutorial undone", {{"TutorMenu", 1}}, {{"TutorMenu", 0}}, "tutorial_undone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Log log;
        auto store = eng::KeyValueStore::open(":memory:", log);
        ASSERT_TRUE(store);
        eng::Random random(2);
        ASSERT_TRUE(test_support::shippedFirstStart(*store, random));
        app::ProfileInvariants rules(contentLimits());
        for (const auto& [key, value] : c.before) store->setInt(key, value);
        EXPECT_TRUE(rules.check(*store).empty()) << "a sound profile";
        for (const auto& [key, value] : c.after) store->setInt(key, value);
        std::string named;
        for (const app::InvariantViolation& v : rules.check(*store)) named += v.check + " (" + v.detail + ") ";
        EXPECT_NE(named.find(std::string(c.check) + " ("), std::string::npos) << named;
    }
}

TEST(ProfileInvariantsRules, TheLimitsComeFromTheContent) {
    const app::ProfileLimits limits = contentLimits();
    EXPECT_EQ(limits.hulls, 6);
    EXPECT_EQ(limits.captains, 11);
    ASSERT_EQ(limits.stats.size(), game::profile::kStatNames.size());
    for (const app::ProfileLimits::Stat& s : limits.stats) {
        EXPECT_GT(s.step, 0) << s.name;
        // Every hull can take at least one step of every stat, and its starting table fits within it.
        for (int h = 0; h < limits.hulls; ++h) EXPECT_GT(limits.maxLevel(h, s), 0) << s.name << " of hull " << h;
    }
    std::string error;
    app::ProfileLimits none;
    EXPECT_FALSE(app::readProfileLimits("/nonexistent-content", &none, &error));
    EXPECT_NE(error.find("Menu.json"), std::string::npos) << error;
}

} // namespace
