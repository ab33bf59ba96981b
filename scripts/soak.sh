#!/usr/bin/env bash
# The soak: plays N battles (default 1000) through the whole game -- hangar purchases and upgrades
# with the gold earned, battles, result screens -- in one headless process built with
# AddressSanitizer and UndefinedBehaviorSanitizer, leak checking on. The profile's invariants are
# checked after every battle and hangar visit. Fails on a non-zero exit, an invariant violation line,
# or any sanitizer or leak report; ends with the summary line and the wall time.
#
#   scripts/soak.sh [BATTLES] [SEED]
#   BROADSIDE_SOAK_BUILD=Debug scripts/soak.sh 20     # the Debug sanitizer build (some 20 times slower)
#   BROADSIDE_SOAK_DIR=DIR                            # build folder (default build/soak-<type>)
#
# By default the sanitizer build is optimised (RelWithDebInfo, same sanitizer flags as the test
# build), which makes 1,000 battles a matter of minutes rather than hours.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
battles=${1:-1000}
seed=${2:-1}
type=${BROADSIDE_SOAK_BUILD:-RelWithDebInfo}
dir=${BROADSIDE_SOAK_DIR:-build/soak-$(echo "$type" | tr '[:upper:]' '[:lower:]')}
out=$dir/soak-$battles-$seed

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DBROADSIDE_SANITIZE=ON -DBROADSIDE_BENCH=OFF \
  -DBROADSIDE_TESTS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target broadside

rm -rf "$out" && mkdir -p "$out"
echo "== $battles battles, seed $seed, $type + ASan + UBSan; lines in $out/out.jsonl"
start=$(date +%s.%N)
status=0
ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$dir/app/broadside" --headless --simulate "$battles" --seed "$seed" --profile "$out/profile.db" \
  --analytics-file "$out/analytics.jsonl" >"$out/out.jsonl" 2>"$out/err.txt" || status=$?
end=$(date +%s.%N)

tail -n 1 "$out/out.jsonl"
wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
grep -o '"simulated_seconds":[0-9.]*' "$out/out.jsonl" | cut -d: -f2 |
  awk -v w="$wall" '{ s += $1 } END { printf "wall %s s; %d battles, %.0f simulated s of battle; %.1f simulated s per wall s\n", w, NR, s, (w > 0 ? s / w : 0) }'
fail=0
if [ "$status" -ne 0 ]; then echo "FAIL: exit status $status"; fail=1; fi
if grep -q '"invariant_violation"' "$out/out.jsonl"; then grep '"invariant_violation"' "$out/out.jsonl"; fail=1; fi
if grep -Eq 'Sanitizer|runtime error|LeakSanitizer' "$out/err.txt"; then
  echo "FAIL: sanitizer report:"; head -n 40 "$out/err.txt"; fail=1
fi
[ "$fail" -eq 0 ] && echo "soak passed: no crash, no leak, no sanitizer finding, every invariant held"
exit "$fail"
