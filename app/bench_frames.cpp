#include "app/bench_frames.h"

#include "app/frame_step.h"
#include "app/lit_reference.h"
#include "app/session.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>

namespace app {

namespace {

constexpr float kStep = 1.f / 60.f;     // seconds of game time per frame
constexpr int64_t kWarmUpFrames = 10;   // first frames build meshes and text textures: not measured
constexpr int64_t kStretchFrames = 20;  // frames of one scene before the other takes its turn

// One frame of the independent reference: nothing but its drawing and the GPU done with it.
double timedReferenceFrame(LitReference& lit, eng::Window& window, int64_t index) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    lit.draw(window.width(), window.height(), static_cast<float>(index) * kStep);
    window.renderer().finish();
    const auto end = Clock::now();
    window.swap();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Figures with two decimals: the machine varies far more than that between runs.
std::string ms2(double v) { return fmt::format("{:.2f}", v); }

} // namespace

double timedFrame(Session& s, eng::Window& window, bool* shownOut) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    window.pump(s.world());
    const uint64_t scenes = s.world().scenesLoaded();
    s.world().frame(kStep);
    const bool shown = showsFrame(s.world(), scenes);
    if (shown) {
        window.render(s.world());
        window.renderer().finish();
        s.scenesAhead().frameShown(s.world()); // in the frame's time, as in the game's own loop
    }
    const auto end = Clock::now();
    if (shown) window.swap();
    if (shownOut) *shownOut = shown;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

FrameFigures summariseFrames(std::vector<double> frameMs) {
    FrameFigures f;
    if (frameMs.empty()) return f;
    std::sort(frameMs.begin(), frameMs.end());
    // Nearest rank: the smallest time that at least the given share of frames does not exceed.
    auto rank = [&](double share) {
        const auto n = static_cast<double>(frameMs.size());
        const auto i = static_cast<size_t>(std::max(0.0, std::ceil(share * n) - 1.0));
        return frameMs[std::min(i, frameMs.size() - 1)];
    };
    f.medianMs = rank(0.5);
    f.p90Ms = rank(0.9);
    return f;
}

int runBenchFrames(Session& s, eng::Window& window, int64_t frames, std::ostream& out) {
    // The reference scene runs in a world of its own beside the game's, with a profile in memory so it
    // touches nothing saved. The two take turns in short stretches: a machine whose load changes
    // during the run then slows both alike, and the ratio stays meaningful. (Component ids of two
    // worlds can coincide, so a text owned that way is rasterised again at each turn.)
    Options plainOptions = s.options();
    plainOptions.profile = ":memory:";
    plainOptions.scene = kBenchPlainScene;
    plainOptions.settingsFile.clear();
    plainOptions.settingsOverrides.clear();
    plainOptions.analyticsFile.clear();
    plainOptions.analyticsUrl.clear();
    plainOptions.logFile.clear();
    std::string error;
    std::unique_ptr<Session> plain = Session::create(plainOptions, &error);
    if (!plain || !plain->world().loadSceneNow(kBenchPlainScene, &error)) {
        std::fprintf(stderr, "broadside: cannot load the reference scene: %s\n", error.c_str());
        return 1;
    }
    // The independent reference draws with plain GL calls of its own, in the same window.
    std::unique_ptr<LitReference> lit = LitReference::create(window.renderer().textCache().rasterizer(), &error);
    if (!lit) {
        std::fprintf(stderr, "broadside: cannot build the lit reference scene: %s\n", error.c_str());
        return 1;
    }
    const std::string scene = s.world().sceneName();
    const int64_t warmUp = std::min(frames, kWarmUpFrames);
    for (Session* each : {&s, plain.get()})
        for (int64_t i = 0; i < warmUp; ++i) timedFrame(*each, window);
    for (int64_t i = 0; i < warmUp; ++i) timedReferenceFrame(*lit, window, i);
    std::vector<double> gameMs, plainMs, litMs;
    for (std::vector<double>* v : {&gameMs, &plainMs, &litMs}) v->reserve(static_cast<size_t>(frames));
    for (int64_t done = 0; done < frames;) {
        const int64_t stretch = std::min(kStretchFrames, frames - done);
        for (int64_t i = 0; i < stretch; ++i) gameMs.push_back(timedFrame(s, window));
        for (int64_t i = 0; i < stretch; ++i) plainMs.push_back(timedFrame(*plain, window));
        for (int64_t i = 0; i < stretch; ++i) litMs.push_back(timedReferenceFrame(*lit, window, done + i));
        done += stretch;
    }
    const FrameFigures game = summariseFrames(std::move(gameMs));
    const FrameFigures ref = summariseFrames(std::move(plainMs));
    const FrameFigures litRef = summariseFrames(std::move(litMs));
    const double ratio = ref.medianMs > 0.0 ? game.medianMs / ref.medianMs : 0.0;
    const double litRatio = litRef.medianMs > 0.0 ? game.medianMs / litRef.medianMs : 0.0;
    std::string escaped;
    for (char c : scene) {
        if (c == '"' || c == '\\') escaped.push_back('\\');
        if (static_cast<unsigned char>(c) >= 0x20) escaped.push_back(c);
    }
    out << fmt::format(
               "{{\"scene\":\"{}\",\"frames\":{},\"median_ms\":{},\"p90_ms\":{},\"width\":{},\"height\":{},"
               "\"plain\":{{\"median_ms\":{},\"p90_ms\":{}}},\"ratio\":{},"
               "\"lit\":{{\"median_ms\":{},\"p90_ms\":{}}},\"lit_ratio\":{}}}",
               escaped, frames, ms2(game.medianMs), ms2(game.p90Ms), window.width(), window.height(),
               ms2(ref.medianMs), ms2(ref.p90Ms), ms2(ratio), ms2(litRef.medianMs), ms2(litRef.p90Ms),
               ms2(litRatio))
        << std::endl;
    return 0;
}

} // namespace app
