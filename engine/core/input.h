#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace eng {

// Input as data. The console, tests and (in a window) the SDL layer feed it; behaviours read it.
// Held values (axes, pointer held) are read at any time. Edges (a pointer release, a key press) are
// delivered to the next physics step: they wait until a step begins, are visible for that whole step,
// and are gone after it, so a press between two steps is never lost nor seen twice.
class Input {
public:
    float axis(std::string_view name) const;     // -1..1; 0 for an axis never set
    void setAxis(std::string_view name, float value); // clamped to -1..1
    // How often behaviours have read an axis: the window draws the on-screen joystick only in scenes
    // where something steers by it (not over the hangar, say).
    uint64_t axisReads() const { return axisReads_; }

    bool pointerHeld() const { return pointerHeld_; }
    void setPointerHeld(bool held);             // a change from held to not held queues a release

    bool pointerReleased() const { return releasedInStep_; } // during a physics step
    bool keyPressed(std::string_view key) const; // during a physics step
    void pressKey(std::string_view key);        // queued for the next step

    // Keys pressed since the last frame, for frame-rate consumers (menus); cleared by endFrame.
    bool keyPressedThisFrame(std::string_view key) const;

    void beginStep(); // moves queued edges into the step
    void endStep();   // forgets the step's edges
    void endFrame();
    // Window lost focus: every held thing is let go cleanly (a release is queued if the pointer was held).
    void releaseAll();

private:
    std::map<std::string, float, std::less<>> axes_; // "Horizontal", "Vertical", ...
    mutable uint64_t axisReads_ = 0; // calls of axis(); counting a read changes nothing a reader sees
    bool pointerHeld_ = false;
    bool releaseQueued_ = false;    // released since the last step began
    bool releasedInStep_ = false;   // visible to the running step
    std::set<std::string, std::less<>> keysQueued_;   // pressed since the last step began
    std::set<std::string, std::less<>> keysInStep_;   // visible to the running step
    std::set<std::string, std::less<>> keysThisFrame_; // pressed since the last frame ended
};

} // namespace eng
