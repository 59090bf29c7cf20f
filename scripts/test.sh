#!/usr/bin/env bash
# Checks the code style, then builds and runs every test: warnings as errors, then again under ASan and UBSan, then
# for 64-bit ARM under qemu-aarch64, then the fuzzers for a short fixed time. Ends with one summary line of the test
# runs. (scripts/test_arm.sh runs 32-bit ARM too and compares the play-throughs' traces across CPUs.)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/deps_arm.sh
jobs=$(nproc)
scripts/format.sh
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

run_suite() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" | tee "$logs/$preset.txt"
}

run_suite ci
run_suite asan
# Every suite of the arm64 build (it takes the pack the ci build generated), each test program under
# qemu-aarch64; the JNI suite and the window tests are not part of a cross build.
run_suite arm64

if [ -x scripts/fuzz.sh ]; then
  scripts/fuzz.sh
fi

# ctest closes with "100% tests passed, 0 tests failed out of N" for each run.
passed=0
failed=0
for f in "$logs"/*.txt; do
  line=$(grep -E 'tests failed out of [0-9]+' "$f" | tail -n 1)
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
done
echo "tests: $passed passed, $failed failed"
