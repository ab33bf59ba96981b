// broadside-icon: draws the desktop icon with the game's own renderer. It loads the "appIcon" scene
// (the hangar's ship alone), renders it once offscreen at a high resolution, takes the ship's
// coverage from the depth buffer (whatever the sky pass painted is background), frames the ship in
// a square and box-filters that square down to each icon size, so edges are antialiased and the
// background is transparent. Output: DIR/NxN/apps/broadside.png, the hicolor theme's layout.
// Needs a desktop GL context (SDL's offscreen driver is enough: no display is used).
#include "app/session.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "game/art/meshes.h"
#include "game/art/sprite_art.h"
#include "packaging/offscreen_target.h"

#include <CLI/CLI.hpp>
#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kIconScene = "appIcon";
constexpr int kMaxRender = 4096;      // pixels a side of the one high-resolution frame
constexpr float kMargin = 0.04f;      // share of the icon's side left clear on each side

// The square around the ship, in frame pixels (x0, y0 inclusive; side in pixels).
struct Square {
    float x0 = 0.f;   // left edge
    float y0 = 0.f;   // bottom edge
    float side = 0.f; // width and height
};

// The smallest square holding every covered pixel, widened by the margin; false when nothing is.
bool frameShip(const packaging::DepthFrame& f, Square& sq) {
    int minX = f.size, minY = f.size, maxX = -1, maxY = -1;
    for (int y = 0; y < f.size; ++y)
        for (int x = 0; x < f.size; ++x)
            if (f.covered(x, y)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    if (maxX < 0) return false;
    const float w = static_cast<float>(maxX - minX + 1), h = static_cast<float>(maxY - minY + 1);
    sq.side = std::max(w, h) / (1.f - 2.f * kMargin);
    sq.x0 = static_cast<float>(minX) + 0.5f * w - 0.5f * sq.side;
    sq.y0 = static_cast<float>(minY) + 0.5f * h - 0.5f * sq.side;
    return true;
}

// The square box-filtered down to `size` pixels, RGBA8 rows top to bottom with straight alpha: each
// icon pixel's alpha is the share of its frame pixels the ship covers, its colour their mean.
std::vector<uint8_t> downsample(const packaging::DepthFrame& f, const Square& sq, int size) {
    std::vector<uint8_t> out(static_cast<size_t>(size) * size * 4, 0);
    const float step = sq.side / static_cast<float>(size); // frame pixels per icon pixel
    for (int oy = 0; oy < size; ++oy) {
        for (int ox = 0; ox < size; ++ox) {
            // Frame pixels whose centres fall inside this icon pixel (at least one).
            const float fx0 = sq.x0 + step * static_cast<float>(ox), fy0 = sq.y0 + step * static_cast<float>(oy);
            const int x0 = static_cast<int>(std::floor(fx0 + 0.5f)), y0 = static_cast<int>(std::floor(fy0 + 0.5f));
            const int x1 = std::max(x0 + 1, static_cast<int>(std::floor(fx0 + step + 0.5f)));
            const int y1 = std::max(y0 + 1, static_cast<int>(std::floor(fy0 + step + 0.5f)));
            double sum[3] = {0.0, 0.0, 0.0};
            int covered = 0, total = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    ++total;
                    if (x < 0 || y < 0 || x >= f.size || y >= f.size || !f.covered(x, y)) continue;
                    const uint8_t* p = &f.rgba[(static_cast<size_t>(y) * f.size + x) * 4];
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                    ++covered;
                }
            uint8_t* q = &out[(static_cast<size_t>(size - 1 - oy) * size + ox) * 4]; // top row first
            if (covered == 0) continue;
            for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>(std::lround(sum[c] / covered));
            q[3] = static_cast<uint8_t>(std::lround(255.0 * covered / total));
        }
    }
    return out;
}

bool writeIcon(const fs::path& dir, int size, const std::vector<uint8_t>& rgba) {
    const fs::path folder = dir / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path file = folder / "broadside.png";
    if (ec || stbi_write_png(file.c_str(), size, size, 4, rgba.data(), size * 4) == 0) {
        std::fprintf(stderr, "broadside-icon: cannot write %s\n", file.c_str());
        return false;
    }
    std::printf("%s\n", file.c_str());
    return true;
}

// Renders the icon scene of `content` and writes one PNG per size into `out`; the exit code.
int renderIcons(const std::string& content, const std::vector<int>& sizes, const fs::path& out) {
    std::string error;
    // A window only for its GL context: the frame goes to a framebuffer of its own.
    std::unique_ptr<eng::Window> window = eng::Window::open("broadside-icon", 64, 64, &error);
    if (!window) {
        std::fprintf(stderr, "broadside-icon: %s\n", error.c_str());
        return 1;
    }
    game::art::addMeshes(window->renderer().meshLibrary()); // the ship and its captain are the game's art
    game::art::addSprites(window->renderer().spriteLibrary());
    app::Options options;
    options.profile = ":memory:"; // touches no saved profile
    options.content = content;
    options.scene = kIconScene;
    options.seed = 1;
    options.seedGiven = true;
    options.lang = "en";
    std::unique_ptr<app::Session> session = app::Session::create(options, &error);
    if (!session || !session->world().loadSceneNow(kIconScene, &error)) {
        std::fprintf(stderr, "broadside-icon: %s\n", error.c_str());
        return 1;
    }
    session->world().frame(1.f / 60.f); // starts the scene's behaviours and settles its transforms

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    const int renderSize = std::min(kMaxRender, static_cast<int>(maxSize));
    packaging::OffscreenTarget target(renderSize);
    if (!target.complete()) {
        std::fprintf(stderr, "broadside-icon: the driver refuses a %d x %d framebuffer\n", renderSize, renderSize);
        return 1;
    }
    window->renderer().draw(session->world(), renderSize, renderSize);
    packaging::DepthFrame frame;
    if (!target.read(frame)) {
        std::fprintf(stderr, "broadside-icon: cannot read the frame's depth back (needs desktop OpenGL, not GL ES)\n");
        return 1;
    }
    Square square;
    if (!frameShip(frame, square)) {
        std::fprintf(stderr, "broadside-icon: the scene '%s' shows nothing to draw\n", kIconScene);
        return 1;
    }
    for (int size : sizes)
        if (!writeIcon(out, size, downsample(frame, square, size))) return 1;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Draws Broadside's desktop icon at each size with the game's renderer"};
    std::string out;
    std::string content;
    std::vector<int> sizes{48, 64, 128, 256, 512};
    cli.add_option("--out", out, "Folder to write NxN/apps/broadside.png into")->required();
    cli.add_option("--content", content, "Content folder (default: the game's own)");
    cli.add_option("--sizes", sizes, "Icon sizes in pixels")->delimiter(',')->check(CLI::Range(16, 1024));
    CLI11_PARSE(cli, argc, argv);
    // Never a window on a real display: SDL's offscreen driver gives a GL context without one.
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    return renderIcons(content, sizes, out);
}
