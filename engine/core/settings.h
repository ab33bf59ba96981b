#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace eng {

// Tuning values of one run that are not part of the content or the saved profile: a flat map from
// keys ("debug.codeExp") to JSON values, read from a settings file and overridden on the command
// line. Readers always pass their own default, so an empty store is a valid configuration and a key
// holding the wrong kind of value reads as that default.
class Settings {
public:
    using Json = nlohmann::json;

    // Largest settings file read, bytes: a settings file is a few lines; anything bigger is not one.
    static constexpr uintmax_t kMaxFileBytes = 1u << 20;
    // Deepest nesting of a value, levels: a setting is a number, a word or a short list. The JSON
    // library copies values recursively, so a deeper one is refused before it is parsed.
    static constexpr int kMaxNesting = 32;

    enum class FileResult {
        Loaded,  // the file's keys are in the store
        Missing, // no such file; nothing changed
        Broken,  // unreadable or not a JSON object; nothing changed, `error` says why
    };
    // Reads a JSON object {"key": value, ...}; its keys replace the ones already held. A broken file
    // changes nothing at all, so a half-read file never mixes with the defaults.
    FileResult loadFile(const std::string& path, std::string* error);
    // The same from text; `label` names the source in the error.
    bool loadText(std::string_view text, std::string_view label, std::string* error);
    // "KEY=VALUE" from the command line. VALUE is taken as JSON when it reads as a number, true,
    // false, null, a quoted string, an array or an object, and as plain text otherwise, so
    // `--set debug.codeExp=abc` and `--set debug.codeExp=\"abc\"` mean the same. A VALUE nested deeper
    // than kMaxNesting is refused.
    bool applyOverride(std::string_view keyEqualsValue, std::string* error);

    void set(std::string key, Json value);
    bool has(std::string_view key) const;
    size_t size() const { return values_.size(); }

    // A string value as it is; a number or a boolean as its JSON text ("12", "true"); else `fallback`.
    std::string getString(std::string_view key, std::string_view fallback) const;
    // A whole number within 32 bits (12 or 12.0); else `fallback`.
    int32_t getInt(std::string_view key, int32_t fallback) const;
    // Any finite number that fits a float; else `fallback`.
    float getFloat(std::string_view key, float fallback) const;

private:
    const Json* find(std::string_view key) const;

    std::map<std::string, Json, std::less<>> values_; // by key
};

} // namespace eng
