#!/usr/bin/env bash
# Builds the game and starts it. Any arguments go to the game, e.g. scripts/run.sh --headless --console
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBROADSIDE_TESTS=OFF -DBROADSIDE_BENCH=OFF >/dev/null
cmake --build build/release --target broadside
exec build/release/app/broadside "$@"
