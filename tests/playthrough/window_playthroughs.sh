#!/usr/bin/env bash
# The play-through cases of test_playthrough (script, options) played in the real window, each in
# its own Xvfb screen with X events through xdotool (scripts/window_play.sh, the game in lockstep
# with the script), and each window trace compared with the headless run of the same case: they
# must be the same, event for event, and the completion sound must play in the window exactly
# when it plays headless. The headless test checks what the trace must hold; this one that the
# window gets there too.
#   window_playthroughs.sh BUILD_DIR [--all | CASE...] [--jobs N] [--table FILE] [--keep DIR] [--real-time]
# Without cases, a few that cover a care activity, a menu's drags and the timed arcade games;
# --all plays every case. --table writes a Markdown table of the results, --keep keeps each
# case's traces, output and screenshots, --real-time plays 60 frames a second (else as fast as
# the window draws). Exit code 0 all passed, 1 a case failed, 77 no Xvfb or xdotool.
set -uo pipefail

build=${1:?usage: window_playthroughs.sh BUILD_DIR [--all | CASE...] [--jobs N] [--table FILE] [--keep DIR] [--real-time]}
shift
build=$(cd "$build" && pwd) || exit 1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
program=$build/florimbo
lister=$build/tests/test_playthrough

subset=(swing_character_2 loading_screen_after_bath vines_lost_then_won snakes_thrown_in_then_drowned)
chosen=()
all=no
jobs=$(($(nproc) / 4))
table=
keep=
fast=1
while [ $# -gt 0 ]; do
    case "$1" in
        --all) all=yes ;;
        --jobs)
            jobs=$2
            shift
            ;;
        --table)
            table=$2
            shift
            ;;
        --keep)
            keep=$2
            shift
            ;;
        --real-time) fast=0 ;;
        -*)
            echo "window_playthroughs: unknown option $1" >&2
            exit 2
            ;;
        *) chosen+=("$1") ;;
    esac
    shift
done
[ "$jobs" -ge 1 ] 2>/dev/null || jobs=1
[ "$jobs" -le 4 ] || jobs=4

for tool in Xvfb xdotool python3; do
    command -v $tool >/dev/null || {
        echo "SKIP: $tool is missing (scripts/deps.sh)"
        exit 77
    }
done
[ -x "$program" ] && [ -x "$lister" ] || {
    echo "window_playthroughs: build $program and $lister first" >&2
    exit 1
}

# The cases as the headless test lists them: "NAME  # GetParam() = SCRIPT OPTIONS".
declare -A case_line
names=()
while read -r name script opts; do
    case_line[$name]="$script $opts"
    names+=("$name")
done < <("$lister" --gtest_list_tests | sed -n 's/^  PlaysToItsEnd\/\([^ ]*\)  # GetParam() = \(.*\)$/\1 \2/p')
[ ${#names[@]} -gt 0 ] || {
    echo "window_playthroughs: $lister lists no play-through case" >&2
    exit 1
}
if [ $all = yes ]; then
    chosen=("${names[@]}")
elif [ ${#chosen[@]} -eq 0 ]; then
    chosen=("${subset[@]}")
fi
for name in "${chosen[@]}"; do
    [ -n "${case_line[$name]:-}" ] || {
        echo "window_playthroughs: no case $name (cases: ${names[*]})" >&2
        exit 2
    }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
completion='"ev":"sound","op":"play","file":"Level Complete particle.mp3"'

# Plays one case headless (in DIR/headless) and in the window (in DIR/window), each writing its
# screenshots there; writes DIR/result as "ok|FAIL completed-in-window same-trace seconds" and
# DIR/why.
play() { # NAME
    local name=$1 dir=$work/$1 script opts start rc headless_done window_done same verdict
    read -r script opts <<<"${case_line[$name]}"
    mkdir -p "$dir/headless" "$dir/window"
    start=$(date +%s)
    # shellcheck disable=SC2086  # the options are words
    (cd "$dir/headless" && env -u DISPLAY -u WAYLAND_DISPLAY "$program" --headless --mute --data-dir data \
        --trace trace.jsonl --script "$source_dir/tests/playthrough/scripts/$script" $opts >out.txt 2>&1 </dev/null)
    rc=$?
    if [ $rc -ne 0 ]; then
        echo "FAIL no - $(($(date +%s) - start))" >"$dir/result"
        echo "the headless run failed (exit code $rc)" >"$dir/why"
        return
    fi
    # Under AddressSanitizer the window's X, D-Bus and OpenGL libraries keep allocations past the
    # end that are not ours; leaks of the game are checked by the headless runs of the same cases.
    # shellcheck disable=SC2086
    (cd "$dir/window" && env -u DISPLAY -u WAYLAND_DISPLAY FLORIMBO="$program" WINDOW_PLAY_TRACE=trace.jsonl \
        WINDOW_PLAY_FAST=$fast ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        "$source_dir/scripts/window_play.sh" "$source_dir/tests/playthrough/scripts/$script" $opts --mute >out.txt 2>&1 </dev/null)
    rc=$?
    headless_done=no
    grep -qF "$completion" "$dir/headless/trace.jsonl" && headless_done=yes
    window_done=no
    grep -qF "$completion" "$dir/window/trace.jsonl" 2>/dev/null && window_done=yes
    same=no
    cmp -s "$dir/headless/trace.jsonl" "$dir/window/trace.jsonl" && same=yes
    verdict=ok
    : >"$dir/why"
    if [ $rc -gt 1 ]; then
        verdict=FAIL
        echo "the window run failed (window_play exit code $rc)" >>"$dir/why"
    fi
    if [ $same = no ]; then
        verdict=FAIL
        echo "the window trace differs from the headless one:" >>"$dir/why"
        diff "$dir/headless/trace.jsonl" "$dir/window/trace.jsonl" | head -n 12 >>"$dir/why"
    fi
    if [ $window_done != $headless_done ]; then
        verdict=FAIL
        echo "completion sound: headless $headless_done, window $window_done" >>"$dir/why"
    fi
    # A case whose activity has no completion (it ends otherwise) shows as "-".
    [ $headless_done = no ] && [ $window_done = no ] && window_done=-
    echo "$verdict $window_done $same $(($(date +%s) - start))" >"$dir/result"
}

for name in "${chosen[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    (play "$name") &
done
wait

failures=0
rows=()
for name in "${chosen[@]}"; do
    read -r verdict done same seconds <"$work/$name/result" || verdict=FAIL
    read -r script opts <<<"${case_line[$name]}"
    activity=$(sed -n 's/.*--start \([^ ]*\).*/\1/p' <<<"$opts")
    character=$(sed -n 's/.*--character \([^ ]*\).*/\1/p' <<<"$opts")
    rows+=("| $name | ${script%.script} | ${activity:-plain start} | ${character:--} | $done | $same | ${seconds:-?} |")
    if [ "$verdict" = ok ]; then
        echo "ok   $name (completed in the window: $done, ${seconds} s)"
    else
        failures=$((failures + 1))
        echo "FAIL $name"
        sed 's/^/     /' "$work/$name/why"
        tail -n 15 "$work/$name/window/out.txt" 2>/dev/null | sed 's/^/     | /'
    fi
done
if [ -n "$table" ]; then
    {
        echo "| case | script | first screen | character | completed in the window | same trace as headless | wall s |"
        echo "| --- | --- | --- | --- | --- | --- | --- |"
        printf '%s\n' "${rows[@]}"
    } >"$table"
fi
if [ -n "$keep" ]; then
    mkdir -p "$keep"
    cp -r "$work"/. "$keep"/
fi
echo "$((${#chosen[@]} - failures)) passed, $failures failed"
[ $failures -eq 0 ]
