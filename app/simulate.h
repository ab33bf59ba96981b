#pragma once
#include <cstdint>
#include <iosfwd>

namespace app {

class Session;

// Plays `battles` battles headless through the whole game, as a player would: from the current
// scene (the start-up scene when none is loaded yet) through the hangar, where it spends the gold
// earned with the hangar's own buttons (HangarPilot), into each battle with the autopilot and its
// seeded perturbations, and on to the result screen, back to the hangar between battles. The
// tutorial match and the hangar tutorial are played on the way and are not counted as battles.
//
// Prints one JSON line per battle and a summary line to `out`. After every battle and every hangar
// visit the profile's invariants are checked (ProfileInvariants); a broken one is printed as a JSON
// line with "invariant_violation" and ends the run. Every choice of the simulated player is drawn
// from a generator seeded by --seed, so a run with the same seed replays exactly.
//
// Returns the process exit code: 0, 1 when a battle or a screen could not be played through, 3 when
// an invariant was broken.
int simulate(Session& session, int64_t battles, std::ostream& out);

} // namespace app
