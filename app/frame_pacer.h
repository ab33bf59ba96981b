#pragma once
// How long the window loop waits after each frame. With vsync the swap itself waits for the display
// and the pacer only watches that it really does: some drivers accept a swap interval and then do not
// wait (the offscreen one), and a loop left unpaced would spin a core at thousands of frames a
// second. Without vsync, or with a cap asked for, frames are spaced by the clock. Times are seconds
// on a steady clock, passed in so the decisions can be checked without waiting.
#include <cstdint>

namespace app {

class FramePacer {
public:
    static constexpr double kFallbackRate = 60.0; // frames a second when vsync was refused or does not wait
    static constexpr int kProbeFrames = 120;      // frames watched before trusting vsync
    static constexpr double kFastestVsync = 500.0; // faster than this, the swap did not wait

    // `fpsCap`: -1 follow vsync, 0 uncapped, N frames a second. `swapInterval`: what the driver
    // accepted (0: no vsync).
    FramePacer(int fpsCap, int swapInterval);

    // A frame ended at `now`; answers how long to wait before starting the next one (0 for none).
    double frameEnded(double now);
    // The loop paused (window minimised): the next frame starts afresh, with nothing owed.
    void restart() { next_ = -1.0; }

    double period() const { return period_; }   // seconds between frames the clock keeps; 0 = none
    bool vsyncTrusted() const { return vsync_; } // the swap is pacing frames
    // True once, right after the pacer found that vsync does not wait (the loop logs it).
    bool takeFallbackNotice();

private:
    double period_ = 0.0;   // clock spacing of frames, seconds (0: the swap or nothing paces them)
    bool vsync_ = false;    // relying on the swap to wait
    double next_ = -1.0;    // when the next frame may start (-1: not yet known)
    double probeStart_ = -1.0; // time of the first watched frame
    int probed_ = 0;        // frames watched so far
    bool notice_ = false;   // a fallback happened and has not been reported
};

} // namespace app
