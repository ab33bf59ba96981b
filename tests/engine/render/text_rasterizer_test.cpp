// Text to pixels without GL: fonts found through fontconfig, line breaks, and right-to-left text split
// into directional runs (Arabic shaped in its own direction, digits inside it left to right).
#include "engine/render/text_rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>

namespace {

class Text : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        raster = eng::TextRasterizer::create(&error);
        ASSERT_TRUE(raster) << error;
    }
    eng::TextImage draw(const std::string& s, int px = 32, bool bold = false,
                        eng::TextAlign align = eng::TextAlign::Center) {
        eng::TextImage img;
        EXPECT_TRUE(raster->render(s, px, bold, align, img));
        return img;
    }
    static int inked(const eng::TextImage& img) {
        return static_cast<int>(std::count_if(img.alpha.begin(), img.alpha.end(), [](uint8_t a) { return a > 128; }));
    }
    // Inked pixels in the columns [x0, x1).
    static int inkedColumns(const eng::TextImage& img, int x0, int x1) {
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, img.width); ++x)
                if (img.alpha[static_cast<size_t>(y * img.width + x)] > 128) ++n;
        return n;
    }
    std::unique_ptr<eng::TextRasterizer> raster;
};

TEST_F(Text, FontComesFromFontconfig) {
    EXPECT_NE(raster->fontPath().find("DejaVuSans"), std::string::npos) << raster->fontPath();
}

TEST_F(Text, LatinTextHasInkAndGrowsWithLengthAndSize) {
    const eng::TextImage a = draw("LEVEL 1");
    const eng::TextImage b = draw("LEVEL 10");
    const eng::TextImage big = draw("LEVEL 1", 64);
    EXPECT_GT(inked(a), 50);
    EXPECT_GT(b.width, a.width);
    EXPECT_NEAR(static_cast<float>(big.width) / static_cast<float>(a.width), 2.f, 0.2f);
    EXPECT_EQ(static_cast<int>(a.alpha.size()), a.width * a.height);
}

TEST_F(Text, EmptyTextGivesAnEmptyImage) {
    const eng::TextImage e = draw("");
    EXPECT_EQ(e.width, 0);
    EXPECT_TRUE(e.alpha.empty());
    const eng::TextImage lines = draw("\n\n");
    EXPECT_EQ(lines.width, 0) << "only line breaks: nothing to draw";
}

TEST_F(Text, LineBreaksStackLines) {
    const eng::TextImage one = draw("DOUBLE");
    const eng::TextImage two = draw("DOUBLE\nATTACK");
    EXPECT_GE(two.height, 2 * one.height - 4);
    EXPECT_LE(two.width, std::max(one.width, draw("ATTACK").width) + 1);
}

TEST_F(Text, AlignmentPlacesShortLinesInWideBlocks) {
    const std::string s = "WWWWWWWW\ni";
    const eng::TextImage left = draw(s, 32, false, eng::TextAlign::Left);
    const eng::TextImage right = draw(s, 32, false, eng::TextAlign::Right);
    const int w = left.width;
    // The short second line's ink sits at the left edge in one and at the right edge in the other.
    auto secondLineInk = [&](const eng::TextImage& img, int x0, int x1) {
        int n = 0;
        for (int y = img.height / 2 + 2; y < img.height; ++y)
            for (int x = x0; x < x1; ++x)
                if (img.alpha[static_cast<size_t>(y * img.width + x)] > 128) ++n;
        return n;
    };
    EXPECT_GT(secondLineInk(left, 0, w / 4), 0);
    EXPECT_EQ(secondLineInk(left, 3 * w / 4, w), 0);
    EXPECT_GT(secondLineInk(right, 3 * w / 4, w), 0);
    EXPECT_EQ(secondLineInk(right, 0, w / 4), 0);
}

TEST_F(Text, RightToLeftIsDetected) {
    EXPECT_TRUE(eng::hasRightToLeft("\xd9\x87\xd8\xac\xd9\x88\xd9\x85")); // Arabic "attack"
    EXPECT_FALSE(eng::hasRightToLeft("T\xe1\xba\xa4N C\xc3\x94NG"));        // Vietnamese
    EXPECT_FALSE(eng::hasRightToLeft("\xd0\x90\xd0\xa2\xd0\x90\xd0\x9a\xd0\x90")); // Russian
    EXPECT_FALSE(eng::hasRightToLeft("\xff\xfe broken"));                  // malformed bytes are harmless
}

TEST_F(Text, ArabicIsShapedAndDigitsInsideItStayLeftToRight) {
    const std::string word = "\xd8\xa7\xd9\x84\xd9\x85\xd8\xb3\xd8\xaa\xd9\x88\xd9\x89"; // "level"
    const eng::TextImage arabic = draw(word);
    EXPECT_GT(inked(arabic), 50);
    // The digits of a mixed string are one left-to-right run placed, in this right-to-left paragraph,
    // left of the word: the leftmost part of the picture is the "12" (as wide as "12" alone).
    const eng::TextImage digits = draw("12");
    const eng::TextImage mixed = draw(word + " 12");
    EXPECT_NEAR(mixed.width, arabic.width + digits.width + draw(" ").width, 6);
    EXPECT_GT(inkedColumns(mixed, 0, digits.width), inked(digits) / 2) << "the number is on the left";
}

TEST_F(Text, HostileBytesRenderWithoutHarm) {
    const std::string junk("\xc3\x28\xa0\xa1\xe2\x28\xa1\xf0\x28\x8c\xbc\xff", 12);
    eng::TextImage img;
    EXPECT_TRUE(raster->render(junk, 24, false, eng::TextAlign::Center, img));
    EXPECT_EQ(static_cast<int>(img.alpha.size()), img.width * img.height);
    EXPECT_TRUE(raster->render(junk + "\xd8\xa7", 24, true, eng::TextAlign::Left, img)) << "also on the bidi path";
}

// A text too wide at the smallest sizes a shrunken window asks for (1 and 2 px) is cut at that size,
// never fitted at a size of 0 or below.
TEST_F(Text, TinyTextTooWideIsCutAtItsOwnSize) {
    for (const int px : {1, 2, 3})
        for (const std::string text : {"NOT ENOUGH MONEY", "Player#818208", "صقر صقر صقر"}) {
            eng::TextImage fitted;
            const int used = raster->renderFitted(text, px, false, eng::TextAlign::Center, 1, fitted);
            EXPECT_GE(used, 1) << text << " at " << px;
            EXPECT_LE(used, px) << text << " at " << px;
            EXPECT_LE(fitted.width, std::max(1, draw(text, std::max(used, 1)).width)) << text << " at " << px;
        }
}

} // namespace

namespace {

// Horizontal stretches of columns that hold ink, left to right (a gap of blank columns ends one).
int inkStretches(const eng::TextImage& img) {
    int stretches = 0;
    bool inStretch = false;
    for (int x = 0; x < img.width; ++x) {
        bool ink = false;
        for (int y = 0; y < img.height && !ink; ++y) ink = img.alpha[static_cast<size_t>(y * img.width + x)] > 128;
        if (ink && !inStretch) ++stretches;
        inStretch = ink;
    }
    return stretches;
}

TEST_F(Text, ArabicLettersJoinIntoOneWord) {
    // Beh, yeh, teh ("house"): three letters that all join, so shaped they are one connected stroke,
    // where the same letters drawn one by one (their isolated forms) stand apart and take more room.
    const std::string beh = "\xd8\xa8", yeh = "\xd9\x8a", teh = "\xd8\xaa";
    const eng::TextImage word = draw(beh + yeh + teh, 48);
    ASSERT_GT(inked(word), 50);
    EXPECT_EQ(inkStretches(word), 1) << "the letters touch: joining forms were used";
    const int isolated = draw(beh, 48).width + draw(yeh, 48).width + draw(teh, 48).width;
    EXPECT_LT(word.width, isolated * 8 / 10) << "joined forms are narrower than isolated ones side by side";
    // Spaced apart by a non-joining space, they fall back to separate shapes.
    EXPECT_GE(inkStretches(draw(beh + " " + yeh + " " + teh, 48)), 3);
}

TEST_F(Text, BracketsInsideArabicAreRealGlyphsNotBoxes) {
    // The Arabic font has no Latin brackets; they come from the regular font, so a bracket adds its
    // own width (an empty box from the Arabic font is much wider than "(").
    const std::string beh = "\xd8\xa8";
    const int bracket = draw(beh + " (", 40).width - draw(beh + " ", 40).width;
    EXPECT_NEAR(bracket, draw("(", 40).width, 3);
}

TEST_F(Text, TwoLinesOfArabicKeepTheirOwnRows) {
    // An Arabic line is taller than the Latin font's line skip: the second line goes below the first
    // one's full height instead of over its lower half.
    const std::string word = "\xd8\xa8\xd9\x8a\xd8\xaa";
    const eng::TextImage one = draw(word, 40, false, eng::TextAlign::Left);
    const eng::TextImage two = draw(word + "\n" + word, 40, false, eng::TextAlign::Left);
    ASSERT_GT(inked(one), 50);
    EXPECT_GE(two.height, 2 * one.height);
    EXPECT_EQ(inked(two), 2 * inked(one)) << "neither line lost pixels to the other";
}

// A fitted text is measured at each smaller size and rendered only at the one it fits: the measure
// must be the rendered width exactly, or a text would be fitted at another size than it used to be.
TEST_F(Text, MeasuredWidthIsTheRenderedWidth) {
    const std::string texts[] = {"Player#818208", "Werewolf", " Shadow", "Бешеный Пёс", "Rồng Lửa", "صقر",
                                 "المستوى 3 (max)", "KILLS\nALIVE 8", "a", ""};
    for (const std::string& t : texts)
        for (const int px : {12, 23, 43, 48})
            for (const bool bold : {false, true}) {
                const eng::TextImage img = draw(t, px, bold);
                EXPECT_EQ(raster->measure(t, px, bold), img.width) << "'" << t << "' at " << px << " bold " << bold;
            }
}

// The fitted size and pixels are those of rendering at each size down from the one its full width
// suggests, in turn.
TEST_F(Text, FittedTextIsTheFirstSmallerSizeThatFits) {
    struct Case {
        std::string text;
        int px;
        int maxWidth;
    };
    const Case cases[] = {{"Player#818208", 48, 374}, {"Player#113111", 48, 300}, {"Бешеный Пёс", 30, 150},
                          {"المستوى 3 (max)", 32, 140}, {"TWO LINES\nOF TEXT", 40, 160}, {"CAPTAINS", 29, 400},
                          {"NOT ENOUGH MONEY", 40, 60}};
    for (const Case& c : cases) {
        eng::TextImage fitted;
        const int used = raster->renderFitted(c.text, c.px, true, eng::TextAlign::Center, c.maxWidth, fitted);
        // Rendering at the full size, then from the size its width suggests down to half of it in turn.
        int expected = 0;
        eng::TextImage want = draw(c.text, c.px, true);
        if (want.width <= c.maxWidth) expected = c.px;
        const int estimate = std::clamp(c.px * c.maxWidth / std::max(want.width, 1), c.px / 2, c.px - 1);
        for (int px = estimate; px >= c.px / 2 && expected == 0; --px) {
            want = draw(c.text, px, true);
            if (want.width <= c.maxWidth) expected = px;
        }
        if (expected == 0) {
            EXPECT_EQ(used, c.px / 2) << c.text << ": too wide at half size, cut there";
            EXPECT_LE(fitted.width, c.maxWidth) << c.text;
            continue;
        }
        EXPECT_EQ(used, expected) << c.text;
        EXPECT_EQ(fitted.width, want.width) << c.text;
        EXPECT_EQ(fitted.height, want.height) << c.text;
        EXPECT_TRUE(fitted.alpha == want.alpha) << c.text << ": other pixels";
    }
}

} // namespace
