#!/usr/bin/env bash
# The rendering benchmark: a battle frame against two reference scenes of the same size (a lit surface
# of 8,192 triangles, 20 objects, two text textures), the game's own plain scene and an independent one
# drawn with plain GL calls, all at 1280 x 720 in the same run, on Mesa's software renderer with 4
# threads under SDL's offscreen driver, every frame waited for with glFinish.
# Usage: scripts/bench-render.sh [FRAMES] [SCENES...]   (default 300 frames of scenes 1 2 3)
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-300}"
shift || true
scenes=("$@")
[ ${#scenes[@]} -gt 0 ] || scenes=(1 2 3)
# BROADSIDE_BIN names an already built executable to use instead of building build/release.
exe="${BROADSIDE_BIN:-}"
if [ -z "$exe" ]; then
    if [ ! -x build/release/app/broadside ]; then
        scripts/setup.sh
        cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBROADSIDE_TESTS=OFF -DBROADSIDE_BENCH=OFF >/dev/null
    fi
    cmake --build build/release --target broadside >/dev/null
    exe=build/release/app/broadside
fi
for scene in "${scenes[@]}"; do
    line=$(LP_NUM_THREADS=4 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
        "$exe" --profile :memory: --seed 1 --scene "$scene" --bench-frames "$frames" 2>/dev/null | tail -n 1)
    echo "$line"
    ratio=$(sed -n 's/.*"ratio":\([0-9.]*\).*/\1/p' <<<"$line")
    lit=$(sed -n 's/.*"lit_ratio":\([0-9.]*\).*/\1/p' <<<"$line")
    echo "scene $scene: frame / plain reference = $ratio (target 1.2 at most), / independent lit reference = $lit (target 1.5)"
done
