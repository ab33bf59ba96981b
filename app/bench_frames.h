#pragma once
// `broadside --bench-frames N`: the cost of a real frame. Renders N frames of the starting scene with
// the game running (fixed steps of 1/60 s), waiting for the GPU after each, and as many frames of two
// reference loads in the same window, all taking turns, so figures from different machines and drivers
// compare as ratios: the game's plain scene ("benchPlain": a lit surface of 8,192 triangles, 20
// objects, two text textures, drawn by the game's renderer) and an independent lit scene of the same
// size drawn with plain GL calls of its own (LitReference). Prints one JSON line and returns the exit code.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace eng {
class Window;
}

namespace app {

class Session;

// Median and 90th percentile of frame times, milliseconds (0 for no samples).
struct FrameFigures {
    double medianMs = 0.0; // half the frames took at most this
    double p90Ms = 0.0;    // nine frames in ten took at most this
};
FrameFigures summariseFrames(std::vector<double> frameMs);

// One frame as the player gets it: input, a simulation step of 1/60 s, drawing, and the GPU done with
// it (the swap is not counted); milliseconds. The measured frame of both --bench-frames and
// --hitch-report.
// `*shown`, when given, says whether the frame was shown (showsFrame).
double timedFrame(Session& s, eng::Window& window, bool* shown = nullptr);

// The scene the reference figures come from.
inline constexpr const char* kBenchPlainScene = "benchPlain";

// Measures `frames` frames of the starting scene and as many of each reference (after a short
// unmeasured warm-up of each that builds meshes and text textures); one JSON line to `out`:
// {"scene":"1","frames":N,"median_ms":..,"p90_ms":..,"width":W,"height":H,
//  "plain":{"median_ms":..,"p90_ms":..},"ratio":median / plain median,
//  "lit":{"median_ms":..,"p90_ms":..},"lit_ratio":median / lit median}
int runBenchFrames(Session& s, eng::Window& window, int64_t frames, std::ostream& out);

} // namespace app
