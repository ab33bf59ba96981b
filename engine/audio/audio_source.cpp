/*
 * Turns a source's settings into a request to the world's audio sink, keyed by uid so that Stop
 * can find what Play began.
 */
#include "engine/audio/audio_source.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

#include <algorithm>

namespace eng {

void AudioSource::describe(Describer<AudioSource>& d) {
    d.field("clip", &AudioSource::clip).field("volume", &AudioSource::volume).field("loop", &AudioSource::loop);
    d.field("playOnCreate", &AudioSource::playOnCreate);
    d.op("Play", &AudioSource::Play).op("Stop", &AudioSource::Stop);
}

void AudioSource::onCreate() {
    if (playOnCreate) Play();
}

void AudioSource::Play() {
    AudioState& audio = world().audio();
    ++playCount_;
    ++audio.playsRequested;
    const float own = std::clamp(volume, 0.f, 1.f);
    const float level = std::clamp(audio.globalVolume, 0.f, 1.f) * std::clamp(audio.effectsVolume, 0.f, 1.f);
    // With volume 0.5, global 0.5 and effects 1 this records 0.25, even when no sink is there to
    // play it.
    lastVolume_ = own * level;
    // Own volume and level go separately so the mixer can rescale a sounding clip when the level
    // changes.
    if (audio.sink && !clip.empty()) audio.sink->play(clip, own, level, loop, uid());
}

void AudioSource::Stop() {
    if (AudioSink* sink = world().audio().sink) sink->stop(uid());
}

} // namespace eng
