#pragma once
// A framebuffer of its own (colour and depth), so a frame's size does not depend on the window's, and
// the frame read back with the depth of each pixel. Needs a current desktop GL context.
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace packaging {

// One RGBA8 frame with the depth of each pixel, rows bottom to top (GL's order).
struct DepthFrame {
    static constexpr float kCleared = 1.f; // depth where nothing was drawn
    int size = 0;                          // pixels a side
    std::vector<uint8_t> rgba;             // size * size * 4
    std::vector<float> depth;              // size * size, 0..1
    // Whether geometry was drawn at (x, y); whatever only the sky painted reads as not covered.
    bool covered(int x, int y) const { return depth[static_cast<size_t>(y) * static_cast<size_t>(size) + x] < kCleared; }
};

class OffscreenTarget {
public:
    // Creates and binds a `size` x `size` framebuffer: what is drawn next goes into it.
    explicit OffscreenTarget(int size);
    ~OffscreenTarget(); // binds the window's framebuffer again
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    bool complete() const { return complete_; } // the driver accepted the attachments
    // Reads back what was drawn into it. False when GL refuses the depth read (GL ES has none).
    bool read(DepthFrame& f) const;

private:
    int size_ = 0;          // pixels a side
    GLuint fbo_ = 0;        // the framebuffer
    GLuint colour_ = 0;     // RGBA8 storage
    GLuint depth_ = 0;      // 24-bit depth storage
    bool complete_ = false; // see complete()
};

} // namespace packaging
