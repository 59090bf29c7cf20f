#!/usr/bin/env bash
# A few play-through scripts played in the real window (in Xvfb, with X events through xdotool) by
# scripts/window_play.sh, and their traces read back: the program stops cleanly, every file loads,
# the activity's screen runs and its completion sound plays.
#   window_playthroughs.sh BUILD_DIR
# The scripts are the shortest of those whose taps do not hang on exact frame times; the window's
# clock is the wall clock, so the frame-exact games are left to the headless play-throughs.
set -uo pipefail

build=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
for tool in xvfb-run xdotool python3; do
    command -v $tool >/dev/null || {
        echo "SKIP: $tool is missing (scripts/deps.sh)"
        exit 77
    }
done

# name | script under scripts/ | options | sounds that must have played | scene change that must come
cases=(
    "swing_character_2|swing_playthrough.script|--start View4 --character 2 --seed 2|Level Complete particle.mp3|run View4"
    "makeup_character_1|makeup_playthrough.script|--start View2 --character 1 --seed 1|Level Complete particle.mp3|run View2"
    "garden_character_3|garden_playthrough.script|--start View5 --character 3 --seed 3|V5FluteSnd.mp3,Level Complete particle.mp3|run View5"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
for c in "${cases[@]}"; do
    IFS='|' read -r name script opts sounds scene <<<"$c"
    dir=$work/$name
    mkdir -p "$dir"
    # shellcheck disable=SC2086  # the options are words
    (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY FLORIMBO="$build/florimbo" WINDOW_PLAY_TRACE=trace.jsonl \
        "$source_dir/scripts/window_play.sh" "$source_dir/scripts/$script" $opts --mute >out.txt 2>&1)
    rc=$?
    problems=$(python3 - "$dir/trace.jsonl" "$sounds" "$scene" <<'EOF'
import json, sys
trace, sounds, scene = sys.argv[1], sys.argv[2].split(","), sys.argv[3]
events = [json.loads(l) for l in open(trace) if l.strip()]
played = {e.get("file") for e in events if e.get("ev") == "sound" and e.get("op") == "play"}
for s in sounds:
    if s not in played:
        print(f"never played: {s}")
scenes = [f"{e.get('op')} {e.get('name')}" for e in events if e.get("ev") == "scene"]
if scene not in scenes:
    print(f"no scene change '{scene}' in {scenes}")
for e in events:
    if e.get("ev") == "asset-error":
        print(f"missing or unreadable: {e.get('file')}")
EOF
    )
    if [ $rc -eq 0 ] && [ -z "$problems" ]; then
        echo "ok   $name"
    else
        failures=$((failures + 1))
        echo "FAIL $name (window_play exit code $rc)"
        [ -n "$problems" ] && echo "$problems"
        sed 's/^/     /' "$dir/out.txt"
    fi
done
[ $failures -eq 0 ]
