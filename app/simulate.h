#pragma once
#include <cstdint>
#include <iosfwd>

namespace app {

class Session;

// Plays `battles` battles headless through the real scenes with the autopilot, rotating "1", "2",
// "3", each ending on "Reward". Prints one JSON line per battle and a summary line to `out`.
// Returns the process exit code (non-zero when a battle could not be played to its end).
int simulate(Session& session, int64_t battles, std::ostream& out);

} // namespace app
