#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (fuzz/, -DBROADSIDE_FUZZ=ON) and runs one or all of them.
#
#   scripts/fuzz.sh [TARGET|all] [SECONDS] [PARALLEL]
#
# TARGET is content, settings, console or store (default all); each runs SECONDS (default 60), up to
# PARALLEL targets at once (default 1; each uses one core). New inputs go to
# build/fuzz/work/TARGET/corpus, crash inputs to build/fuzz/work/TARGET/crash-*; the seeds in
# fuzz/corpus/TARGET and the dictionary fuzz/TARGET.dict are only read. A crash input belongs in fuzz/regressions/TARGET/ once fixed:
# broadside_tests replays every file there. Exits non-zero when any target found a crash.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

target=${1:-all}
seconds=${2:-60}
parallel=${3:-1}
build=${BROADSIDE_FUZZ_BUILD:-build/fuzz}
all=(content settings console store)

if [ "$target" = all ]; then
  targets=("${all[@]}")
elif [[ " ${all[*]} " == *" $target "* ]]; then
  targets=("$target")
else
  echo "fuzz: no target '$target'; one of: ${all[*]} or all" >&2
  exit 2
fi

# Largest input each target is given, bytes: a content file may be a whole battle scene, and each text
# target must reach inputs nested 100,000 levels deep (200 kB and more) under the JSON depth checks.
declare -A max_len=([content]=262144 [settings]=524288 [console]=262144 [store]=1024)

# Seconds one input may take before libFuzzer calls it a hang. The slowest inputs take about 1 s on
# a quiet machine (a console script or a whole hangar visit and battle under the sanitizers), but on a
# machine shared with many builds one input was seen taking 30 s: a hang is what this catches, not a
# slow moment. Inputs over 10 s are still named in the log (-report_slow_units).
timeout=${BROADSIDE_FUZZ_TIMEOUT:-120}

# The fuzz preset of CMakePresets.json, in $build when BROADSIDE_FUZZ_BUILD names another folder.
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "${BROADSIDE_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_one() {
  local t=$1 work="$build/work/$1"
  mkdir -p "$work/corpus"
  local dict=()
  if [ -f "fuzz/$t.dict" ]; then dict=(-dict="fuzz/$t.dict"); fi
  # The regression inputs seed the run too: they hold the deeply nested inputs (100,000 levels and
  # more) that mutation alone does not build up to.
  local seeds=("fuzz/corpus/$t")
  if [ -d "fuzz/regressions/$t" ]; then seeds+=("fuzz/regressions/$t"); fi
  "$build/fuzz/fuzz_$t" "$work/corpus" "${seeds[@]}" -max_total_time="$seconds" -max_len="${max_len[$t]}" \
    -len_control=0 -timeout="$timeout" -report_slow_units=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$work/" "${dict[@]}" \
    >"$work/log.txt" 2>&1
}

failed=()
pids=()
names=()
for t in "${targets[@]}"; do
  echo "fuzz: $t for ${seconds}s (log: $build/work/$t/log.txt)"
  run_one "$t" &
  pids+=($!)
  names+=("$t")
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || failed+=("${names[0]}")
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed+=("${names[$i]}")
done

for t in "${targets[@]}"; do
  grep -E "^stat::(number_of_executed_units|peak_rss_mb)|DONE|INITED" "$build/work/$t/log.txt" | tail -3 | sed "s/^/  $t: /"
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: crash inputs found by: ${failed[*]} (see $build/work/<target>/crash-*)" >&2
  exit 1
fi
echo "fuzz: no crash"
