// The pictures' smaller levels, made on the CPU: the rounding of each 2 x 2 mean, where each pixel
// comes from, and (on Mesa's software renderer, which the screenshots are made with) the very bytes the
// driver's own glGenerateMipmap gives for every picture the game paints.
#include "engine/render/mip_chain.h"
#include "tests/engine/render/render_env.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct MeanCase {
    std::array<uint8_t, 4> block; // lower left, lower right, upper left, upper right
    uint8_t mean;                 // the pixel of the level below
};

TEST(MipChain, EachPixelIsTheRoundedMeanAcrossThenUp) {
    const MeanCase cases[] = {
        {{0, 0, 0, 0}, 0},         {{255, 255, 255, 255}, 255}, {{0, 0, 0, 5}, 2},      {{0, 0, 2, 51}, 14},
        {{24, 51, 217, 217}, 128}, {{0, 0, 96, 137}, 59},       {{0, 1, 0, 0}, 1},      {{255, 0, 0, 0}, 64},
        // Across then up gives 1 here; up then across would give 2.
        {{0, 0, 1, 3}, 1},
    };
    for (const MeanCase& c : cases) {
        // The same block in every channel but shifted per channel, so channels cannot mix.
        std::vector<uint8_t> picture(16);
        // Pixel p starts at byte 4 p: lower left, lower right, upper left, upper right.
        for (size_t p = 0; p < 4; ++p)
            for (size_t ch = 0; ch < 4; ++ch) picture[4 * p + ch] = ch == 3 ? c.block[p] : 0;
        std::vector<uint8_t> out;
        eng::halvePicture(picture, 2, out);
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ(out[3], c.mean) << int(c.block[0]) << " " << int(c.block[1]) << " " << int(c.block[2]) << " "
                                  << int(c.block[3]);
        EXPECT_EQ(out[0] + out[1] + out[2], 0) << "colour channels stay apart from alpha";
    }
}

TEST(MipChain, EachPixelComesFromItsOwnBlock) {
    // A 4 x 4 picture whose blocks are flat and different: the 2 x 2 level keeps them where they were.
    const uint8_t blocks[2][2] = {{10, 20}, {30, 40}}; // [row from the bottom][column]
    std::vector<uint8_t> picture(4 * 4 * 4);
    for (size_t y = 0; y < 4; ++y)
        for (size_t x = 0; x < 4; ++x)
            for (size_t ch = 0; ch < 4; ++ch)
                picture[(y * 4 + x) * 4 + ch] = static_cast<uint8_t>(blocks[y / 2][x / 2] + ch);
    std::vector<uint8_t> out;
    eng::halvePicture(picture, 4, out);
    ASSERT_EQ(out.size(), 2u * 2u * 4u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_EQ(out[static_cast<size_t>((y * 2 + x) * 4 + ch)], blocks[y][x] + ch) << x << "," << y;
}

// Every level of every picture, made here and by the driver from the same top level.
TEST(MipChain, MatchesTheSoftwareRenderersOwnLevelsForEveryPicture) {
    auto window = gfx::openWindow(64, 64);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer || !std::strstr(renderer, "llvmpipe"))
        GTEST_SKIP() << "the levels are compared with Mesa's software renderer; this is " << (renderer ? renderer : "?");
    std::vector<std::string> names = game::art::spriteNames();
    for (const char* more : {"skill_0", "skill_unknown", "pointer0", "pointer45", "pointer300"}) names.emplace_back(more);
    constexpr int kSize = 128; // as the renderer paints them
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (const std::string& name : names) {
        std::vector<uint8_t> level;
        ASSERT_TRUE(game::art::drawSprite(name, kSize, level)) << name;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        std::vector<uint8_t> smaller, driver;
        for (int l = 1, size = kSize; size > 1; ++l) {
            eng::halvePicture(level, size, smaller);
            size /= 2;
            driver.assign(smaller.size(), 0);
            glGetTexImage(GL_TEXTURE_2D, l, GL_RGBA, GL_UNSIGNED_BYTE, driver.data());
            ASSERT_EQ(smaller, driver) << name << " level " << l;
            level.swap(smaller);
        }
    }
    glDeleteTextures(1, &tex);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
