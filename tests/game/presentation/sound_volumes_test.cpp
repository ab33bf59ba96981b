// The player's sound levels on the shipped scenes: the hangar's - and + buttons change them, they
// survive a restart on a real profile file and hold in battle; each scene asks for its music loop;
// damaged saved values are brought into range.
#include "game/presentation/sound_volumes.h"

#include "engine/audio/audio_source.h"
#include "engine/ui/widgets.h"
#include "game/profile/keys.h"
#include "tests/support/fixture_world.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test_support::FixtureWorld;
namespace keys = game::profile::keys;

// Opens a world whose profile store lives in the file at `path`; two worlds built one after the
// other on the same path therefore share saved levels.
FixtureWorld onDisk(const std::string& path) {
    return FixtureWorld(test_support::onShippedContent(), test_support::registerEngineAndGameTypes, path);
}

// The assertion returns from this helper only, so after a failed load the calling test carries on
// with whatever world it has. The three frames let the scene's behaviours start before anything is
// checked.
void load(FixtureWorld& f, const char* scene) {
    ASSERT_TRUE(f.world().loadSceneNow(scene)) << scene;
    for (int k = 0; k < 3; ++k) f.world().frame(1.f / 60.f);
}

// A missing button ends the helper before the null pointer is used, while a refused press is
// reported with its error and the test goes on.
void press(FixtureWorld& f, const char* button) {
    auto* b = f.world().findComponent<eng::Button>(button);
    ASSERT_NE(b, nullptr) << button;
    std::string error;
    EXPECT_TRUE(b->press(&error)) << button << ": " << error;
}

// Returns -1 when the image is missing: no expected fill is negative, so the comparison fails
// instead of crashing.
float fillOf(FixtureWorld& f, const char* image) {
    auto* i = f.world().findComponent<eng::Image>(image);
    return i ? i->fillAmount : -1.f;
}

TEST(SoundVolumes, HangarLevelsSurviveARestartAndHoldInBattle) {
    test_support::TempDir dir;
    const std::string path = (dir.path() / "profile.db").string();
    {
        // The inner block destroys this world before the second one opens the same file. `dir` is
        // declared outside it, so the folder outlasts both.
        FixtureWorld f = onDisk(path);
        load(f, "Menu");
        const eng::AudioState& audio = f.world().audio();
        EXPECT_EQ(audio.music, "hangarMusic");
        EXPECT_FLOAT_EQ(audio.musicVolume, 0.6f) << "a new profile starts at the scene's default";
        EXPECT_FLOAT_EQ(audio.effectsVolume, 1.f);
        EXPECT_FALSE(f.store().has(keys::kMusicVolume)) << "nothing is written until the player changes a level";
        // One press moves a level by ten percent: music goes 60, 50, 40; effects go 100, 90, 80,
        // 70 and back up to 80. No frame is run before the checks, so a press must take effect at
        // once.
        for (int k = 0; k < 2; ++k) press(f, "b_musicDown");
        for (int k = 0; k < 3; ++k) press(f, "b_effectsDown");
        press(f, "b_effectsUp");
        EXPECT_FLOAT_EQ(audio.musicVolume, 0.4f);
        EXPECT_FLOAT_EQ(audio.effectsVolume, 0.8f);
        EXPECT_FLOAT_EQ(fillOf(f, "b_musicBar"), 0.4f);
        EXPECT_FLOAT_EQ(fillOf(f, "b_effectsBar"), 0.8f);
        auto* sample = f.world().findComponent<eng::AudioSource>("Music");
        ASSERT_NE(sample, nullptr);
        // Three steps down and one up make four plays; the two music steps add none.
        EXPECT_EQ(sample->playCount(), 4u) << "each effects step is heard at its new level";
        // The last play follows the step from 70 to 80 percent, giving 0.64; playing before the
        // level changed would give 0.56.
        EXPECT_FLOAT_EQ(sample->lastVolume(), 0.8f * 0.8f);
    }
    FixtureWorld again = onDisk(path); // the game started anew on the same file
    // Read before any scene is loaded, so these whole percents come from the file itself.
    EXPECT_EQ(again.store().getInt(keys::kMusicVolume), 40);
    EXPECT_EQ(again.store().getInt(keys::kEffectsVolume), 80);
    load(again, "1");
    const eng::AudioState& audio = again.world().audio();
    EXPECT_EQ(audio.music, "battleMusic");
    EXPECT_FLOAT_EQ(audio.musicVolume, 0.4f);
    EXPECT_FLOAT_EQ(audio.effectsVolume, 0.8f);
    load(again, "Reward");
    EXPECT_EQ(audio.music, "") << "the result screen's jingle plays over silence";
    EXPECT_FLOAT_EQ(audio.musicVolume, 0.4f);
}

TEST(SoundVolumes, LevelsStopAtTheEndsAndDamagedValuesComeBackIntoRange) {
    struct Case {
        int32_t saved;    // what an edited profile holds
        int32_t inForce;  // percent the game uses
    };
    // Covers both sides of the range, its two ends, and 55, which shows that a saved level is not
    // rounded to a step of ten.
    const Case cases[] = {{-7, 0}, {0, 0}, {55, 55}, {100, 100}, {5000, 100}};
    for (const Case& c : cases) {
        FixtureWorld f(test_support::onShippedContent());
        // The values must be in the store before the scene loads, because the levels are taken
        // from it then.
        f.store().setInt(keys::kMusicVolume, c.saved);
        f.store().setInt(keys::kEffectsVolume, c.saved);
        load(f, "Menu");
        auto* v = f.world().findComponent<game::SoundVolumes>("Music");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->music, c.inForce) << c.saved;
        EXPECT_EQ(v->effects, c.inForce) << c.saved;
        EXPECT_FLOAT_EQ(f.world().audio().musicVolume, static_cast<float>(c.inForce) / 100.f) << c.saved;
    }
    FixtureWorld f(test_support::onShippedContent());
    load(f, "Menu");
    auto* v = f.world().findComponent<game::SoundVolumes>("Music");
    ASSERT_NE(v, nullptr);
    // Fifteen steps of ten from 60 would reach 210 without the stop, and the effects level would
    // fall from 100 to -50.
    for (int k = 0; k < 15; ++k) v->MusicUp();
    EXPECT_EQ(v->music, 100);
    for (int k = 0; k < 15; ++k) v->EffectsDown();
    EXPECT_EQ(v->effects, 0);
    EXPECT_EQ(f.store().getInt(keys::kEffectsVolume), 0) << "silence is a level like any other, and it is kept";
}

TEST(SoundVolumes, TheMuteSwitchHoldsInEveryScene) {
    FixtureWorld f(test_support::onShippedContent());
    // The stored value is inverted: 1 silences the game and 0 lets it sound.
    f.store().setInt(keys::kSounds, 1);
    load(f, "2");
    EXPECT_FLOAT_EQ(f.world().audio().globalVolume, 0.f);
    f.store().setInt(keys::kSounds, 0);
    // Loading in the same world shows that a new scene applies the changed switch instead of
    // keeping the earlier silence.
    load(f, "Reward");
    EXPECT_FLOAT_EQ(f.world().audio().globalVolume, 1.f);
}

} // namespace
