#pragma once
// Sound through SDL2_mixer: every clip of the library is synthesised once when the device opens, and each play goes
// to a free channel at the volume the source asks (its own volume times the global one). Without a
// sound device there is no mixer and the game runs silent.
#include "engine/core/world.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace eng {

class ClipLibrary;

class Mixer : public AudioSink {
public:
    // Opens the default sound device with the clips of `library`. Nullptr, with the reason in `error`,
    // when there is none.
    static std::unique_ptr<Mixer> open(const ClipLibrary& library, std::string* error);
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    void play(const std::string& clip, float volume, bool loop, uint64_t sourceUid) override;
    void stop(uint64_t sourceUid) override;
    // Follows the world's global volume (called every frame; acts on a change): sounds already playing,
    // looping ones above all, get louder or quieter with it. Plays arrive with it already applied.
    void setGlobalVolume(float volume);
    int channelVolume(int channel) const; // 0..128 as SDL_mixer has it (tests)

    size_t clipCount() const { return clips_.size(); }
    bool hasClip(const std::string& name) const;
    uint64_t started() const { return started_; } // plays that got a channel
    uint64_t dropped() const { return dropped_; } // plays refused: unknown clip or every channel busy
    int playing() const;                          // channels sounding now

private:
    Mixer() = default;
    struct Clip {
        std::string name;           // as sources name it ("cannon")
        std::vector<int16_t> pcm;   // the chunk points into this; it never moves after start-up
        Mix_Chunk* chunk = nullptr; // SDL_mixer's view of pcm
    };
    std::vector<Clip> clips_;              // every synthesised sound
    std::vector<uint64_t> channelOwner_;   // source uid per channel (0 = none)
    std::vector<Mix_Chunk*> channelChunk_; // what was started on each channel
    std::vector<float> channelBase_;       // each channel's source volume before the global volume
    float global_ = 1.f;                   // global volume the plays were made at, 0..1
    bool audioStarted_ = false;            // SDL's audio subsystem is ours to quit
    bool deviceOpen_ = false;              // Mix_OpenAudioDevice succeeded
    uint64_t started_ = 0;                 // plays that got a channel
    uint64_t dropped_ = 0;                 // plays refused
};

} // namespace eng
