#pragma once
// Content for the battle benchmarks: a private copy of the game's content folder with a generated
// battle scene "stress" of N ships, and a headless session on it.
#include "app/session.h"

#include <filesystem>
#include <memory>
#include <string>

namespace bench {

// A copy of content/ in its own temporary folder, removed again on destruction. The copy gains:
//  - "stress": battle scene "1" with N spawn points (the game's Ship template spawns a ship on each,
//    one player and N - 1 bots) spread over a disc that grows with N so ships stay as crowded as in a
//    match of 8, and islands, waypoints and barrel spots copied from the scene in the same density;
//    the danger zone stands still beyond the arena, so nothing sinks but by gunfire;
//  - "bench-empty": a scene without objects, loaded between timed scene loads.
class StressContent {
public:
    explicit StressContent(int ships);
    ~StressContent();
    StressContent(const StressContent&) = delete;
    StressContent& operator=(const StressContent&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; } // why the folder could not be made
    std::string dir() const { return dir_.string(); }
    double arenaRadius() const { return arena_; } // radius of the disc the ships start on, world units

private:
    void writeStressScene(int ships);

    std::filesystem::path dir_; // the private copy; empty until made
    std::string error_;         // empty when the copy is usable
    double arena_ = 0.0;        // world units
};

// A headless session on `content` with a fresh in-memory profile (first start done, automatic fire on),
// seeded so every run replays the same battle. Null with `error` set on failure.
std::unique_ptr<app::Session> headlessSession(const std::string& content, std::string* error);

} // namespace bench
