/*
 * Builds a game, feeds it and cleans up, once per fuzz input. FuzzGame wires types, store and
 * world together and steps the world by hand; ScratchDir gives a target a throwaway content folder
 * to fill by writing and linking before a game loads from it. ByteCursor keeps one read position
 * that all its reads advance.
 */
#include "fuzz_game.h"

#include "game/register_types.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fuzz {

namespace fs = std::filesystem;

std::string shippedContent() { return BROADSIDE_CONTENT; }

FuzzGame::FuzzGame(const std::string& contentDir, uint64_t seed) {
    eng::registerEngineTypes(types_);
    game::registerGameTypes(types_);
    store_ = eng::KeyValueStore::open(":memory:", log_);
    // Throwing here skips ~FuzzGame, which would otherwise use a null world_.
    if (!store_) throw std::runtime_error("fuzz: no in-memory store");
    eng::WorldConfig config;
    config.contentDir = contentDir;
    config.seed = seed;
    world_ = std::make_unique<eng::World>(types_, *store_, log_, config);
}

FuzzGame::~FuzzGame() {
    if (!std::getenv("BROADSIDE_FUZZ_VERBOSE")) return;
    uint64_t next = 0;
    for (const std::string& line : log_.since(0, &next)) std::fprintf(stderr, "  log: %.300s\n", line.c_str());
    std::fprintf(stderr, "  scene at the end: '%s'\n", world_->sceneName().c_str());
}

void FuzzGame::run(int frames, float dt) {
    for (int i = 0; i < frames; ++i) world_->frame(dt);
}

ScratchDir::ScratchDir(std::string_view prefix) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / (std::string(prefix) + "-XXXXXX")).string();
    if (ec) pattern = "/tmp/" + std::string(prefix) + "-XXXXXX";
    // mkdtemp replaces the X's in place, so `pattern` holds the real path only after this call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("fuzz: cannot make a scratch folder at " + pattern);
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec); // removes the links, never what they point to
}

bool ScratchDir::write(std::string_view relative, std::string_view bytes) const {
    const fs::path file = fs::path(path_) / relative;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool ScratchDir::linkFilesOf(const std::string& fromDir, std::string_view relative) const {
    const fs::path to = fs::path(path_) / relative;
    std::error_code ec;
    fs::create_directories(to, ec);
    for (const fs::directory_entry& e : fs::directory_iterator(fromDir, ec)) {
        if (!e.is_regular_file(ec)) continue;
        // The target is made absolute because a relative one would resolve from the link's own
        // folder.
        fs::create_symlink(fs::absolute(e.path(), ec), to / e.path().filename(), ec);
        if (ec) return false;
    }
    // An unreadable `fromDir` sets `ec` and yields no entries, so it ends here as false.
    return !ec;
}

uint8_t ByteCursor::byte() { return pos_ < size_ ? data_[pos_++] : 0; }

uint32_t ByteCursor::u32() {
    uint32_t v = 0;
    // With only bytes 01 02 left this gives 0x0201, 513. The cast keeps the shift by 24 unsigned.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
    return v;
}

std::string_view ByteCursor::bytes(size_t count) {
    // Compared with what remains, so a huge `count` cannot wrap: size 10, pos_ 8, count 5 gives 2.
    const size_t n = pos_ < size_ ? std::min(count, size_ - pos_) : 0;
    const std::string_view out(reinterpret_cast<const char*>(data_) + pos_, n);
    pos_ += n;
    return out;
}

std::string_view ByteCursor::rest() { return bytes(size_ - std::min(pos_, size_)); }

} // namespace fuzz
