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
show() { # SCREEN ARGS...: the game with ARGS, on an Xvfb screen of SCREEN pixels (else offscreen)
    local screen="$1"
    shift
    if command -v xvfb-run >/dev/null; then
        xvfb-run -a -s "-screen 0 ${screen}x24" "$exe" "$@"
    else
        SDL_VIDEODRIVER=offscreen "$exe" "$@"
    fi
}
# Frames per scene: enough for the camera to settle and the ships to get under way (1/60 s each).
declare -A frames=([firstScene]=120 [Menu]=120 [0]=240 [1]=900 [2]=900 [3]=900 [Reward]=120)
for scene in firstScene Menu 0 1 2 3 Reward; do
    args=(--profile :memory: --seed 7 --scene "$scene" --screenshot "$out/$scene.png" --frames "${frames[$scene]}")
    show 1280x720 "${args[@]}"
    echo "$out/$scene.png"
done
# Other window shapes: 4:3, a phone held upright and ultra-wide, for the hangar, a battle and the result.
for size in 1280x960 720x1280 2560x1080; do
    for scene in Menu 1 Reward; do
        file="$out/$scene-$size.png"
        args=(--profile :memory: --seed 7 --scene "$scene" --windowed "$size" --screenshot "$file" --frames "${frames[$scene]}")
        show 2560x1440 "${args[@]}"
        echo "$file"
    done
done
# The translated screens in Russian and Arabic: the hangar with its upgrade window open, a battle
# with the level-up panel, and the result screen of a lost battle. --before sets each screen up
# through console lines, as a driver would.
shot() { # NAME LANG SCENE FRAMES [CONSOLE LINE...]
    local name="$1" lang="$2" scene="$3" n="$4"
    shift 4
    local args=(--profile :memory: --seed 7 --lang "$lang" --scene "$scene" --screenshot "$out/$name-$lang.png" --frames "$n")
    for line in "$@"; do args+=(--before "$line"); done
    show 1280x720 "${args[@]}"
    echo "$out/$name-$lang.png"
}
# The pause menu over a battle (Esc in a window), and the result screen of a match left through it.
for lang in en ru; do
    shot pause "$lang" 1 10 "frames 600" "key escape" "frames 2"
done
shot Reward-left en Reward 120 "kv set place 6" "kv set kills 1" "kv set leftMatch 1" "kv set matchSeconds 42"
for lang in ru ar; do
    shot Menu-upgrade "$lang" Menu 30 "kv set Gold 5000" "frames 60" "press b_ships" "frames 40" "press s_damage" "frames 5"
    shot levelup "$lang" 1 30 "frames 120" "call GameManager.GameManager.GetExp 100000"
    shot Reward "$lang" Reward 120 "kv set place 3" "kv set kills 2"
    # The shops' explanations: a hull for sale with its stats and badges, the captain shop's note,
    # and the hangar tutorial's upgrade hint beside the hit-point row.
    shot Menu-hullPreview "$lang" Menu 30 "kv set Gold 5000" "frames 60" "press b_ships" "frames 5" "press Ship3" "frames 5"
    shot Menu-captains "$lang" Menu 30 "frames 60" "press b_capitan" "frames 5" "press Capitan3" "frames 5"
    shot Menu-tutorial "$lang" Menu 30 "kv set TutorMenu 0" "kv set StartCounts 1" "load Menu" "frames 30" "press b_ships" "frames 5"
done
# The battle's guidance: the player's ship outside a shrunk zone (the pointer toward safety, the zone
# warning at its first damage, the small map with the zone's next circle), the rivals scattered out of
# sight (their markers at the edge), and one rival on the player's ship (the two name plates stacked).
# The rivals' names (quoted, as the console takes them) come from a headless run of the same start:
# same seed, same scene, same console lines, so the same names are drawn.
rivals() {
    printf 'kv sets Nickname Drake\nframes 3\nlist Player\nquit\n' |
        "$exe" --profile :memory: --seed 7 --headless --console --scene 1 2>/dev/null |
        grep -o '"value":\[[^]]*\]' | tail -1 | sed 's/^"value":\[//; s/\]$//; s/","/"\n"/g' | grep -vx '"Drake"'
}
guidance() { # SIZE
    local size="$1" file="$out/guidance-$1.png"
    local args=(--profile :memory: --seed 7 --scene 1 --windowed "$size" --screenshot "$file" --frames 2
        --before "kv sets Nickname Drake" --before "frames 3"
        --before "set Drake.Controll.maxHp 100000" --before "set Drake.Controll.curHp 100000"
        --before "set GameManager.GameManager.zoneRadial 40" --before "set Drake.position [48,0,26]")
    local i=0 ship
    while IFS= read -r ship; do
        if [ "$i" -eq 0 ]; then args+=(--before "set $ship.position [48.5,0,26.5]")
        else args+=(--before "set $ship.position [$((i * 67 % 260 - 130)),0,$((i * 101 % 260 - 130))]"); fi
        i=$((i + 1))
    done < <(rivals)
    args+=(--before "frames 75")
    show 2560x1440 "${args[@]}"
    echo "$file"
}
for size in 1280x720 720x1280; do guidance "$size"; done
# Combat you can read, and the tutorial's step 2. The hangar names the captain "Ahab"; with seed 7 the
# battle's first bots are "Templar" and "Golem". Cannon balls are laid where they hit: the player's
# sink Templar (kill banner, gold numbers), Golem's hits the player (a red number, the hull's flash).
moment() { # NAME SIZE SCENE FRAMES [CONSOLE LINE...]
    local name="$1" size="$2" scene="$3" n="$4"
    shift 4
    local args=(--profile :memory: --seed 7 --scene "$scene" --windowed "$size" --screenshot "$out/$name.png" --frames "$n")
    for line in "$@"; do args+=(--before "$line"); done
    show 2560x1440 "${args[@]}"
    echo "$out/$name.png"
}
ball() { # X Z DAMAGE SHOOTER: console lines laying a still cannon ball fired by SHOOTER
    printf '%s\n' "spawn CannonBall [$1,1,$2]" "set CannonBall.Bullet.Damage $3" "set CannonBall.Bullet.speed 0" \
        "set CannonBall.name \"$4\""
}
mapfile -t balls < <(ball -39 44 500 Ahab; ball -60 45 23 Ahab; ball -49.5 49.5 14 Golem)
moment feedback-hits 1280x720 Menu 8 "kv sets Nickname Ahab" "load 1" "frames 30" \
    "set Templar.position [-39,0,44]" "set Golem.position [-60,0,45]" "frames 1" "${balls[@]}"
moment feedback-sunk 1280x720 Menu 100 "kv sets Nickname Ahab" "load 1" "frames 30" \
    "set Ahab.Controll.curHp 10" "set Ahab.position [-75,0,75]"
for size in 1280x720 720x1280; do
    moment "tutorial-step2-$size" "$size" 0 30 "frames 60" "axis Vertical 1" "frames 2" "axis Vertical 0"
done
