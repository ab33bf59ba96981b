/*
 * Keeps synth functions in a list searched by name from the front; add() keeps names unique, so
 * the first match is the only one.
 */
#include "engine/audio/clip_library.h"

#include <algorithm>

namespace eng {

void ClipLibrary::add(std::string name, Synth synth) {
    for (Entry& e : entries_)
        if (e.name == name) {
            // Replacing in place keeps the name's position in the order names() reports.
            e.synth = std::move(synth);
            return;
        }
    entries_.push_back({std::move(name), std::move(synth)});
}

bool ClipLibrary::has(std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
}

bool ClipLibrary::synthesize(std::string_view name, int sampleRate, int channels, std::vector<int16_t>& pcm) const {
    pcm.clear();
    for (const Entry& e : entries_)
        if (e.name == name) return e.synth && e.synth(sampleRate, channels, pcm);
    return false;
}

std::vector<std::string> ClipLibrary::names() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(e.name);
    return out;
}

} // namespace eng
