// `broadside --hitch-report`: the figures of the frames of entering a scene, and the JSON lines the real
// program prints for a course of scenes. No timing is asserted: only that the figures exist, are
// consistent and describe the run asked for.
#include "app/hitch_report.h"

#include "tests/support/run_game.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct HitchCase {
    std::vector<double> ms;  // frame times in order
    double median, max;      // nearest-rank median, longest
    size_t maxFrame;         // which frame was the longest
};

TEST(HitchFigures, MedianLongestAndWhichFrame) {
    const std::vector<HitchCase> cases = {
        {{}, 0.0, 0.0, 0},
        {{8.0}, 8.0, 8.0, 0},
        // The frame of the change the longest: twice the median.
        {{20.0, 10.0, 11.0, 9.0, 10.0}, 10.0, 20.0, 0},
        // A stall later on counts as much as one on the way in.
        {{10.0, 10.0, 10.0, 35.0, 10.0, 10.0}, 10.0, 35.0, 3},
    };
    for (const HitchCase& c : cases) {
        const app::HitchFigures h = app::summariseHitches(c.ms);
        EXPECT_DOUBLE_EQ(h.medianMs, c.median) << c.ms.size() << " frames";
        EXPECT_DOUBLE_EQ(h.maxMs, c.max) << c.ms.size() << " frames";
        EXPECT_EQ(h.maxFrame, c.maxFrame) << c.ms.size() << " frames";
        EXPECT_DOUBLE_EQ(h.maxOverMedian, c.median > 0.0 ? c.max / c.median : 0.0);
    }
}

struct GapCase {
    std::vector<double> ms;  // frame times in order
    std::vector<bool> shown; // which were shown
    double gap;              // the longest wait for a new picture
};

TEST(HitchFigures, AFrameNotShownAddsToTheWaitForTheNextOne) {
    const std::vector<GapCase> cases = {
        {{10.0, 12.0, 9.0}, {}, 12.0},                          // every frame shown
        {{3.0, 20.0, 10.0, 10.0}, {false, true, true, true}, 23.0}, // the loading frame held
        {{10.0, 4.0, 4.0, 9.0}, {true, false, false, true}, 17.0},  // two held in a row
        {{10.0, 30.0}, {true, false}, 10.0},                     // held at the end: no picture waited for yet
    };
    for (const GapCase& c : cases) {
        const app::HitchFigures h = app::summariseHitches(c.ms, c.shown);
        EXPECT_DOUBLE_EQ(h.maxGapMs, c.gap) << c.ms.size() << " frames, the second " << c.ms[1];
        EXPECT_DOUBLE_EQ(h.maxGapOverMedian, c.gap / h.medianMs);
        EXPECT_DOUBLE_EQ(h.maxMs, *std::max_element(c.ms.begin(), c.ms.end())) << "the longest frame as before";
    }
}

using test_support::runGame;

TEST(HitchReport, OneLinePerSceneEnteredInTurn) {
    int code = -1;
    const std::string out = runGame("--scene Menu --seed 3 --profile :memory: --hitch-report 1,Reward --frames 3", &code);
    ASSERT_EQ(code, 0) << out;
    std::istringstream lines(out);
    std::vector<nlohmann::json> entered;
    for (std::string line; std::getline(lines, line);) entered.push_back(nlohmann::json::parse(line, nullptr, false));
    ASSERT_EQ(entered.size(), 2u) << out;
    const char* from[] = {"Menu", "1"};
    const char* to[] = {"1", "Reward"};
    for (size_t i = 0; i < entered.size(); ++i) {
        const nlohmann::json& j = entered[i];
        ASSERT_TRUE(j.is_object()) << out;
        EXPECT_EQ(j.value("from", ""), from[i]);
        EXPECT_EQ(j.value("to", ""), to[i]);
        EXPECT_EQ(j.value("frames", 0), 3);
        ASSERT_EQ(j["frame_ms"].size(), 3u) << out;
        double longest = 0.0;
        for (const auto& ms : j["frame_ms"]) longest = std::max(longest, ms.get<double>());
        EXPECT_DOUBLE_EQ(j.value("max_ms", -1.0), longest);
        EXPECT_DOUBLE_EQ(j["frame_ms"][j.value("max_frame", 99)].get<double>(), longest);
        EXPECT_GT(j.value("median_ms", 0.0), 0.0);
        EXPECT_GE(j.value("max_over_median", 0.0), 1.0 - 1e-9);
        // The frame of the change is not shown: the first gap holds it and the first shown frame.
        const double held = j["frame_ms"][0].get<double>() + j["frame_ms"][1].get<double>();
        EXPECT_GE(j.value("max_gap_ms", 0.0), held - 0.011) << out;
        EXPECT_LE(j.value("max_gap_ms", 0.0), held + longest + 0.011) << out;
    }
}

TEST(HitchReport, RefusesAnUnknownSceneBeforePlayingAndNeedsAWindow) {
    int code = -1;
    const std::string out = runGame("--scene Menu --profile :memory: --hitch-report 1,NoSuchScene --frames 2", &code);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(out.empty()) << "nothing entered, nothing printed: " << out;
    runGame("--headless --hitch-report 1", &code);
    EXPECT_EQ(code, 2) << "headless has nothing to draw";
}

} // namespace
