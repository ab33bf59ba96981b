/*
 * On creation, writes the wanted loop into the world's audio state, which the mixer reads at its
 * next follow().
 */
#include "engine/audio/music_track.h"

#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kLongestFade = 10.f; // seconds; content asking for more gets this

} // namespace

void MusicTrack::describe(Describer<MusicTrack>& d) { d.field("clip", &MusicTrack::clip).field("fade", &MusicTrack::fade); }

void MusicTrack::onCreate() {
    AudioState& audio = world().audio();
    audio.music = clip;
    // std::clamp would let NaN through, so a non-finite fade becomes 0; 25 becomes 10.
    audio.musicFade = std::isfinite(fade) ? std::clamp(fade, 0.f, kLongestFade) : 0.f;
}

} // namespace eng
