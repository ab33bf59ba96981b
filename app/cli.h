#pragma once

namespace app {

// The `broadside` command line: parses the options and runs the game in a window, headless for a
// number of frames, or headless with the console. Returns the process exit code.
int runBroadside(int argc, char** argv);

} // namespace app
