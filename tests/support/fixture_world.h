#pragma once
// One headless world for a test: a fixture folder (tests/fixtures/<name>) or the shipped content, a
// fixed seed, and a store of its own (in memory unless a file is named), so two test worlds never
// share a profile. Scenes, services and frames stay with each test.
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"
#include "game/register_types.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace test_support {

inline constexpr uint64_t kFixtureSeed = 7; // the seed the fixture tests were written against

// The world settings for content folder `dir` (scenes/, templates/), seeded. A fixture folder without
// a text table of its own reads the shipped one, so code texts read as the game writes them.
inline eng::WorldConfig onContent(std::string dir, uint64_t seed = kFixtureSeed) {
    eng::WorldConfig config;
    config.contentDir = std::move(dir);
    config.seed = seed;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::path(config.contentDir) / "texts.json", ec))
        config.textsFile = std::string(BROADSIDE_CONTENT) + "/texts.json";
    return config;
}

// The world settings for fixture folder `folder` under tests/fixtures.
inline eng::WorldConfig onFixture(std::string_view folder, uint64_t seed = kFixtureSeed) {
    return onContent(std::string(BROADSIDE_FIXTURES) + "/" + std::string(folder), seed);
}

// The world settings for the shipped content/ folder.
inline eng::WorldConfig onShippedContent(uint64_t seed = kFixtureSeed) { return onContent(BROADSIDE_CONTENT, seed); }

// `config` on a device whose system language is `language` (two letters: "ru", "ar", ...).
inline eng::WorldConfig inLanguage(eng::WorldConfig config, std::string language) {
    config.language = std::move(language);
    return config;
}

// Engine and game component types: what the game itself registers.
inline void registerEngineAndGameTypes(eng::TypeRegistry& types) {
    eng::registerEngineTypes(types);
    game::registerGameTypes(types);
}

class FixtureWorld {
public:
    using TypeSetup = void (*)(eng::TypeRegistry&);

    static constexpr size_t kLogLines = 4096; // diagnostic lines kept: eng::Log's own default

    // `storePath` ":memory:" keeps the profile private to this world; a file path shares it. Throws
    // (the test fails) when the store does not open.
    explicit FixtureWorld(eng::WorldConfig config, TypeSetup registerTypes = registerEngineAndGameTypes,
                          const std::string& storePath = ":memory:", size_t logLines = kLogLines)
        : log_(logLines) {
        registerTypes(types_);
        store_ = eng::KeyValueStore::open(storePath, log_);
        if (!store_) throw std::runtime_error("no store at " + storePath);
        world_ = std::make_unique<eng::World>(types_, *store_, log_, std::move(config));
    }
    explicit FixtureWorld(std::string_view folder, uint64_t seed = kFixtureSeed)
        : FixtureWorld(onFixture(folder, seed)) {}

    eng::World& world() { return *world_; }
    eng::KeyValueStore& store() { return *store_; }
    eng::Log& log() { return log_; }
    const eng::TypeRegistry& types() const { return types_; }

private:
    eng::Log log_;                              // diagnostic lines, read by tests
    eng::TypeRegistry types_;                   // the component types the content may name
    std::unique_ptr<eng::KeyValueStore> store_; // the profile
    std::unique_ptr<eng::World> world_;         // the world under test
};

} // namespace test_support
