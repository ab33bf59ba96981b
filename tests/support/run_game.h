#pragma once
// Runs the game's executable once as a child process with no display and no sound card, for tests
// of its command line: what it prints on standard output (standard error dropped) and its exit code.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace test_support {

// `args` are appended to the command as written (the caller quotes them); `*code` is the exit code,
// or -1 when the game could not start or was ended by a signal. Five minutes at the most.
inline std::string runGame(const std::string& args, int* code) {
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 timeout 300 '" +
                            std::string(BROADSIDE_EXE) + "' " + args + " 2>/dev/null";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) {
        *code = -1;
        return out;
    }
    std::array<char, 4096> buf{};
    while (const size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    const int status = ::pclose(p);
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

} // namespace test_support
