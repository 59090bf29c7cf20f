#!/usr/bin/env bash
# The whole broken-pack table: every screen played on packs where each file it reads at any time
# of its play is, in turn, missing, empty, cut short, garbage, or an image of 1 x 1 or 4000 x 4000
# pixels (CI runs a sample of it: tests/game/broken_pack_test.cpp says which). Uses the ASan +
# UBSan test program build/asan/tests/test_game when it is built, else build/ci/tests/test_game
# (BROKEN_PACKS_PROGRAM picks another). One screen a job; exits 1 when any screen failed, naming
# its log.
#
#   scripts/broken_packs.sh [SCREEN ...]     default: every screen
#   BROKEN_PACKS_JOBS=N   screens at once (default 3)
#   BROKEN_PACKS_OUT=DIR  the logs (default build/broken_packs)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${BROKEN_PACKS_JOBS:-3}
out=${BROKEN_PACKS_OUT:-build/broken_packs}
program=${BROKEN_PACKS_PROGRAM:-}
if [ -z "$program" ]; then
  for p in build/asan/tests/test_game build/ci/tests/test_game; do
    if [ -x "$p" ]; then program=$p; break; fi
  done
fi
if [ -z "$program" ] || [ ! -x "$program" ]; then
  echo "broken_packs: no test_game program; build the asan (or ci) preset first" >&2
  exit 2
fi
program=$(realpath "$program")
screens=("$@")
if [ "${#screens[@]}" -eq 0 ]; then
  mapfile -t screens < <("$program" --gtest_list_tests --gtest_filter='Screens/BrokenPackTest.*' |
    sed -nE 's/^  EveryFileItReadsDamagedInTurn\/([A-Za-z0-9_]+).*/\1/p')
fi
rm -rf "$out"
mkdir -p "$out"
out=$(realpath "$out")
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export FLORIMBO_BROKEN_PACK_FULL=1
echo "broken_packs: $program, ${#screens[@]} screens, $jobs at once"

one() {
  local screen=$1 rc=0 start end
  start=$(date +%s)
  "$program" --gtest_filter="Screens/BrokenPackTest.EveryFileItReadsDamagedInTurn/$screen" \
    >"$out/$screen.log" 2>&1 || rc=$?
  end=$(date +%s)
  if [ "$rc" -eq 0 ] && grep -q '^\[  PASSED  \] 1 test' "$out/$screen.log"; then
    echo "ok   $screen ($((end - start)) s)"
  else
    echo "FAIL $screen: exit $rc (log $out/$screen.log)"
    touch "$out/$screen.failed"
  fi
}
export -f one
export out program
printf '%s\n' "${screens[@]}" | xargs -P "$jobs" -I{} bash -c 'one "$1"' _ {}
failed=$(find "$out" -name '*.failed' | wc -l)
echo "broken_packs: $failed of ${#screens[@]} screens failed; logs in $out"
[ "$failed" -eq 0 ]
