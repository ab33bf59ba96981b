// Painting the game's pictures: every one is painted the first time the interface shows it, so their
// sum is part of the first hangar frame.
#include "game/art/sprite_art.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// All named pictures at the renderer's 128 x 128 pixels, plus the nine skill icons.
void BM_PaintAllSprites(benchmark::State& state) {
    std::vector<std::string> names = game::art::spriteNames();
    for (const char* skill : {"double", "triple", "reload", "bulletspeed", "accuracy", "range", "speed", "mobility",
                              "damage"})
        names.push_back(std::string("skill_") + skill);
    std::vector<uint8_t> rgba;
    for (auto _ : state) {
        for (const std::string& name : names) {
            game::art::drawSprite(name, 128, rgba);
            benchmark::DoNotOptimize(rgba.data());
        }
    }
    state.counters["pictures"] = static_cast<double>(names.size());
}
BENCHMARK(BM_PaintAllSprites)->Unit(benchmark::kMillisecond);

} // namespace
