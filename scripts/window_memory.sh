#!/usr/bin/env bash
# The window's resident memory on every screen against its budget:
#   peak resident of the screen in the window <= the window's baseline + 1.2 x the bytes of decoded
#   images the same screen holds headless.
# The baseline is the window on `--start one-picture`: the game's own program, started as for any
# screen, on a scene of one small picture stretched over the screen and one line of text, so what
# it holds whatever a screen shows is in it: the game's start, the GL driver's fixed share (llvmpipe
# pages its JIT in at the first textured draw) and the font engine's (at the first label).
# The image bytes are the texture cache's and the labels' pictures.
# Each screen runs on its own (`--start S`, --seconds 6) in a fresh Xvfb screen under
# /usr/bin/time -v (and its high-water mark read while it runs, see one_run.sh below), three
# times; the median peak counts, for the baseline too (one run's peak moves by up to 1.5 MiB).
# Its headless run prints the image bytes (--print-image-bytes).
#   scripts/window_memory.sh [SCREEN...]      (default: every screen of --list-screens)
# Environment: FLORIMBO (default build/ci/florimbo), FLORIMBO_ASSETS (default build/ci/assets),
# WINDOW_MEMORY_SECONDS (default 6), WINDOW_MEMORY_RUNS (runs a screen, default 3).
# Prints one line a screen in MiB; exit code 1 when a screen is over its budget, 2 when a run fails.
set -euo pipefail

prog=${FLORIMBO:-build/ci/florimbo}
assets=${FLORIMBO_ASSETS:-build/ci/assets}
seconds=${WINDOW_MEMORY_SECONDS:-6}
runs=${WINDOW_MEMORY_RUNS:-3}
common=(--assets "$assets" --size 768x1024 --mute --seed 1 --seconds "$seconds")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One window run inside Xvfb: the program under /usr/bin/time, its own high-water mark read from
# /proc every quarter second while it runs. Prints the larger of the two, KiB. The kernel's figure
# at exit can miss the peak: memory given back without an unmap (malloc's trimming of a thread's
# arena) lowers the resident set before its high-water mark is taken again, and a baseline run
# read 112.1 MB in /proc while /usr/bin/time reported 111.0 for the same run.
cat >"$work/one_run.sh" <<'RUN'
#!/usr/bin/env bash
log=$1
shift
/usr/bin/time -v -o "$log" "$@" >"$log.out" 2>&1 &
timer=$!
peak=0
while kill -0 "$timer" 2>/dev/null; do
    for child in $(pgrep -P "$timer"); do
        kib=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$child/status" 2>/dev/null || true)
        if [ -n "$kib" ] && [ "$kib" -gt "$peak" ]; then peak=$kib; fi
    done
    sleep 0.25
done
wait "$timer" || exit $?
reported=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$log")
echo $((reported > peak ? reported : peak))
RUN
chmod +x "$work/one_run.sh"

# Peak resident KiB of the program in a window, one run.
window_run_kib() {
    rm -rf "$work/data" && mkdir -p "$work/data"
    if ! xvfb-run -a -s "-screen 0 1024x2048x24" "$work/one_run.sh" "$work/time.txt" \
        "$prog" "${common[@]}" --data-dir "$work/data" --start "$1" >"$work/out.txt" 2>"$work/err.txt"; then
        echo "window run of $1 failed:" >&2
        tail -5 "$work/time.txt.out" >&2
        exit 2
    fi
    tail -1 "$work/out.txt"
}

# The median of `runs` window runs' peaks, KiB.
window_kib() {
    local i
    for ((i = 0; i < runs; i++)); do window_run_kib "$1"; done | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'
}

headless_bytes() {
    local b
    rm -rf "$work/data" && mkdir -p "$work/data"
    b=$("$prog" --headless "${common[@]}" --data-dir "$work/data" --start "$1" --print-image-bytes 2>/dev/null |
        sed -n 's/^image_bytes=//p')
    if [ -z "$b" ]; then
        echo "headless run of $1 printed no image bytes" >&2
        exit 2
    fi
    echo "$b"
}

if [ $# -gt 0 ]; then
    screens=("$@")
else
    mapfile -t screens < <("$prog" --list-screens)
fi

base=$(window_kib one-picture)
awk -v k="$base" 'BEGIN{printf "baseline (one-picture): %.1f MiB\n", k / 1024}'
printf '%-22s %9s %12s %9s %9s  %s\n' screen window headless budget margin verdict
over=0
for s in "${screens[@]}"; do
    kib=$(window_kib "$s")
    bytes=$(headless_bytes "$s")
    read -r win img budget margin < <(echo "$kib $bytes $base" |
        awk '{w=$1/1024; i=$2/1048576; b=$3/1024+1.2*i; printf "%.1f %.1f %.1f %.1f\n", w, i, b, b-w}')
    verdict=ok
    if awk -v w="$win" -v b="$budget" 'BEGIN{exit !(w > b)}'; then
        verdict=OVER
        over=1
    fi
    printf '%-22s %9s %12s %9s %9s  %s\n' "$s" "$win" "$img" "$budget" "$margin" "$verdict"
done
exit $over
