#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace eng {
class KeyValueStore;
}

namespace app {

// What the content allows a profile to hold: the catalogue sizes and the step limits of the six
// upgrade keys of each hull. Read from the content files themselves (the hangar scene and the hull
// templates), so a checker never carries its own copy of a tuning value.
struct ProfileLimits {
    struct Stat {
        std::string name;      // the stat button's PrefName ("maxHp", "cannons", ...)
        int32_t step = 1;      // numberPlus: the amount one step adds to the key
        int32_t maxLevel = 0;  // MaxLevel of the button; replaced by the hull's limit for the cannon stats
    };
    int32_t hulls = 0;                     // entries of GameManager.skinShip in the hangar
    int32_t captains = 0;                  // entries of GameManager.skinCapitan in the hangar
    std::vector<Stat> stats;               // the stat buttons of "StatsShip", in scene order
    std::vector<int32_t> hullMaxCannons;   // OnModelShip.maxCannons by hull number
    std::vector<int32_t> hullMaxCnippel;   // OnModelShip.maxCnippel by hull number
    std::vector<int32_t> hullMaxBackMine;  // OnModelShip.maxBackMine by hull number
    std::vector<int32_t> startingUpgrades; // MenuManager.startingUpgrades: six per hull, as a first start writes them

    // The step limit of `stat` on hull `hull`, as the stat button sets it up.
    int32_t maxLevel(int32_t hull, const Stat& stat) const;
};

// Reads the limits from `contentDir` (scenes/Menu.json and the hull templates it names). False with
// `error` when a file is missing or malformed, or the hangar lacks its catalogues or stat buttons.
bool readProfileLimits(const std::string& contentDir, ProfileLimits* out, std::string* error);

// One broken rule: which rule, and the keys and values that break it.
struct InvariantViolation {
    std::string check;  // short rule name, e.g. "gold_negative", "ownership_lost"
    std::string detail; // human-readable: the key and the values seen
};

// The rules a saved profile keeps whatever the player does, and whenever the game stops:
// - gold is never negative;
// - hull 0 and captain 0 are owned, and an ownership key holds 0 or 1;
// - the chosen hull and captain are within the catalogues and owned;
// - every upgrade key is non-negative and its level (amount / step) within the hull's limit;
// - counters are sane: "level_count" and the last match's "place" and "kills" non-negative,
//   "StartCounts" 0 to 3, the 0-or-1 flags 0 or 1, the nickname not blank;
// and, against the previous check of the same profile: no ownership is lost, no upgrade amount
// falls, "level_count" never falls and a completed hangar tutorial stays completed.
class ProfileInvariants {
public:
    explicit ProfileInvariants(ProfileLimits limits);

    // Checks `store` now and against the previous call (the first call only checks the state);
    // remembers what it saw for the next call. Empty when every rule holds.
    std::vector<InvariantViolation> check(const eng::KeyValueStore& store);
    // Forgets the previous state: the next check compares with nothing.
    void forget() { previous_.clear(); }
    int64_t checks() const { return checks_; } // calls of check() so far

    // Every key the rules read, with its value now ("Nickname" is read as a string and left out).
    std::map<std::string, int32_t> snapshot(const eng::KeyValueStore& store) const;
    const ProfileLimits& limits() const { return limits_; }

private:
    void checkState(const eng::KeyValueStore& store, const std::map<std::string, int32_t>& now,
                    std::vector<InvariantViolation>& out) const;
    void checkAgainstPrevious(const std::map<std::string, int32_t>& now, std::vector<InvariantViolation>& out) const;

    ProfileLimits limits_;                     // what the content allows
    std::map<std::string, int32_t> previous_;  // the keys at the last check; empty before the first
    int64_t checks_ = 0;                       // checks made
};

} // namespace app
