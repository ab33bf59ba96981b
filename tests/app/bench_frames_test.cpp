// `broadside --bench-frames N`: frame-time figures (nearest-rank median and 90th percentile) and the
// one JSON line the real program prints for a battle against the two reference scenes. No timing is
// asserted: only that the figures exist, are ordered and describe the run asked for.
#include "app/bench_frames.h"

#include "tests/support/run_game.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct FiguresCase {
    std::vector<double> ms;  // frame times in any order
    double median, p90;      // nearest rank
};

TEST(BenchFigures, NearestRankMedianAndNinetiethPercentile) {
    const std::vector<FiguresCase> cases = {
        {{}, 0.0, 0.0},
        {{4.0}, 4.0, 4.0},
        {{3.0, 1.0, 2.0}, 2.0, 3.0},
        // Ten frames, one a stall: the median ignores it, and so does the 90th percentile (nine in ten).
        {{5, 1, 2, 3, 4, 6, 7, 8, 9, 100}, 5.0, 9.0},
        {{10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11}, 6.0, 10.0},
    };
    for (const FiguresCase& c : cases) {
        const app::FrameFigures f = app::summariseFrames(c.ms);
        EXPECT_DOUBLE_EQ(f.medianMs, c.median) << c.ms.size() << " frames";
        EXPECT_DOUBLE_EQ(f.p90Ms, c.p90) << c.ms.size() << " frames";
    }
}

using test_support::runGame;

TEST(BenchFrames, PrintsOneJsonLineForTheBattleAndTheReference) {
    int code = -1;
    const std::string out = runGame("--scene 2 --seed 4 --profile :memory: --bench-frames 4", &code);
    ASSERT_EQ(code, 0) << out;
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "exactly one line: " << out;
    const nlohmann::json j = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(j.is_object()) << out;
    EXPECT_EQ(j.value("scene", ""), "2");
    EXPECT_EQ(j.value("frames", 0), 4);
    EXPECT_GT(j.value("width", 0), 0);
    EXPECT_GT(j.value("height", 0), 0);
    for (const nlohmann::json* figures : {&j, &j["plain"], &j["lit"]}) {
        ASSERT_TRUE(figures->contains("median_ms") && figures->contains("p90_ms")) << out;
        EXPECT_GT((*figures)["median_ms"].get<double>(), 0.0);
        EXPECT_GE((*figures)["p90_ms"].get<double>(), (*figures)["median_ms"].get<double>());
    }
    EXPECT_GT(j.value("ratio", 0.0), 0.0);
    EXPECT_GT(j.value("lit_ratio", 0.0), 0.0);
}

int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// --startup-stamp: the game's first frame is shown, then the clock is printed; it falls between this
// process's readings before the start and after the exit (the steady clock is the machine's, shared).
TEST(StartupStamp, PrintsTheSteadyClockOnceTheFirstFrameIsShown) {
    int code = -1;
    const int64_t before = steadyNs();
    const std::string out = runGame("--scene Menu --profile :memory: --startup-stamp", &code);
    const int64_t after = steadyNs();
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "exactly one line: " << out;
    const nlohmann::json j = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(j.is_object() && j.contains("first_frame_steady_ns")) << out;
    const auto stamp = j["first_frame_steady_ns"].get<int64_t>();
    EXPECT_GT(stamp, before);
    EXPECT_LT(stamp, after);
    runGame("--headless --startup-stamp", &code);
    EXPECT_EQ(code, 2) << "headless shows no frame";
}

TEST(BenchFrames, NeedsAWindowAndAFrameCount) {
    int code = -1;
    runGame("--headless --bench-frames 3", &code);
    EXPECT_EQ(code, 2) << "headless has nothing to draw";
    runGame("--profile :memory: --bench-frames 0", &code);
    EXPECT_NE(code, 0) << "zero frames is refused";
    runGame("--profile :memory: --scene NoSuchScene --bench-frames 3", &code);
    EXPECT_EQ(code, 1) << "an unknown scene is a clear failure";
}

} // namespace
