#pragma once
// Sound through SDL2_mixer. Opening is quick: the clips of the library are synthesised on a worker
// thread in registration order and join the mixer as they are done (follow(), every frame); a play of
// a clip not made yet is dropped. Each play goes to a free channel at the volume the source asks (its
// own volume times the global and effects ones). Two reserved channels carry the looping music, which
// crossfades when the scene asks for another loop. Without a sound device there is no mixer and the
// game runs silent.
#include "engine/audio/clip_library.h"
#include "engine/core/world.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct Mix_Chunk;

namespace eng {

class Mixer : public AudioSink {
public:
    // Opens the default sound device and starts making the clips of `library` (the mixer keeps its own
    // copy of it). Nullptr, with the reason in `error`, when there is no device.
    static std::unique_ptr<Mixer> open(const ClipLibrary& library, std::string* error);
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    void play(const std::string& clip, float volume, float level, bool loop, uint64_t sourceUid) override;
    void stop(uint64_t sourceUid) override;
    // Once a frame: takes in the clips made since, follows the volumes (sounds already playing get
    // louder or quieter with them) and starts, fades or changes the music the world asks for.
    void follow(const AudioState& audio);
    // Effective levels 0..1 with the mute already applied: effects = global x effects volume,
    // music = global x music volume. Plays arrive with the effects level already applied.
    void setVolumes(float effects, float music);
    void setGlobalVolume(float volume) { setVolumes(volume, volume); } // both levels at once
    // Blocks until every clip is made and taken in (tests, a screenshot that wants sound ready).
    void finishClips();
    int channelVolume(int channel) const; // 0..128 as SDL_mixer has it (tests)

    size_t clipCount() const { return clips_.size(); } // clips taken in so far
    bool hasClip(const std::string& name) const;
    const std::string& music() const { return musicClip_; } // the loop sounding or fading in; "" = none
    int musicChannel() const { return musicChannel_; }      // its channel, -1 = none
    uint64_t started() const { return started_; } // plays that got a channel
    uint64_t dropped() const { return dropped_; } // plays refused: unknown or unmade clip, every channel busy
    int playing() const;                          // effect channels sounding now (music not counted)

private:
    Mixer() = default;
    struct Clip {
        std::string name;           // as sources name it ("cannon")
        std::vector<int16_t> pcm;   // the chunk points into this heap block; it never moves
        Mix_Chunk* chunk = nullptr; // SDL_mixer's view of pcm
    };
    void render(); // the worker's loop
    void adopt();                                      // made clips into clips_, with their chunks
    const Clip* find(const std::string& name) const;   // taken-in clip by name, or null
    void followMusic(const AudioState& audio);
    int musicLevel() const;                            // 0..128 for the music channels

    ClipLibrary library_;                      // what the worker makes the clips from
    std::vector<std::unique_ptr<Clip>> clips_; // clips taken in; each Clip stays where it is
    std::mutex madeMutex_;                     // guards made_
    std::vector<std::unique_ptr<Clip>> made_;  // made by the worker, not yet taken in
    std::atomic<bool> quit_{false};            // the worker stops after the clip it is making
    std::thread worker_;                       // makes the clips
    std::vector<uint64_t> channelOwner_;       // source uid per channel (0 = none)
    std::vector<Mix_Chunk*> channelChunk_;     // what was started on each channel
    std::vector<float> channelBase_;           // each channel's source volume before the effects level
    float effects_ = 1.f;                      // effects level the playing channels are set to, 0..1
    float musicVolume_ = 1.f;                  // music level, 0..1
    std::string musicClip_;                    // the loop wanted and, once made, sounding
    int musicChannel_ = -1;                    // reserved channel of the loop sounding, -1 = none
    bool audioStarted_ = false;                // SDL's audio subsystem is ours to quit
    bool deviceOpen_ = false;                  // Mix_OpenAudioDevice succeeded
    uint64_t started_ = 0;                     // plays that got a channel
    uint64_t dropped_ = 0;                     // plays refused
};

} // namespace eng
