#pragma once
// A headless world on the hangar fixture (tests/fixtures/hangar): six hulls, three captains, the
// panels, grids and stat buttons the hangar finds by name, and stand-in level scenes "0" to "3".
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/widgets.h"
#include "game/register_types.h"
#include "tests/support/fixture_world.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace hangar_test {

inline std::string fixtureContent() { return std::string(BROADSIDE_FIXTURES) + "/hangar"; }

class HangarWorld {
public:
    // `storePath` ":memory:" keeps the profile private to this world; a file path shares it.
    explicit HangarWorld(const std::string& storePath = ":memory:", std::string content = fixtureContent())
        : fixture_(test_support::onContent(std::move(content)), test_support::registerEngineAndGameTypes, storePath) {}

    eng::World& world() { return *world_; }
    eng::KeyValueStore& store() { return fixture_.store(); }
    eng::Log& log() { return fixture_.log(); }

    // Loads the hangar and runs `frames` frames, so first frames (grids, stands, stat buttons) ran.
    void openMenu(int frames = 2) {
        std::string error;
        if (!world_->loadSceneNow("Menu", &error)) throw std::runtime_error(error);
        run(frames);
    }
    void run(int frames, float dt = 1.f / 60.f) {
        for (int i = 0; i < frames; ++i) world_->frame(dt);
    }

    // Any live object by name, active or not.
    eng::GameObject* object(std::string_view name) {
        if (eng::GameObject* g = world_->find(name).get()) return g;
        for (const auto& r : world_->allObjectsIncludingInactive())
            if (r->name() == name) return r.get();
        return nullptr;
    }
    template <class T>
    T* at(std::string_view name) {
        eng::GameObject* g = object(name);
        return g ? g->getComponent<T>() : nullptr;
    }
    std::string label(std::string_view name) {
        auto* l = at<eng::Label>(name);
        return l ? l->text : "<no label>";
    }
    bool active(std::string_view name) {
        eng::GameObject* g = object(name);
        return g && g->activeInHierarchy();
    }
    // Presses a button as the pointer would; false when it takes no press.
    bool press(std::string_view name) {
        auto* b = at<eng::Button>(name);
        return b && b->press();
    }
    uint32_t plays(std::string_view name) {
        auto* s = at<eng::AudioSource>(name);
        return s ? s->playCount() : 0;
    }

private:
    test_support::FixtureWorld fixture_;              // the hangar under test, its profile and log
    eng::World* const world_ = &fixture_.world();     // the name used above
};

} // namespace hangar_test
