// The console's command table against what it is shown as: `help` and the README's console table.
// A command added to the table but not to the README (or the other way round), or a usage that
// differs between the two, fails here.
#include "app/console.h"

#include "tests/support/game_session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using eng::Json;

// The README beside the content folder (both at the top of the source tree).
std::string readme() {
    std::ifstream in(std::string(BROADSIDE_CONTENT) + "/../README.md");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The usages in the first column of the table under "### The console", `\|` read as `|`.
std::vector<std::string> readmeUsages(const std::string& text) {
    std::vector<std::string> out;
    const size_t start = text.find("### The console");
    if (start == std::string::npos) return out;
    std::istringstream lines(text.substr(start));
    std::string line;
    std::getline(lines, line); // the heading
    bool inTable = false;
    while (std::getline(lines, line)) {
        if (line.rfind("#", 0) == 0) break; // the next section
        if (line.rfind("|", 0) != 0) {
            if (inTable) break;
            continue;
        }
        inTable = true;
        if (line.rfind("| Command", 0) == 0 || line.rfind("|---", 0) == 0) continue;
        // The first cell ends at the first '|' not escaped as "\|".
        size_t end = 1;
        while (end < line.size() && !(line[end] == '|' && line[end - 1] != '\\')) ++end;
        const std::string cell = line.substr(1, end - 1);
        static const std::regex code("`([^`]*)`");
        for (auto it = std::sregex_iterator(cell.begin(), cell.end(), code); it != std::sregex_iterator(); ++it) {
            std::string usage = (*it)[1].str();
            for (size_t at; (at = usage.find("\\|")) != std::string::npos;) usage.replace(at, 2, "|");
            out.push_back(usage);
        }
    }
    return out;
}

TEST(ConsoleTable, NamesAreUniqueAndEachUsageStartsWithItsName) {
    std::map<std::string, int> seen;
    for (const auto& c : app::Console::commands()) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(++seen[std::string(c.name)], 1) << "listed twice";
        EXPECT_EQ(c.usage.substr(0, c.name.size()), c.name);
        EXPECT_TRUE(c.usage.size() == c.name.size() || c.usage[c.name.size()] == ' ');
    }
}

TEST(ConsoleTable, TheReadmeListsEveryCommandWithItsUsageAndNoOther) {
    const std::vector<std::string> documented = readmeUsages(readme());
    ASSERT_FALSE(documented.empty()) << "no console table found in README.md";
    std::map<std::string, int> inReadme;
    for (const std::string& u : documented) ++inReadme[u];
    std::map<std::string, int> inTable;
    for (const auto& c : app::Console::commands()) ++inTable[std::string(c.usage)];
    for (const auto& [usage, n] : inTable) EXPECT_EQ(inReadme[usage], n) << "README lacks `" << usage << "`";
    for (const auto& [usage, n] : inReadme) EXPECT_EQ(inTable.count(usage), 1u) << "README lists `" << usage << "`, which the console lacks";
}

TEST(ConsoleTable, HelpListsEveryOtherCommandInTableOrder) {
    auto session = test_support::headlessGame(1);
    ASSERT_TRUE(session);
    app::Console console(session->world());
    std::string expected;
    for (const auto& c : app::Console::commands()) {
        if (c.name == "help") continue;
        if (!expected.empty()) expected += " | ";
        expected += c.usage;
    }
    EXPECT_EQ(Json::parse(console.execute("help"))["value"], expected);
}

// Every command word is answered by its own handler: none falls through to "unknown command".
TEST(ConsoleTable, EveryCommandIsKnownToTheConsole) {
    auto session = test_support::headlessGame(1);
    ASSERT_TRUE(session);
    app::Console console(session->world());
    for (const auto& c : app::Console::commands()) {
        if (c.name == "quit") continue;
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(console.execute(std::string(c.name) + " \"").find("unknown command"), std::string::npos);
    }
}

// The README reader itself: a row with two usages and an escaped pipe.
TEST(ConsoleTable, ReadmeReaderSplitsCellsAndUnescapesPipes) {
    const std::string text = "### The console\n\nintro\n\n| Command | What |\n|---|---|\n"
                             "| `a X`, `b down\\|up` | does `c` |\n| `d` | x |\n\n## Next\n| `e` | y |\n";
    EXPECT_EQ(readmeUsages(text), (std::vector<std::string>{"a X", "b down|up", "d"}));
}

} // namespace
