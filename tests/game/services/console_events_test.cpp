// The console's `events` command in the real binary: every report and forced send since the last
// call, in order.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the binary headless with `commands` on standard input; one parsed answer per line. A folder
// of its own holds the input, the output and anything the run writes.
std::vector<json> runConsole(const std::vector<std::string>& args, const std::vector<std::string>& commands,
                             const fs::path& dir) {
    const fs::path in = dir / "in.txt";
    const fs::path out = dir / "out.txt";
    {
        std::ofstream f(in);
        for (const auto& c : commands) f << c << '\n';
    }
    std::string cmd = std::string("timeout 120 '") + BROADSIDE_EXE + "' --headless --console";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " < '" + in.string() + "' > '" + out.string() + "' 2> /dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<json> answers;
    std::ifstream f(out);
    for (std::string line; std::getline(f, line);) answers.push_back(json::parse(line));
    return answers;
}

using test_support::TempDir;

TEST(ConsoleEvents, ReturnsEachReportAndForcedSendSinceTheLastCall) {
    TempDir dir;
    const auto answers = runConsole({"--profile", ":memory:", "--content", BROADSIDE_CONTENT, "--seed", "3"},
                                    {"frames 3", "events", "load 1", "frames 3", "events", "events", "quit"},
                                    dir.path());
    ASSERT_EQ(answers.size(), 7u);
    for (const auto& a : answers) EXPECT_TRUE(a.value("ok", false)) << a.dump();
    const json battle = answers[4]["value"];
    ASSERT_EQ(battle.size(), 2u) << battle.dump();
    EXPECT_EQ(battle[0]["name"], "level_start");
    EXPECT_EQ(battle[0]["params"][0], json::array({"level_name", "ice"}));
    EXPECT_EQ(battle[1], json({{"send", true}}));
    EXPECT_EQ(answers[5]["value"], json::array()) << "nothing new since the last call";
}

TEST(ConsoleEvents, AProfileOnDiskDeliversItsEventsToTheFileBesideIt) {
    TempDir dir;
    const fs::path profile = dir.path() / "profile.db";
    runConsole({"--profile", profile.string(), "--content", BROADSIDE_CONTENT, "--seed", "3"},
               {"frames 3", "load 2", "frames 3", "quit"}, dir.path());
    EXPECT_TRUE(fs::exists(dir.path() / "analytics.db"));
    // The delivery thread may still have been writing at quit; what it had not finished stays in the
    // outbox, so a second run (with no battle) completes it.
    runConsole({"--profile", profile.string(), "--content", BROADSIDE_CONTENT}, {"frames 30", "quit"}, dir.path());
    std::ifstream f(dir.path() / "analytics.jsonl");
    std::vector<std::string> names;
    for (std::string line; std::getline(f, line);) names.push_back(json::parse(line)["name"]);
    EXPECT_NE(std::find(names.begin(), names.end(), "level_start"), names.end());
}

TEST(ConsoleEvents, AnExplicitFileReceivesTheEvents) {
    TempDir dir;
    const fs::path events = dir.path() / "mine.jsonl";
    runConsole({"--profile", ":memory:", "--content", BROADSIDE_CONTENT, "--analytics-file", events.string()},
               {"frames 3", "load 3", "frames 3", "frames 60", "quit"}, dir.path());
    std::ifstream f(events);
    std::string line;
    ASSERT_TRUE(std::getline(f, line)) << "nothing delivered";
    const json e = json::parse(line);
    EXPECT_EQ(e["name"], "level_start");
    EXPECT_EQ(e["params"][0], json::array({"level_name", "storm"}));
    EXPECT_EQ(e["install"].get<std::string>().size(), 32u);
}

} // namespace
