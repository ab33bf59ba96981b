/*
 * Turns a window's size and fullscreen flag into a small JSON file and back, and reads sizes typed
 * as WxH. Typed text and stored file are held to the same limits and quote the same rule when a
 * size is out of range. The caller's size or state is filled in only after the checks have passed,
 * so its defaults survive a refusal. Failures come back as a result and a message, and logging is
 * left to the caller.
 */
#include "app/window_state.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace app {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr std::uintmax_t kMaxFileBytes = 4096; // a real state file is some 50 bytes

const char* kSizeRule = "W 320..7680 and H 240..4320, e.g. 1280x720";

// Takes the whole text or fails: from_chars stops at the first character that is not part of the
// number, so "720p" misses the end check. A minus sign passes here and is caught by the range
// check. Six characters at most keep the value well inside an int.
bool parseInt(std::string_view s, int* out) {
    if (s.empty() || s.size() > 6) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    return ec == std::errc() && end == s.data() + s.size();
}

} // namespace

bool validWindowSize(int width, int height) {
    return width >= kMinWindowWidth && width <= kMaxWindowWidth && height >= kMinWindowHeight &&
           height <= kMaxWindowHeight;
}

std::string parseWindowSize(const std::string& text, int* width, int* height) {
    const size_t x = text.find_first_of("xX");
    // Locals, because parseInt can store a number and still fail, as with "720p".
    int w = 0, h = 0;
    // The split is at the first x, so "1280x720x2" leaves "720x2" on the right, which parseInt
    // refuses.
    if (x == std::string::npos || !parseInt(std::string_view(text).substr(0, x), &w) ||
        !parseInt(std::string_view(text).substr(x + 1), &h))
        return fmt::format("expected WxH with {}; got '{}'", kSizeRule, text);
    if (!validWindowSize(w, h)) return fmt::format("{}x{} is out of range: {}", w, h, kSizeRule);
    *width = w;
    *height = h;
    return {};
}

std::string windowStatePath(const std::string& profilePath) {
    if (profilePath.empty() || profilePath == ":memory:") return {};
    // A bare file name has an empty parent path, which gives plain "window.json" in the current
    // folder.
    return (fs::path(profilePath).parent_path() / "window.json").string();
}

WindowStateRead loadWindowState(const std::string& path, WindowState* state, std::string* error) {
    std::error_code ec;
    // With `ec` given, exists returns false on an error instead of throwing, so a path that cannot
    // be looked up also reads as Missing.
    if (path.empty() || !fs::exists(path, ec)) return WindowStateRead::Missing;
    const std::uintmax_t bytes = fs::file_size(path, ec);
    // Checked before reading, so a huge file is not pulled into memory.
    if (ec || bytes > kMaxFileBytes) {
        *error = fmt::format("window state '{}' is not a small JSON file", path);
        return WindowStateRead::Broken;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        *error = fmt::format("window state '{}' cannot be read", path);
        return WindowStateRead::Broken;
    }
    // The false turns exceptions off: bad or empty text yields a discarded value, tested next.
    const Json j = Json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        *error = fmt::format("window state '{}' is not a JSON object", path);
        return WindowStateRead::Broken;
    }
    const auto w = j.find("width"), h = j.find("height"), f = j.find("fullscreen");
    if (w == j.end() || h == j.end() || !w->is_number_integer() || !h->is_number_integer()) {
        *error = fmt::format("window state '{}' has no whole-number width and height", path);
        return WindowStateRead::Broken;
    }
    // Compared as 64-bit before narrowing: 4294968576 cut to 32 bits would pass as 1280.
    const int64_t wv = w->get<int64_t>(), hv = h->get<int64_t>();
    if (wv < kMinWindowWidth || wv > kMaxWindowWidth || hv < kMinWindowHeight || hv > kMaxWindowHeight) {
        *error = fmt::format("window state '{}': size {}x{} is out of range ({})", path, wv, hv, kSizeRule);
        return WindowStateRead::Broken;
    }
    // A missing fullscreen is accepted and reads as false.
    if (f != j.end() && !f->is_boolean()) {
        *error = fmt::format("window state '{}': fullscreen is not true or false", path);
        return WindowStateRead::Broken;
    }
    state->width = static_cast<int>(wv);
    state->height = static_cast<int>(hv);
    state->fullscreen = f != j.end() && f->get<bool>();
    return WindowStateRead::Loaded;
}

bool saveWindowState(const std::string& path, const WindowState& state, std::string* error) {
    const Json j = {{"width", state.width}, {"height", state.height}, {"fullscreen", state.fullscreen}};
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << j.dump() << '\n';
        // Flushing brings a write error out while it can still be reported; the block's end then
        // closes the file before the rename.
        out.flush();
        if (!out) {
            *error = fmt::format("cannot write the window state '{}'", temp);
            std::error_code ignored;
            fs::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        *error = fmt::format("cannot replace the window state '{}': {}", path, ec.message());
        // Reuses `ec`, so the message above has to be built first.
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace app
