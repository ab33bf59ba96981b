#pragma once
// Reads the scenes a player can go to next into the world's scene library while the current one is
// on screen, so that entering one (a battle from the hangar) only builds it instead of also parsing
// and checking its file in the frame that loads it (about 1 to 2 ms for a battle).
#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace app {

class ScenesAhead {
public:
    // A scene is shown this many frames before anything is read for the next ones (its first frames
    // are the busiest), and then one scene is read a frame.
    static constexpr uint64_t kAfterFrames = 3;

    // `names`: the scenes read ahead, in that order, while the world shows one of them.
    explicit ScenesAhead(std::vector<std::string> names) : names_(std::move(names)) {}

    // Called once for each frame shown. Reads at most one scene; true when it did.
    bool frameShown(eng::World& world);
    bool done() const { return next_ >= names_.size(); } // every scene has been read once

private:
    std::vector<std::string> names_; // read in this order
    size_t next_ = 0;                // into names_: the next one to read
    uint64_t scene_ = 0;             // the world's scenesLoaded() when shownInScene_ was last reset
    uint64_t shownInScene_ = 0;      // frames shown since the current scene was loaded
};

} // namespace app
