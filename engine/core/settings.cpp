/*
 * Fills one key-to-JSON map from a file, from text or from single overrides, and reads typed
 * values out of it. The loading paths end in the same map and a later write replaces an earlier
 * one, so overrides must be applied after the file to win. The readers go through find and fall
 * back to the caller's default when the key is absent or its value does not fit.
 */
#include "engine/core/settings.h"

#include "engine/core/json_depth.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace eng {

Settings::FileResult Settings::loadFile(const std::string& path, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // Tested before ec, because a missing file may set ec as well and would then count as broken.
    if (status.type() == fs::file_type::not_found) return FileResult::Missing;
    if (ec || !fs::is_regular_file(status)) {
        *error = "settings '" + path + "' is not a readable file";
        return FileResult::Broken;
    }
    // The size is checked before the file is opened, so an oversized one is never read into
    // memory.
    const uintmax_t bytes = fs::file_size(path, ec);
    if (ec || bytes > kMaxFileBytes) {
        *error = "settings '" + path + "' is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return FileResult::Broken;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "settings '" + path + "' cannot be opened";
        return FileResult::Broken;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return loadText(text, path, error) ? FileResult::Loaded : FileResult::Broken;
}

bool Settings::loadText(std::string_view text, std::string_view label, std::string* error) {
    // Checked on the text: parsing or copying a value nested 100,000 deep would exhaust the stack.
    // The object itself is one level, so its values may hold kMaxNesting more.
    if (jsonNestingDepth(text) > kMaxNesting + 1) {
        *error = "settings '" + std::string(label) + "' is nested deeper than " + std::to_string(kMaxNesting) +
                 " levels";
        return false;
    }
    // Comments are allowed, as in the content files.
    const Json j = Json::parse(text, nullptr, false, true);
    if (j.is_discarded()) {
        *error = "settings '" + std::string(label) + "' is not valid JSON";
        return false;
    }
    if (!j.is_object()) {
        *error = "settings '" + std::string(label) + "' must be a JSON object of key: value";
        return false;
    }
    // Reached only after every check has passed, which is what leaves the store untouched on
    // failure. Keys not named in this text keep their values.
    for (const auto& [key, value] : j.items()) values_[key] = value;
    return true;
}

bool Settings::applyOverride(std::string_view keyEqualsValue, std::string* error) {
    // Splits at the first equals sign, so "a=b=c" sets key "a" to the text "b=c". An empty key is
    // refused, but an empty value is stored as an empty string.
    const size_t eq = keyEqualsValue.find('=');
    if (eq == std::string_view::npos || eq == 0) {
        *error = "'" + std::string(keyEqualsValue.substr(0, 80)) + "' is not KEY=VALUE";
        return false;
    }
    const std::string_view text = keyEqualsValue.substr(eq + 1);
    if (jsonNestingDepth(text) > kMaxNesting) {
        *error = "'" + std::string(keyEqualsValue.substr(0, std::min<size_t>(eq, 80))) + "' has a value nested deeper than " +
                 std::to_string(kMaxNesting) + " levels";
        return false;
    }
    Json value = Json::parse(text, nullptr, false);
    // Text that is not JSON, such as a bare word, is kept as a string instead of being refused.
    if (value.is_discarded()) value = std::string(text);
    values_[std::string(keyEqualsValue.substr(0, eq))] = std::move(value);
    return true;
}

void Settings::set(std::string key, Json value) { values_[std::move(key)] = std::move(value); }

bool Settings::has(std::string_view key) const { return find(key) != nullptr; }

const Settings::Json* Settings::find(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

std::string Settings::getString(std::string_view key, std::string_view fallback) const {
    const Json* v = find(key);
    if (!v) return std::string(fallback);
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number() || v->is_boolean()) return v->dump();
    return std::string(fallback);
}

int32_t Settings::getInt(std::string_view key, int32_t fallback) const {
    const Json* v = find(key);
    if (!v || !v->is_number()) return fallback;
    // A double holds both 32-bit limits exactly, so comparing against them loses nothing at the
    // edges.
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    if (v->is_number_integer()) {
        // Unsigned values are range-checked as unsigned: read as int64_t, 18446744073709551615
        // would turn into -1 and pass.
        if (v->is_number_unsigned()) {
            const uint64_t u = v->get<uint64_t>();
            return u <= static_cast<uint64_t>(hi) ? static_cast<int32_t>(u) : fallback;
        }
        const int64_t i = v->get<int64_t>();
        return i >= lo && i <= hi ? static_cast<int32_t>(i) : fallback;
    }
    const double d = v->get<double>();
    // 12.0 passes and 12.5 gives the fallback. The range test has to come before the cast, since
    // converting a double outside the int range is undefined.
    if (!std::isfinite(d) || d != std::trunc(d) || d < lo || d > hi) return fallback;
    return static_cast<int32_t>(d);
}

float Settings::getFloat(std::string_view key, float fallback) const {
    const Json* v = find(key);
    if (!v || !v->is_number()) return fallback;
    const double d = v->get<double>();
    // Checked as a double first: 1e39 is finite there but beyond the largest float, so it gives
    // the fallback.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return fallback;
    return static_cast<float>(d);
}

} // namespace eng
