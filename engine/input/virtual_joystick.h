#pragma once
// The floating on-screen joystick. It has no fixed place: a press in its half of the screen puts its
// base where the thumb lands, and dragging away from there steers. The offset from the base, clamped
// to the base's radius, gives the direction and a magnitude 0..1; a radial dead zone round the base
// keeps a resting thumb from wobbling the ship, and the magnitude is rescaled past it so it still
// reaches 1 at the rim. Release recentres it. Pure maths: the window feeds it window pixels, and the
// renderer draws what view() says.
#include "engine/ui/pointer_target.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace eng {

// What the renderer needs to draw the joystick; all in window pixels, origin bottom left, y up.
struct JoystickView {
    bool active = false;     // a pointer holds it (nothing is drawn otherwise)
    glm::vec2 centre{0.f};   // where the press landed: the base's centre
    glm::vec2 knob{0.f};     // the knob's centre, at most `radius` from the base
    float radius = 0.f;      // the base's radius: a drag this far gives full deflection
    float deadRadius = 0.f;  // inside this no direction is given
};

// Scales a raw stick or drag value (length 0..1 and beyond) radially: zero inside `deadZone`, then
// 0..1 from the dead zone's edge to the rim, direction kept, never longer than 1.
glm::vec2 radialDeadZone(glm::vec2 raw, float deadZone);

class VirtualJoystick {
public:
    struct Config {
        float radius = 150.f;   // base radius in reference-resolution pixels (1080 tall canvas)
        float deadZone = 0.12f; // fraction of the radius that gives no direction
    };
    VirtualJoystick() = default;
    explicit VirtualJoystick(Config config) : config_(config) {}

    // Puts the base under `p` (window pixels) for pointer `id`, with `pixelsPerUnit` the canvas scale
    // of the window. False (and nothing changes) when another pointer already holds it.
    bool press(PointerId id, glm::vec2 p, float pixelsPerUnit);
    // The holding pointer moved to `p`; other pointers are ignored.
    void drag(PointerId id, glm::vec2 p);
    // The holding pointer let go: recentred and free. False for any other pointer.
    bool release(PointerId id);
    void cancel(); // let go whoever held it (focus lost)

    bool active() const { return active_; }
    bool heldBy(PointerId id) const { return active_ && owner_ == id; }
    // The axes it gives: x is "Horizontal" (right +), y is "Vertical" (up +); length 0..1.
    glm::vec2 value() const { return value_; }
    JoystickView view() const;
    const Config& config() const { return config_; }

private:
    Config config_;               // size and dead zone
    bool active_ = false;         // a pointer holds it
    PointerId owner_;             // the pointer holding it
    glm::vec2 centre_{0.f};       // base centre, window pixels
    glm::vec2 knob_{0.f};         // knob centre, window pixels (clamped to the rim)
    float radiusPx_ = 0.f;        // base radius in window pixels for the press's canvas scale
    glm::vec2 value_{0.f};        // current axes, after the dead zone
};

} // namespace eng
