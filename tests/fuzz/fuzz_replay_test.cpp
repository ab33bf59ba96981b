// The fuzz targets in the ordinary test build: each target's entry function (fuzz/NAME_fuzz.cpp,
// compiled in under its own name) replays its seed inputs (fuzz/corpus/NAME) and every crash input
// found so far (fuzz/regressions/NAME), so a fixed crash stays fixed on CI without clang. Under the
// sanitizer build a memory fault in any of them fails the run; the targets abort on a broken
// invariant (an answer that is not one JSON line, a profile key the game should never have written).
#include "app/console.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "game/register_types.h"
#include "tests/support/fixture_world.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int fuzz_content_entry(const uint8_t* data, size_t size);
extern "C" int fuzz_settings_entry(const uint8_t* data, size_t size);
extern "C" int fuzz_console_entry(const uint8_t* data, size_t size);
extern "C" int fuzz_store_entry(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

struct FuzzTarget {
    const char* name;                          // folder name under fuzz/corpus and fuzz/regressions
    int (*entry)(const uint8_t*, size_t);      // the target's LLVMFuzzerTestOneInput
};

std::vector<fs::path> inputsIn(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void replay(const FuzzTarget& t, const std::vector<fs::path>& files) {
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.string());
        const std::string bytes = bytesOf(f);
        EXPECT_EQ(t.entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    }
}

class FuzzReplay : public testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzReplay, SeedInputsRunClean) {
    const std::vector<fs::path> seeds = inputsIn(fs::path(BROADSIDE_FUZZ_INPUTS) / "corpus" / GetParam().name);
    ASSERT_FALSE(seeds.empty()) << "a target without seeds starts from nothing";
    replay(GetParam(), seeds);
}

TEST_P(FuzzReplay, CrashInputsFoundSoFarRunClean) {
    replay(GetParam(), inputsIn(fs::path(BROADSIDE_FUZZ_INPUTS) / "regressions" / GetParam().name));
}

TEST_P(FuzzReplay, EmptyAndOneByteInputsRunClean) {
    EXPECT_EQ(GetParam().entry(nullptr, 0), 0);
    const uint8_t one[] = {0xff};
    EXPECT_EQ(GetParam().entry(one, 1), 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay,
                         testing::Values(FuzzTarget{"content", fuzz_content_entry},
                                         FuzzTarget{"settings", fuzz_settings_entry},
                                         FuzzTarget{"console", fuzz_console_entry},
                                         FuzzTarget{"store", fuzz_store_entry}),
                         [](const testing::TestParamInfo<FuzzTarget>& i) { return std::string(i.param.name); });

// The console's frame cap, which keeps each fuzz input quick: `frames` and `wait` refuse more than
// it, and the default stays the long-standing 1,000,000.
TEST(ConsoleFrameCap, FramesAndWaitRefuseMoreThanTheCap) {
    test_support::FixtureWorld fixture(test_support::onShippedContent(1));
    eng::World& world = fixture.world();
    ASSERT_TRUE(world.loadSceneNow("Menu"));
    app::Console console(world);
    const auto ok = [&](const std::string& line) { return nlohmann::json::parse(console.execute(line))["ok"]; };

    EXPECT_EQ(app::Console::kDefaultMaxFramesPerCommand, 1'000'000);
    EXPECT_EQ(ok("frames 1000001"), false);
    console.setMaxFramesPerCommand(30);
    const uint64_t before = world.time().frameCount;
    EXPECT_EQ(ok("frames 30"), true);
    EXPECT_EQ(ok("frames 31"), false);
    EXPECT_EQ(ok("wait Nowhere 31"), false);
    EXPECT_EQ(world.time().frameCount - before, 30u) << "a refused line runs no frame";
    EXPECT_NE(console.execute("frames 31").find("from 0 to 30"), std::string::npos);
}

} // namespace
