#!/usr/bin/env bash
# Builds the benchmark program optimised (build/bench, Release) and runs it, printing its table.
# Any arguments go to the program, e.g.
#   scripts/bench.sh --benchmark_filter=BattleFrame        # one group
#   scripts/bench.sh --benchmark_repetitions=3             # medians of three runs
# The whole set takes about two minutes; figures from one run are in the README.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset bench >/dev/null
cmake --build --preset bench
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen
exec build/bench/bench/broadside_bench "$@"
