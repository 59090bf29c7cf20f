#!/usr/bin/env bash
# The real window under Xvfb, played with real X pointer and key events (xdotool): the title's
# Play, a character, then Escape. The trace must show the character choice, the level list, and
# Escape doing what the Back key does there (the level list goes back to the character choice).
# Where to click is read from headless dumps of the same screens, so the test follows the layout.
set -euo pipefail
program=$1
for tool in xvfb-run xdotool jq; do
  command -v "$tool" >/dev/null || { echo "window test: $tool is not installed; skipped"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
fail() { echo "window test: $*" >&2; [ -f trace.jsonl ] && grep '"ev":"scene"' trace.jsonl >&2; exit 1; }

# The centre of the first visible node showing IMAGE, in design points (origin lower left).
centre() {
  jq -r --arg img "$2" '[.. | objects | select(.image? == $img and .visible == true) | .box][0]
    | "\((.[0] + .[2]) / 2) \((.[1] + .[3]) / 2)"' "$1"
}
env -u DISPLAY "$program" --headless --start MainScreen --seconds 4 --data-dir data --dump title.json 2>/dev/null
env -u DISPLAY "$program" --headless --start CharacterSelection --seconds 4 --data-dir data --dump choice.json 2>/dev/null
read -r playX playY < <(centre title.json MSPlayBtn.png)
read -r charX charY < <(centre choice.json CSV_Char1.png)
[ "$playX" != null ] && [ "$charX" != null ] || fail "the dumps have no Play button or character"

cat > play.sh <<'INNER'
set -euo pipefail
"$1" --start MainScreen --data-dir data --mute --trace trace.jsonl 2>program.log &
pid=$!
wid=$(xdotool search --sync --onlyvisible --name '^Florimbo$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$wid")"   # WIDTH, HEIGHT of the picture
# Design point (x, y) to window pixel: the window shows the 768 x 1024 design area.
click() {
  local px py
  px=$(awk -v x="$1" -v w="$WIDTH" 'BEGIN { printf "%d", x * w / 768 }')
  py=$(awk -v y="$2" -v h="$HEIGHT" 'BEGIN { printf "%d", (1024 - y) * h / 1024 }')
  xdotool mousemove --window "$wid" "$px" "$py" mousedown 1
  sleep 0.15
  xdotool mouseup 1
}
sleep 4            # the title's buttons rise and turn ready
click "$2" "$3"
sleep 4            # the character choice glides in and unlocks after 2.3 s
click "$4" "$5"
sleep 3            # the level list
xdotool key --window "$wid" Escape
sleep 2
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
INNER
xvfb-run -a -s "-screen 0 1280x1100x24" bash play.sh "$program" "$playX" "$playY" "$charX" "$charY" ||
  fail "the window run failed: $(tail -5 program.log 2>/dev/null)"
[ -f trace.jsonl ] || fail "no trace"
scenes=$(jq -r 'select(.ev == "scene") | "\(.op) \(.name)"' trace.jsonl | tr '\n' '|')
want='replace CharacterSelection|replace LevelScreen|replace CharacterSelection|'
case "$scenes" in
  *"$want"*) echo "window test: ok ($scenes)" ;;
  *) fail "scene order was: $scenes" ;;
esac
