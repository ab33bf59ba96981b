#!/usr/bin/env bash
# Regenerates the screenshots in docs/screenshots/ (one PNG per scene, 1280 x 720) from the current
# build, under Xvfb when it is installed (else SDL's offscreen driver, which gives the same pixels).
# Usage: scripts/screenshots.sh [OUTDIR]   (default docs/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/screenshots}"
mkdir -p "$out"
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
export SDL_AUDIODRIVER=dummy
# Frames per scene: enough for the camera to settle and the ships to get under way (1/60 s each).
declare -A frames=([firstScene]=120 [Menu]=120 [0]=240 [1]=900 [2]=900 [3]=900 [Reward]=120)
for scene in firstScene Menu 0 1 2 3 Reward; do
    args=(--profile :memory: --seed 7 --scene "$scene" --screenshot "$out/$scene.png" --frames "${frames[$scene]}")
    if command -v xvfb-run >/dev/null; then
        xvfb-run -a -s "-screen 0 1280x720x24" "$exe" "${args[@]}"
    else
        SDL_VIDEODRIVER=offscreen "$exe" "${args[@]}"
    fi
    echo "$out/$scene.png"
done
# The translated screens: the hangar, a battle (its HUD) and the result screen in Russian and Arabic.
for lang in ru ar; do
    for scene in Menu 1 Reward; do
        args=(--profile :memory: --seed 7 --lang "$lang" --scene "$scene" --screenshot "$out/$scene-$lang.png"
              --frames "${frames[$scene]}")
        if command -v xvfb-run >/dev/null; then
            xvfb-run -a -s "-screen 0 1280x720x24" "$exe" "${args[@]}"
        else
            SDL_VIDEODRIVER=offscreen "$exe" "${args[@]}"
        fi
        echo "$out/$scene-$lang.png"
    done
done
