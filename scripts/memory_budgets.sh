#!/usr/bin/env bash
# Peak resident memory of the headless program against its budgets, as /usr/bin/time reports it
# (maximum resident set size): 30 minutes of game time of random input from the start for three
# seeds, the whole road, and every screen started directly. Prints one line a run and a last line
# with the number of runs over budget; exits 1 when any is.
#
#   scripts/memory_budgets.sh [PROGRAM]        default: build/ci/florimbo
#
#   MONKEY_MINUTES=N   game minutes of the monkey runs (default 30)
#   SEEDS="1 2 3"      the monkey's seeds
#   JOBS=N             runs at once (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/ci/florimbo}
minutes=${MONKEY_MINUTES:-30}
seeds=${SEEDS:-1 2 3}
jobs=${JOBS:-3}
[ -x "$program" ] || { echo "memory_budgets: no program $program; build the ci preset first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "memory_budgets: /usr/bin/time is missing (apt-get install time)" >&2; exit 2; }
program=$(realpath "$program")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Budgets in MiB.
monkey_budget=100
road_budget=80
screen_budget=45
vine_budget=70

# name budget args...
runs() {
  for s in $seeds; do echo "monkey_seed_$s $monkey_budget --seed $s --monkey $minutes"; done
  echo "whole_road $road_budget --seed 1 --script $PWD/tests/playthrough/scripts/whole_road.script"
  "$program" --list-screens | while read -r screen; do
    budget=$screen_budget
    [ "$screen" = View8 ] && budget=$vine_budget
    echo "start_$screen $budget --start $screen --character 1 --seed 1 --seconds 8"
  done
}

measure() {
  local name=$1 budget=$2
  shift 2
  local d="$out/$name"
  mkdir -p "$d/data"
  (cd "$d" && env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/time -f "%M" -o rss.txt \
    "$program" --headless --mute --data-dir data "$@" >stdout.txt 2>stderr.txt) || true
  local kib
  kib=$(tail -n 1 "$d/rss.txt")
  local mib=$((kib / 1024))
  local verdict=ok
  [ "$mib" -le "$budget" ] || verdict=OVER
  printf '%-26s %5d MiB  budget %4d MiB  %s\n' "$name" "$mib" "$budget" "$verdict"
}
export -f measure
export program out

runs | xargs -P "$jobs" -L 1 bash -c 'measure "$@"' _ | sort | tee "$out/report.txt"
over=$(grep -c ' OVER$' "$out/report.txt" || true)
echo "memory_budgets: $(wc -l <"$out/report.txt") runs, $over over budget"
[ "$over" -eq 0 ]
