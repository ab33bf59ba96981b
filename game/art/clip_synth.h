#pragma once
// The game's sounds, synthesised in code (no sound files): "cannon", "mine", "click", "coin",
// "pickup", "select", "cue" and "bell".
#include <cstdint>
#include <string_view>
#include <vector>

namespace eng {
class ClipLibrary;
}

namespace game::art {

const std::vector<std::string_view>& clipNames();

// Renders clip `name` as interleaved signed 16-bit samples with `channels` (1 or 2) channels at
// `sampleRate` Hz. False (and `pcm` empty) for a name it does not know or an unusable format.
bool synthesizeClip(std::string_view name, int sampleRate, int channels, std::vector<int16_t>& pcm);

// Registers every clip above in `library`.
void addClips(eng::ClipLibrary& library);

} // namespace game::art
