#pragma once
// A real window on SDL's offscreen driver (no display needed) with a world built on the render fixtures
// (tests/fixtures/render) or on the game's own content, and helpers to read pixels back.
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/store/key_value_store.h"
#include "game/art/meshes.h"
#include "game/art/sprite_art.h"
#include "game/register_types.h"
#include "tests/engine/core/test_world.h"
#include "tests/support/fixture_world.h"

#include <glm/glm.hpp>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace gfx {

// Drivers that need neither a display nor a sound card, unless the caller chose others.
inline void useHeadlessDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

inline std::string renderFixtures() { return std::string(BROADSIDE_FIXTURES) + "/render"; }

inline std::unique_ptr<eng::Window> openWindow(int width = 640, int height = 360) {
    useHeadlessDrivers();
    std::string error;
    auto w = eng::Window::open("broadside test", width, height, &error);
    if (!w) throw std::runtime_error("no window: " + error);
    game::art::addMeshes(w->renderer().meshLibrary());
    game::art::addSprites(w->renderer().spriteLibrary());
    return w;
}

// RGB of the pixel at (x, y) from the bottom left of a frame read with Window::readPixels.
inline glm::ivec3 pixel(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

// Pixels inside [x0, x1) x [y0, y1) brighter than `level` in every channel.
inline int brightPixels(const std::vector<uint8_t>& rgba, int width, int x0, int y0, int x1, int y1, int level) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const glm::ivec3 p = pixel(rgba, width, x, y);
            if (p.x > level && p.y > level && p.z > level) ++n;
        }
    return n;
}

// A world on the game's own content with every engine and game type, like the real program's.
class ContentWorld {
public:
    explicit ContentWorld(const std::string& contentDir, uint64_t seed = 7)
        : fixture_(test_support::onContent(contentDir, seed)) {}
    eng::World& world() { return *world_; }
    eng::Log& log() { return log_; }

private:
    test_support::FixtureWorld fixture_; // world, in-memory store and log
    // The names used below, on the fixture's world.
    eng::World* const world_ = &fixture_.world();
    eng::Log& log_ = fixture_.log();
};

} // namespace gfx
