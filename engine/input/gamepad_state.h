#pragma once
// Game controllers as the game sees them: the left stick steers (radial dead zone, then the same axes
// and "pointer held" as the joystick), the A button and the right trigger fire ("space"), Start opens
// the in-match menu ("escape"). Any number may be plugged in; the first one whose stick is out of its
// dead zone steers. Raw values arrive as SDL reports them (sticks and triggers -32768..32767, y down);
// this class has no SDL in it so it can be tested without a controller.
#include <glm/glm.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace eng {

class GamepadState {
public:
    enum class Axis { LeftX, LeftY, RightTrigger, Other };
    enum class Button { A, B, X, Y, Start, Other };

    struct Config {
        float stickDeadZone = 0.22f;  // fraction of full throw that gives no direction
        float triggerPress = 0.55f;   // fraction of full pull that fires
        float triggerRelease = 0.35f; // ... and below which it may fire again
    };
    GamepadState() = default;
    explicit GamepadState(Config config) : config_(config) {}

    void added(int32_t pad);   // a controller was plugged in (its instance id)
    void removed(int32_t pad); // unplugged: whatever it held is let go
    // Axis motion. Returns the key pressed by it ("space" when the trigger is pulled), or "".
    std::string_view axis(int32_t pad, Axis axis, int16_t value);
    // A button went down or up. Returns the key it presses ("space", "escape"), or "".
    std::string_view button(int32_t pad, Button button, bool down);
    void releaseAll(); // focus lost: sticks centred, triggers released

    bool steering() const;  // some stick is out of its dead zone
    glm::vec2 axes() const; // that stick: x "Horizontal" (right +), y "Vertical" (up +)
    size_t connected() const { return pads_.size(); }

private:
    struct Pad {
        int32_t id = 0;                // SDL joystick instance id
        glm::vec2 stick{0.f};          // left stick -1..1, y up
        bool triggerDown = false;      // right trigger past triggerPress, not yet back under triggerRelease
    };
    Pad& pad(int32_t id); // added on first sight (events may arrive before the added one is handled)

    Config config_;          // dead zone and trigger thresholds
    std::vector<Pad> pads_;  // plugged-in controllers, in the order they came
};

} // namespace eng
