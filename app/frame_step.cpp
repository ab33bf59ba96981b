#include "app/frame_step.h"

#include "app/session.h"
#include "engine/audio/clip_library.h"
#include "engine/audio/mixer.h"
#include "engine/render/window.h"
#include "engine/core/world.h"
#include "game/art/clip_synth.h"

#include <SDL.h>

#include <string>

namespace app {

namespace {

// A stall (window dragged, debugger) is not replayed as game time.
constexpr double kLongestFrame = 0.25;

} // namespace

bool showsFrame(const eng::World& world, uint64_t scenesLoadedBefore) {
    return world.scenesLoaded() == scenesLoadedBefore;
}

FrameStep::FrameStep(Session& session, eng::Window& window, double now)
    : session_(session), window_(window), last_(now) {
    // Without a sound device the game plays on in silence.
    std::string audioError;
    eng::ClipLibrary clips;
    game::art::addClips(clips);
    mixer_ = eng::Mixer::open(clips, &audioError);
    if (mixer_) {
        session_.world().audio().sink = mixer_.get();
        const char* driver = SDL_GetCurrentAudioDriver();
        session_.log().line(std::string("audio: playing through ") + (driver ? driver : "the default device"));
    } else {
        session_.log().line("audio: " + audioError + "; playing without sound");
    }
}

FrameStep::~FrameStep() { session_.world().audio().sink = nullptr; }

FrameStep::Result FrameStep::run(double now) {
    if (!window_.pump(session_.world())) return Result::Closed;
    if (window_.minimized()) {
        // Nothing is simulated or drawn, and sounds go quiet, until the window comes back.
        if (mixer_) mixer_->setGlobalVolume(0.f);
        return Result::Paused;
    }
    double dt = now - last_;
    last_ = now;
    if (dt > kLongestFrame) dt = kLongestFrame;
    const uint64_t scenes = session_.world().scenesLoaded();
    session_.world().frame(static_cast<float>(dt));
    if (mixer_) mixer_->follow(session_.world().audio());
    if (!showsFrame(session_.world(), scenes)) return Result::Held;
    window_.present(session_.world());
    session_.scenesAhead().frameShown(session_.world());
    return Result::Drawn;
}

} // namespace app
