#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for a short fixed time over its seed corpus
# (tests/fuzz/corpus/<target>/). Exits non-zero when a target crashes, leaks or times out.
# FUZZ_SECONDS overrides the time per target (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
jobs=${FUZZ_BUILD_JOBS:-4}

targets=()
for src in tests/fuzz/fuzz_*.cpp; do
  [ -e "$src" ] || continue
  targets+=("$(basename "$src" .cpp)")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets" >&2
  exit 0
fi

# The fuzzers need no asset pack; leaving it out keeps the fuzz build small.
cmake --preset fuzz -DFLORIMBO_ASSETS=OFF >/dev/null
cmake --build --preset fuzz -j "$jobs" --target "${targets[@]}"

out=build/fuzz/fuzz-runs
mkdir -p "$out"
status=0
for t in "${targets[@]}"; do
  bin=build/fuzz/tests/fuzz/$t
  # New inputs go to a scratch corpus, so the seeds in the tree stay as written.
  work="$out/$t/corpus"
  mkdir -p "$work" "$out/$t/artifacts"
  seeds=tests/fuzz/corpus/$t
  [ -d "$seeds" ] || seeds=""
  echo "fuzz: $t for ${seconds}s"
  if ! "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$out/$t/artifacts/" "$work" $seeds >"$out/$t/log.txt" 2>&1; then
    echo "fuzz: $t FAILED; see $out/$t/log.txt and $out/$t/artifacts/" >&2
    tail -n 40 "$out/$t/log.txt" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|Done" "$out/$t/log.txt" | tail -n 2 || true
  fi
done
exit $status
