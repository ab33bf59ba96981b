#pragma once
// Sounds by name, each synthesised by the function registered for it. The engine makes none itself;
// the game registers its sounds at start and the mixer renders them when the device opens.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class ClipLibrary {
public:
    // Renders the clip as interleaved signed 16-bit samples with `channels` channels at `sampleRate` Hz;
    // false (and `pcm` empty) for a format it cannot make.
    using Synth = std::function<bool(int sampleRate, int channels, std::vector<int16_t>& pcm)>;

    void add(std::string name, Synth synth); // replaces one already there
    bool has(std::string_view name) const;
    // False (and `pcm` empty) for a name nobody registered or a format its synth refuses.
    bool synthesize(std::string_view name, int sampleRate, int channels, std::vector<int16_t>& pcm) const;
    std::vector<std::string> names() const; // in registration order

private:
    struct Entry {
        std::string name; // as audio sources name it ("cannon")
        Synth synth;
    };
    std::vector<Entry> entries_; // registration order
};

} // namespace eng
