#!/usr/bin/env bash
# The real window under Xvfb keeps the picture's shape when the window's changes: resized wide
# (1000x700) the portrait picture is pillarboxed, resized tall (700x1050) letterboxed, centred
# each time with black bars, and clicks land where the picture shows the button. The window is
# grabbed from the X server (ImageMagick's import), so the check sees what the real renderer drew.
# The More button sits left of the centre, so a click mapped through the stretched picture would
# miss it; the trace shows whether it landed (moreApps), then Play and a character lead on.
set -euo pipefail
program=$(realpath "$1")
for tool in xvfb-run xdotool jq import convert; do
  command -v "$tool" >/dev/null || { echo "letterbox test: $tool is not installed; skipped"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
fail() { echo "letterbox test: $*" >&2; [ -f trace.jsonl ] && grep -E '"ev":"(scene|host)"' trace.jsonl | cut -c1-160 >&2; exit 1; }

# The centre of the first visible node showing IMAGE, in design points (origin lower left).
centre() {
  jq -r --arg img "$2" '[.. | objects | select(.image? == $img and .visible == true) | .box][0]
    | "\((.[0] + .[2]) / 2) \((.[1] + .[3]) / 2)"' "$1"
}
env -u DISPLAY "$program" --headless --start MainScreen --seconds 4 --data-dir data --dump title.json 2>/dev/null
env -u DISPLAY "$program" --headless --start CharacterSelection --seconds 4 --data-dir data --dump choice.json 2>/dev/null
read -r moreX moreY < <(centre title.json MSMoreBtn.png)
read -r playX playY < <(centre title.json MSPlayBtn.png)
read -r charX charY < <(centre choice.json CSV_Char1.png)
[ "$moreX" != null ] && [ "$playX" != null ] && [ "$charX" != null ] || fail "the dumps lack a button"

cat > play.sh <<'INNER'
set -euo pipefail
"$1" --start MainScreen --data-dir data --mute --trace trace.jsonl 2>program.log &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT
wid=$(xdotool search --sync --onlyvisible --name '^Florimbo$' | head -n 1)
xdotool windowmove "$wid" 0 0
# Resizes the window and writes where the 768 x 1024 picture must sit in it: "X Y W H".
shape() {
  xdotool windowsize "$wid" "$1" "$2"
  sleep 1.5
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ] || { echo "the window is ${WIDTH}x$HEIGHT, not $1x$2" >&2; exit 1; }
  awk -v w="$1" -v h="$2" 'BEGIN { s = w / 768; if (h / 1024 < s) s = h / 1024;
    pw = int(768 * s + 0.5); ph = int(1024 * s + 0.5);
    printf "%d %d %d %d\n", int((w - pw) / 2), int((h - ph) / 2), pw, ph }' > "picture_$3"
  import -window "$wid" "shot_$3.png"
}
# A click on design point (x, y) of the picture in the file.
click() {
  local px py
  read -r X0 Y0 PW PH < "$1"
  px=$(awk -v x="$2" -v x0="$X0" -v w="$PW" 'BEGIN { printf "%d", x0 + x * w / 768 }')
  py=$(awk -v y="$3" -v y0="$Y0" -v h="$PH" 'BEGIN { printf "%d", y0 + (1024 - y) * h / 1024 }')
  xdotool mousemove --window "$wid" "$px" "$py" mousedown 1
  sleep 0.15
  xdotool mouseup 1
}
sleep 3
shape 1000 700 wide
sleep 1            # the title's buttons rise and turn ready
click picture_wide "$2" "$3"
sleep 1
click picture_wide "$4" "$5"
sleep 4            # the character choice glides in and unlocks after 2.3 s
shape 700 1050 tall
click picture_tall "$6" "$7"
sleep 3
INNER
xvfb-run -a -s "-screen 0 1280x1100x24" bash play.sh "$program" "$moreX" "$moreY" "$playX" "$playY" "$charX" "$charY" ||
  fail "the window run failed: $(tail -5 program.log 2>/dev/null)"
[ -f trace.jsonl ] || fail "no trace"

# The bars are black to the last pixel; the picture starts right after them and is not black
# at its edge (the backgrounds fill the design area).
maxOf() { convert "$1" -crop "$2" +repage -format '%[max]' info:; }
meanOf() { convert "$1" -crop "$2" +repage -format '%[fx:mean]' info:; }
for case in wide tall; do
  read -r x0 y0 pw ph < "picture_$case"
  read -r W H < <(identify -format '%w %h\n' "shot_$case.png")
  if [ "$case" = wide ]; then
    bars=("$((x0 - 1))x${H}+0+0" "$((W - x0 - pw - 1))x${H}+$((x0 + pw + 1))+0")
    edges=("2x${ph}+$((x0 + 1))+0" "2x${ph}+$((x0 + pw - 3))+0")
  else
    bars=("${W}x$((y0 - 1))+0+0" "${W}x$((H - y0 - ph - 1))+0+$((y0 + ph + 1))")
    edges=("${pw}x2+0+$((y0 + 1))" "${pw}x2+0+$((y0 + ph - 3))")
  fi
  for b in "${bars[@]}"; do
    [ "$(maxOf "shot_$case.png" "$b")" = 0 ] || fail "$case: the bar $b is not black"
  done
  for e in "${edges[@]}"; do
    awk -v m="$(meanOf "shot_$case.png" "$e")" 'BEGIN { exit !(m > 0.05) }' ||
      fail "$case: the picture's edge $e is black (picture not where it belongs)"
  done
done

calls=$(jq -r 'select(.ev == "scene" or (.ev == "host" and .method == "moreApps"))
  | if .ev == "scene" then "\(.op) \(.name)" else .method end' trace.jsonl | tr '\n' '|')
want='moreApps|replace CharacterSelection|replace LevelScreen|'
case "$calls" in
  *"$want"*) echo "letterbox test: ok ($calls)" ;;
  *) fail "the clicks gave: $calls" ;;
esac
