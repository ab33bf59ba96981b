// The game's synthesised sounds and music loops: every named clip is audible, under full scale and the
// same at every start; the loops join without a click; the mixer crossfades the music on a change.
#include "engine/audio/clip_library.h"
#include "engine/audio/mixer.h"
#include "game/art/clip_synth.h"
#include "game/art/music_synth.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The sounds the battle and the result screen name, and the zone warning the HUD plays.
const char* const kBattleSounds[] = {"cannon", "hit", "sinking", "pickup", "levelUp", "zoneWarning", "victory", "defeat"};

// Samples are widened to int before the absolute value is taken, because -32768 becomes 32768,
// which int16_t cannot hold. An empty buffer gives 0, so the callers' lower bounds also reject a
// clip with no samples.
int peakOf(const std::vector<int16_t>& pcm) {
    int peak = 0;
    for (int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

TEST(GameSounds, EveryBattleSoundIsAudibleBoundedAndTheSameEachTime) {
    for (const char* clip : kBattleSounds) {
        std::vector<int16_t> first, again;
        ASSERT_TRUE(game::art::synthesizeClip(clip, 44100, 2, first)) << clip;
        ASSERT_TRUE(game::art::synthesizeClip(clip, 44100, 2, again)) << clip;
        // Vector equality covers length as well as every sample, so any noise in a clip has to
        // come out identical on each call.
        EXPECT_EQ(first, again) << clip << " is made the same way at every start";
        const int peak = peakOf(first);
        EXPECT_GT(peak, 8000) << clip;
        // The bound is strict, so a single sample clamped at 32767 fails, and so does -32768,
        // whose peak is 32768.
        EXPECT_LT(peak, 32767) << clip << " never reaches full scale";
        // Not a click: at least a tenth of a second holds a tenth of the peak or more.
        const auto loud = std::count_if(first.begin(), first.end(), [&](int16_t s) { return std::abs(s) > peak / 10; });
        EXPECT_GT(loud, 4410 * 2 / 10) << clip;
    }
}

TEST(GameSounds, MusicLoopsAreAudibleBoundedAndRepeatable) {
    // Pinning the count keeps the loop below from passing without checking anything if the list
    // were empty. Adding a loop means changing this number.
    ASSERT_EQ(game::art::musicNames().size(), 2u);
    for (std::string_view name : game::art::musicNames()) {
        std::vector<int16_t> first, again;
        ASSERT_TRUE(game::art::synthesizeMusic(name, 22050, 2, first)) << name;
        ASSERT_TRUE(game::art::synthesizeMusic(name, 22050, 2, again)) << name;
        EXPECT_EQ(first, again) << name;
        // Samples are interleaved, so the size is divided by the two channels and then by the
        // rate: 352800 samples are 176400 frames, or 8 seconds.
        const double seconds = static_cast<double>(first.size()) / 2.0 / 22050.0;
        EXPECT_GT(seconds, 8.0) << name << " is a few bars, not a jingle";
        EXPECT_LT(seconds, 60.0) << name;
        EXPECT_GT(peakOf(first), 16000) << name;
        EXPECT_LT(peakOf(first), 32767) << name;
    }
    std::vector<int16_t> pcm;
    // Both refused calls, one for an unknown name and one for three channels, share this buffer,
    // so the final check shows that neither left samples behind.
    EXPECT_FALSE(game::art::synthesizeMusic("polka", 44100, 2, pcm));
    EXPECT_FALSE(game::art::synthesizeMusic("hangarMusic", 44100, 3, pcm));
    EXPECT_TRUE(pcm.empty());
}

TEST(GameSounds, MusicLoopsJoinWithoutAClick) {
    for (std::string_view name : game::art::musicNames()) {
        std::vector<int16_t> pcm;
        ASSERT_TRUE(game::art::synthesizeMusic(name, 44100, 2, pcm));
        const size_t frames = pcm.size() / 2;
        // Each channel is measured by itself, since neighbouring samples in the buffer belong to
        // different channels and their difference says nothing about a click.
        for (size_t ch = 0; ch < 2; ++ch) {
            std::vector<int> steps;
            steps.reserve(frames);
            for (size_t i = 1; i < frames; ++i)
                steps.push_back(std::abs(pcm[i * 2 + ch] - pcm[(i - 1) * 2 + ch]));
            std::sort(steps.begin(), steps.end());
            // Taking the 99th percentile instead of the maximum keeps a few sharp attacks inside
            // the loop from excusing an equally large jump at the seam.
            const int typical = steps[steps.size() * 99 / 100]; // 99th percentile of the steps inside the loop
            const int seam = std::abs(pcm[ch] - pcm[(frames - 1) * 2 + ch]);
            EXPECT_LE(seam, typical) << name << " channel " << ch << ": the last sample leads into the first";
        }
    }
}

TEST(GameSounds, TheMixerFadesOneLoopIntoTheOther) {
    eng::ClipLibrary clips;
    game::art::addClips(clips);
    std::string error;
    auto mixer = eng::Mixer::open(clips, &error);
    ASSERT_TRUE(mixer) << error;
    // The loops must be made before follow() asks for one, as clips may still be in the making
    // when open() returns.
    mixer->finishClips();
    eng::AudioState audio;
    audio.music = "hangarMusic";
    audio.musicVolume = 0.5f;
    audio.musicFade = 0.f;
    mixer->follow(audio);
    const int hangar = mixer->musicChannel();
    ASSERT_GE(hangar, 0);
    EXPECT_TRUE(Mix_Playing(hangar));
    // SDL_mixer volumes run from 0 to 128, so a music volume of 0.5 gives 64.
    EXPECT_EQ(mixer->channelVolume(hangar), 64) << "the music level, with no fade to wait for";
    EXPECT_EQ(mixer->playing(), 0) << "music is not counted among the effects";

    audio.music = "battleMusic";
    // With a nonzero fade both loops are still sounding when the checks below read their fading
    // states.
    audio.musicFade = 2.f;
    mixer->follow(audio);
    const int battle = mixer->musicChannel();
    ASSERT_GE(battle, 0);
    EXPECT_NE(battle, hangar) << "the new loop starts beside the old one";
    EXPECT_EQ(Mix_FadingChannel(hangar), MIX_FADING_OUT);
    EXPECT_EQ(Mix_FadingChannel(battle), MIX_FADING_IN);
    EXPECT_EQ(mixer->music(), "battleMusic");

    // Effects never take the music's channels, however many play.
    for (uint64_t uid = 1; uid <= 40; ++uid) mixer->play("cannon", 1.f, 1.f, false, uid);
    // Mix_GetChunk can still return the last chunk of a channel that has stopped, so Mix_Playing
    // is checked as well.
    EXPECT_EQ(Mix_GetChunk(battle) != nullptr && Mix_Playing(battle), true);
    EXPECT_EQ(mixer->musicChannel(), battle);

    audio.music.clear();
    mixer->follow(audio);
    // The mixer gives up its music channel at once, even while the old loop may still be fading
    // out on it.
    EXPECT_EQ(mixer->musicChannel(), -1);
    // A loop still rising from silence cannot fade any further down: it stops.
    EXPECT_TRUE(Mix_FadingChannel(battle) == MIX_FADING_OUT || !Mix_Playing(battle));
}

TEST(GameSounds, AMixerOpensBeforeItsClipsAreMadeAndDropsPlaysUntilThen) {
    eng::ClipLibrary clips;
    bool release = false; // the slow clip's maker waits for this
    std::mutex m;
    std::condition_variable cv;
    // The maker holds references to the flag, mutex and condition variable, which are declared
    // before the mixer and so outlive it.
    clips.add("slow", [&](int, int, std::vector<int16_t>& pcm) {
        std::unique_lock<std::mutex> lock(m);
        // The predicate makes the order harmless: if release is set before the maker gets here, it
        // does not wait at all.
        cv.wait(lock, [&] { return release; });
        pcm.assign(2000, 1000);
        return true;
    });
    std::string error;
    auto mixer = eng::Mixer::open(clips, &error);
    ASSERT_TRUE(mixer) << error;
    mixer->play("slow", 1.f, 1.f, false, 1);
    EXPECT_EQ(mixer->dropped(), 1u) << "not made yet: the play is dropped, the caller is not kept waiting";
    {
        // The lock is confined to this block because the maker needs the same mutex to wake;
        // holding it through finishClips() would deadlock.
        const std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    mixer->finishClips();
    EXPECT_TRUE(mixer->hasClip("slow"));
    mixer->play("slow", 1.f, 1.f, false, 2);
    // A count of one shows that the earlier play was discarded and not queued to start once the
    // clip was ready.
    EXPECT_EQ(mixer->started(), 1u);
}

} // namespace
