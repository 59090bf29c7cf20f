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
  "View1 3 1 10_bath"
  "View2 3 2 11_make_up"
  "View3 3 3 12_dress_up"
  "View4 3 1 13_swing"
  "View5 4 2 14_garden"
  "View6 4 3 15_block_puzzle"
  "View7 4 1 16_pot_jumps"
  "View8 10 2 17_vine_jumping"
  "View9B2 10 3 18_board_jumping"
  "View10 4 1 19_snake_jumping"
)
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
