#include "engine/audio/mixer.h"

#include "engine/audio/clip_library.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr int kSampleRate = 44100; // Hz
constexpr int kChannels = 2;       // the device's; clips are the same in both
constexpr int kVoices = 32;        // sounds at once (a full broadside of eight ships fits)

} // namespace

std::unique_ptr<Mixer> Mixer::open(const ClipLibrary& library, std::string* error) {
    auto m = std::unique_ptr<Mixer>(new Mixer());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = std::string("no sound: ") + SDL_GetError();
        return nullptr;
    }
    m->audioStarted_ = true;
    // No format changes allowed: SDL converts for the device, and the clips can be made in this one format.
    if (Mix_OpenAudioDevice(kSampleRate, AUDIO_S16SYS, kChannels, 1024, nullptr, 0) != 0) {
        *error = std::string("no sound device: ") + Mix_GetError();
        return nullptr;
    }
    m->deviceOpen_ = true;
    const int voices = Mix_AllocateChannels(kVoices);
    m->channelOwner_.assign(static_cast<size_t>(std::max(voices, 0)), 0);
    m->channelChunk_.assign(static_cast<size_t>(std::max(voices, 0)), nullptr);
    m->channelBase_.assign(static_cast<size_t>(std::max(voices, 0)), 0.f);
    const std::vector<std::string> names = library.names();
    m->clips_.reserve(names.size()); // the chunks point into the vectors: no reallocation later
    for (const std::string& name : names) {
        Clip c;
        c.name = name;
        if (!library.synthesize(name, kSampleRate, kChannels, c.pcm) || c.pcm.empty()) continue;
        m->clips_.push_back(std::move(c));
        Clip& stored = m->clips_.back();
        stored.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(stored.pcm.data()),
                                         static_cast<Uint32>(stored.pcm.size() * sizeof(int16_t)));
    }
    return m;
}

Mixer::~Mixer() {
    if (deviceOpen_) {
        Mix_HaltChannel(-1);
        for (Clip& c : clips_)
            if (c.chunk) Mix_FreeChunk(c.chunk); // the samples are ours; QuickLoad chunks do not free them
        Mix_CloseAudio();
    }
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Mixer::hasClip(const std::string& name) const {
    return std::any_of(clips_.begin(), clips_.end(), [&](const Clip& c) { return c.name == name && c.chunk; });
}

void Mixer::play(const std::string& clip, float volume, bool loop, uint64_t sourceUid) {
    const auto it = std::find_if(clips_.begin(), clips_.end(), [&](const Clip& c) { return c.name == clip; });
    if (it == clips_.end() || !it->chunk) {
        ++dropped_;
        return;
    }
    const int channel = Mix_PlayChannel(-1, it->chunk, loop ? -1 : 0);
    if (channel < 0 || static_cast<size_t>(channel) >= channelOwner_.size()) {
        ++dropped_;
        return;
    }
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
    channelOwner_[static_cast<size_t>(channel)] = sourceUid;
    channelChunk_[static_cast<size_t>(channel)] = it->chunk;
    // A sound started while muted stays silent: its own volume cannot be told from the zero.
    channelBase_[static_cast<size_t>(channel)] = global_ > 0.f ? std::clamp(volume / global_, 0.f, 1.f) : 0.f;
    ++started_;
}

void Mixer::stop(uint64_t sourceUid) {
    for (size_t ch = 0; ch < channelOwner_.size(); ++ch) {
        if (channelOwner_[ch] != sourceUid) continue;
        const int c = static_cast<int>(ch);
        // The channel may since have finished and been reused by another source's sound.
        if (Mix_Playing(c) && Mix_GetChunk(c) == channelChunk_[ch]) Mix_HaltChannel(c);
        channelOwner_[ch] = 0;
    }
}

int Mixer::playing() const { return deviceOpen_ ? Mix_Playing(-1) : 0; }

void Mixer::setGlobalVolume(float volume) {
    const float g = std::clamp(volume, 0.f, 1.f);
    if (g == global_) return;
    global_ = g;
    for (size_t ch = 0; ch < channelBase_.size(); ++ch) {
        const int c = static_cast<int>(ch);
        if (Mix_Playing(c) && Mix_GetChunk(c) == channelChunk_[ch])
            Mix_Volume(c, static_cast<int>(std::lround(channelBase_[ch] * g * MIX_MAX_VOLUME)));
    }
}

int Mixer::channelVolume(int channel) const {
    if (!deviceOpen_ || channel < 0 || static_cast<size_t>(channel) >= channelOwner_.size()) return 0;
    return Mix_Volume(channel, -1);
}

} // namespace eng
