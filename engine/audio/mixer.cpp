#include "engine/audio/mixer.h"

#include "engine/audio/clip_library.h"

#include <SDL.h>
#include <SDL_mixer.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <system_error>

namespace eng {

namespace {

constexpr int kSampleRate = 44100; // Hz
constexpr int kChannels = 2;       // the device's; clips are made in this format
constexpr int kVoices = 32;        // effect sounds at once (a full broadside of eight ships fits)
constexpr int kMusicChannels = 2;  // reserved: the loop fading out and the one fading in

#ifndef __EMSCRIPTEN__
// ALSA's library reports each failed probe of a missing card on stderr by itself (eight lines on a
// machine without one). The game says once in its log that it plays silent instead.
extern "C" void quietAlsa(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/, const char* /*fmt*/,
                          ...) {}

// The handler is process-wide inside libasound, which SDL loads when it probes ALSA: loading the same
// library first and installing the quiet handler keeps those lines off stderr. The library stays
// loaded (SDL opens it again and the handler must stay). Without libasound there is nothing to quiet.
void quietAlsaErrors() {
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&quietAlsa);
}
#else
void quietAlsaErrors() {} // a browser has no ALSA (and a dlopen there aborts the page)
#endif

// Fades `channel` out, or stops it where SDL_mixer cannot fade (no time given, or a loop still at
// silence at the start of its fade in).
void fadeOut(int channel, int ms) {
    if (ms <= 0 || Mix_FadeOutChannel(channel, ms) == 0) Mix_HaltChannel(channel);
}

int toMixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }

} // namespace

std::unique_ptr<Mixer> Mixer::open(const ClipLibrary& library, std::string* error) {
    auto m = std::unique_ptr<Mixer>(new Mixer());
    quietAlsaErrors();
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
    const int voices = std::max(Mix_AllocateChannels(kVoices + kMusicChannels), 0);
    Mix_ReserveChannels(kMusicChannels); // channels 0 and 1 never take an effect
    m->channelOwner_.assign(static_cast<size_t>(voices), 0);
    m->channelChunk_.assign(static_cast<size_t>(voices), nullptr);
    m->channelBase_.assign(static_cast<size_t>(voices), 0.f);
    m->library_ = library;
#ifdef __EMSCRIPTEN__
    m->render(); // a page has no threads: the clips are made now, before the first frame
#else
    try {
        m->worker_ = std::thread(&Mixer::render, m.get());
    } catch (const std::system_error&) {
        m->render(); // the system refused a thread: made now, as before
    }
#endif
    return m;
}

Mixer::~Mixer() {
    quit_ = true;
    if (worker_.joinable()) worker_.join();
    if (deviceOpen_) {
        Mix_HaltChannel(-1);
        for (auto& c : clips_)
            if (c->chunk) Mix_FreeChunk(c->chunk); // the samples are ours; QuickLoad chunks do not free them
        Mix_CloseAudio();
    }
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Mixer::render() {
    for (std::string& name : library_.names()) {
        if (quit_) break;
        auto c = std::make_unique<Clip>();
        c->name = std::move(name);
        if (!library_.synthesize(c->name, kSampleRate, kChannels, c->pcm) || c->pcm.empty()) continue;
        const std::lock_guard<std::mutex> lock(madeMutex_);
        made_.push_back(std::move(c));
    }
}

void Mixer::adopt() {
    std::vector<std::unique_ptr<Clip>> made;
    {
        const std::lock_guard<std::mutex> lock(madeMutex_);
        made.swap(made_);
    }
    for (auto& c : made) {
        c->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c->pcm.data()),
                                     static_cast<Uint32>(c->pcm.size() * sizeof(int16_t)));
        clips_.push_back(std::move(c));
    }
}

void Mixer::finishClips() {
    if (worker_.joinable()) worker_.join();
    adopt();
}

const Mixer::Clip* Mixer::find(const std::string& name) const {
    for (const auto& c : clips_)
        if (c->name == name && c->chunk) return c.get();
    return nullptr;
}

bool Mixer::hasClip(const std::string& name) const { return find(name) != nullptr; }

void Mixer::play(const std::string& clip, float volume, float level, bool loop, uint64_t sourceUid) {
    const Clip* c = find(clip);
    if (!c) {
        ++dropped_;
        return;
    }
    const int channel = Mix_PlayChannel(-1, c->chunk, loop ? -1 : 0);
    if (channel < 0 || static_cast<size_t>(channel) >= channelOwner_.size()) {
        ++dropped_;
        return;
    }
    const float own = std::clamp(volume, 0.f, 1.f);
    const float heard = std::clamp(level, 0.f, 1.f);
    Mix_Volume(channel, toMixVolume(own * heard));
    channelOwner_[static_cast<size_t>(channel)] = sourceUid;
    channelChunk_[static_cast<size_t>(channel)] = c->chunk;
    // A sound started while muted stays silent when the sound comes back on.
    channelBase_[static_cast<size_t>(channel)] = heard > 0.f ? own : 0.f;
    // A play made at a level the channels do not have yet (changed earlier this frame) is heard at
    // it; follow() then brings every channel to the new level together.
    ++started_;
}

void Mixer::stop(uint64_t sourceUid) {
    for (size_t ch = kMusicChannels; ch < channelOwner_.size(); ++ch) {
        if (channelOwner_[ch] != sourceUid) continue;
        const int c = static_cast<int>(ch);
        // The channel may since have finished and been reused by another source's sound.
        if (Mix_Playing(c) && Mix_GetChunk(c) == channelChunk_[ch]) Mix_HaltChannel(c);
        channelOwner_[ch] = 0;
    }
}

int Mixer::playing() const {
    if (!deviceOpen_) return 0;
    int n = 0;
    for (int c = kMusicChannels; c < static_cast<int>(channelOwner_.size()); ++c) n += Mix_Playing(c) ? 1 : 0;
    return n;
}

void Mixer::setVolumes(float effects, float music) {
    musicVolume_ = std::clamp(music, 0.f, 1.f);
    const float e = std::clamp(effects, 0.f, 1.f);
    if (e == effects_) return;
    effects_ = e;
    for (size_t ch = kMusicChannels; ch < channelBase_.size(); ++ch) {
        const int c = static_cast<int>(ch);
        if (Mix_Playing(c) && Mix_GetChunk(c) == channelChunk_[ch]) Mix_Volume(c, toMixVolume(channelBase_[ch] * e));
    }
}

int Mixer::musicLevel() const { return toMixVolume(musicVolume_); }

void Mixer::follow(const AudioState& audio) {
    adopt(); // one uncontended lock when nothing is waiting
    const float global = std::clamp(audio.globalVolume, 0.f, 1.f);
    setVolumes(global * audio.effectsVolume, global * audio.musicVolume);
    followMusic(audio);
}

void Mixer::followMusic(const AudioState& audio) {
    const int fadeMs = static_cast<int>(std::lround(std::clamp(audio.musicFade, 0.f, 10.f) * 1000.f));
    if (audio.music != musicClip_) {
        if (musicChannel_ >= 0) fadeOut(musicChannel_, fadeMs);
        musicClip_ = audio.music;
        musicChannel_ = -1;
    }
    if (musicClip_.empty()) return;
    if (musicChannel_ < 0) {
        const Clip* c = find(musicClip_);
        if (!c) return; // still being made: it starts when it is
        // The reserved channel that is not fading the old loop out (channel 0 when neither sounds).
        const int channel = Mix_Playing(0) ? 1 : 0;
        Mix_Volume(channel, musicLevel()); // a fade in rises to the volume the channel has now
        const int started = fadeMs > 0 ? Mix_FadeInChannel(channel, c->chunk, -1, fadeMs) : Mix_PlayChannel(channel, c->chunk, -1);
        if (started < 0) return;
        musicChannel_ = channel;
        return;
    }
    // During a fade SDL_mixer sets the channel's volume itself and puts back the one it began with,
    // so a change of level waits for the fade to end.
    if (Mix_FadingChannel(musicChannel_) == MIX_NO_FADING && Mix_Volume(musicChannel_, -1) != musicLevel())
        Mix_Volume(musicChannel_, musicLevel());
}

int Mixer::channelVolume(int channel) const {
    if (!deviceOpen_ || channel < 0 || static_cast<size_t>(channel) >= channelOwner_.size()) return 0;
    return Mix_Volume(channel, -1);
}

} // namespace eng
