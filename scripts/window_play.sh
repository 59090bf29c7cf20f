#!/usr/bin/env bash
# Plays a runner script in the real window: the program runs with a window (in Xvfb when there is
# no display) and every script line becomes X events through xdotool, at real time.
#   scripts/window_play.sh SCRIPT [florimbo options...]
# `wait` sleeps; `tap`, `press`, `move`, `release` and `drag` press, move and lift the mouse on the
# window pixel of the design point, one frame (1/60 s) apart as the headless runner spaces them;
# `key back` is Escape; `background` minimises the window (unmaps it when no window manager does)
# and `foreground` brings it back; `screenshot FILE` grabs the window with ImageMagick's import;
# `dump` is skipped. `--seconds S` runs S more seconds after the script. At the end the program is
# stopped and the trace's scene changes and the completion sound are reported.
# Exit code: 0 the completion sound played, 1 it did not, 2 bad usage or script, 3 the program or
# its window failed.
# Environment: FLORIMBO (the program, default build/ci/florimbo), WINDOW_PLAY_TRACE (the trace,
# default window_play_trace.jsonl), WINDOW_PLAY_XVFB=1 (always in a fresh Xvfb screen).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
xvfb_screen="-screen 0 1280x1100x24"
completion="Level Complete particle.mp3"

usage() {
    sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}
[ $# -ge 1 ] || usage
case "$1" in -h | --help) usage ;; esac

# Without a display (or when asked), run again inside a fresh Xvfb screen of a known size.
if [ -z "${WINDOW_PLAY_INSIDE_XVFB:-}" ] && { [ -z "${DISPLAY:-}" ] || [ "${WINDOW_PLAY_XVFB:-}" = 1 ]; }; then
    command -v xvfb-run >/dev/null || { echo "window_play: no display and no xvfb-run" >&2; exit 3; }
    exec env -u WAYLAND_DISPLAY WINDOW_PLAY_INSIDE_XVFB=1 xvfb-run -a -s "$xvfb_screen" "$0" "$@"
fi
command -v xdotool >/dev/null || { echo "window_play: xdotool is missing (scripts/deps.sh)" >&2; exit 3; }

script=$1
shift
[ -r "$script" ] || { echo "window_play: cannot read the script $script" >&2; exit 2; }
program=${FLORIMBO:-$here/../build/ci/florimbo}
[ -x "$program" ] || { echo "window_play: no program at $program (build it, or set FLORIMBO)" >&2; exit 3; }
trace=${WINDOW_PLAY_TRACE:-window_play_trace.jsonl}

# The program's options, less those this tool handles itself.
args=()
after=0
data_dir_given=no
while [ $# -gt 0 ]; do
    case "$1" in
        --headless | --script)
            echo "window_play: $1 would run headless; leave it out" >&2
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
    esac
    args+=("$1")
    shift
done

work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# A run starts from a fresh save, as the headless play-throughs do, unless a data folder is given.
[ $data_dir_given = yes ] || args+=(--data-dir "$work/data")

# The script as a timeline of X actions, "MICROSECONDS ACTION ARGS", once the window's geometry is
# known. Input in the background is dropped, as the headless runner drops it.
timeline() { # SCALE_X SCALE_Y ORIGIN_X ORIGIN_Y WIDTH HEIGHT DESIGN_HEIGHT
    awk -v sx="$1" -v sy="$2" -v ox="$3" -v oy="$4" -v ww="$5" -v wh="$6" -v dh="$7" '
        function px(x) { x = int(x * sx + 0.5); return ox + (x < 0 ? 0 : x >= ww ? ww - 1 : x) }
        function py(y) { y = int((dh - y) * sy + 0.5); return oy + (y < 0 ? 0 : y >= wh ? wh - 1 : y) }
        function at(dt, what) { printf "%d %s\n", t + dt, what }
        function bad(why) { printf "window_play: %s line %d: %s (\"%s\")\n", FILENAME, FNR, why, $0 > "/dev/stderr"; failed = 1; exit 2 }
        function num(s) { return s ~ /^[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?$/ }
        function point(i) { if (!num($i) || !num($(i + 1))) bad("expected numbers"); return px($i) " " py($(i + 1)) }
        function input() { if (bg) { printf "window_play: line %d: no input reaches the game in the background; line ignored\n", FNR > "/dev/stderr"; return 0 } return 1 }
        BEGIN { F = 1000000 / 60; t = 0 }
        { sub(/#.*/, "") }
        NF == 0 { next }
        $1 == "wait" { if (NF != 2 || !num($2) || $2 < 0) bad("expected wait SECONDS"); t += $2 * 1000000; next }
        $1 == "tap" { if (NF != 3) bad("expected tap X Y"); p = point(2); if (input()) { at(0, "down " p); at(F, "up " p); t += 2 * F }; next }
        $1 == "press" { if (NF != 3) bad("expected press X Y"); p = point(2); if (input()) { at(0, "down " p); t += F }; next }
        $1 == "move" { if (NF != 3) bad("expected move X Y"); p = point(2); if (input()) { at(0, "move " p); t += F }; next }
        $1 == "release" { if (NF != 3) bad("expected release X Y"); p = point(2); if (input()) { at(0, "up " p); t += F }; next }
        $1 == "drag" {
            if (NF != 6 || !num($6) || $6 < 0) bad("expected drag X1 Y1 X2 Y2 SECONDS")
            point(2); point(4)
            if (!input()) next
            n = int($6 * 60 + 0.5); if (n < 1) n = 1
            at(0, "down " px($2) " " py($3))
            for (i = 1; i <= n; ++i) at(i * F, "move " px($2 + ($4 - $2) * i / n) " " py($3 + ($5 - $3) * i / n))
            at((n + 1) * F, "up " px($4) " " py($5))
            t += (n + 2) * F
            next
        }
        $1 == "key" { if (NF != 2 || $2 != "back") bad("expected key back"); if (input()) { at(0, "keydown"); at(F, "keyup"); t += 2 * F }; next }
        $1 == "background" { if (NF != 1) bad("takes no arguments"); if (!bg) at(0, "background"); bg = 1; next }
        $1 == "foreground" { if (NF != 1) bad("takes no arguments"); if (bg) at(0, "foreground"); bg = 0; next }
        $1 == "screenshot" { if (NF != 2) bad("expected screenshot FILE.png"); at(0, "screenshot " $2); next }
        $1 == "dump" { if (NF != 2) bad("expected dump FILE.json"); next }
        { bad("unknown command " $1) }
        END { if (!failed) at(0, "end") }
    ' "$script"
}
# A bad line stops the run before the program starts, as it does in the runner.
timeline 1 1 0 0 768 1024 1024 >/dev/null || exit 2

: >"$trace"
"$program" --trace "$trace" "${args[@]}" 2>"$work/stderr.txt" &
pid=$!

now_us() { echo $((${EPOCHREALTIME/./} + 0)); }
wait_for() { # SECONDS COMMAND...: polls until COMMAND succeeds or the program ends
    local until=$(($(now_us) + $1 * 1000000))
    shift
    while ! "$@"; do
        if ! kill -0 "$pid" 2>/dev/null || [ "$(now_us)" -gt "$until" ]; then return 1; fi
        sleep 0.05
    done
}
find_window() { win=$(xdotool search --pid "$pid" --name '^Florimbo$' 2>/dev/null | head -1) && [ -n "$win" ]; }
first_frame() { grep -q '"ev":"scene"' "$trace"; }
fail() {
    echo "window_play: $1" >&2
    tail -n 20 "$work/stderr.txt" >&2
    exit 3
}
win=
wait_for 20 find_window || fail "the program opened no window titled Florimbo"
# The first scene change comes with the first frame: the script's clock starts there.
wait_for 20 first_frame || fail "the game ran no frame"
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
hidden() { ! visible; }
wm=no
xdotool getactivewindow >/dev/null 2>&1 && wm=yes
unmapped=no
late_max=0
start=$(now_us)
died=no
while read -r due what a b; do
    if ! kill -0 "$pid" 2>/dev/null; then
        died=yes
        break
    fi
    late=$(($(now_us) - start - due))
    if [ "$late" -lt 0 ]; then
        w=$((-late))
        sleep "$((w / 1000000)).$(printf %06d $((w % 1000000)))"
    elif [ "$late" -gt "$late_max" ]; then
        late_max=$late
    fi
    case "$what" in
        down) xdotool mousemove "$a" "$b" mousedown 1 ;;
        move) xdotool mousemove "$a" "$b" ;;
        up) xdotool mousemove "$a" "$b" mouseup 1 ;;
        keydown) xdotool keydown Escape ;;
        keyup) xdotool keyup Escape ;;
        background)
            # Without a window manager (bare Xvfb) nothing iconifies a window; unmapping it is
            # what SDL then reports as minimised.
            if [ $wm = yes ]; then xdotool windowminimize "$win" 2>/dev/null || true; fi
            if [ $wm = no ] || ! wait_for 2 hidden; then
                xdotool windowunmap "$win"
                unmapped=yes
            fi
            ;;
        foreground)
            if [ $unmapped = yes ]; then
                xdotool windowmap "$win"
                unmapped=no
            fi
            xdotool windowactivate "$win" 2>/dev/null || xdotool windowfocus "$win" 2>/dev/null || true
            ;;
        screenshot)
            if [ $shots = yes ]; then
                import -window "$win" "$a" 2>/dev/null || echo "window_play: screenshot $a failed" >&2
            fi
            ;;
        end) ;;
    esac
done <"$work/timeline"
wall=$((($(now_us) - start) / 1000))

if [ $died = no ] && [ "$after" != 0 ]; then
    sleep "$after"
fi
status=ended
if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    status=stopped
fi
rc=0
wait "$pid" || rc=$?
pid=
[ $died = yes ] && echo "window_play: the program ended before the script did" >&2

echo "window_play: program $status, exit code $rc; script played in $((wall / 1000)).$(printf %03d $((wall % 1000))) s," \
    "inputs up to $((late_max / 1000)) ms late"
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
if [ $rc -ne 0 ] && [ $rc -ne 143 ]; then
    tail -n 20 "$work/stderr.txt" >&2
    exit 3
fi
grep -qF "\"ev\":\"sound\",\"op\":\"play\",\"file\":\"$completion\"" "$trace" || exit 1
