#pragma once
// What the input layer hands raw pointers to: the interface takes the presses that land on it, and
// the input layer keeps the rest (the joystick). Positions are window pixels, origin bottom left, y up.
#include <glm/glm.hpp>

#include <cstdint>

namespace eng {

// A pointer as the window tracks it: the mouse, or one finger of one touch device.
struct PointerId {
    int64_t device = -1; // SDL touch device; kMouseDevice for the mouse
    int64_t finger = 0;  // finger on that device; 0 for the mouse
    static constexpr int64_t kMouseDevice = -1000; // below every id SDL hands out for touch devices
    static PointerId mouse() { return PointerId{kMouseDevice, 0}; }
    bool isMouse() const { return device == kMouseDevice; }
    bool operator==(const PointerId&) const = default;
};

class PointerTarget {
public:
    virtual ~PointerTarget() = default;
    // Pointer `id` down at `p`: true when the interface took the press.
    virtual bool down(PointerId id, glm::vec2 p) = 0;
    virtual void move(PointerId id, glm::vec2 p) = 0; // a press it took moved
    virtual void up(PointerId id, glm::vec2 p) = 0;   // a press it took ended there
    virtual void cancel(PointerId id) = 0;            // a press it took is let go without pressing
    // Focus lost: every press let go without pressing, and the text being typed is finished.
    virtual void releaseAll() = 0;
};

} // namespace eng
