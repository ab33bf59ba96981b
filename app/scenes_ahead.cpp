#include "app/scenes_ahead.h"

#include "engine/core/template_library.h"
#include "engine/core/world.h"

#include <algorithm>

namespace app {

bool ScenesAhead::frameShown(eng::World& world) {
    if (world.scenesLoaded() != scene_) {
        scene_ = world.scenesLoaded();
        shownInScene_ = 0;
    }
    if (++shownInScene_ <= kAfterFrames || done()) return false;
    // Only a scene of the list leads to the others (a test scene or a benchmark's reads nothing).
    if (std::find(names_.begin(), names_.end(), world.sceneName()) == names_.end()) return false;
    while (next_ < names_.size()) {
        const std::string& name = names_[next_++];
        if (name == world.sceneName()) continue; // compiled when it was loaded
        // A scene that fails here fails again when it is entered, which says why: nothing is logged now.
        std::string ignored;
        world.templates().loadScene(name, &ignored);
        return true;
    }
    return false;
}

} // namespace app
