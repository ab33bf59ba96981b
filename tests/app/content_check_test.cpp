// The start-up check of the content through the real binary: a scene of the game's course that is
// missing or broken, a template it needs, or a zone that never closes stops the start at once with
// the file's name, instead of a blank screen for ever.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

struct Fault {
    const char* name;     // for the test's name
    const char* file;     // under content/
    const char* change;   // "remove", "garble", or "zone" (speedZone set to 0)
    const char* message;  // part of what the game must say
};

class ContentCheck : public ::testing::TestWithParam<Fault> {};

TEST_P(ContentCheck, ACourseSceneThatCannotLoadStopsTheStartNamingTheFile) {
    const Fault f = GetParam();
    TempDir dir;
    const fs::path content = dir.path() / "content";
    fs::copy(BROADSIDE_CONTENT, content, fs::copy_options::recursive);
    const fs::path target = content / f.file;
    if (std::string(f.change) == "remove") {
        fs::remove(target);
    } else if (std::string(f.change) == "garble") {
        std::ofstream(target, std::ios::trunc) << "{\"objects\": [ {\"name\": ";
    } else {
        std::ifstream in(target);
        std::stringstream text;
        text << in.rdbuf();
        const std::string zoned = std::regex_replace(text.str(), std::regex(R"("speedZone": *[0-9.]+)"), "\"speedZone\": 0");
        std::ofstream(target, std::ios::trunc) << zoned;
    }
    const fs::path err = dir.path() / "err.txt";
    const std::string cmd = std::string("timeout 120 '") + BROADSIDE_EXE + "' --headless --frames 30 --profile :memory: " +
                            "--content '" + content.string() + "' > /dev/null 2> '" + err.string() + "'";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_NE(WEXITSTATUS(raw), 0) << "a start that cannot go on ends non-zero";
    std::ifstream in(err);
    std::stringstream said;
    said << in.rdbuf();
    EXPECT_NE(said.str().find("cannot start"), std::string::npos) << said.str();
    EXPECT_NE(said.str().find(f.message), std::string::npos) << said.str();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ContentCheck,
    ::testing::Values(Fault{"MissingReward", "scenes/Reward.json", "remove", "scenes/Reward.json"},
                      Fault{"BrokenMenu", "scenes/Menu.json", "garble", "scenes/Menu.json"},
                      Fault{"MissingShipTemplate", "templates/Ship.json", "remove", "Ship"},
                      Fault{"ZoneThatNeverCloses", "scenes/1.json", "zone", "speedZone is 0"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
