// The window's command line, run through the real `broadside` binary: --version, the --windowed
// size rule, the options that need a window, the two different start-up failures (no display; a
// display whose graphics cannot start), and window.json written on a clean close and a broken one
// ignored with a log line.
#include "app/window_state.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The tests judge the executable from outside, by its exit code, its captured output and the files
// it leaves in a temporary directory of the test's own. runBinary prepares the child's environment
// and arguments, forks, sends the child's standard streams to files in that directory, then polls
// until the child ends or the time limit passes. It reads the files back only after the child has
// been reaped, so an Outcome describes a finished run. The tests share only constants, so they can
// run in any order.
extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kExe = BROADSIDE_EXE;

using test_support::TempDir;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Outcome {
    int exitCode = -1;     // -1 when ended by a signal
    bool timedOut = false; // killed at the time limit
    std::string out, err;  // stdout, stderr
};

// Runs the binary with `args` and the environment changed by `env` ("NAME=value" sets, "NAME" drops).
// While it runs, `stopWhen` is polled; once true the process gets SIGTERM (which SDL turns into a
// quit request, so the game closes as if its window were closed).
Outcome runBinary(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& dir,
              const std::function<bool()>& stopWhen = {}, int timeLimitSeconds = 90) {
    // An inherited variable named in `env` is left out here whether it is to be set or dropped, so
    // a new value never stands beside the old one.
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        bool changed = false;
        // For a bare "NAME", find returns npos and substr gives the whole string, so both forms
        // compare by name.
        for (const auto& c : env) changed = changed || c.substr(0, c.find('=')) == name;
        if (!changed) envs.push_back(entry);
    }
    for (const auto& c : env)
        if (c.find('=') != std::string::npos) envs.push_back(c);
    std::vector<std::string> argv = {kExe};
    argv.insert(argv.end(), args.begin(), args.end());
    // The pointers lead into the strings' own buffers, so the vector passed in must outlive the
    // result and stay unchanged until execve. The closing null is how execve finds the end of each
    // array.
    auto pointers = [](std::vector<std::string>& v) {
        std::vector<char*> p;
        for (auto& s : v) p.push_back(s.data());
        p.push_back(nullptr);
        return p;
    };
    std::vector<char*> argp = pointers(argv), envp = pointers(envs);
    const std::string outPath = (dir / "stdout.txt").string(), errPath = (dir / "stderr.txt").string();
    const pid_t pid = fork();
    if (pid == 0) {
        // These codes tell a failed redirection (126) from a failed exec (127). _exit skips the
        // exit handlers and stdio buffers the child copied from the test process, which would
        // otherwise run or be flushed twice.
        if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr)) _exit(126);
        if (!freopen("/dev/null", "r", stdin)) _exit(126);
        execve(argp[0], argp.data(), envp.data());
        _exit(127);
    }
    Outcome r;
    int status = 0;
    bool stopped = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds);
    // With WNOHANG, 0 means the child is still running; once it has ended, the same call reaps it
    // and fills `status`.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            // SIGKILL cannot be caught, so the blocking wait that follows ends soon and leaves no
            // zombie behind.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            r.timedOut = true;
            break;
        }
        // `stopped` keeps the signal to one. The deadline still holds afterwards, so a child that
        // does not close on SIGTERM is killed in the end.
        if (stopWhen && !stopped && stopWhen()) {
            kill(pid, SIGTERM);
            stopped = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // polling a child, not a sync point
    }
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    return r;
}

const std::vector<std::string> kOffscreen = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};

TEST(WindowCli, VersionPrintsTheNameAndTheVersionAndExits) {
    TempDir dir;
    // The bare names remove every hint of a display, so the version has to print without one.
    const Outcome r = runBinary({"--version"}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(std::regex_match(r.out, std::regex("broadside [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << r.out;
    EXPECT_TRUE(fs::is_empty(dir.path() / "stderr.txt"));
}

TEST(WindowCli, WindowOptionsAreCheckedBeforeAnythingStarts) {
    struct Case {
        std::vector<std::string> args;
        const char* message; // part of stderr
    };
    // The sizes fall on both sides of the range: 100 is below 240, and 4321 is one past 4320.
    const Case cases[] = {
        {{"--windowed", "100x100"}, "out of range"},
        {{"--windowed", "1280x4321"}, "240..4320"},
        {{"--windowed", "wide"}, "expected WxH"},
        {{"--windowed", "800x600", "--fullscreen"}, "excludes"},
        {{"--fps-cap", "-3"}, "--fps-cap"},
        {{"--fps-cap", "fast"}, "--fps-cap"},
        {{"--headless", "--frames", "1", "--windowed", "800x600"}, "need a window"},
        {{"--headless", "--frames", "1", "--fullscreen"}, "need a window"},
        {{"--headless", "--frames", "1", "--fps-cap", "30"}, "need a window"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        TempDir dir;
        std::vector<std::string> args = c.args;
        const fs::path profile = dir.path() / "profile.db";
        // A profile on disk, not ":memory:", gives the test a file whose absence can be checked.
        args.insert(args.end(), {"--profile", profile.string()});
        const Outcome r = runBinary(args, kOffscreen, dir.path());
        EXPECT_FALSE(r.timedOut);
        EXPECT_NE(r.exitCode, 0);
        // The exit code alone would not do: a failed exec also gives a non-zero one, but without
        // this text.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(profile)) << "refused before the profile is opened";
    }
}

TEST(WindowCli, ADisplayWhoseGraphicsCannotStartIsNotCalledMissing) {
    // SDL's dummy video driver is a display of sorts that has no OpenGL.
    TempDir dir;
    const Outcome r = runBinary({"--profile", ":memory:"}, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, dir.path());
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("graphics cannot start"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("--headless"), std::string::npos) << "--headless is no answer to a driver fault: " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line";
}

TEST(WindowCli, ABrokenWindowStateIsLoggedAndReplacedOnAClearClose) {
    TempDir dir;
    const fs::path profile = dir.path() / "profile.db";
    const fs::path state = dir.path() / "window.json";
    const fs::path log = dir.path() / "game.log";
    // The object is cut off before its closing brace. The temporary stream closes at the end of
    // the statement, so the text is in the file before the game starts.
    std::ofstream(state) << "{\"width\": 12";
    // The log line about the broken file is the cue to stop. Until the log exists slurp returns an
    // empty string, so polling early just means waiting on.
    const Outcome r = runBinary({"--profile", profile.string(), "--log", log.string(), "--windowed", "900x500"}, kOffscreen,
                            dir.path(), [&] { return slurp(log).find("window state") != std::string::npos; });
    EXPECT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string logText = slurp(log);
    EXPECT_NE(logText.find("window state '" + state.string() + "' is not a JSON object; ignored"), std::string::npos)
        << logText;
    // Closed cleanly: the window's state replaced the broken file.
    app::WindowState read;
    std::string error;
    ASSERT_EQ(app::loadWindowState(state.string(), &read, &error), app::WindowStateRead::Loaded) << error;
    // The size comes from --windowed, as the broken file had none to give.
    EXPECT_EQ(read, (app::WindowState{900, 500, false}));
}

TEST(WindowCli, ScreenshotsLeaveTheRememberedStateAlone) {
    TempDir dir;
    const fs::path profile = dir.path() / "profile.db";
    const fs::path state = dir.path() / "window.json";
    std::string error;
    ASSERT_TRUE(app::saveWindowState(state.string(), {1000, 700, false}, &error));
    const fs::path png = dir.path() / "shot.png";
    const Outcome r = runBinary({"--profile", profile.string(), "--scene", "Reward", "--screenshot", png.string()},
                            kOffscreen, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string bytes = slurp(png);
    // A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type;
    // width is at bytes 16 to 19 and height at 20 to 23, hence at least 24 bytes.
    ASSERT_GE(bytes.size(), 24u);
    // PNG stores integers with the high byte first. Going through unsigned char matters where char
    // is signed: 720 is 00 00 02 D0, and D0 would widen to FFFFFFD0 and swamp the other bytes,
    // instead of giving 2 * 256 + 208.
    auto be32 = [&](size_t at) {
        return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
               (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
    };
    EXPECT_EQ(be32(16), 1280u) << "the default size, not the remembered 1000 x 700";
    EXPECT_EQ(be32(20), 720u);
    app::WindowState read;
    ASSERT_EQ(app::loadWindowState(state.string(), &read, &error), app::WindowStateRead::Loaded);
    EXPECT_EQ(read, (app::WindowState{1000, 700, false}));
}

} // namespace
