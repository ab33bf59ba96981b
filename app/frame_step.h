#pragma once
// One frame of the game in its window: events, simulation, the sound's volume, drawing. The desktop
// loop (window_loop.cpp) repeats it with its own pacing; the browser calls it once per animation
// frame (web/browser_game.cpp). Times are seconds on a steady clock, passed in.
#include <cstdint>
#include <memory>

namespace eng {
class Mixer;
class Window;
class World;
} // namespace eng

namespace app {

class Session;

// Whether a frame whose simulation began with `scenesLoadedBefore` scenes loaded is shown. A frame
// that ends by loading another scene is not: the new scene's objects have only been created, and
// their first frame (which parks the hangar's shop panels, spawns the ships, fills the labels) runs
// in the next one, so the window keeps its last picture one frame longer rather than show a scene
// half set up.
bool showsFrame(const eng::World& world, uint64_t scenesLoadedBefore);

class FrameStep {
public:
    enum class Result {
        Drawn,  // a frame was simulated and shown
        Held,   // a frame was simulated and loaded another scene: nothing new shown (showsFrame)
        Paused, // the window is minimised: nothing simulated or drawn, sounds quiet
        Closed, // the window was closed
    };

    // Opens the sound device (without one the game plays on in silence, with a log line).
    FrameStep(Session& session, eng::Window& window, double now);
    // Takes the mixer away from the world before closing it.
    ~FrameStep();
    FrameStep(const FrameStep&) = delete;
    FrameStep& operator=(const FrameStep&) = delete;

    Result run(double now);
    // The next frame starts at `now` with nothing owed: time spent away is not played afterwards.
    void restart(double now) { last_ = now; }
    eng::Mixer* mixer() const { return mixer_.get(); } // nullptr without sound

private:
    Session& session_;
    eng::Window& window_;
    std::unique_ptr<eng::Mixer> mixer_; // the sound device, when there is one
    double last_ = 0.0;                 // when the last frame started
};

} // namespace app
