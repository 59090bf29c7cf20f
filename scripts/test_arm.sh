#!/usr/bin/env bash
# The game on phone CPUs: builds it for 64-bit ARM (arm64) and 32-bit ARM (armhf), runs every test
# suite of both under qemu-user, replays every play-through script on both and compares each trace
# and final scene dump with the x86-64 one, measures the module's stripped size on every CPU, and
# what -ffp-contract=off costs on x86-64 (the benchmarks, built both ways, run alternately).
#
#   scripts/test_arm.sh [--jobs N] [--no-bench] [arm64|armhf ...]
#
# Needs the packages of scripts/deps.sh and scripts/deps_arm.sh. The figures go to
# build/arm-report/report.txt; exits non-zero when a suite fails, a trace differs, or a dump differs
# in more than its numbers.
#
# The emulator runs as "qemu-aarch64 -L /" and "qemu-arm -L /" (the toolchain files set it): the
# target's loader comes from Debian's multiarch libc6:<arch> in /lib/<triplet>, which matches the
# libc.so.6 beside it. qemu's default prefix (/usr/<triplet>, from libc6-<arch>-cross) holds an
# older loader that does not match that libc, and a program hangs at its first thread.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=3
bench=1
arches=()
while [ $# -gt 0 ]; do
  case $1 in
    --jobs) jobs=$2; shift 2 ;;
    --no-bench) bench=0; shift ;;
    arm64 | armhf) arches+=("$1"); shift ;;
    *) echo "usage: $0 [--jobs N] [--no-bench] [arm64|armhf ...]" >&2; exit 2 ;;
  esac
done
[ ${#arches[@]} -gt 0 ] || arches=(arm64 armhf)

scripts/deps.sh
scripts/deps_arm.sh

out=build/arm-report
rm -rf "$out"
mkdir -p "$out"
report=$out/report.txt
: >"$report"
say() { echo "$*" | tee -a "$report"; }
failed=0

triplet() { case $1 in arm64) echo aarch64-linux-gnu ;; armhf) echo arm-linux-gnueabihf ;; esac; }

# The native build makes the pack the cross builds use and the x86-64 traces they are held to.
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
play_cases='^(Scripts/PlaythroughTest|Writers/WrittenAnewTest)[.]'
FLORIMBO_KEEP_TRACES=$PWD/$out/traces/x86-64 ctest --preset ci -j "$jobs" -R "$play_cases" >"$out/x86-64-play.txt" ||
  { say "x86-64 play-throughs failed: see $out/x86-64-play.txt"; exit 1; }

for arch in "${arches[@]}"; do
  start=$SECONDS
  cmake --preset "$arch" >/dev/null
  cmake --build --preset "$arch" -j "$jobs" 2>&1 | tee "$out/$arch-build.txt" | tail -n 1
  warnings=$(grep -c -i 'warning:' "$out/$arch-build.txt" || true)
  built=$SECONDS
  if FLORIMBO_KEEP_TRACES=$PWD/$out/traces/$arch ctest --preset "$arch" -j "$jobs" >"$out/$arch-tests.txt" 2>&1; then
    result=$(grep -E 'tests passed' "$out/$arch-tests.txt" | tail -n 1)
  else
    result="FAILED: $(grep -E 'tests failed out of' "$out/$arch-tests.txt" | tail -n 1)"
    grep -E '^\s+[0-9]+ - ' "$out/$arch-tests.txt" | tee -a "$report" || true
    failed=1
  fi
  say "$arch: built in $((built - start)) s with $warnings warnings; suites under qemu in $((SECONDS - built)) s: $result"

  # Every play-through's trace and final dump against x86-64's: a trace must be the same byte for
  # byte; a dump may differ only in its numbers (bodies moved by a Debian library built with fused
  # multiply-adds), reported with the largest difference.
  same=0
  numbers=0
  differ=0
  for x86 in "$out"/traces/x86-64/*/*; do
    rel=${x86#"$out"/traces/x86-64/}
    other=$out/traces/$arch/$rel
    name=$(basename "$rel" | sed -E 's/[.](jsonl|dump[.]json)$//')
    suite=$(dirname "$rel" | sed 's/^written$/WrittenAnewTest/;s/^play$/PlaythroughTest/')
    if [ ! -f "$other" ]; then
      if grep -qE "$suite[.].*/$name .*Skipped" "$out/$arch-tests.txt"; then
        say "  $arch: $rel not made (its case is skipped under emulation)"
      else
        say "  $arch: no $rel"
        differ=$((differ + 1))
      fi
    elif cmp -s "$x86" "$other"; then
      same=$((same + 1))
    elif [[ $rel == *.dump.json ]] && python3 - "$x86" "$other" >"$out/numbers.txt" <<'PY'; then
import json, sys
a, b = (json.load(open(f)) for f in sys.argv[1:3])
worst, count = 0.0, 0
def walk(x, y):
    global worst, count
    if isinstance(x, dict) and isinstance(y, dict) and x.keys() == y.keys():
        return all(walk(x[k], y[k]) for k in x)
    if isinstance(x, list) and isinstance(y, list) and len(x) == len(y):
        return all(walk(p, q) for p, q in zip(x, y))
    if type(x) in (int, float) and type(y) in (int, float):
        if x != y:
            worst, count = max(worst, abs(x - y)), count + 1
        return True
    return x == y
ok = walk(a, b)
print(f"{count} numbers differ, by at most {worst:g}")
sys.exit(0 if ok else 1)
PY
      numbers=$((numbers + 1))
      say "  $arch: $rel differs only in numbers: $(cat "$out/numbers.txt")"
    else
      differ=$((differ + 1))
      first=$( (cmp "$x86" "$other" || true) | sed -E 's/.*line ([0-9]+).*/\1/')
      say "  $arch: $rel differs from line $first:"
      (diff <(sed -n "${first}p" "$x86") <(sed -n "${first}p" "$other") || true) | sed 's/^/    /' | cut -c1-300 |
        tee -a "$report"
    fi
  done
  say "  $arch: $same traces and dumps the same as x86-64's, $numbers dumps differing only in numbers, $differ other differences"
  [ "$differ" -eq 0 ] || failed=1
done

# The module as a phone's host loads it, stripped, against the library the program and the tests link.
stripped_size() { # strip-program file
  local tmp
  tmp=$(mktemp)
  "$1" -o "$tmp" "$2"
  stat -c %s "$tmp"
  rm -f "$tmp"
}
say "stripped libflorimbo.so (bytes): everything exported -> host's entry points only, 16 KB pages"
for arch in x86-64 "${arches[@]}"; do
  if [ "$arch" = x86-64 ]; then dir=build/ci strip=strip; else dir=build/$arch strip=$(triplet "$arch")-strip; fi
  before=$(stripped_size "$strip" "$dir/libflorimbo.so")
  after=$(stripped_size "$strip" "$dir/module/libflorimbo.so")
  exported=$(nm -D --defined-only "$dir/libflorimbo.so" 2>/dev/null | wc -l || true)
  say "  $arch: $before -> $after ($exported symbols exported before)"
done

# -ffp-contract=off against the compiler's default (fast) on x86-64: is the game's code even
# different, and the benchmarks' times as a ratio, each pair run back to back.
if [ "$bench" -eq 1 ]; then
  benches=(boards_bench frame_step_bench fx_bench render_bench screens_bench)
  for mode in off fast; do
    cmake -S . -B "build/fpc-$mode" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFLORIMBO_WERROR=ON -DFLORIMBO_ASSETS=OFF \
      -DFLORIMBO_ASSET_DIR="$PWD/build/ci/assets" -DFLORIMBO_FP_CONTRACT=$mode >/dev/null
    cmake --build "build/fpc-$mode" -j "$jobs" --target florimbo "${benches[@]}" | tail -n 1
    objcopy -O binary --only-section=.text "build/fpc-$mode/libflorimbo.so" "$out/text-$mode.bin"
  done
  if cmp -s "$out/text-off.bin" "$out/text-fast.bin"; then
    say "x86-64: libflorimbo.so's machine code is the same byte for byte with -ffp-contract=off and =fast"
  else
    say "x86-64: libflorimbo.so's machine code differs between -ffp-contract=off and =fast"
  fi
  for b in "${benches[@]}"; do
    for round in 1 2; do
      for mode in off fast; do
        "build/fpc-$mode/bench/$b" --benchmark_min_time=0.2 --benchmark_out_format=json \
          --benchmark_out="$out/bench-$b-$mode-$round.json" >/dev/null 2>&1
      done
    done
  done
  python3 - "$out" "${benches[@]}" <<'EOF' | tee -a "$report"
import json, statistics, sys
out, benches = sys.argv[1], sys.argv[2:]
ratios = []
for b in benches:
    times = {}
    for mode in ("off", "fast"):
        for rnd in (1, 2):
            for r in json.load(open(f"{out}/bench-{b}-{mode}-{rnd}.json"))["benchmarks"]:
                times.setdefault(r["name"], {}).setdefault(mode, []).append(r["real_time"])
    for name, t in times.items():
        if len(t.get("off", [])) and len(t.get("fast", [])):
            ratios.append(min(t["off"]) / min(t["fast"]))
print(f"x86-64: benchmark time off/fast over {len(ratios)} benchmarks: median {statistics.median(ratios):.3f}, "
      f"range {min(ratios):.3f} to {max(ratios):.3f}")
EOF
fi

echo "report: $report"
exit "$failed"
