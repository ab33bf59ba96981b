#pragma once
// The window's size and fullscreen state, remembered between launches in window.json beside the
// profile: {"width": 1280, "height": 720, "fullscreen": false}. Written whole to a temporary file that
// then replaces the old one, so a crash mid-write leaves the old state, never half a file. Read with
// range checks: a broken or out-of-range file is ignored (the caller logs why) and the defaults used.
#include <string>

namespace app {

struct WindowState {
    int width = 1280;        // windowed size, screen units
    int height = 720;
    bool fullscreen = false; // desktop fullscreen
    bool operator==(const WindowState&) const = default;
};

// Sizes a window may have, from a small laptop panel to 8K.
constexpr int kMinWindowWidth = 320, kMaxWindowWidth = 7680;
constexpr int kMinWindowHeight = 240, kMaxWindowHeight = 4320;
bool validWindowSize(int width, int height);

// "WxH" (e.g. "1280x720") into `width` and `height`; "" when fine, else what is wrong, in one line.
std::string parseWindowSize(const std::string& text, int* width, int* height);

// window.json in the profile's folder; "" for a profile that is not a file (":memory:" remembers nothing).
std::string windowStatePath(const std::string& profilePath);

enum class WindowStateRead { Loaded, Missing, Broken };
// Reads `path` into `state`; on Broken `error` says why and `state` is untouched.
WindowStateRead loadWindowState(const std::string& path, WindowState* state, std::string* error);
// Writes `state` to `path` atomically (temporary file, then rename). False with `error` on failure.
bool saveWindowState(const std::string& path, const WindowState& state, std::string* error);

} // namespace app
