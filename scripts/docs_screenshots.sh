#!/usr/bin/env bash
# Writes a screenshot of every screen of the game into docs/ (for the README), each taken by the
# headless runner at a moment that shows the screen at work. Uses build/release, else build/ci.
#   scripts/docs_screenshots.sh [PROGRAM]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
program=${1:-}
for p in build/release/florimbo build/ci/florimbo build/dev/florimbo; do
  [ -z "$program" ] && [ -x "$p" ] && program=$root/$p
done
[ -n "$program" ] || { echo "docs: build the game first (cmake --preset release && cmake --build --preset release)" >&2; exit 1; }
mkdir -p docs
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# screen  seconds-before-the-picture  character  picture-name
shots=(
  "LoadingScreenStart 2 1 01_start_loading"
  "MainScreen 4 1 02_title"
  "CharacterSelection 3 1 03_character_choice"
  "LevelScreen 3 2 04_level_list"
  "LoadingScreen 5 2 05_loading_between_levels"
  "PopupLevelScreen 2 2 06_level_popup"
  "Ad_Popup 3 2 07_ad_popup"
)
# Then every level from the program's table, the characters in turn, each picture named
# (9 + level)_short-name; some activities need longer before they show themselves at work.
declare -A settle=([garden]=4 [block_puzzle]=4 [pot_jumps]=4 [vine_jumping]=10 [board_jumping]=10 [snake_jumping]=4)
while read -r level screen short; do
  shots+=("$screen ${settle[$short]:-3} $(((level - 1) % 3 + 1)) $((9 + level))_$short")
done < <("$program" --list-levels)
for s in "${shots[@]}"; do
  read -r screen seconds character name <<<"$s"
  printf 'wait %s\nscreenshot %s/%s.png\n' "$seconds" "$root/docs" "$name" >"$tmp/s.txt"
  rm -f "$tmp/t.jsonl"
  if ! env -u DISPLAY "$program" --headless --mute --size 384x512 --seed 7 --start "$screen" --character "$character" \
    --level 2 --data-dir "$tmp/data" --trace "$tmp/t.jsonl" --script "$tmp/s.txt" 2>"$tmp/err.txt"; then
    echo "docs: $screen failed: $(tail -2 "$tmp/err.txt")" >&2
  elif ! grep -q "\"ev\":\"scene\",\"op\":\"run\",\"name\":\"$screen\"" "$tmp/t.jsonl"; then
    rm -f "docs/$name.png"
    echo "docs: $screen is not in this build; no picture"
  else
    echo "docs: $name.png ($screen)"
  fi
done
