/*
 * Loads the player's two sound levels from the profile, keeps them in range and hands them to the
 * world's audio state. onCreate() fills the fields; after that SetMusic() and SetEffects() clamp,
 * save and call apply(), which copies both fields to the audio state and the bars. Muting works
 * apart from this, through globalVolume, and leaves both levels as they are.
 */
#include "game/presentation/sound_volumes.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/profile/keys.h"

#include <algorithm>

namespace game {

namespace {

constexpr int32_t kFull = 100; // percent

int32_t percent(int32_t v) { return std::clamp(v, 0, kFull); }

// The cast comes before the division: 60 gives 0.6, where integer division would give 0 for every
// level below 100.
void fill(const eng::ObjectRef& bar, int32_t level) {
    if (eng::GameObject* g = bar.get())
        if (auto* image = g->getComponent<eng::Image>()) image->fillAmount = static_cast<float>(level) / kFull;
}

} // namespace

void SoundVolumes::describe(eng::Describer<SoundVolumes>& d) {
    d.field("music", &SoundVolumes::music).field("effects", &SoundVolumes::effects);
    d.field("defaultMusic", &SoundVolumes::defaultMusic).field("defaultEffects", &SoundVolumes::defaultEffects);
    d.field("step", &SoundVolumes::step).field("musicBar", &SoundVolumes::musicBar);
    d.field("effectsBar", &SoundVolumes::effectsBar);
    d.op("SetMusic", &SoundVolumes::SetMusic).op("SetEffects", &SoundVolumes::SetEffects);
    d.op("MusicUp", &SoundVolumes::MusicUp).op("MusicDown", &SoundVolumes::MusicDown);
    d.op("EffectsUp", &SoundVolumes::EffectsUp).op("EffectsDown", &SoundVolumes::EffectsDown);
}

// At least 1, so a step of 0 or less cannot stall a button or reverse it.
int32_t SoundVolumes::stepSize() const { return std::clamp(step, 1, kFull); }

int32_t SoundVolumes::saved(std::string_view key, int32_t fallback) const {
    const eng::KeyValueStore& store = world().store();
    // An edited or damaged value is brought into range rather than trusted.
    return store.has(key) ? percent(store.getInt(key)) : percent(fallback);
}

// A default is used but not written back, so a profile without a level follows the scene's default
// until the player changes it.
void SoundVolumes::onCreate() {
    music = saved(profile::keys::kMusicVolume, defaultMusic);
    effects = saved(profile::keys::kEffectsVolume, defaultEffects);
    // The switch holds in every scene, not only once the hangar has been through.
    world().audio().globalVolume = world().store().getInt(profile::keys::kSounds) != 0 ? 0.f : 1.f;
    apply();
}

// Clamping here lets the buttons pass plain sums: from 95 with a step of 10, MusicUp() asks for
// 105 and gets 100.
void SoundVolumes::SetMusic(int32_t level) {
    music = percent(level);
    world().store().setInt(profile::keys::kMusicVolume, music);
    apply();
}

void SoundVolumes::SetEffects(int32_t level) {
    effects = percent(level);
    world().store().setInt(profile::keys::kEffectsVolume, effects);
    apply();
    if (auto* sample = getComponent<eng::AudioSource>()) sample->Play(); // the new level, heard
}

void SoundVolumes::apply() {
    eng::AudioState& audio = world().audio();
    audio.musicVolume = static_cast<float>(music) / kFull;
    audio.effectsVolume = static_cast<float>(effects) / kFull;
    fill(musicBar, music);
    fill(effectsBar, effects);
}

} // namespace game
