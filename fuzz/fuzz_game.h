#pragma once
// What the fuzz targets share: a headless game on a private in-memory profile, a scratch folder that
// is the only place a target writes, and a cursor that turns fuzz bytes into choices.
//
// Each target defines one entry function. Built as a libFuzzer program it is LLVMFuzzerTestOneInput;
// compiled into broadside_tests it gets its own name (BROADSIDE_FUZZ_ENTRY, set per source file), so
// the corpus and the crash inputs are replayed by the ordinary test build without clang.
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/store/key_value_store.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#ifndef BROADSIDE_FUZZ_ENTRY
#define BROADSIDE_FUZZ_ENTRY LLVMFuzzerTestOneInput
#endif

namespace fuzz {

// The shipped content folder (the source tree's content/).
std::string shippedContent();

// A game for one fuzz input: engine and game types, a fresh ":memory:" profile, a world with a fixed
// seed on `contentDir`, no window, no sound, no analytics or advert services. Nothing outlives it.
class FuzzGame {
public:
    explicit FuzzGame(const std::string& contentDir, uint64_t seed = 1);
    // With BROADSIDE_FUZZ_VERBOSE set in the environment, prints the game's log lines to stderr (to
    // see what a crash input did).
    ~FuzzGame();
    FuzzGame(const FuzzGame&) = delete;
    FuzzGame& operator=(const FuzzGame&) = delete;

    eng::World& world() { return *world_; }
    eng::KeyValueStore& store() { return *store_; }
    eng::Log& log() { return log_; }
    // `frames` frames of `dt` seconds.
    void run(int frames, float dt = 1.f / 60.f);

private:
    eng::Log log_{8192};                         // diagnostic lines, kept in memory, nothing printed
    eng::TypeRegistry types_;                    // engine and game component types
    std::unique_ptr<eng::KeyValueStore> store_;  // the profile, in memory only
    std::unique_ptr<eng::World> world_;          // destroyed first; uses the three above
};

// A folder under the system's temporary directory, removed with everything in it on destruction.
class ScratchDir {
public:
    explicit ScratchDir(std::string_view prefix);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    // Writes `bytes` to `relative` inside the folder (creating its parent folders); false on failure.
    bool write(std::string_view relative, std::string_view bytes) const;
    // Links every file of `fromDir` into `relative` inside the folder, so content can be read from it
    // without copying; the links are never written through.
    bool linkFilesOf(const std::string& fromDir, std::string_view relative) const;

private:
    std::string path_; // absolute, unique to this object
};

// Reads fuzz bytes front to back; past the end every read gives 0 / empty, so any input decodes.
class ByteCursor {
public:
    ByteCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    uint8_t byte();
    uint32_t u32();                       // four bytes, little-endian
    std::string_view bytes(size_t count); // up to `count` bytes (fewer at the end)
    std::string_view rest();              // everything not yet read

private:
    const uint8_t* data_ = nullptr; // the input; not owned
    size_t size_ = 0;               // bytes in the input
    size_t pos_ = 0;                // next byte to read
};

} // namespace fuzz
