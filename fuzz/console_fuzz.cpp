// Fuzz target "console": the bytes are console lines, run through app::Console (parser and dispatch)
// against the shipped hangar, "Menu", on a fresh in-memory profile.
//
// `frames` and `wait` are capped at a few frames a line and the lines of one input are capped, so
// each input stays quick; every other word is open (none writes files: the profile is in memory and
// no analytics or advert service is attached). The lines go through Console::run, as `--console`
// reads them, and every line of its output must be one JSON answer, {"ok":true,"value":...} or
// {"ok":false,"error":"..."}.
#include "fuzz_game.h"

#include "app/console.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

constexpr int64_t kMaxFramesPerLine = 30; // `frames` / `wait` cap: half a second of game time
constexpr size_t kMaxLines = 48;          // lines run per input

void requireAnswerShape(const std::string& answer) {
    const nlohmann::json j = nlohmann::json::parse(answer, nullptr, false);
    const bool ok = !j.is_discarded() && j.is_object() && j.contains("ok") && j["ok"].is_boolean() &&
                    (j["ok"].get<bool>() ? j.contains("value") : j.contains("error") && j["error"].is_string());
    if (ok) return;
    std::fprintf(stderr, "console answered a line that is not one JSON answer: %.300s\n", answer.c_str());
    std::abort();
}

} // namespace

extern "C" int BROADSIDE_FUZZ_ENTRY(const uint8_t* data, size_t size) {
    fuzz::FuzzGame play(fuzz::shippedContent());
    std::string error;
    if (!play.world().loadSceneNow("Menu", &error)) std::abort(); // the shipped hangar must load
    play.run(2);
    app::Console console(play.world());
    console.setMaxFramesPerCommand(kMaxFramesPerLine);

    // The first lines only, read the way `--console` reads standard input.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t end = 0;
    for (size_t n = 0; n < kMaxLines && end < text.size(); ++n) {
        const size_t nl = text.find('\n', end);
        end = nl == std::string_view::npos ? text.size() : nl + 1;
    }
    std::istringstream in{std::string(text.substr(0, end))};
    std::ostringstream out;
    console.run(in, out);

    std::istringstream answers(out.str());
    for (std::string answer; std::getline(answers, answer);) requireAnswerShape(answer);
    return 0;
}
