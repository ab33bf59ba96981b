#!/usr/bin/env bash
# Builds everything and runs every test twice: an optimised build, then one with AddressSanitizer and
# UndefinedBehaviorSanitizer. Before the tests, clang-tidy checks the sources (scripts/tidy.sh; any
# finding fails the run). Compiler warnings fail the build (BROADSIDE_WERROR, on in both presets). Then
# the browser build and its smoke test in headless Chromium (scripts/web.sh --test). Ends with the smoke
# test's summary and the time of the whole run; each phase prints the seconds it took.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen

# The browser build's libraries are built once per machine and cached (web/deps.sh). Their first
# build is mostly one long configure step on one core, so it runs beside the builds below rather than
# after them; the browser phase waits for it. Its own process group, so a failed phase stops it too.
scripts/web.sh --setup # apt may ask for a password: not from the background
mkdir -p build
setsid scripts/web.sh --deps > build/web-deps.log 2>&1 &
web_deps=$!
trap 'kill -- -"$web_deps" 2>/dev/null || kill "$web_deps" 2>/dev/null || true' EXIT

start=$SECONDS
phase_start=$SECONDS
took() {
  echo "   ($1: $((SECONDS - phase_start)) s)"
  phase_start=$SECONDS
}

# The build trees are the presets of CMakePresets.json (warnings are errors in both).
cmake --preset test >/dev/null
cmake --build --preset test -j "$jobs"
took "optimised build"

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
took "sanitizer build"

echo "== clang-tidy"
scripts/tidy.sh "$jobs"
took "clang-tidy"

echo "== sanitizer build (ASan + UBSan)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 600
took "sanitizer tests"
echo "== optimised build"
ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 600
took "optimised tests"
echo "== browser build (smoke test in headless Chromium)"
if ! wait "$web_deps"; then
  tail -n 20 build/web-deps.log >&2
  echo "test: the browser build's libraries could not be built (build/web-deps.log)" >&2
  exit 1
fi
scripts/web.sh --test
took "browser build and smoke test"
echo "test: every phase passed in $((SECONDS - start)) s"
