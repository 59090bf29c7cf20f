#!/usr/bin/env bash
# The long monkey run: every screen in turn as the first screen, for each of SEEDS seeds, MINUTES minutes
# of game time of random input each (florimbo --monkey). Uses the ASan + UBSan program build/asan/florimbo
# when it is built, else build/ci/florimbo (MONKEY_PROGRAM picks another). A screen the program does not
# have yet is skipped. Every run must end cleanly: exit 0 (no fault the monkey watches for: node count,
# resident memory, a frozen clock, a save file that does not read back), no sanitizer report, no leak at
# exit. Prints each run's figures, then a table per screen and the totals; exits 1 when any run failed,
# naming its log, which replays the run with --script.
#
#   scripts/monkey.sh [SEEDS [MINUTES]]       defaults: 10 seeds, 30 minutes
#   MONKEY_JOBS=N      runs at once (default 4)
#   MONKEY_OUT=DIR     logs, scripts and save folders (default build/monkey)
#   MONKEY_SCREENS="A B ..."   the first screens to run from (default: every screen of the game)
#   MONKEY_DAMAGE=N    each run plays on its own copy of the pack with N files damaged, picked from
#                      the run's screen and seed (missing, empty, cut short, garbage, an image of
#                      1 x 1 or 4000 x 4000 pixels); RUN.damage names them, so a failure replays
#                      with the same copy (RUN.pack is kept for failed runs)
set -euo pipefail
cd "$(dirname "$0")/.."
seeds=${1:-10}
minutes=${2:-30}
jobs=${MONKEY_JOBS:-4}
out=${MONKEY_OUT:-build/monkey}

case "$seeds$minutes" in
  *[!0-9.]*) echo "usage: scripts/monkey.sh [SEEDS [MINUTES]]" >&2; exit 2 ;;
esac

program=${MONKEY_PROGRAM:-}
if [ -z "$program" ]; then
  for p in build/asan/florimbo build/ci/florimbo; do
    if [ -x "$p" ]; then program=$p; break; fi
  done
fi
if [ -z "$program" ] || [ ! -x "$program" ]; then
  echo "monkey: no florimbo program; build the asan (or ci) preset first" >&2
  exit 2
fi
program=$(realpath "$program")
damage=${MONKEY_DAMAGE:-0}
case "$damage" in
  *[!0-9]*) echo "monkey: MONKEY_DAMAGE must be a whole number" >&2; exit 2 ;;
esac
assets=$(dirname "$program")/assets
# Every screen the program has, unless told otherwise.
screens=${MONKEY_SCREENS:-$("$program" --list-screens | tr '\n' ' ')}

rm -rf "$out"
mkdir -p "$out"
out=$(realpath "$out")
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
echo "monkey: $program, $seeds seeds x $minutes min of game time from each screen, $jobs at once"
if [ "$damage" -gt 0 ]; then
  if [ ! -d "$assets" ]; then
    echo "monkey: no pack at $assets to damage" >&2
    exit 2
  fi
  echo "monkey: $damage damaged files in each run's copy of $assets"
  # The stand-in pictures of a wrong size, made once.
  python3 - "$out" <<'PY'
import struct, sys, zlib
def png(path, side):
    row = b"\x00" + b"\xc8\x28\xa0\xff" * side
    raw = zlib.compress(row * side, 9)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", raw) + chunk(b"IEND", b""))
png(sys.argv[1] + "/tiny.png", 1)
png(sys.argv[1] + "/huge.png", 4000)
PY
  (cd "$assets" && find . -type f ! -name '*.txt' ! -name '*.cmake' ! -path './CMakeFiles/*' | sed 's|^\./||' | sort) \
    >"$out/files.txt"
fi

# One run: SCREEN SEED. Writes RUN.out (the figures line, or why it failed) and RUN.status.
one() {
  local screen=$1 seed=$2 run="$out/$1-seed$2"
  # Wall-clock bound only against a hang; a half-hour of game time takes seconds.
  local limit=$((600 + ${minutes%.*} * 60))
  local start end rc=0
  local pack=()
  if [ "$damage" -gt 0 ]; then
    damage_pack "$run" "$screen" "$seed"
    pack=(--assets "$run.pack")
  fi
  start=$(date +%s.%N)
  (cd "$out" && env -u DISPLAY -u WAYLAND_DISPLAY timeout -k 10 "$limit" "$program" --headless --mute \
    --start "$screen" --seed "$seed" --monkey "$minutes" --monkey-log "$run.script" --data-dir "$run.data" \
    "${pack[@]}" >"$run.figures" 2>"$run.err") || rc=$?
  end=$(date +%s.%N)
  local wall
  wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
  if [ "$rc" -eq 4 ]; then
    echo "skip" >"$run.status"
    return 0
  fi
  local why=""
  if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: (Address|UndefinedBehavior|Leak)Sanitizer' \
    "$run.err"; then
    why="sanitizer report"
  elif [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    why="hung (killed after ${limit}s of wall time)"
  elif [ "$rc" -ne 0 ]; then
    why="exit $rc: $(grep -m1 'monkey:' "$run.err" || tail -n 1 "$run.err")"
  elif ! grep -q 'result=ok' "$run.figures"; then
    why="no figures"
  fi
  if [ -n "$why" ]; then
    echo "FAIL $why" >"$run.status"
    local damaged=""
    [ "$damage" -gt 0 ] && damaged="; damaged: $(tr '\n' ' ' <"$run.damage")--assets $run.pack"
    echo "FAIL $screen seed $seed: $why (log $run.err; replay $run.script$damaged)"
  else
    [ "$damage" -gt 0 ] && rm -rf "$run.pack"
    echo "ok $wall" >"$run.status"
    echo "ok   $screen seed $seed: $(sed -E 's/^monkey: //' "$run.figures") wall=${wall}s"
  fi
}
# A copy of the pack for one run, made of links, with `damage` files picked by the screen and seed
# swapped for damaged ones; RUN.damage lists them as FILE:KIND.
damage_pack() {
  local run=$1 screen=$2 seed=$3
  rm -rf "$run.pack"
  cp -rs "$assets" "$run.pack"
  local key
  key=$(printf '%s-%s' "$screen" "$seed" | cksum | cut -d' ' -f1)
  awk -v n="$damage" -v key="$key" 'BEGIN { srand(key) } { f[NR] = $0 } END {
      split("missing empty truncated garbage tiny huge", kinds, " ")
      for (i = 0; i < n && NR > 0; ++i) print f[int(rand() * NR) + 1] ":" kinds[int(rand() * 6) + 1] }' \
    "$out/files.txt" >"$run.damage"
  local line file kind target
  while IFS= read -r line; do
    file=${line%:*}
    kind=${line##*:}
    target="$run.pack/$file"
    local real="$assets/$file"
    rm -f "$target"
    case "$kind" in
      missing) ;;
      empty) : >"$target" ;;
      truncated) head -c $(($(stat -c %s "$real") / 2)) "$real" >"$target" ;;
      garbage) yes 'x9#Qz' | head -c 4096 >"$target" ;;
      tiny) if [[ $file == *.png ]]; then cp "$out/tiny.png" "$target"; else head -c 7 "$real" >"$target"; fi ;;
      huge) if [[ $file == *.png ]]; then cp "$out/huge.png" "$target"; else yes 'x9#Qz' | head -c 1048576 >"$target"; fi ;;
    esac
  done <"$run.damage"
}
export -f one damage_pack
export out program minutes damage assets

list=()
for s in $(seq 1 "$seeds"); do
  for screen in $screens; do list+=("$screen" "$s"); done
done
t0=$(date +%s)
printf '%s\n' "${list[@]}" | xargs -n 2 -P "$jobs" bash -c 'one "$0" "$1"'
t1=$(date +%s)

# The table: per screen the runs, events, launches, the largest node count and resident memory, wall time.
failed=0
printf '\n%-20s %5s %9s %9s %9s %12s %9s\n' screen runs events launches max_nodes max_rss_mib wall_s
for screen in $screens; do
  runs=0 events=0 launches=0 nodes=0 rss=0 wall=0 skipped=0
  for s in $(seq 1 "$seeds"); do
    run="$out/$screen-seed$s"
    read -r status rest <"$run.status" || status=FAIL
    case "$status" in
      skip) skipped=1; continue ;;
      FAIL) failed=$((failed + 1)); continue ;;
    esac
    runs=$((runs + 1))
    line=$(cat "$run.figures")
    field() { sed -E "s/.* $1=([^ ]*).*/\\1/" <<<"$line"; }
    events=$((events + $(field events)))
    launches=$((launches + $(field launches)))
    nodes=$(awk -v a="$nodes" -v b="$(field max_nodes)" 'BEGIN { print (b > a) ? b : a }')
    rss=$(awk -v a="$rss" -v b="$(field max_rss_mib)" 'BEGIN { print (b > a) ? b : a }')
    wall=$(awk -v a="$wall" -v b="$rest" 'BEGIN { printf "%.1f", a + b }')
  done
  if [ "$skipped" -eq 1 ] && [ "$runs" -eq 0 ]; then
    printf '%-20s %s\n' "$screen" "(no such screen yet: skipped)"
  else
    printf '%-20s %5d %9d %9d %9d %12s %9s\n' "$screen" "$runs" "$events" "$launches" "$nodes" "$rss" "$wall"
  fi
done
echo "monkey: $((t1 - t0)) s of wall time; $failed failed; logs in $out"
[ "$failed" -eq 0 ]
