#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

namespace game {

// The player's music and effects levels, kept in the profile ("MusicVolume", "EffectsVolume", in
// percent) and put in force for the world on creation, with the sound switch ("Sounds") as the
// hangar left it. The hangar's sound control and the battle's pause menu call its operations; an
// optional bar image shows each level as its fill. The effects level is heard at once through this
// object's own sound source, if it has one.
class SoundVolumes final : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "SoundVolumes";
    static void describe(eng::Describer<SoundVolumes>& d);

    int32_t music = 100;         // percent 0..100: the music level in force
    int32_t effects = 100;       // percent 0..100: the effects level in force
    int32_t defaultMusic = 60;   // percent, for a profile that has no music level yet
    int32_t defaultEffects = 100; // percent, for a profile that has no effects level yet
    int32_t step = 10;           // percent per press of a - or + button, 1..100
    eng::ObjectRef musicBar;     // Image whose fill shows the music level; may be none
    eng::ObjectRef effectsBar;   // Image whose fill shows the effects level; may be none

    void onCreate() override;

    void SetMusic(int32_t level);   // clamped to 0..100, saved, in force at once
    void SetEffects(int32_t level); // clamped to 0..100, saved, in force at once
    void MusicUp() { SetMusic(music + stepSize()); }
    void MusicDown() { SetMusic(music - stepSize()); }
    void EffectsUp() { SetEffects(effects + stepSize()); }
    void EffectsDown() { SetEffects(effects - stepSize()); }

private:
    int32_t stepSize() const;
    int32_t saved(std::string_view key, int32_t fallback) const; // the profile's level, range-checked
    void apply();                                                // world levels and bars from the fields
};

} // namespace game
