#!/usr/bin/env bash
# Writes scripts/snakes_playthrough.script for a fixed seed. The snake game logs each turn's draws
# ("snakes: turn 2 yellow 5 black 1"); the next turn's draws depend on the snake the hero stands
# on, so the script is written a turn at a time, running the program on what is written so far.
# Game 1: three turns on the yellow snake, then the black one (a fall); Replay; game 2: no tap
# (drowning); More, then Next to the level list.
#   scripts/make_snakes_playthrough.sh [PROGRAM [SEED]]   (default build/ci/florimbo, seed 10)
# Inside a longer road: PLAY_PREFIX=FILE (the road so far; the game comes in the frame after it),
# PLAY_ARGS (the program's options instead of --start View10 --seed SEED) and
# PLAY_OUT=FILE (the taps alone are written there, without the header).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../build/ci/florimbo}")
seed=${2:-10}
out=${PLAY_OUT:-$here/snakes_playthrough.script}
read -r -a run_args <<<"${PLAY_ARGS:---start View10 --seed $seed}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Risen snakes, by number: x and landing y (the risen snake's centre is 255 below it).
xs=(125 450 285 620 125 450 285 620 125 450)
tags=(945 945 855 855 705 705 615 615 455 455)

# Screen design points: the layer is scaled by 0.8 in height and lifted to y 100, so a layer
# point (x, y) is the screen point (x, 100 + 0.8 y). The popup's Replay, More and Next sit at
# layer (323, 432), (393, 502) and (463, 432).
screen() { awk -v x="$1" -v y="$2" 'BEGIN { printf "%g %g", x, 100 + 0.8 * y }'; }
replay="tap $(screen 323 432)"
more="tap $(screen 393 502)"
next="tap $(screen 463 432)"

# The middle of risen snake $1.
on_snake() { screen "${xs[$1]}" $((tags[$1] - 255)); }
# A point on risen snake $1 outside risen snake $2 (the yellow one wins where they overlap).
on_snake_only() {
    awk -v bx="${xs[$1]}" -v by=$((tags[$1] - 255)) -v yx="${xs[$2]}" -v yy=$((tags[$2] - 255)) 'BEGIN {
        # The snake picture is 300 x 430 at scale 0.7.
        split("0 0  0 120  0 -120  90 0  -90 0  90 120  -90 120  90 -120  -90 -120", d, " +")
        for (i = 1; i < 18; i += 2) {
            x = bx + d[i]; y = by + d[i + 1]
            if (x < yx - 110 || x > yx + 110 || y < yy - 155 || y > yy + 155) {
                printf "%g %g", x, 100 + 0.8 * y; exit
            }
        }
        exit 1
    }'
}

# "yellow black" of turn $2 while the program plays the script in $1.
draws() {
    cat ${PLAY_PREFIX:+"$PLAY_PREFIX"} "$1" >"$work/run.script"
    (cd "$work" && rm -rf data && "$program" --headless --mute "${run_args[@]}" --data-dir "$work/data" \
        --script "$work/run.script" 2>&1 >/dev/null) |
        sed -n "s|^D/florimbo: snakes: turn $2 yellow \([0-9]*\) black \([0-9]*\)$|\1 \2|p" | head -n 1
}

# Turn 1 starts 8 s after the game is built; a tap lands 1.25 s into a turn (the window is 1 to
# 1.5 s), and the next turn starts 2 s after the tap (a tap takes a frame for its release).
script="# Game 1: the instruction popup, then the turns.
wait 2
screenshot snakes_01_instruction.png
wait 7.25"
for turn in 1 2 3 4; do
    printf '%s\nwait 0.1\n' "$script" >"$work/partial.script"
    read -r yellow black <<<"$(draws "$work/partial.script" "$turn")"
    [[ -n ${yellow:-} && -n ${black:-} ]] || { echo "turn $turn was not logged" >&2; exit 1; }
    if ((turn < 4)); then
        script+="
# Turn $turn: yellow $yellow, black $black: onto the yellow one.
tap $(on_snake "$yellow")"
        if ((turn == 1)); then
            script+="
wait 0.5
screenshot snakes_02_jump_on_yellow.png
wait 2.7167"
        else
            script+="
wait 3.2167"
        fi
    else
        script+="
# Turn $turn: yellow $yellow, black $black: onto the black one.
screenshot snakes_03_turn_$turn.png
tap $(on_snake_only "$black" "$yellow")
wait 1.3
screenshot snakes_04_thrown_in.png
wait 1.5
screenshot snakes_05_result_popup.png
$replay
# Game 2: the instruction again, and no tap: the hero drowns.
wait 2
screenshot snakes_06_instruction_again.png
wait 7.25
screenshot snakes_07_turn_1.png
wait 0.75
screenshot snakes_08_drowning.png
wait 2
screenshot snakes_09_result_popup.png
$more
wait 0.5
$next
wait 1
screenshot snakes_10_level_list.png"
    fi
done

{
    if [[ -z ${PLAY_OUT:-} ]]; then
    echo "# Snake jumping for seed $seed, with plain taps:"
    echo "#   florimbo --headless --start View10 --level 10 --seed $seed --script scripts/snakes_playthrough.script"
    echo "# Written by scripts/make_snakes_playthrough.sh from the turns the game logs; a change to the"
    echo "# game's random draws needs the script written again."
    echo "# Layer point (x, y) = screen point (x, 100 + 0.8 y); a risen snake's middle is 255 below"
    echo "# its landing height. Replay $replay, More $more, Next $next on the popup."
    fi
    echo "$script"
} >"$out"
echo "wrote $out"
