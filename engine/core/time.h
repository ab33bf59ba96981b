#pragma once
#include <cstdint>

namespace eng {

// Clocks the behaviours read. `frame` is the time of the current frame, `step` the fixed physics step.
struct Time {
    float frame = 0.f;          // seconds covered by the current frame
    float step = 0.02f;         // seconds per physics step (fixed)
    int maxStepsPerFrame = 8;   // cap on catch-up steps; time beyond it is dropped (no spiral of death)
    double sinceStart = 0.0;    // seconds of unpaused frames since the world began (game time)
    uint64_t frameCount = 0;    // frames run; the current frame's number during a frame
    uint64_t stepCount = 0;     // physics steps run
    bool inPhysicsStep = false; // true while physics-step callbacks and trigger dispatch run
};

} // namespace eng
