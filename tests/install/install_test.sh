#!/usr/bin/env bash
# Installs the build under a fresh prefix and runs the installed program from elsewhere: it must
# load its module and its pack from the prefix (not from the build tree) and keep its save file in
# the user's data folder.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/florimbo lib/libflorimbo.so share/florimbo/assets/BGMusic.mp3 \
         share/applications/florimbo.desktop share/icons/hicolor/256x256/apps/florimbo.png; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
grep -qx 'Exec=florimbo' "$prefix/share/applications/florimbo.desktop" || fail "desktop entry has no Exec line"
grep -qx 'Icon=florimbo' "$prefix/share/applications/florimbo.desktop" || fail "desktop entry has no Icon line"
# Through a file: grep -q stopping early would fail ldd with SIGPIPE under pipefail.
ldd "$prefix/bin/florimbo" >"$tmp/ldd.txt"
grep -q "$prefix/bin/../lib/libflorimbo.so" "$tmp/ldd.txt" || fail "the module is not taken from the prefix"

# One picture is taken out of the installed pack: the title screen must report exactly that
# one missing, which shows the program reads the prefix's pack.
rm "$prefix/share/florimbo/assets/MSTitle.png"
mkdir -p "$tmp/home" "$tmp/cwd"
cd "$tmp/cwd"
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME HOME="$tmp/home" \
  "$prefix/bin/florimbo" --headless --seconds 65 --trace "$tmp/trace.jsonl" 2>"$tmp/stderr.txt" ||
  fail "the installed program failed: $(tail -5 "$tmp/stderr.txt")"
errors=$(grep '"ev":"asset-error"' "$tmp/trace.jsonl" || true)
[ "$(grep -c . <<<"$errors")" -eq 1 ] && grep -q 'MSTitle.png' <<<"$errors" ||
  fail "expected one asset error for MSTitle.png, got: ${errors:-none}"
grep -q '"name":"MainScreen"' "$tmp/trace.jsonl" || fail "the title screen never came"
save=$(find "$tmp/home/.local/share/florimbo" -type f 2>/dev/null | head -n 1)
[ -n "$save" ] || fail "no save file under ~/.local/share/florimbo"
[ -z "$(ls -A "$tmp/cwd")" ] || fail "the program wrote into its working folder: $(ls -A "$tmp/cwd")"
echo "install test: ok ($prefix)"
