#!/usr/bin/env bash
# Builds everything and runs every test twice: an optimised build, then one with AddressSanitizer and
# UndefinedBehaviorSanitizer. Before the tests, clang-tidy checks the sources (scripts/tidy.sh; any
# finding fails the run). Then the browser build and its smoke test in headless Chromium (scripts/web.sh
# --test). Ends with the smoke test's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j "$jobs"

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBROADSIDE_SANITIZE=ON -DBROADSIDE_BENCH=OFF >/dev/null
cmake --build build/asan -j "$jobs"

echo "== clang-tidy"
scripts/tidy.sh "$jobs"

echo "== sanitizer build (ASan + UBSan)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 600
echo "== optimised build"
ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 600
echo "== browser build (smoke test in headless Chromium)"
scripts/web.sh --test
