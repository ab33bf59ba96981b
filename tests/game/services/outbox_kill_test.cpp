// The real game killed outright after it reported: what it reported is still in its outbox when it
// starts again, and is then delivered in the order reported.
#include "game/services/analytics_outbox.h"
#include "tests/support/console_child.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using test_support::TempDir;

// The game in console mode; every command must succeed.
class Game : public test_support::ConsoleChild {
public:
    using ConsoleChild::ConsoleChild;

    // Sends one command and returns its answer's value; null on a failed answer or a dead or
    // silent child.
    json ask(const std::string& command) {
        if (!send(command + "\n")) return nullptr;
        const json j = answer();
        EXPECT_TRUE(j.is_object() && j.value("ok", false)) << command << " -> " << j.dump();
        return j.is_object() ? j.value("value", json()) : json();
    }
    // `quit`, then the exit status.
    int quit() {
        ask("quit");
        return waitExit();
    }
};

// A local port with nothing listening: every delivery to it is refused at once.
int refusedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof(a);
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (s >= 0) ::close(s);
        return -1;
    }
    const int port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

std::vector<json> readLines(const fs::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(json::parse(line));
    return out;
}

TEST(AnalyticsKilled, EventsOfAKilledGameAreKeptAndDeliveredInOrderByTheNextStart) {
    TempDir dir;
    const std::string profile = (dir.path() / "profile.db").string();
    const int port = refusedPort();
    ASSERT_GT(port, 0);
    const std::vector<std::string> expected{"tutorial", "tutorial", "level_start"};
    {
        // Offline: the forced sends fail, so everything stays in the outbox.
        Game game({"--profile", profile, "--content", BROADSIDE_CONTENT, "--seed", "2", "--analytics-url",
                           "http://127.0.0.1:" + std::to_string(port) + "/events"});
        ASSERT_TRUE(game.started());
        game.ask("wait Menu 10"); // the start-up scene hands over to the hangar
        ASSERT_EQ(game.ask("load 0"), "0");
        game.ask("axis Vertical 1");
        game.ask("frames 2");
        game.ask("load 1");
        game.ask("frames 2");
        std::vector<std::string> reported;
        for (const json& e : game.ask("events"))
            if (!e.contains("send")) reported.push_back(e["name"]);
        ASSERT_EQ(reported, expected);
        ASSERT_TRUE(game.killHard());
    }
    EXPECT_FALSE(fs::exists(dir.path() / "analytics.jsonl"));

    // The next start delivers what the killed one left, without being asked to report anything.
    const fs::path delivered = dir.path() / "delivered.jsonl";
    {
        Game game({"--profile", profile, "--content", BROADSIDE_CONTENT, "--scene", "Reward",
                           "--analytics-file", delivered.string()});
        ASSERT_TRUE(game.started());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (readLines(delivered).size() < expected.size() && std::chrono::steady_clock::now() < deadline)
            game.ask("frames 6");
        EXPECT_EQ(game.quit(), 0);
    }
    const std::vector<json> lines = readLines(delivered);
    std::vector<std::string> names;
    for (const json& l : lines)
        names.push_back(l["name"]);
    EXPECT_EQ(names, expected);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["params"], json::parse(R"([["step_name","01_start_tutorial"]])"));
    EXPECT_EQ(lines[1]["params"], json::parse(R"([["step_name","02_movement_completed"]])"));
    EXPECT_EQ(lines[2]["params"][0], json::array({"level_name", "ice"}));
    EXPECT_LT(lines[0]["id"].get<int64_t>(), lines[2]["id"].get<int64_t>());

    // Delivered means gone from the outbox.
    std::string error, note;
    auto outbox = game::AnalyticsOutbox::open((dir.path() / "analytics.db").string(), &error, &note);
    ASSERT_TRUE(outbox) << error;
    EXPECT_EQ(outbox->count(), 0);
}

} // namespace
