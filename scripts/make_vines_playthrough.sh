#!/usr/bin/env bash
# Writes scripts/vines_playthrough.script for a fixed seed. The vine game logs each layout as it
# is built ("vines: ||.|..."); this reads the layouts from the program itself and writes plain taps
# that match them: a fall into the first gap, Replay, then a win over the new layout.
#   scripts/make_vines_playthrough.sh [PROGRAM [SEED]]   (default build/ci/florimbo, seed 8)
# Inside a longer road: PLAY_PREFIX=FILE (the road so far; the game comes in the frame after it),
# PLAY_ARGS (the program's options instead of --start View8 --seed SEED) and PLAY_OUT=FILE (the
# taps alone are written there, without the header).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../build/ci/florimbo}")
seed=${2:-8}
out=${PLAY_OUT:-$here/vines_playthrough.script}
read -r -a run_args <<<"${PLAY_ARGS:---start View8 --seed $seed}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Screen design points: the layer is scaled by 0.8 in height and lifted to y 100, so a layer
# point (x, y) is the screen point (x, 100 + 0.8 y).
single="tap 100 100"
double="tap 250 100"
replay="tap 323 445.6"
next_header="tap 700 964"

# The layouts the program logs while it plays the script in $1 (after the prefix), one a line.
layouts() {
    cat ${PLAY_PREFIX:+"$PLAY_PREFIX"} "$1" >"$work/run.script"
    (cd "$work" && rm -rf data && "$program" --headless --mute "${run_args[@]}" --data-dir "$work/data" \
        --script "$work/run.script" 2>&1 >/dev/null) | sed -n 's|^D/florimbo: vines: ||p'
}

# Jumps along a layout from vine 0 to the last vine, 1x onto a vine, 2x over a gap, with a
# screenshot in the middle of the first jump of each kind.
play_to_end() {
    local layout=$1 i=0 shot_single=1 shot_double=1
    while ((i < 30)); do
        if [[ ${layout:i+1:1} == "|" ]]; then
            echo "$single"
            if ((shot_single)); then
                echo "wait 0.25"
                echo "screenshot vines_5_single_jump.png"
                echo "wait 0.35"
                shot_single=0
            else
                echo "wait 0.6"
            fi
            i=$((i + 1))
        else
            echo "# vine $((i + 1)) is missing: over it"
            echo "$double"
            if ((shot_double)); then
                echo "wait 0.5"
                echo "screenshot vines_6_double_jump.png"
                echo "wait 0.6"
                shot_double=0
            else
                echo "wait 1.1"
            fi
            i=$((i + 2))
        fi
    done
}

printf 'wait 0.1\n' >"$work/probe.script"
first=$(layouts "$work/probe.script" | head -n 1)
[[ ${#first} == 31 ]] || { echo "no layout logged by $program" >&2; exit 1; }

# Part one: to the vine before the first gap, then 1x into it.
before_gap=${first%%.*}
gap=$((${#before_gap} + 1))
fall=$(
    echo "# Game 1, layout $first: a fall into the first gap (vine $((gap - 1)))."
    echo "wait 2"
    echo "screenshot vines_1_instruction.png"
    echo "wait 6.2"
    for ((k = 0; k < gap - 2; ++k)); do
        echo "$single"
        echo "wait 0.6"
    done
    echo "$single"
    echo "wait 0.9"
    echo "screenshot vines_2_falling.png"
    echo "wait 1.3"
    echo "screenshot vines_3_failed_popup.png"
    echo "$replay"
)
printf '%s\nwait 0.5\n' "$fall" >"$work/part1.script"
second=$(layouts "$work/part1.script" | sed -n 2p)
[[ ${#second} == 31 ]] || { echo "no second layout after Replay" >&2; exit 1; }

{
    if [[ -z ${PLAY_OUT:-} ]]; then
    echo "# Vine jumping for seed $seed, lost once and then won, with plain taps:"
    echo "#   florimbo --headless --start View8 --seed $seed --script scripts/vines_playthrough.script"
    echo "# Written by scripts/make_vines_playthrough.sh from the layouts the game logs; a change to the"
    echo "# game's random draws needs the script written again."
    echo "# Layer point (x, y) = screen point (x, 100 + 0.8 y): 1x at (100, 100), 2x at (250, 100),"
    echo "# Replay on the popup at (323, 445.6), the header Next at (700, 964)."
    fi
    echo "$fall"
    echo "# Game 2, layout $second: the instruction again, then every vine to the friend."
    echo "wait 2"
    echo "screenshot vines_4_instruction_again.png"
    echo "wait 6.2"
    play_to_end "$second"
    echo "# The last vine: down to the friend."
    echo "$single"
    echo "wait 0.5"
    echo "screenshot vines_7_to_the_friend.png"
    echo "wait 1.2"
    echo "screenshot vines_8_celebration.png"
    echo "wait 4"
    echo "screenshot vines_9_next.png"
    echo "$next_header"
    echo "wait 1"
} >"$out"
echo "wrote $out (layouts $first, $second)"
