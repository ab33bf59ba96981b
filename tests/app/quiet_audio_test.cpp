// The window build on a machine whose sound system gives no device (or on one that has one): the
// sound system's own complaints stay off standard error and the game says in one log line how it
// plays. A real game process, with the sound driver left to SDL's own choice.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> linesWith(const std::string& text, const std::string& word) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(word) != std::string::npos) out.push_back(line);
    return out;
}

TEST(QuietAudio, NoSoundSystemNoiseOnStandardErrorAndOneLogLine) {
    test_support::TempDir dir;
    const std::string errPath = (dir.path() / "stderr.txt").string();
    const std::string profile = (dir.path() / "profile.db").string();
    // The environment as it is, but SDL picks the sound driver itself and draws offscreen.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("SDL_AUDIODRIVER=", 0) == 0 || v.rfind("SDL_VIDEODRIVER=", 0) == 0) continue;
        env.push_back(v);
    }
    env.emplace_back("SDL_VIDEODRIVER=offscreen");
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> args{BROADSIDE_EXE, "--profile", profile, "--log-stderr", "--windowed", "640x360"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, BROADSIDE_EXE, &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    // The sound device is opened once the window is up; wait for the game to say how it plays.
    std::string err;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (linesWith(err, "audio:").empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        err = readFile(errPath);
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            break;
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // anything printed right after
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    err = readFile(errPath);
    EXPECT_EQ(linesWith(err, "audio:").size(), 1u) << err;
    // SDL's reason may name the driver inside the game's own line; no other line may.
    for (const std::string& line : linesWith(err, "ALSA"))
        if (line.find("audio:") == std::string::npos) ADD_FAILURE() << "sound system noise: " << line;
}

} // namespace
