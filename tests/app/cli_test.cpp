// The real `broadside` binary, run as a driver would run it: arguments as a vector (no shell), commands
// on stdin, answers read from stdout, messages from stderr, with a time limit so a hang fails the test.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this one.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Both macros are string literals supplied by the build.
const std::string kExe = BROADSIDE_EXE;
const std::string kContent = std::string(BROADSIDE_FIXTURES) + "/console";

// The defaults are also what a run that never started returns: no exit status, no signal, no
// output.
struct Outcome {
    int exitCode = -1;     // exit status; -1 when killed by a signal
    int signal = 0;        // the signal that ended it, if any
    bool timedOut = false; // killed by us at the time limit
    std::string out;       // everything on stdout
    std::string err;       // everything on stderr
};

// The environment of this process, less the variables named in `drop`.
std::vector<std::string> environmentWithout(const std::vector<std::string>& drop) {
    // Names are compared whole, so dropping DISPLAY keeps WAYLAND_DISPLAY. An entry without '='
    // counts as all name.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        bool dropped = false;
        for (const auto& d : drop) dropped = dropped || name == d;
        if (!dropped) env.push_back(entry);
    }
    return env;
}

// The null-ended array execve expects. The pointers borrow from `strings`, which must outlive the
// result and not be changed meanwhile.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Runs the binary with `args`, writes `input` to its stdin and closes it, and collects both outputs.
Outcome runBroadside(std::vector<std::string> args, const std::string& input = "",
                     const std::vector<std::string>& dropEnv = {}, int timeLimitSeconds = 60) {
    // argv[0] is the program's own path, by convention. Both arrays are built before the fork, so
    // the child has nothing to allocate.
    std::vector<std::string> argv = {kExe};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = environmentWithout(dropEnv);
    std::vector<char*> argp = pointers(argv);
    std::vector<char*> envp = pointers(env);

    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // The pipes take the places of stdin, stdout and stderr, which stay open across execve.
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The originals must go: a child still holding in[1], the write end of its own stdin,
        // would never see end of input.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        // An ignored signal stays ignored across execve, so the default is restored for the game
        // whatever this process has set.
        signal(SIGPIPE, SIG_DFL);
        execve(argp[0], argp.data(), envp.data());
        // Reached only when execve fails. _exit skips this process's exit handlers and stdio
        // buffers, which the child has copies of; 127 is the shell's status for a command not
        // found.
        _exit(127);
    }
    // Drop the child's ends here too. While this process held out[1] or err[1], the reads below
    // would never reach end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // A blocking write could deadlock on large input: the game stuck on a full stdout while this
    // process is stuck on a full stdin.
    fcntl(in[1], F_SETFL, O_NONBLOCK);

    Outcome o;
    size_t written = 0;
    int inFd = in[1];
    // With nothing to send, the game sees end of input at once, and poll is given only the two
    // outputs.
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    }
    bool outOpen = true, errOpen = true;
    // One deadline for the whole exchange, not for each read, so a game that keeps printing cannot
    // extend it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds);
    char buf[65536];
    while (outOpen || errOpen) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            o.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
        // After EINTR the revents are still the zeros set above, so the round does nothing and the
        // time left is worked out again.
        if (poll(fds, inFd >= 0 ? 3 : 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        for (int k = 0; k < 2; ++k) {
            // A closed pipe may report POLLHUP without POLLIN, so that must lead to a read as
            // well: it returns what is left in the pipe, then 0, which marks the stream as ended.
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = read(fds[k].fd, buf, sizeof buf);
            if (n > 0) (k == 0 ? o.out : o.err).append(buf, static_cast<size_t>(n));
            else (k == 0 ? outOpen : errOpen) = false;
        }
        // POLLERR means the reader has gone. The write is still tried, as its failure is what ends
        // the sending.
        if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(inFd, input.data() + written, input.size() - written);
            // A pipe may take only part of the data; the next round goes on from `written`. On
            // EAGAIN nothing was taken and the same bytes are offered again.
            if (n > 0) written += static_cast<size_t>(n);
            if (n < 0 && errno != EAGAIN) written = input.size(); // the game stopped reading (quit)
            if (written == input.size()) {
                // Closing is how the game learns that its input has ended.
                close(inFd);
                inFd = -1;
            }
        }
    }
    // Still open if the time ran out or the game closed both outputs before taking all its input.
    if (inFd >= 0) close(inFd);
    close(out[0]);
    close(err[0]);
    int status = 0;
    // Reaps the child, so no zombie is left. After a timeout the status shows SIGKILL: `signal` is
    // set and exitCode stays -1.
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) o.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
    return o;
}

// A final newline adds no empty entry: "a\nb\n" gives two lines. An empty line in the middle is
// kept and counts as an answer in session().
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);) v.push_back(l);
    return v;
}

// The last command gets its newline too: {"scene", "frames 3"} becomes "scene\nframes 3\n".
std::string join(const std::vector<std::string>& commands) {
    std::string s;
    for (const auto& c : commands) s += c + "\n";
    return s;
}

// Binary, so the bytes compare exactly. A file that cannot be opened reads as empty.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A private folder for profiles and logs, removed afterwards.
using test_support::TempDir;

// The fixed seed gives every session the same random start. Callers may append further options to
// the result.
std::vector<std::string> consoleArgs(const std::string& profile, const std::string& scene = "menu") {
    return {"--headless", "--console", "--profile", profile, "--content", kContent, "--scene", scene, "--seed", "5"};
}

// Runs a console session and checks that every command got exactly one answer, each a JSON line.
std::vector<Json> session(const std::vector<std::string>& args, const std::vector<std::string>& commands,
                          Outcome* outcome = nullptr) {
    // All commands are sent without waiting for answers, so a later command cannot depend on an
    // earlier answer. The checks here don't stop the caller, which must assert the number of
    // answers before indexing them.
    const Outcome o = runBroadside(args, join(commands));
    EXPECT_FALSE(o.timedOut);
    EXPECT_EQ(o.signal, 0) << o.err;
    EXPECT_EQ(o.exitCode, 0) << o.err;
    std::vector<Json> answers;
    for (const auto& l : lines(o.out)) {
        // Parsing without exceptions: a bad line becomes a discarded value and is still stored, so
        // answer i stays paired with command i.
        const Json j = Json::parse(l, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << l.substr(0, 200);
        answers.push_back(j);
    }
    EXPECT_EQ(answers.size(), commands.size()) << o.out.substr(0, 2000) << "\n" << o.err;
    if (outcome) *outcome = o;
    return answers;
}

// ---------------------------------------------------------------- the acceptance flow

struct Step {
    std::string command; // one console line
    Json value; // the expected value of an ok answer
};

TEST(Cli, ConsoleSessionFindsCopiesDestroysAndReads) {
    // The steps share one process and their order matters. A name finds the first object that
    // bears it, so renaming the flagship's Hull, Bell or Helm lets the same name reach the
    // escort's. The final "0" in t_kills shows that loading the menu again builds it afresh,
    // without the "3" set earlier.
    const std::vector<Step> steps = {
        {"scene", "menu"},
        {"list Marker", Json::array({"Buoy", "Buoy"})},
        {"count Marker", 2},
        {"exists Hidden", false},
        {"get Hidden.Label.text", "secret"},
        {"get \"Mr. X\".Label.text", "aboard"},
        {"children UI", Json::array({"t_kills", "t_title", "Ship0", "b_play", "b_locked", "f_name", "Panel"})},
        {"get Ship0.Image.color", Json::array({0.25, 0.5, 0.75, 1})},
        {"set t_kills.Label.text \"3\"", "3"},
        {"get t_kills.Label.text", "3"},
        {"press b_play", nullptr},
        {"text f_name Old Salt", "Old Salt"},
        {"frames 10", 10},
        // two copies of the ship template, one with an override
        {"load fleet", "fleet"},
        {"exists t_kills", false}, // the old scene's objects are destroyed
        {"list Ship", Json::array({"Flagship", "Escort"})},
        {"count Ship", 2},
        {"children Flagship", Json::array({"Hull", "Mast", "Bell", "Helm"})},
        {"get Hull.Label.text", "HMS Flag"},
        {"set Hull.name \"Hull1\"", "Hull1"},
        {"get Hull.Label.text", "hull"}, // now the escort's, without the override
        {"get Escort.position", Json::array({10, 0, 0})},
        {"get Escort.rotation", Json::array({0, 90, 0})},
        {"get Flag.Image.color", Json::array({1, 0, 0, 1})},
        // each copy's helm rings its own bell
        {"set Bell.name \"Bell1\"", "Bell1"},
        {"get Helm.Button.target", "Bell1"},
        {"set Helm.name \"Helm1\"", "Helm1"},
        {"get Helm.Button.target", "Bell"},
        {"with AudioSource", Json::array({"Bell1", "Bell"})},
        {"call Bell1.AudioSource.Play", nullptr},
        {"load menu", "menu"},
        {"exists Flagship", false},
        {"count Ship", 0},
        {"exists Keeper", true}, // marked to survive scene loads
        {"get t_kills.Label.text", "0"},
        {"quit", nullptr},
    };
    std::vector<std::string> commands;
    for (const auto& s : steps) commands.push_back(s.command);
    const std::vector<Json> answers = session(consoleArgs(":memory:"), commands);
    // Fatal, because the loop indexes both lists by the same i.
    ASSERT_EQ(answers.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].command);
        ASSERT_EQ(answers[i].value("ok", false), true) << answers[i].dump();
        const Json& v = answers[i]["value"];
        // Arrays that start with a number, such as positions, rotations and colours, are compared
        // within 1e-4, as floating-point results may differ in the last digits. Everything else
        // must match exactly, and so does an array of the wrong length, where the failure then
        // prints both values. The empty check comes before [0], which an empty array does not
        // have.
        if (steps[i].value.is_array() && v.is_array() && v.size() == steps[i].value.size() &&
            !steps[i].value.empty() && steps[i].value[0].is_number()) {
            for (size_t k = 0; k < v.size(); ++k) EXPECT_NEAR(v[k].get<double>(), steps[i].value[k].get<double>(), 1e-4);
        } else {
            EXPECT_EQ(v, steps[i].value);
        }
    }
}

TEST(Cli, ConsoleEndsCleanlyAtEndOfInputWithoutQuit) {
    // No quit is sent: closing stdin has to end the game, and session() checks that it exits with
    // 0.
    const std::vector<Json> answers = session(consoleArgs(":memory:"), {"scene", "frames 3"});
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1]["value"], 3);
}

TEST(Cli, ConsoleStopsReadingAtQuit) {
    // Not through session(), which would want three answers. The whole of stdout is compared, so
    // an answer to either command after quit fails the test.
    const Outcome r = runBroadside(consoleArgs(":memory:"), "quit\nscene\nscene\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "{\"ok\":true,\"value\":null}\n");
}

// ---------------------------------------------------------------- the profile across processes

TEST(Cli, ProfileWrittenByOneProcessIsReadByTheNext) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    // A real file instead of :memory:, since each session is a process of its own and shares only
    // what reached the disk.
    const std::string profile = (dir.path() / "profile.db").string();
    const auto first = session(consoleArgs(profile),
                               {"kv set Gold 120", "kv sets Nickname Captain Ahab Jr.", "kv sets Motto Курс на запад", "quit"});
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0]["value"], 120);
    EXPECT_EQ(first[1]["value"], "Captain Ahab Jr.");

    // This time the session ends by end of input instead of quit. The values cover a number, text
    // with spaces, text outside ASCII, and a key that was never set, which reads as 0.
    const auto second = session(consoleArgs(profile), {"kv get Gold", "kv gets Nickname", "kv gets Motto", "kv get Missing"});
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[0]["value"], 120);
    EXPECT_EQ(second[1]["value"], "Captain Ahab Jr.");
    EXPECT_EQ(second[2]["value"], "Курс на запад");
    EXPECT_EQ(second[3]["value"], 0);
}

TEST(Cli, AProfileThatIsNotADatabaseIsMovedAsideAndKept) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const fs::path profile = dir.path() / "profile.db";
    std::string junk(8192, '\0');
    // The standard fixes the output of mt19937 for a given seed, so the junk is the same on every
    // run.
    std::mt19937 random(1234);
    for (char& c : junk) c = static_cast<char>(random() & 0xff);
    junk.replace(0, 6, "BROKEN"); // certainly not the SQLite header
    {
        // The block closes the stream, so all the bytes are in the file before the game opens it.
        std::ofstream f(profile, std::ios::binary);
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }

    Outcome o;
    // The move is checked in two places: the log, read through the console's own command, and
    // stderr. The set after it shows that the replacement profile takes writes.
    const auto answers = session(consoleArgs(profile.string()), {"kv get Gold", "log", "kv set Gold 7", "quit"}, &o);
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0]["value"], 0);
    // Searched in the serialised answer, so the test does not depend on how the log is structured.
    EXPECT_NE(answers[1]["value"].dump().find("moved it to"), std::string::npos) << answers[1].dump();
    EXPECT_EQ(answers[2]["value"], 7);
    EXPECT_NE(o.err.find("unreadable"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("kept as"), std::string::npos) << o.err;

    std::vector<fs::path> moved;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("profile.db.unreadable-", 0) == 0) moved.push_back(e.path());
    // Exactly one: the file was moved once, and nothing else in the folder has that prefix. Only
    // the prefix is checked, as the rest of the name is not fixed here.
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(readBytes(moved[0]), junk); // the player's bytes, untouched
    EXPECT_NE(o.err.find(moved[0].string()), std::string::npos) << "stderr should say where it went: " << o.err;

    // The fresh profile works for the next launch, and the kept file is left alone.
    const auto next = session(consoleArgs(profile.string()), {"kv get Gold"}, &o);
    // `o` now holds the second launch, so the stderr check below says nothing about the first.
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0]["value"], 7);
    EXPECT_EQ(o.err.find("unreadable"), std::string::npos) << o.err;
    EXPECT_EQ(readBytes(moved[0]), junk);
}

// ---------------------------------------------------------------- hostile input through the pipe

TEST(Cli, HostileLinesNeverCrashOrHangTheBinary) {
    // One mebibyte. With the two lines that use it and the five-mebibyte value, the input passes
    // seven mebibytes, far more than a pipe holds, so it goes through in many partial writes.
    const std::string mb(1u << 20, 'z');
    // Each line must be refused with an error. They cover numbers out of range or not finite,
    // unclosed quotes, invalid UTF-8, deep nesting, a path as a scene name and oversized lines.
    // The NUL line gives its length, 8, because a plain C string would end at the NUL.
    const std::vector<std::string> hostile = {
        "frames -1", "frames 99999999999", "frames 5 NaN", "axis Horizontal NaN", "axis Horizontal 1e999",
        "get \"unterminated", "\"", std::string("\xff\xfe\xfd"), "get \xc3.Label.text", std::string("nul\0byte", 8),
        "set t_kills.Label.text " + std::string(200000, '[') + std::string(200000, ']'),
        "set t_kills.Label.fontSize 1e999", "kv set Gold 99999999999", "load ../../etc/passwd", "wait menu -5",
        "get " + mb, mb, "kv sets Big " + std::string(5u << 20, 'q'),
    };
    std::vector<std::string> commands = hostile;
    // Ordinary commands after the hostile ones show that the console still answers and its state
    // is intact. The Nick value has invalid UTF-8 but must be accepted, and session() checks that
    // its answer is still JSON.
    commands.push_back("scene");
    commands.push_back("kv sets Nick \xff\xfeok");
    commands.push_back("get t_kills.Label.text");
    const auto answers = session(consoleArgs(":memory:"), commands);
    ASSERT_EQ(answers.size(), commands.size());
    for (size_t i = 0; i < hostile.size(); ++i) {
        SCOPED_TRACE(hostile[i].substr(0, 40));
        // The default is true, so an answer without "ok" fails here. The accepted command below
        // uses false for the same reason.
        EXPECT_EQ(answers[i].value("ok", true), false);
        EXPECT_TRUE(answers[i]["error"].is_string());
    }
    // Still "menu": the refused load left the scene in place, and the refused sets left t_kills at
    // "0".
    EXPECT_EQ(answers[hostile.size()]["value"], "menu");
    EXPECT_EQ(answers[hostile.size() + 1].value("ok", false), true);
    EXPECT_EQ(answers[hostile.size() + 2]["value"], "0");
}

// ---------------------------------------------------------------- options

TEST(Cli, WithoutADisplayItSaysHowToRunHeadlessInOneLine) {
    TempDir home;
    // DISPLAY and WAYLAND_DISPLAY lead to a screen, and SDL_VIDEODRIVER could choose an SDL driver
    // that needs none, so all three are dropped whatever the machine running the test has.
    const Outcome o = runBroadside({"--profile", ":memory:", "--content", kContent, "--scene", "menu"}, "",
                                   {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_FALSE(o.timedOut);
    EXPECT_NE(o.exitCode, 0);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.out, "");
    const auto errLines = lines(o.err);
    // Exactly one line, so no library messages or log lines around it.
    ASSERT_EQ(errLines.size(), 1u) << o.err;
    EXPECT_NE(errLines[0].find("no display"), std::string::npos) << o.err;
    EXPECT_NE(errLines[0].find("broadside --headless --console"), std::string::npos) << o.err;
}

TEST(Cli, NoDisplayIsReportedBeforeTheProfileOrContentIsTouched) {
    TempDir dir;
    // The content folder does not exist either, so getting the display message shows which check
    // came first. The profile file must not even have been created.
    const fs::path profile = dir.path() / "never.db";
    const Outcome o = runBroadside({"--profile", profile.string(), "--content", "/nonexistent"}, "",
                                   {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_NE(o.exitCode, 0);
    EXPECT_NE(o.err.find("broadside --headless --console"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(profile));
}

// `message` is only a fragment, so the wording around it can change without touching the table.
struct Refusal {
    std::vector<std::string> args; // the command line after the program name
    const char* message; // part of stderr
};

TEST(Cli, BadOptionCombinationsExitNonZeroWithAReason) {
    // The first cases fail on the options alone: a missing partner, a value out of range or not a
    // number, an unknown name. The later ones have well-formed options and fail on what these
    // name: a scene, a component, a folder or a log file.
    const std::vector<Refusal> cases = {
        {{"--console", "--profile", ":memory:"}, "--console needs --headless"},
        {{"--headless", "--profile", ":memory:"}, "--headless needs --console, --frames N or --simulate N"},
        {{"--headless", "--frames", "-5"}, "--frames"},
        {{"--headless", "--frames", "99999999999"}, "--frames"},
        {{"--headless", "--frames", "ten"}, "--frames"},
        {{"--headless", "--frames", "1", "--seed", "abc"}, "--seed"},
        {{"--headless", "--frames", "1", "--bogus"}, "bogus"},
        {{"--headless", "--console", "--profile", ":memory:", "--content", kContent, "--scene", "nosuch"},
         "cannot start"},
        {{"--headless", "--console", "--profile", ":memory:", "--content", kContent, "--scene", "broken"},
         "NoSuchComponent"},
        {{"--headless", "--console", "--profile", ":memory:", "--content", "/nonexistent"}, "content folder"},
        {{"--headless", "--console", "--profile", ":memory:", "--log", "/nonexistent/dir/x.log"},
         "cannot write the log file"},
    };
    for (const Refusal& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        // A command is waiting on stdin, so a console that started after all would answer it and
        // be caught by the "ok" check.
        const Outcome o = runBroadside(c.args, "scene\n");
        EXPECT_FALSE(o.timedOut);
        // Checked apart from the exit code: a crash leaves exitCode at -1, which would pass as
        // non-zero.
        EXPECT_EQ(o.signal, 0);
        EXPECT_NE(o.exitCode, 0);
        EXPECT_EQ(o.out.find("\"ok\""), std::string::npos); // no console was started
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    }
}

TEST(Cli, HeadlessFramesRunsAndExits) {
    // Zero frames is a valid run, unlike -5 above. The last case names neither content nor scene,
    // so it runs on the defaults, in another language.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--headless", "--frames", "30", "--profile", ":memory:", "--content", kContent, "--scene", "fleet"},
             {"--headless", "--frames", "0", "--profile", ":memory:", "--content", kContent, "--scene", "menu"},
             {"--headless", "--frames", "5", "--profile", ":memory:", "--seed", "42", "--lang", "ru"}}) {
        const Outcome o = runBroadside(args);
        EXPECT_FALSE(o.timedOut);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        // Without --console nothing belongs on stdout.
        EXPECT_EQ(o.out, "");
    }
}

TEST(Cli, LogGoesToTheFileAndToStderrWhenAsked) {
    TempDir dir;
    const fs::path logFile = dir.path() / "game.log";
    std::vector<std::string> args = consoleArgs(":memory:");
    args.insert(args.end(), {"--log", logFile.string(), "--log-stderr"});
    Outcome o;
    // The failed load is there to produce a log line. session() asks only for a JSON answer, not
    // for an ok one.
    session(args, {"load nowhere", "quit"}, &o);
    // Read after the game has exited, so the log is complete.
    EXPECT_NE(readBytes(logFile).find("no scene named 'nowhere'"), std::string::npos);
    EXPECT_NE(o.err.find("no scene named 'nowhere'"), std::string::npos);

    Outcome quiet;
    session(consoleArgs(":memory:"), {"load nowhere"}, &quiet);
    EXPECT_EQ(quiet.err, ""); // the log stays off stderr unless asked
}

TEST(Cli, TheStartSceneDefaultsToTheContentsFirstScene) {
    TempDir content;
    fs::create_directories(content.path() / "scenes");
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // the game starts. The arguments are then spelled out because consoleArgs() always passes a
    // scene.
    std::ofstream(content.path() / "scenes" / "firstScene.json") << R"({"objects": [{"name": "Start"}]})";
    const auto answers =
        session({"--headless", "--console", "--profile", ":memory:", "--content", content.path().string()},
                {"scene", "list"});
    ASSERT_EQ(answers.size(), 2u);
    // The name comes from the file name without its extension. With a single scene in the folder,
    // the order among several is not tested.
    EXPECT_EQ(answers[0]["value"], "firstScene");
    EXPECT_EQ(answers[1]["value"], Json::array({"Start"}));
}

} // namespace
