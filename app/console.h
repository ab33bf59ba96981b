#pragma once
#include "engine/core/type_info.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class World;
}

namespace app {

// The headless command console: one command per line in, one JSON line out,
// {"ok":true,"value":...} or {"ok":false,"error":"..."}. Outside tests drive the game through it,
// so its words are stable; `help` lists them. The commands are one table in console.cpp (name, usage,
// handler); `help` and the README's console table are checked against it.
class Console {
public:
    struct CommandInfo {
        std::string_view name;  // the first word of the line
        std::string_view usage; // as `help` and the README show it
    };
    // Every command, in the order `help` lists them (`help` itself last).
    static std::vector<CommandInfo> commands();

    explicit Console(eng::World& world);

    // Runs one command line and returns the JSON answer (without a newline).
    std::string execute(std::string_view line);
    // Reads lines until end of input or `quit`, answering each on `out`.
    void run(std::istream& in, std::ostream& out);
    bool quitRequested() const { return quit_; }
    // Most frames one `frames` or `wait` may run; lines asking for more are refused. The default
    // (4.6 hours of game time, under a minute of a full battle) keeps any line from running for ever;
    // a fuzzer lowers it so each of its inputs stays quick.
    static constexpr int64_t kDefaultMaxFramesPerCommand = 1'000'000;
    void setMaxFramesPerCommand(int64_t frames) { maxFramesPerCommand_ = frames < 0 ? 0 : frames; }

    // Analytics reports since the last call, as a JSON array (the services fill it in).
    std::function<eng::Json()> eventsSince;

private:
    friend struct ConsoleCommands; // the handlers of the command table
    // Finds `cmd` in the command table and runs its handler on the rest of the line.
    eng::Json dispatch(std::string_view cmd, std::string_view rest);


    eng::World& world_;        // the game being driven
    uint64_t logCursor_ = 0;   // log lines already returned by `log`
    bool quit_ = false;        // `quit` was read; run() stops reading
    int64_t maxFramesPerCommand_ = kDefaultMaxFramesPerCommand; // cap of `frames` and `wait`, frames
};

} // namespace app
