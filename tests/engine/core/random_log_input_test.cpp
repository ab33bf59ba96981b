// The small services: the seeded random source, the bounded log and held input values.
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/input.h"
#include "tests/support/case_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <string>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The two ends of one case in the order they are passed to range(); a may be the larger one, so
// the test sorts them itself before it checks bounds.
struct FloatRange {
    float a;
    float b;
};

class CoreRandomFloat : public ::testing::TestWithParam<FloatRange> {};

TEST_P(CoreRandomFloat, StaysWithinBothEndsInEitherOrder) {
    eng::Random r(7);
    const float lo = std::min(GetParam().a, GetParam().b);
    const float hi = std::max(GetParam().a, GetParam().b);
    // Each starts at the opposite end, so the first draw replaces both.
    float seenLo = hi;
    float seenHi = lo;
    for (int k = 0; k < 20000; ++k) {
        const float x = r.range(GetParam().a, GetParam().b);
        // The widest pair is why this comes first: 3e38 - (-3e38) is 6e38, past the largest float
        // (about 3.4e38), so scaling by a plain float difference would give infinity.
        ASSERT_TRUE(std::isfinite(x));
        ASSERT_GE(x, lo);
        ASSERT_LE(x, hi);
        seenLo = std::min(seenLo, x);
        seenHi = std::max(seenHi, x);
    }
    // The draws spread over the range, not just one end of it.
    const double span = double(hi) - double(lo); // in double: the widest ranges overflow a float
    // Equal ends have no spread, and the strict comparisons below would fail for them (-3 < -3).
    // For 0 to 1, some draw must fall under 0.01 and another above 0.99; the fixed seed makes the
    // outcome repeatable.
    if (span > 0) {
        EXPECT_LT(seenLo, lo + span * 0.01);
        EXPECT_GT(seenHi, hi - span * 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, CoreRandomFloat,
                         ::testing::Values(FloatRange{0.f, 1.f}, FloatRange{5.f, -5.f}, FloatRange{-3.f, -3.f},
                                           FloatRange{1e-6f, 2e-6f}, FloatRange{100.f, 100.5f},
                                           FloatRange{-3e38f, 3e38f}, FloatRange{3e38f, -3e38f}),
                         [](const auto& i) { return test_support::caseName("From", i.param.a, "To", i.param.b); });

TEST(CoreRandom, IntegerRangeExcludesTheTopAndCollapsesWhenEmpty) {
    eng::Random r(11);
    std::set<int32_t> seen;
    for (int k = 0; k < 2000; ++k) {
        const int32_t x = r.range(-2, 3);
        ASSERT_GE(x, -2);
        ASSERT_LT(x, 3);
        seen.insert(x);
    }
    // A std::set iterates in ascending order, so this checks that each of the five values came up,
    // whatever order they were drawn in.
    EXPECT_THAT(seen, ElementsAre(-2, -1, 0, 1, 2));
    EXPECT_EQ(r.range(5, 5), 5);
    // Unlike the float overload, the integer one does not swap its ends: when the top is not above
    // the bottom, the first argument comes back.
    EXPECT_EQ(r.range(5, -5), 5);
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    for (int k = 0; k < 1000; ++k) {
        // The width here is 4294967295, which does not fit an int32_t, so a signed subtraction
        // would overflow. Only the top is checked, as no int32_t can lie below kMin.
        const int32_t x = r.range(kMin, kMax);
        ASSERT_LT(x, kMax);
    }
    EXPECT_EQ(r.range(kMax - 1, kMax), kMax - 1);
}

TEST(CoreRandom, ValueCoversZeroToOneAndSeedsReplay) {
    eng::Random a(42);
    eng::Random b(42);
    eng::Random c(43);
    bool differs = false;
    for (int k = 0; k < 1000; ++k) {
        const float va = a.value();
        ASSERT_GE(va, 0.f);
        ASSERT_LE(va, 1.f);
        ASSERT_EQ(va, b.value());
        // The || stops drawing from c once a difference has been found; a and b must still draw
        // exactly once per round to stay in step.
        differs = differs || va != c.value();
    }
    EXPECT_TRUE(differs);
    a.seed(9);
    b.seed(9);
    for (int k = 0; k < 100; ++k) ASSERT_EQ(a.range(0, 1000), b.range(0, 1000));
    // A 64-bit seed is used whole: seeds differing only in the high bits give different sequences.
    eng::Random lowBits(5);
    // The low 32 bits of this seed are also 5, so a seed cut to 32 bits would make both sources
    // start alike.
    eng::Random highBits(5 + (uint64_t{1} << 40));
    EXPECT_NE(lowBits.value(), highBits.value());
}

TEST(CoreLog, RingKeepsTheNewestLinesAndTheCursorSkipsWhatFellOut) {
    eng::Log log(4);
    // The cursor is the reader's position, counted in lines ever written. since() returns what
    // came after it and moves it forward, so repeated calls give each line once.
    uint64_t cursor = 0;
    EXPECT_THAT(log.since(cursor, &cursor), IsEmpty());
    EXPECT_EQ(cursor, 0u);
    log.line("a");
    log.line("b");
    EXPECT_THAT(log.since(cursor, &cursor), ElementsAre("a", "b"));
    EXPECT_EQ(cursor, 2u);
    EXPECT_THAT(log.since(cursor, &cursor), IsEmpty());
    for (const char* s : {"c", "d", "e", "f", "g"}) log.line(s);
    // Only four are kept; reading from the old cursor gives what is left, oldest first.
    EXPECT_THAT(log.since(cursor, &cursor), ElementsAre("d", "e", "f", "g"));
    // The cursor moves to the total written, not by the lines returned: 2 + 4 would be 6, but "c"
    // was lost unread and still counts.
    EXPECT_EQ(cursor, 7u);
    EXPECT_THAT(log.last(2), ElementsAre("f", "g"));
    EXPECT_THAT(log.last(99), ElementsAre("d", "e", "f", "g"));
    EXPECT_THAT(log.last(0), IsEmpty());
    EXPECT_TRUE(log.contains("g"));
    EXPECT_FALSE(log.contains("a")) << "fell out of the ring";
    EXPECT_EQ(log.written(), 7u);
    // A cursor beyond the end yields nothing and is set back to the real total, so the reader goes
    // on with the next line written.
    EXPECT_THAT(log.since(1000, &cursor), IsEmpty());
    EXPECT_EQ(cursor, 7u);
}

TEST(CoreLog, FloodOfLinesIsKeptBoundedAndInOrder) {
    eng::Log log(1000);
    uint64_t cursor = 0;
    for (int k = 0; k < 100000; ++k) log.line("line " + std::to_string(k));
    EXPECT_EQ(log.written(), 100000u);
    const auto kept = log.since(cursor, &cursor);
    ASSERT_EQ(kept.size(), 1000u);
    EXPECT_EQ(kept.front(), "line 99000");
    EXPECT_EQ(kept.back(), "line 99999");
    EXPECT_TRUE(log.contains("line 99500"));
    EXPECT_FALSE(log.contains("line 98999"));

    eng::Log tiny(0); // a zero capacity still keeps the newest line
    tiny.line("x");
    tiny.line("y");
    EXPECT_THAT(tiny.last(5), ElementsAre("y"));
}

TEST(CoreLog, NumberedLinesReadTheSameWhetherWrittenOutAtOnceOrOnRead) {
    const std::string path = ::testing::TempDir() + "core_log_numbers.txt";
    // A leftover from an earlier run must not mix into the exact comparison of the file's text at
    // the end.
    std::remove(path.c_str());
    eng::Log copied(8);
    ASSERT_TRUE(copied.toFile(path));
    eng::Log ring(2);
    // The nearest float to 1.005 lies slightly below it, so two decimals give 1.00, not 1.01.
    const float two[] = {1.005f, -2.5f};
    // The last value rounds to zero but keeps its sign, hence -0.00 in the expected text.
    const float three[] = {0.f, 1234.5678f, -0.004f};
    const float five[] = {1.f, 2.f, 3.f, 4.f, 5.f};
    for (eng::Log* log : {&copied, &ring}) {
        log->line("Bot way:2  ", two);
        log->line("!!4  ", three);
        log->line("five ", five); // only the first kMaxNumbers are kept
        log->line("plain");
    }
    // The bracket is joined to the text as it stands, with the spaces the caller wrote. The fifth
    // number is dropped without a mark, and a line without numbers gets no bracket.
    const char* want[] = {"!!4  (0.00, 1234.57, -0.00)", "five (1.00, 2.00, 3.00, 4.00)", "plain"};
    EXPECT_TRUE(ring.contains("1234.57")) << "written out when searched";
    EXPECT_THAT(ring.last(2), ElementsAre(want[1], want[2]));
    EXPECT_THAT(copied.last(3), ElementsAre(want[0], want[1], want[2]));
    EXPECT_THAT(copied.last(4).front(), ::testing::StartsWith("Bot way:2  (1.00, -2.50)"));
    // The file is read back through a second handle, so lines still buffered have to be written
    // out first.
    copied.flush();
    std::FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string file(256, '\0');
    // fread gets the full 256 bytes as its limit before resize cuts the string to what was really
    // read; without the cut, trailing zero bytes would spoil the comparison.
    file.resize(std::fread(file.data(), 1, file.size(), f));
    std::fclose(f);
    EXPECT_EQ(file, copied.last(4)[0] + "\n" + want[0] + "\n" + want[1] + "\n" + want[2] + "\n");
}

TEST(CoreInput, AxesAreClampedAndReleaseAllLetsGo) {
    eng::Input in;
    EXPECT_EQ(in.axis("Horizontal"), 0.f);
    in.setAxis("Horizontal", 3.f);
    in.setAxis("Vertical", -0.25f);
    // NaN compares false with both limits, so an ordinary clamp would let it through; it has to
    // read as 0.
    in.setAxis("Broken", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(in.axis("Horizontal"), 1.f);
    EXPECT_EQ(in.axis("Vertical"), -0.25f);
    EXPECT_EQ(in.axis("Broken"), 0.f);

    in.setPointerHeld(true);
    // Held values and axes drop at once, but the release edge only shows after the next
    // beginStep().
    in.releaseAll();
    EXPECT_FALSE(in.pointerHeld());
    EXPECT_EQ(in.axis("Horizontal"), 0.f);
    in.beginStep();
    EXPECT_TRUE(in.pointerReleased()) << "losing focus while held is a release";
    in.endStep();
    // An edge lasts for one step: the second step after the release no longer sees it.
    in.beginStep();
    EXPECT_FALSE(in.pointerReleased());
    in.endStep();

    in.setPointerHeld(false); // not held before: no release
    in.beginStep();
    EXPECT_FALSE(in.pointerReleased());
}

} // namespace
