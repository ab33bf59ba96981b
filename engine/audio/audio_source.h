#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace eng {

// A sound attached to an object. Playing goes to the world's audio sink (silent when there is none)
// at this source's volume times the global volume.
class AudioSource final : public Behaviour {
public:
    static constexpr const char* kTypeName = "AudioSource";
    static void describe(Describer<AudioSource>& d);
    std::string clip;           // sound name, synthesised at start-up ("cannon", "click", "coin", ...)
    float volume = 1.f;         // 0..1
    bool loop = false;
    bool playOnCreate = false;  // start as soon as the object comes into being

    void Play();
    void Stop();
    uint32_t playCount() const { return playCount_; } // plays requested (tests, console)
    float lastVolume() const { return lastVolume_; }  // effective volume of the last play

    void onCreate() override;

private:
    uint32_t playCount_ = 0;
    float lastVolume_ = 0.f;
};

} // namespace eng
