/*
 * Loads the key-to-language-to-text table from JSON and answers lookups with fallbacks. Loading
 * from a file checks its kind and size, then hands its bytes to the text loader, which validates
 * them into a local map and replaces the live entries only at the end. Formatting goes through the
 * same lookup as plain reads, so both choose a language alike. Pointers handed out by lookups
 * point into the live entries and must not be kept across a later load.
 */
#include "engine/core/text_table.h"

#include "engine/core/json_depth.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace eng {

namespace {

using Json = nlohmann::json;

// The table is an object of objects of strings: two levels, and a little slack for a hostile file
// to be refused by its depth before the parser recurses through it.
constexpr int kMaxNesting = 8;

// `text` formatted with `args`; false when its placeholders do not fit them.
bool tryFormat(const std::string& text, fmt::format_args args, std::string* out) {
    // The format string is known only at run time, so a bad placeholder throws here; `out` is
    // assigned only on success.
    try {
        *out = fmt::vformat(text, args);
        return true;
    } catch (const fmt::format_error&) {
        return false;
    }
}

} // namespace

bool TextTable::loadFile(const std::string& path, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) {
        *error = "text table '" + path + "' is missing";
        return false;
    }
    if (ec || !fs::is_regular_file(status)) {
        *error = "text table '" + path + "' is not a readable file";
        return false;
    }
    const uintmax_t bytes = fs::file_size(path, ec);
    // A file of exactly 4194304 bytes still passes; one byte more is refused before anything is
    // read into memory.
    if (ec || bytes > kMaxFileBytes) {
        *error = "text table '" + path + "' is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "text table '" + path + "' cannot be opened";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return loadText(text, path, error);
}

bool TextTable::loadText(std::string_view text, std::string_view label, std::string* error) {
    const std::string where = "text table '" + std::string(label) + "'";
    if (jsonNestingDepth(text) > kMaxNesting) {
        *error = where + " is nested deeper than key: {language: text}";
        return false;
    }
    // Comments are allowed, as in the content files: the table's header explains how to add a key.
    const Json j = Json::parse(text, nullptr, false, true);
    // Parsing runs with exceptions off, so a syntax error arrives as a discarded value.
    if (j.is_discarded()) {
        *error = where + " is not valid JSON";
        return false;
    }
    if (!j.is_object()) {
        *error = where + " must be a JSON object of key: {language: text}";
        return false;
    }
    // Filled aside so that an early return below leaves the entries of a previous load in place.
    std::map<std::string, Texts, std::less<>> read;
    for (const auto& [key, texts] : j.items()) {
        if (!texts.is_object()) {
            *error = where + ": '" + key + "' must be an object of language: text";
            return false;
        }
        Texts& out = read[key];
        for (const auto& [language, value] : texts.items()) {
            if (!value.is_string()) {
                *error = where + ": '" + key + "'." + language + " must be a string";
                return false;
            }
            // An empty string is accepted and stored; find decides what it means.
            out[language] = value.get<std::string>();
        }
    }
    entries_ = std::move(read);
    return true;
}

const std::string* TextTable::find(std::string_view key, std::string_view language) const {
    const auto e = entries_.find(key);
    if (e == entries_.end()) return nullptr;
    const Texts& texts = e->second;
    const auto t = texts.find(language);
    // An empty translation counts as none: with en "Play" and ru "", asking for ru gives "Play".
    // An empty English text is returned as it is, not as null.
    if (t != texts.end() && !t->second.empty()) return &t->second;
    const auto en = texts.find(std::string_view("en"));
    return en != texts.end() ? &en->second : nullptr;
}

std::string TextTable::format(std::string_view key, std::string_view language, fmt::format_args args) const {
    std::string out;
    // "{} of {}" with one argument fails and moves on to English; surplus arguments are ignored
    // and do not fail.
    if (const std::string* text = find(key, language); text && tryFormat(*text, args, &out)) return out;
    if (const std::string* english = find(key, "en"); english && tryFormat(*english, args, &out)) return out;
    return std::string(key);
}

std::vector<std::string> TextTable::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& [key, texts] : entries_) out.push_back(key);
    return out;
}

// Gives the stored texts without the English fallback, empty ones included, and null for an
// unknown key.
const std::map<std::string, std::string, std::less<>>* TextTable::entry(std::string_view key) const {
    const auto e = entries_.find(key);
    return e == entries_.end() ? nullptr : &e->second;
}

} // namespace eng
