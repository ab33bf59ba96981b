#pragma once
// The game's two music loops, composed and played in code by a small sequencer: "hangarMusic" (a
// slow shanty in three) and "battleMusic" (a driving one in four). Each is a few bars of chords with a
// bass, a melody and percussion, rendered as one seamless loop: notes still sounding at the end ring
// on into the start, so the last sample leads into the first like any other pair.
#include <cstdint>
#include <string_view>
#include <vector>

namespace game::art {

const std::vector<std::string_view>& musicNames();

// Renders loop `name` as interleaved signed 16-bit samples with `channels` (1 or 2) channels at
// `sampleRate` Hz. False (and `pcm` empty) for a name it does not know or an unusable format.
bool synthesizeMusic(std::string_view name, int sampleRate, int channels, std::vector<int16_t>& pcm);

} // namespace game::art
