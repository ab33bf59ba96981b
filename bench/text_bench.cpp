// Rasterising interface text: a scene entered for the first time rasterises every label it shows in
// its first frame, at the sizes the layout gives them, one after another.
#include "engine/render/text_rasterizer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Twenty labels of a hangar's kind at the sizes they take, each rasterised once per pass.
void BM_RasteriseLabels(benchmark::State& state) {
    std::string error;
    std::unique_ptr<eng::TextRasterizer> r = eng::TextRasterizer::create(&error);
    if (!r) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<std::pair<std::string, int>> labels = {
        {"SHIPS", 36},      {"CAPTAINS", 36},   {"START", 48},       {"1250", 30},       {"Level 3", 26},
        {"HP", 22},         {"DAMAGE", 22},     {"SPEED", 22},       {"CANNONS", 22},    {"UPGRADE", 28},
        {"500", 24},        {"Brig", 32},       {"Frigate", 32},     {"NOT ENOUGH MONEY", 30},
        {"Captain Drake", 28}, {"x2", 20},      {"Sound", 24},       {"Music", 24},      {"Back", 30},
        {"Choose your ship", 34}};
    eng::TextImage out;
    for (auto _ : state) {
        for (const auto& [text, px] : labels) {
            r->renderFitted(text, px, false, eng::TextAlign::Center, 0, out);
            benchmark::DoNotOptimize(out.alpha.data());
        }
    }
    state.counters["labels"] = static_cast<double>(labels.size());
}
BENCHMARK(BM_RasteriseLabels)->Unit(benchmark::kMillisecond);

} // namespace
