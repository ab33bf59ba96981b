#pragma once
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace test_support {

// The real game binary in console mode (`--headless --console` and `args`), started without a shell
// and spoken to line by line through two pipes. Its standard error is appended to `stderrPath`, or
// discarded when that is empty. `program` replaces the binary by a launcher that runs it with the
// same arguments (a shell script setting limits). A child still running when the object goes is
// killed.
class ConsoleChild {
public:
    explicit ConsoleChild(const std::vector<std::string>& args, const std::string& stderrPath = {},
                          const std::string& program = BROADSIDE_EXE) {
        int toChild[2] = {-1, -1};
        int fromChild[2] = {-1, -1};
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.empty() ? "/dev/null" : stderrPath.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        std::vector<std::string> all{program, "--headless", "--console"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        in_ = toChild[1];
        out_ = fromChild[0];
    }
    ~ConsoleChild() {
        if (in_ >= 0) ::close(in_);
        if (out_ >= 0) ::close(out_);
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ConsoleChild(const ConsoleChild&) = delete;
    ConsoleChild& operator=(const ConsoleChild&) = delete;

    bool started() const { return pid_ > 0 && in_ >= 0 && out_ >= 0; }

    // Writes whole lines to the game's standard input; false once it has gone.
    bool send(const std::string& lines) {
        size_t done = 0;
        while (done < lines.size()) {
            const ssize_t n = ::write(in_, lines.data() + done, lines.size() - done);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // The next answer line, parsed; discarded json when the game died, went silent for `timeoutMs`
    // (generous by default: a slow machine under the sanitizers) or wrote something not JSON.
    nlohmann::json answer(int timeoutMs = 120'000) {
        std::string line;
        for (;;) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) return nlohmann::json::value_t::discarded;
            char c = 0;
            if (::read(out_, &c, 1) != 1) return nlohmann::json::value_t::discarded;
            if (c == '\n') break;
            line.push_back(c);
        }
        return nlohmann::json::parse(line, nullptr, false);
    }
    // SIGKILL: no destructor, no close of a store, no checkpoint. True if the signal is what ended it
    // (false: it had died already, by itself).
    bool killHard() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        reaped_ = ::waitpid(pid_, &status, 0) == pid_;
        return reaped_ && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    // Waits for the game to end by itself; its exit status, or -1 when it did not exit normally.
    int waitExit() {
        int status = 0;
        reaped_ = ::waitpid(pid_, &status, 0) == pid_;
        return reaped_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;      // the game's process
    int in_ = -1;         // its standard input
    int out_ = -1;        // its standard output
    bool reaped_ = false; // waited for already
};

} // namespace test_support
