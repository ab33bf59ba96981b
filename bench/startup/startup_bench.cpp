// Process start to the first presented frame, of the game against a bare SDL + GL window.
//   broadside_startup RUNS BARE_EXE GAME_EXE [GAME ARGS...]
// Starts the bare window and then the game, RUNS times in turn (so a change of machine load hits both
// alike). Each child prints the steady clock at its first presented frame, after waiting for the GPU
// ({"first_frame_steady_ns":N}); the time from just before its spawn to that is its start-up. Prints
// one JSON line with the medians (milliseconds) and their ratio. Children inherit the environment
// (set SDL_VIDEODRIVER, SDL_AUDIODRIVER and LP_NUM_THREADS for comparable figures); their stderr is
// dropped.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Milliseconds from the spawn to the child's first frame; negative when it failed or printed none.
double startOnce(const std::vector<std::string>& command) {
    int out[2];
    if (pipe(out) != 0) return -1.0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    if (spawned != 0) return -1.0;
    int status = 0;
    waitpid(pid, &status, 0);
    const char* key = "\"first_frame_steady_ns\":";
    const size_t at = text.rfind(key);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) return -1.0;
    const long long ns = std::atoll(text.c_str() + at + std::strlen(key));
    const long long startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    return static_cast<double>(ns - startNs) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[(v.size() - 1) / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s RUNS BARE_EXE GAME_EXE [GAME ARGS...]\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    if (runs < 1 || runs > 1000) {
        std::fprintf(stderr, "RUNS must be 1 to 1000\n");
        return 2;
    }
    const std::vector<std::string> bare = {argv[2]};
    const std::vector<std::string> game(argv + 3, argv + argc);
    std::vector<double> bareMs, gameMs;
    for (int i = 0; i < runs; ++i) {
        const double b = startOnce(bare), g = startOnce(game);
        if (b < 0.0 || g < 0.0) {
            std::fprintf(stderr, "run %d: the %s did not report its first frame\n", i + 1, b < 0.0 ? "bare window" : "game");
            return 1;
        }
        bareMs.push_back(b);
        gameMs.push_back(g);
    }
    const double bm = median(bareMs), gm = median(gameMs);
    std::printf("{\"runs\":%d,\"bare_ms\":%.1f,\"game_ms\":%.1f,\"ratio\":%.2f}\n", runs, bm, gm, bm > 0.0 ? gm / bm : 0.0);
    return 0;
}
