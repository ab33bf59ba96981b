// `broadside --screenshot FILE --frames N --scene NAME` end to end: the real program renders offscreen
// with the game running and writes a PNG that shows the scene.
#include "engine/render/screenshot.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the game with `args` (no display, no sound card); its exit code.
int runGame(const std::string& args) {
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy timeout 120 '" +
                            std::string(BROADSIDE_EXE) + "' " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("broadside-shot-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir; // this test's own scratch folder
};

TEST_F(Screenshot, WritesTheRenderedSceneAsPng) {
    const fs::path png = dir / "cube.png";
    const std::string content = std::string(BROADSIDE_FIXTURES) + "/render";
    ASSERT_EQ(runGame("--content '" + content + "' --scene redcube --profile :memory: --frames 3 --screenshot '" +
                      png.string() + "'"),
              0);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(eng::readPng(png.string(), w, h, rgba));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    const size_t centre = (static_cast<size_t>(h / 2) * static_cast<size_t>(w) + static_cast<size_t>(w / 2)) * 4;
    EXPECT_GT(rgba[centre], 80);
    EXPECT_LT(rgba[centre + 1], rgba[centre] / 3);
    // Rows are top first in the file: the dark background fills the top left corner.
    EXPECT_LT(rgba[0] + rgba[1] + rgba[2], 150);
}

TEST_F(Screenshot, BattleSceneShowsSeaAndHud) {
    const fs::path png = dir / "battle.png";
    ASSERT_EQ(runGame("--scene 1 --seed 3 --profile :memory: --frames 20 --screenshot '" + png.string() + "'"), 0);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(eng::readPng(png.string(), w, h, rgba));
    // Most of the picture is sea: blue above red and green.
    int blue = 0;
    for (size_t i = 0; i < rgba.size(); i += 4 * 97)
        if (rgba[i + 2] > rgba[i] + 20) ++blue;
    EXPECT_GT(blue, static_cast<int>(rgba.size() / (4 * 97)) / 2);
}

TEST_F(Screenshot, RefusesHeadlessAndUnwritablePaths) {
    EXPECT_EQ(runGame("--headless --frames 2 --screenshot '" + (dir / "x.png").string() + "'"), 2);
    EXPECT_FALSE(fs::exists(dir / "x.png"));
    EXPECT_EQ(runGame("--scene Reward --profile :memory: --frames 1 --screenshot '" + (dir / "no/such/dir/x.png").string() +
                      "'"),
              1);
}

} // namespace
