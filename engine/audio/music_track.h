#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace eng {

// The looping music a scene plays. On creation it asks the world for `clip`; the mixer fades the old
// loop out and this one in over `fade` seconds. An empty clip fades the music out.
class MusicTrack final : public Behaviour {
public:
    static constexpr const char* kTypeName = "MusicTrack";
    static void describe(Describer<MusicTrack>& d);
    std::string clip; // a looping clip of the clip library ("hangarMusic"); "" = silence
    float fade = 1.5f; // seconds of crossfade, 0..10

    void onCreate() override;
};

} // namespace eng
