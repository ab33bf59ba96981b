// Sound: every clip the content names is synthesised, plays go to a channel at the source's volume
// times the global one, and without a sound device the game runs silent rather than failing.
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_library.h"
#include "game/art/clip_synth.h"
#include "game/art/music_synth.h"
#include "engine/audio/mixer.h"
#include "tests/engine/core/test_world.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gmock/gmock.h>
#include "tests/support/content_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Every "clip" value in the game's content files.
std::set<std::string> clipsNamedByContent() { return test_support::contentValues({"clip"}); }

TEST(ClipSynth, EveryClipTheContentNamesIsMade) {
    const std::set<std::string> named = clipsNamedByContent();
    ASSERT_FALSE(named.empty());
    for (const std::string& clip : named) {
        if (clip.empty()) continue; // a MusicTrack asking for silence
        std::vector<int16_t> pcm;
        EXPECT_TRUE(game::art::synthesizeClip(clip, 44100, 2, pcm) || game::art::synthesizeMusic(clip, 22050, 2, pcm))
            << clip;
    }
    for (const char* clip : {"cannon", "mine", "click", "coin", "pickup", "select", "cue", "hit", "sinking", "levelUp",
                             "zoneWarning", "victory", "defeat"}) {
        std::vector<int16_t> pcm;
        EXPECT_TRUE(game::art::synthesizeClip(clip, 44100, 2, pcm)) << clip;
    }
}

TEST(ClipSynth, ClipsAreAudibleShortAndNeverClip) {
    for (std::string_view clip : game::art::clipNames()) {
        std::vector<int16_t> pcm;
        ASSERT_TRUE(game::art::synthesizeClip(clip, 22050, 1, pcm));
        const float seconds = static_cast<float>(pcm.size()) / 22050.f;
        EXPECT_GT(seconds, 0.02f) << clip;
        EXPECT_LT(seconds, 2.f) << clip;
        int peak = 0;
        for (int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000) << clip << " is audible";
        EXPECT_LT(peak, 32767) << clip << " stays under full scale";
        EXPECT_LT(std::abs(pcm.front()) + std::abs(pcm.back()), 400) << clip << " starts and ends quietly (no click)";
    }
}

TEST(ClipSynth, StereoDuplicatesMonoAndBadRequestsFail) {
    std::vector<int16_t> mono, stereo;
    ASSERT_TRUE(game::art::synthesizeClip("coin", 44100, 1, mono));
    ASSERT_TRUE(game::art::synthesizeClip("coin", 44100, 2, stereo));
    ASSERT_EQ(stereo.size(), mono.size() * 2);
    EXPECT_EQ(stereo[200], mono[100]);
    EXPECT_EQ(stereo[201], mono[100]);
    std::vector<int16_t> pcm;
    EXPECT_FALSE(game::art::synthesizeClip("fanfare", 44100, 2, pcm));
    EXPECT_FALSE(game::art::synthesizeClip("coin", 0, 2, pcm));
    EXPECT_FALSE(game::art::synthesizeClip("coin", 44100, 6, pcm));
    EXPECT_TRUE(pcm.empty());
}

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (had_) setenv(name_.c_str(), old_.c_str(), 1);
        else unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

// The game's sounds, as the window build registers them.
const eng::ClipLibrary& gameClips() {
    static const eng::ClipLibrary clips = [] {
        eng::ClipLibrary c;
        game::art::addClips(c);
        return c;
    }();
    return clips;
}

// The game's mixer on SDL's dummy sound driver with every clip made: what the game opens at start,
// minus a sound card.
class DummyMixer : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        mixer = eng::Mixer::open(gameClips(), &error);
        ASSERT_TRUE(mixer) << error;
        mixer->finishClips();
    }
    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"}; // set for the whole test, restored after
    std::unique_ptr<eng::Mixer> mixer;            // open once SetUp passed
};

TEST_F(DummyMixer, DummyDeviceOpensWithEveryClipAndPlaysAndStops) {
    EXPECT_EQ(mixer->clipCount(), game::art::clipNames().size() + game::art::musicNames().size());
    for (const std::string& clip : clipsNamedByContent()) {
        if (!clip.empty()) {
            EXPECT_TRUE(mixer->hasClip(clip)) << clip;
        }
    }
    mixer->play("cannon", 0.3f, 1.f, false, 11);
    mixer->play("bell", 1.f, 1.f, true, 12);
    EXPECT_EQ(mixer->started(), 2u);
    EXPECT_EQ(mixer->playing(), 2);
    mixer->stop(12);
    EXPECT_EQ(mixer->playing(), 1) << "the looping bell is halted, the cannon plays on";
    mixer->play("trumpet", 1.f, 1.f, false, 13);
    EXPECT_EQ(mixer->dropped(), 1u) << "an unknown clip is refused quietly";
}

TEST_F(DummyMixer, SoundsPlayingFollowTheGlobalVolume) {
    mixer->play("bell", 0.5f, 1.f, true, 21); // a looping sound at half volume (global volume 1)
    ASSERT_EQ(mixer->playing(), 1);
    int channel = -1;
    for (int c = 0; c < 32 && channel < 0; ++c)
        if (mixer->channelVolume(c) == 64) channel = c;
    ASSERT_GE(channel, 0);
    mixer->setGlobalVolume(0.f); // the sound switch off
    EXPECT_EQ(mixer->channelVolume(channel), 0);
    mixer->setGlobalVolume(1.f); // and on again: the loop is heard at its own volume
    EXPECT_EQ(mixer->channelVolume(channel), 64);
    mixer->setGlobalVolume(0.f);
    mixer->play("cannon", 1.f, 0.f, false, 22); // what is started while muted stays silent
    mixer->setGlobalVolume(1.f);
    int others = 0;
    for (int c = 0; c < 32; ++c) {
        if (c == channel || !Mix_Playing(c)) continue;
        ++others;
        EXPECT_EQ(mixer->channelVolume(c), 0) << "channel " << c;
    }
    EXPECT_EQ(others, 1);
}

TEST_F(DummyMixer, SourcesPlayThroughTheSinkAtTheirVolumeTimesTheGlobalOne) {
    bst::TestWorld tw;
    tw.world().audio().sink = mixer.get();
    tw.world().audio().globalVolume = 0.5f;
    eng::ObjectRef o = tw.world().createObject("Gun");
    auto* src = o->addComponent<eng::AudioSource>();
    src->clip = "cannon";
    src->volume = 0.6f;
    src->Play();
    EXPECT_FLOAT_EQ(src->lastVolume(), 0.3f);
    EXPECT_EQ(mixer->started(), 1u);
    tw.world().audio().sink = nullptr;
}

// A click made by the very press that changed the effects level (a volume button) plays before the
// mixer follows the new level that frame; it must end at its own volume times the new level, not be
// scaled by the change twice.
TEST_F(DummyMixer, APlayInTheFrameTheLevelChangesEndsAtTheNewLevel) {
    bst::TestWorld tw;
    eng::AudioState& audio = tw.world().audio();
    audio.sink = mixer.get();
    mixer->follow(audio); // the mixer at full level
    eng::ObjectRef o = tw.world().createObject("Click");
    auto* src = o->addComponent<eng::AudioSource>();
    src->clip = "bell";
    src->loop = true; // keeps its channel while the test looks
    src->volume = 0.8f;
    for (const float level : {0.5f, 0.25f, 1.f}) {
        audio.effectsVolume = level; // the press lowers (or raises) the level...
        src->Play();                 // ...and clicks in the same frame
        mixer->follow(audio);        // the frame's end
        int channel = -1;
        for (int c = 2; c < 34 && channel < 0; ++c)
            if (Mix_Playing(c)) channel = c;
        ASSERT_GE(channel, 0);
        EXPECT_EQ(mixer->channelVolume(channel), static_cast<int>(std::lround(0.8f * level * MIX_MAX_VOLUME)))
            << "at level " << level;
        src->Stop();
    }
    audio.sink = nullptr;
}

TEST(Mixer, NoSoundDeviceLeavesTheGameSilentNotBroken) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-sound-driver");
    std::string error;
    auto mixer = eng::Mixer::open(gameClips(), &error);
    EXPECT_FALSE(mixer);
    EXPECT_THAT(error, ::testing::HasSubstr("sound"));
    // The world has no sink then: sources still count their plays and nothing fails.
    bst::TestWorld tw;
    eng::ObjectRef o = tw.world().createObject("Gun");
    auto* src = o->addComponent<eng::AudioSource>();
    src->clip = "cannon";
    src->loop = true;
    for (int i = 0; i < 3; ++i) src->Play();
    src->Stop();
    tw.run(5);
    EXPECT_EQ(src->playCount(), 3u);
    EXPECT_EQ(tw.world().audio().playsRequested, 3u);
}

} // namespace
