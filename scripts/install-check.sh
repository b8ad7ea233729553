#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and checks what a player's machine would get:
# the installed quobo starts from another folder without --assets and draws its menu, and the
# desktop entry, the metainfo and the icons are where desktops look and valid.
# Usage: scripts/install-check.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/quobo-install-check.XXXXXX")"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() { echo "install-check: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log" >&2
  fail "cmake --install failed"
}

[ -x "$prefix/bin/quobo" ] || fail "no bin/quobo"
[ -f "$prefix/share/man/man6/quobo.6" ] || fail "no manual page share/man/man6/quobo.6"
[ -f "$prefix/share/quobo/publish/00fmScene.json" ] || fail "the game's files are not in share/quobo"
[ ! -e "$prefix/share/quobo/icons" ] || fail "the icons were copied into the game's files"
[ -f "$prefix/share/quobo/screenshots/menu.png" ] || fail "no screenshot in share/quobo/screenshots"
for size in 48 64 128 192 256 512; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/com.ravine.quobo.png"
  [ -f "$icon" ] || fail "no ${size}px icon"
done
desktop-file-validate "$prefix/share/applications/com.ravine.quobo.desktop" ||
  fail "the desktop entry is not valid"
appstreamcli validate --no-net "$prefix/share/metainfo/com.ravine.quobo.metainfo.xml" ||
  fail "the metainfo is not valid"

# From another folder, with no hint where the files are: the binary must find its own.
mkdir -p "$work/elsewhere"
cd "$work/elsewhere"
env -u QUOBO_ASSETS SDL_AUDIODRIVER=dummy "$prefix/bin/quobo" --headless --verbose --frames 60 \
  --data-dir "$work/data" --screenshot "$work/menu.png" >"$work/out.txt" 2>"$work/err.txt" || {
  cat "$work/err.txt" >&2
  fail "the installed quobo did not run"
}
grep -qF "game files from $prefix/share/quobo" "$work/err.txt" || {
  cat "$work/err.txt" >&2
  fail "the installed quobo did not read its files from $prefix/share/quobo"
}
[ -s "$work/menu.png" ] || fail "the installed quobo drew no menu"
echo "install-check: installed into a temporary prefix, started from another folder: fine"
