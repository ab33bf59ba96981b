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
# after them; the browser phase waits for it. It stays in this shell's session and process group (a
# supervisor may stop whatever leaves them); when a phase fails, the exit trap stops it and all it
# started. Should it fail or be stopped from outside, the browser phase builds the libraries again in
# the foreground, so the run depends on the result, not on the background job.
scripts/web.sh --setup # apt may ask for a password: not from the background
mkdir -p build
# Two compile jobs are enough beside the native builds (its long step is one configure on one core).
BROADSIDE_WEB_JOBS=${BROADSIDE_WEB_JOBS:-2} scripts/web.sh --deps > build/web-deps.log 2>&1 &
web_deps=$!
stop_tree() {  # stop_tree PID: the process and every process under it, children first
  local child
  for child in $(pgrep -P "$1" 2>/dev/null); do stop_tree "$child"; done
  kill "$1" 2>/dev/null || true
}
trap 'stop_tree "$web_deps"' EXIT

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
deps_status=0
wait "$web_deps" || deps_status=$?
if [ "$deps_status" -ne 0 ]; then
  if [ -s build/web-deps.log ]; then tail -n 40 build/web-deps.log; else echo "(it printed nothing)"; fi
  echo "test: the background build of the browser's libraries ended with status $deps_status; building them again here"
  if ! scripts/web.sh --deps; then
    echo "test: the browser build's libraries could not be built (the lines above say where)" >&2
    exit 1
  fi
fi
scripts/web.sh --test
took "browser build and smoke test"
echo "test: every phase passed in $((SECONDS - start)) s"
