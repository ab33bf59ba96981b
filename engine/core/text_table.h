#pragma once
// The one table of player-facing texts: key -> language -> text, read from texts.json in the content
// folder. Scene labels (through their translation behaviour) and code both take their words from it.
// English ("en") is the game's own text and the fallback for a language, or an entry, that has none.
#include <fmt/format.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class TextTable {
public:
    // Largest table file read, bytes: the shipped one is a few dozen kilobytes.
    static constexpr uintmax_t kMaxFileBytes = 4u << 20;
    // The languages every entry must carry: English first, then the five translations.
    static constexpr const char* kLanguages[] = {"en", "ru", "ar", "fr", "vi", "pt"};

    // Reads the table from `path`. A missing file leaves the table empty and says so in `error`; a
    // broken file (unreadable, not JSON, not an object of objects of strings) leaves it empty too,
    // `error` naming the fault. Entries are never half-read: either the whole file is taken or none.
    bool loadFile(const std::string& path, std::string* error);
    // The same from text; `label` names the source in the error.
    bool loadText(std::string_view text, std::string_view label, std::string* error);

    // The text of `key` in `language` ("ru"); English when that language has no text for it; null
    // when the key is unknown or has no English either.
    const std::string* find(std::string_view key, std::string_view language) const;
    // The text of `key` in `language`, formatted with `args` ("{}", "{0}" as in fmt). A text whose
    // placeholders do not fit `args` falls back to the English one, then to the key itself, so a
    // faulty translation shows English, never a crash. An unknown key reads as the key.
    std::string format(std::string_view key, std::string_view language, fmt::format_args args) const;

    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    // Every key, sorted (tests walk the table).
    std::vector<std::string> keys() const;
    // The languages `key` carries, with their texts (empty for an unknown key).
    const std::map<std::string, std::string, std::less<>>* entry(std::string_view key) const;

private:
    using Texts = std::map<std::string, std::string, std::less<>>; // language -> text
    std::map<std::string, Texts, std::less<>> entries_;             // key -> texts
};

} // namespace eng
