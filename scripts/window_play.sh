#!/usr/bin/env bash
# Plays a runner script in the real window: the program runs with a window (in its own Xvfb
# screen when there is no display) and every script line becomes X events through xdotool.
#   scripts/window_play.sh SCRIPT [florimbo options...]
# The game runs with --lockstep: in fixed 1/60 s frames, each granted by this tool, so every event
# reaches the game in the frame the headless runner would give it, however busy the machine is.
# `wait` lets its frames run; `tap`, `press`, `move`, `release` and `drag` press, move and lift
# the mouse on the window pixel of the design point, a frame apart as the runner spaces them;
# `key back` is Escape; `background` minimises the window (unmaps it when no window manager
# does) and `foreground` brings it back; `screenshot FILE` grabs the window with ImageMagick's
# import; `dump` is skipped; `relaunch` is refused. `--seconds S` runs S more seconds after the
# script. The window is 768x1024 pixels (1024x768 with --landscape) unless --size is given, so a
# design point is a pixel. At the end the program is stopped and the trace's scene changes and
# the completion sound are reported.
# Exit code: 0 the completion sound played, 1 it did not, 2 bad usage or script, 3 the program or
# its window failed.
# Environment: FLORIMBO (the program, default build/ci/florimbo), WINDOW_PLAY_TRACE (the trace,
# default window_play_trace.jsonl), WINDOW_PLAY_XVFB=1 (always in a fresh Xvfb screen),
# WINDOW_PLAY_FAST=1 (frames as fast as they draw, not 60 a second).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
trap '' PIPE
completion="Level Complete particle.mp3"

usage() {
    sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}
[ $# -ge 1 ] || usage
case "$1" in -h | --help) usage ;; esac

command -v xdotool >/dev/null || {
    echo "window_play: xdotool is missing (scripts/deps.sh)" >&2
    exit 3
}

script=$1
shift
[ -r "$script" ] || {
    echo "window_play: cannot read the script $script" >&2
    exit 2
}
program=${FLORIMBO:-$here/../build/ci/florimbo}
[ -x "$program" ] || {
    echo "window_play: no program at $program (build it, or set FLORIMBO)" >&2
    exit 3
}
trace=${WINDOW_PLAY_TRACE:-window_play_trace.jsonl}

# The program's options, less those this tool handles itself.
args=()
after=0
data_dir_given=no
size_given=no
landscape=no
while [ $# -gt 0 ]; do
    case "$1" in
        --headless | --script | --lockstep | --fast | --record)
            echo "window_play: $1 is this tool's to give or would not play the window; leave it out" >&2
            exit 2
            ;;
        --seconds)
            [ $# -ge 2 ] || usage
            after=$2 # in the window --seconds stops the game clock, not time after the script
            shift 2
            continue
            ;;
        --trace)
            [ $# -ge 2 ] || usage
            trace=$2
            shift 2
            continue
            ;;
        --data-dir) data_dir_given=yes ;;
        --size) size_given=yes ;;
        --landscape) landscape=yes ;;
    esac
    args+=("$1")
    shift
done
if [ $size_given = no ]; then
    if [ $landscape = yes ]; then args+=(--size 1024x768); else args+=(--size 768x1024); fi
fi
[ "${WINDOW_PLAY_FAST:-}" = 1 ] && args+=(--fast)

work=$(mktemp -d)
pid=
xvfb=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    if [ -n "$xvfb" ]; then
        kill -TERM "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Without a display (or when asked), a fresh Xvfb screen of a known size: it picks a free display
# number itself and writes it once it takes clients, so runs side by side never share a pointer.
if [ -z "${DISPLAY:-}" ] || [ "${WINDOW_PLAY_XVFB:-}" = 1 ]; then
    command -v Xvfb >/dev/null || {
        echo "window_play: no display and no Xvfb (scripts/deps.sh)" >&2
        exit 3
    }
    Xvfb -displayfd 5 -screen 0 1280x1100x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.txt" &
    xvfb=$!
    for _ in $(seq 200); do
        [ -s "$work/display" ] || ! kill -0 "$xvfb" 2>/dev/null && break
        sleep 0.05
    done
    [ -s "$work/display" ] || {
        echo "window_play: Xvfb did not start" >&2
        tail -n 5 "$work/xvfb.txt" >&2
        exit 3
    }
    export DISPLAY=":$(head -n 1 "$work/display")"
    unset WAYLAND_DISPLAY
fi
# A run starts from a fresh save, as the headless play-throughs do, unless a data folder is given.
[ $data_dir_given = yes ] || args+=(--data-dir "$work/data")

# The script as a timeline of X actions, "FRAME ACTION ARGS", in the headless runner's frames:
# a wait is its whole frames (none in the background, where the game's clock stands still), a
# touch line one frame, a tap and key back two, a drag its moves and two. Input in the background
# is dropped, as the runner drops it. Points become window pixels once the geometry is known.
timeline() { # SCALE_X SCALE_Y ORIGIN_X ORIGIN_Y WIDTH HEIGHT DESIGN_HEIGHT
    awk -v sx="$1" -v sy="$2" -v ox="$3" -v oy="$4" -v ww="$5" -v wh="$6" -v dh="$7" '
        function px(x) { x = int(x * sx + 0.5); return ox + (x < 0 ? 0 : x >= ww ? ww - 1 : x) }
        function py(y) { y = int((dh - y) * sy + 0.5); return oy + (y < 0 ? 0 : y >= wh ? wh - 1 : y) }
        function at(df, what) { printf "%d %s\n", f + df, what }
        function bad(why) { printf "window_play: %s line %d: %s (\"%s\")\n", FILENAME, FNR, why, $0 > "/dev/stderr"; failed = 1; exit 2 }
        function num(s) { return s ~ /^[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?$/ }
        function point(i) { if (!num($i) || !num($(i + 1))) bad("expected numbers"); return px($i) " " py($(i + 1)) }
        function input() { if (bg) { printf "window_play: line %d: no input reaches the game in the background; line ignored\n", FNR > "/dev/stderr"; return 0 } return 1 }
        # Whole frames of a wait, a thousandth of a frame spared, as the runner counts them.
        function frames(s,   x, n) { x = s / F - 1e-3; n = int(x); return n < x ? n + 1 : n }
        BEGIN { F = 1 / 60; f = 0 }
        { sub(/#.*/, "") }
        NF == 0 { next }
        $1 == "wait" { if (NF != 2 || !num($2) || $2 < 0) bad("expected wait SECONDS"); if (!bg) f += frames($2); next }
        $1 == "tap" { if (NF != 3) bad("expected tap X Y"); p = point(2); if (input()) { at(0, "down " p); at(1, "up " p); f += 2 }; next }
        $1 == "press" { if (NF != 3) bad("expected press X Y"); p = point(2); if (input()) { at(0, "down " p); f += 1 }; next }
        $1 == "move" { if (NF != 3) bad("expected move X Y"); p = point(2); if (input()) { at(0, "move " p); f += 1 }; next }
        $1 == "release" { if (NF != 3) bad("expected release X Y"); p = point(2); if (input()) { at(0, "up " p); f += 1 }; next }
        $1 == "drag" {
            if (NF != 6 || !num($6) || $6 < 0) bad("expected drag X1 Y1 X2 Y2 SECONDS")
            point(2); point(4)
            if (!input()) next
            n = int($6 / F + 0.5); if (n < 1) n = 1
            at(0, "down " px($2) " " py($3))
            for (i = 1; i <= n; ++i) at(i, "move " px($2 + ($4 - $2) * i / n) " " py($3 + ($5 - $3) * i / n))
            at(n + 1, "up " px($4) " " py($5))
            f += n + 2
            next
        }
        $1 == "key" { if (NF != 2 || $2 != "back") bad("expected key back"); if (input()) { at(0, "keydown"); at(1, "keyup"); f += 2 }; next }
        $1 == "background" { if (NF != 1) bad("takes no arguments"); if (!bg) at(0, "background"); bg = 1; next }
        $1 == "foreground" { if (NF != 1) bad("takes no arguments"); if (bg) at(0, "foreground"); bg = 0; next }
        $1 == "screenshot" { if (NF != 2) bad("expected screenshot FILE.png"); at(0, "screenshot " $2); next }
        $1 == "dump" { if (NF != 2) bad("expected dump FILE.json"); next }
        $1 == "relaunch" { bad("relaunch restarts the game inside the headless runner; a window has no such thing") }
        { bad("unknown command " $1) }
        END { if (!failed) { if (!bg) f += frames(after); at(0, "end") } }
    ' after="$after" "$script"
}
# A bad line stops the run before the program starts, as it does in the runner.
timeline 1 1 0 0 768 1024 1024 >/dev/null || exit 2

: >"$trace"
coproc GAME { exec "$program" --lockstep --trace "$trace" "${args[@]}" 2>"$work/stderr.txt"; }
pid=$GAME_PID
to_game=${GAME[1]}
from_game=${GAME[0]}

fail() {
    echo "window_play: $1" >&2
    tail -n 20 "$work/stderr.txt" >&2
    exit 3
}
# The frame the game waits at and the input it has taken, from its reports "frame F input I".
at_frame=-1
taken=0
ended=no
# Waits until the game waits at FRAME with at least INPUTS taken, giving up after SECONDS;
# fails when the program has ended (as a game may end itself: Back on the title screen).
await() { # FRAME INPUTS SECONDS
    local word1 f word2 n
    [ $ended = no ] || return 1
    while [ "$at_frame" -ne "$1" ] || [ "$taken" -lt "$2" ]; do
        local got=0
        read -r -t "$3" -u "$from_game" word1 f word2 n || got=$?
        # Past 128 the time ran out; else the program closed its end: it has ended.
        if [ $got -gt 128 ]; then
            fail "the game did not reach frame $1 with $2 inputs in $3 s (at frame $at_frame with $taken)"
        elif [ $got -ne 0 ]; then
            ended=yes
            return 1
        fi
        [ "$word1" = frame ] && [ "$word2" = input ] || fail "unexpected report from the program: $word1 $f $word2 $n"
        at_frame=$f
        taken=$n
    done
}
granted=0
# Lets the game run up to FRAME and waits there.
run_to() { # FRAME
    if [ "$1" -gt "$granted" ]; then
        # A program that has ended shows in the reports; its closed pipe must not stop this tool.
        echo "run $1" >&"$to_game" 2>/dev/null || true
        granted=$1
    fi
    # However slow the machine, never less than a minute, and the frames' own time twice over.
    await "$1" "$expected" $((60 + ($1 - at_frame) / 30))
}

expected=0
await 0 0 60 || fail "the program ended before its first frame"
win=$(xdotool search --pid "$pid" --name '^Florimbo$' 2>/dev/null | head -1) || true
[ -n "$win" ] || fail "the program opened no window titled Florimbo"
eval "$(xdotool getwindowgeometry --shell "$win")"
# The design area fills the window; its orientation follows the window's, as the game's does.
if [ "$WIDTH" -gt "$HEIGHT" ]; then dw=1024 dh=768; else dw=768 dh=1024; fi
sx=$(awk -v a="$WIDTH" -v b="$dw" 'BEGIN { print a / b }')
sy=$(awk -v a="$HEIGHT" -v b="$dh" 'BEGIN { print a / b }')
echo "window_play: window $win at $X,$Y, ${WIDTH}x${HEIGHT} for the ${dw}x${dh} design area"
xdotool windowfocus "$win" 2>/dev/null || true
timeline "$sx" "$sy" "$X" "$Y" "$WIDTH" "$HEIGHT" "$dh" >"$work/timeline"

shots=yes
command -v import >/dev/null || {
    shots=no
    echo "window_play: no ImageMagick import; screenshots skipped" >&2
}
visible() { xdotool search --onlyvisible --pid "$pid" --name '^Florimbo$' >/dev/null 2>&1; }
wm=no
xdotool getactivewindow >/dev/null 2>&1 && wm=yes
unmapped=no
# What the window takes as input follows its own rules, which the count of events to wait for
# mirrors: a press while the game holds a touch, a move or a lift while it holds none are not
# its input; a move to where the pointer already is makes no X event, and a lift elsewhere first
# moves the pointer there. Going to the background cancels the game's touch while the mouse
# button stays down, so `button` (the X button) and `touch` (the game's) are apart then.
pointer=
button=up
touch=no
start=$(date +%s%N)
while read -r frame what a b <&3; do
    run_to "$frame" || break
    case "$what" in
        down)
            [ $button = down ] && [ $touch = no ] && xdotool mouseup 1 && button=up
            if [ $button = up ]; then
                xdotool mousemove "$a" "$b" mousedown 1
                pointer="$a $b"
                button=down
                touch=yes
                expected=$((expected + 1))
            fi
            ;;
        move | up)
            if [ "$pointer" != "$a $b" ]; then
                xdotool mousemove "$a" "$b"
                pointer="$a $b"
                [ $touch = yes ] && expected=$((expected + 1))
            fi
            if [ "$what" = up ] && [ $button = down ]; then
                xdotool mouseup 1
                button=up
                [ $touch = yes ] && expected=$((expected + 1))
                touch=no
            fi
            ;;
        keydown | keyup)
            xdotool "$what" Escape
            expected=$((expected + 1))
            ;;
        background)
            # Without a window manager (bare Xvfb) nothing iconifies a window; unmapping it is
            # what SDL then reports as minimised.
            [ $wm = yes ] && xdotool windowminimize "$win" 2>/dev/null || true
            sleep 0.2
            if [ $wm = no ] || visible; then
                xdotool windowunmap "$win"
                unmapped=yes
            fi
            touch=no
            expected=$((expected + 1))
            ;;
        foreground)
            if [ $unmapped = yes ]; then
                xdotool windowmap "$win"
                unmapped=no
            fi
            xdotool windowactivate "$win" 2>/dev/null || xdotool windowfocus "$win" 2>/dev/null || true
            expected=$((expected + 1))
            ;;
        screenshot)
            if [ $shots = yes ]; then
                import -window "$win" "$a" 2>/dev/null || echo "window_play: screenshot $a failed" >&2
            fi
            ;;
        end) ;;
    esac
    # The game has the event before its frame runs.
    await "$frame" "$expected" 30 || break
done 3<"$work/timeline"
[ $button = down ] && xdotool mouseup 1
[ $ended = yes ] && echo "window_play: the game ended before the script did"
wall=$((($(date +%s%N) - start) / 1000000))

# Its end of the gate closed, the game stops after the last frame granted.
exec {to_game}>&-
rc=0
wait "$pid" || rc=$?
pid=

echo "window_play: program exit code $rc; $granted frames played in $((wall / 1000)).$(printf %03d $((wall % 1000))) s"
python3 - "$trace" "$completion" <<'EOF'
import json, sys
events = []
for line in open(sys.argv[1]):
    try:
        events.append(json.loads(line))
    except ValueError:
        print(f"window_play: not JSON in the trace: {line.strip()}")
for e in events:
    if e.get("ev") == "scene":
        print(f"scene {e.get('t', 0):9.3f} {e.get('op', '')} {e.get('name', '')}")
    elif e.get("ev") == "asset-error":
        print(f"asset-error {e.get('file', '')}")
played = [e for e in events if e.get("ev") == "sound" and e.get("op") == "play"
          and e.get("file") == sys.argv[2]]
last = max((e.get("t", 0) for e in events), default=0)
print(f"game clock at the last trace event: {last:.3f} s")
print(f"completion sound: {'played at %.3f s' % played[0]['t'] if played else 'not played'}")
EOF
if [ $rc -ne 0 ]; then
    tail -n 20 "$work/stderr.txt" >&2
    exit 3
fi
grep -qF "\"ev\":\"sound\",\"op\":\"play\",\"file\":\"$completion\"" "$trace" || exit 1
