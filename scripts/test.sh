#!/usr/bin/env bash
# Builds everything and runs every test twice: an optimised build, then one with AddressSanitizer and
# UndefinedBehaviorSanitizer. Before the tests, clang-tidy checks the sources (scripts/tidy.sh; any
# finding fails the run). Compiler warnings fail the build (BROADSIDE_WERROR, on in both presets). Then
# the browser build and its smoke test in headless Chromium (scripts/web.sh --test). Ends with the smoke
# test's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen

# The build trees are the presets of CMakePresets.json (warnings are errors in both).
cmake --preset test >/dev/null
cmake --build --preset test -j "$jobs"

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"

echo "== clang-tidy"
scripts/tidy.sh "$jobs"

echo "== sanitizer build (ASan + UBSan)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 600
echo "== optimised build"
ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 600
echo "== browser build (smoke test in headless Chromium)"
scripts/web.sh --test
