#pragma once
// Leak checking with GL drivers loaded. The drivers (Mesa, LLVM) keep memory in their own globals for
// the life of the process and SDL unloads them when video shuts down, which LeakSanitizer then reports
// as leaks in unnamed code. In sanitizer builds every library loaded by then is pinned so it stays
// mapped (what it holds stays reachable), and what the drivers hold on purpose is suppressed by
// library name; elsewhere this does nothing.

namespace eng {

// Call once a GL context exists (its driver is loaded by then).
void pinGraphicsDrivers();

} // namespace eng
