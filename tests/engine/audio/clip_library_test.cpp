// The engine's library of sounds by name: a registered synth renders its clip, an unknown name or a
// refused format gives nothing.
#include "engine/audio/clip_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A library starts empty and maps each name to a callback that fills a sample buffer for a given
// rate and channel count. The test registers two synths, renders through them, then registers one
// name again to see which callback answers.
TEST(ClipLibrary, RendersRegisteredClipsAndRefusesTheRest) {
    eng::ClipLibrary library;
    EXPECT_TRUE(library.names().empty()) << "the engine makes no sound itself";
    library.add("tick", [](int rate, int channels, std::vector<int16_t>& pcm) {
        if (channels != 1) return false;
        pcm.assign(static_cast<size_t>(rate / 100), 1000);
        return true;
    });
    library.add("tock", [](int, int, std::vector<int16_t>& pcm) {
        pcm.assign(4, 7);
        return true;
    });
    EXPECT_EQ(library.names(), (std::vector<std::string>{"tick", "tock"}));
    // The buffer starts with a stray sample so leftovers would show: 8000 / 100 gives exactly 80.
    std::vector<int16_t> pcm{5};
    ASSERT_TRUE(library.synthesize("tick", 8000, 1, pcm));
    EXPECT_EQ(pcm.size(), 80u);
    EXPECT_FALSE(library.synthesize("tick", 8000, 2, pcm)) << "the synth refuses stereo";
    EXPECT_FALSE(library.synthesize("fanfare", 8000, 1, pcm));
    // The buffer held 80 samples from the earlier success, so a refusal must clear it rather than
    // leave old sound behind.
    EXPECT_TRUE(pcm.empty());
    library.add("tick", [](int, int, std::vector<int16_t>& p) {
        p.assign(2, 9);
        return true;
    });
    ASSERT_TRUE(library.synthesize("tick", 8000, 2, pcm));
    EXPECT_EQ(pcm, (std::vector<int16_t>{9, 9})) << "a second registration of a name replaces the first";
    EXPECT_EQ(library.names().size(), 2u);
}

} // namespace
