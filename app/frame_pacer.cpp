#include "app/frame_pacer.h"

#include <algorithm>

namespace app {

FramePacer::FramePacer(int fpsCap, int swapInterval) {
    if (fpsCap > 0) period_ = 1.0 / static_cast<double>(fpsCap);
    else if (fpsCap < 0 && swapInterval != 0) vsync_ = true;
    else if (fpsCap < 0) period_ = 1.0 / kFallbackRate; // vsync refused (Xvfb): keep to a display's rate
}

bool FramePacer::takeFallbackNotice() {
    const bool n = notice_;
    notice_ = false;
    return n;
}

double FramePacer::frameEnded(double now) {
    if (vsync_) {
        if (probeStart_ < 0.0) probeStart_ = now;
        else if (++probed_ == kProbeFrames) {
            const double rate = static_cast<double>(kProbeFrames) / std::max(now - probeStart_, 1e-9);
            if (rate > kFastestVsync) {
                vsync_ = false;
                period_ = 1.0 / kFallbackRate;
                notice_ = true;
            }
        }
    }
    if (period_ <= 0.0) return 0.0;
    // Deadlines advance by whole periods, so the rate holds on average; a frame that ran late does not
    // earn a burst of short ones afterwards.
    if (next_ < 0.0 || next_ < now - period_) next_ = now;
    next_ += period_;
    return std::max(next_ - now, 0.0);
}

} // namespace app
