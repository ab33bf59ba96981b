#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/type_info.h"

#include <cstdint>
#include <string>

namespace game {

// Tells the player, once per new trouble, that progress is not being saved and why ("Could not save:
// disk full"), and tries again now and then to write what the profile kept in memory meanwhile. Lives
// on an object of the start-up scene that survives every scene load; a second one (the start-up
// scene loaded again) removes itself.
class SaveNotice : public eng::Behaviour {
public:
    static constexpr const char* kTypeName = "SaveNotice";
    static void describe(eng::Describer<SaveNotice>& d);

    eng::ObjectRef label;          // the notice's Label, empty while nothing is shown
    float showSeconds = 4.f;       // how long a notice stays, seconds
    float retrySeconds = 1.f;      // wait between two tries at saving what is kept in memory, seconds
    std::string textDiskFull;      // shown when the disk is full
    std::string textLocked;        // shown when another program holds the profile
    std::string textReadOnly;      // shown when the profile's folder cannot be written
    std::string textFailed;        // shown for any other failed save

    void onCreate() override;
    void onFrame() override;
    bool runsWhilePaused() const override { return true; } // saving is no part of the play

private:
    void show(const std::string& text);

    bool claimed = false;      // this is the notice of the world (the first one created)
    uint64_t seenProblems = 0; // the store's problem count last shown
    float shownFor = -1.f;     // seconds the current notice has been up; below 0 = none shown
    float sinceRetry = 0.f;    // seconds since the last try at saving
};

} // namespace game
