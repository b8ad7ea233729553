#!/usr/bin/env bash
# Checks the .deb on a fresh Debian 12: builds the package (unless one is given), makes a bare
# root with debootstrap from this machine's Debian mirror, installs the package there with apt
# (which brings only its runtime libraries) and starts the installed quobo headless to draw its
# menu. Leaves the picture as deb-check-menu.png in the build folder.
#
# Usage (as root, after scripts/setup.sh deb):
#   scripts/deb-check.sh [PACKAGE.deb]
# It downloads and unpacks a few hundred MB and takes some minutes, so CI does not run it; CI
# runs the install-into-a-temporary-prefix test instead. QUOBO_DEB_ROOT=DIR keeps the bare root
# in DIR between runs (it is made once, and the package is installed anew each time).
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$(pwd)"
fail() { echo "deb-check: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap and chroot)"
command -v debootstrap >/dev/null || fail "no debootstrap: run scripts/setup.sh deb"

if [ $# -ge 1 ]; then
  deb="$(realpath "$1")"
  build="$(dirname "$deb")"
else
  build="$repo/build-deb"
  ./scripts/build.sh "$build" -DCMAKE_BUILD_TYPE=Release -DQUOBO_TESTS=OFF -DQUOBO_BENCH=OFF
  rm -f "$build"/quobo_*.deb
  (cd "$build" && cpack -G DEB >/dev/null)
  deb="$(ls "$build"/quobo_*.deb)"
fi
[ -f "$deb" ] || fail "no package at $deb"
echo "deb-check: package $deb"
echo "deb-check: depends on: $(dpkg-deb -f "$deb" Depends)"
# Debian's own judge of a package: no errors and no warnings (notes about hardening may stay).
if ! lintian --tag-display-limit 0 --fail-on error,warning "$deb"; then
  fail "lintian found errors or warnings in the package"
fi

# The first Debian mirror this machine's apt uses (deb822 sources first, then the one-line form).
mirror="$(awk '/^URIs:/ && $2 !~ /security/ { print $2; exit }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)"
if [ -z "$mirror" ]; then
  mirror="$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }' \
    /etc/apt/sources.list 2>/dev/null || true)"
fi
[ -n "$mirror" ] || fail "no Debian mirror found in /etc/apt/sources.list*"

if [ -n "${QUOBO_DEB_ROOT:-}" ]; then
  root="$QUOBO_DEB_ROOT"
  keep_root=1
else
  root="$(mktemp -d "${TMPDIR:-/var/tmp}/quobo-deb-root.XXXXXX")"
  keep_root=0
fi
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  if [ "$keep_root" -eq 0 ]; then rm -rf --one-file-system "$root"; fi
}
trap cleanup EXIT

if [ ! -x "$root/usr/bin/apt-get" ]; then
  echo "deb-check: making a bare Debian 12 root in $root from $mirror"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$build/deb-check-debootstrap.log" 2>&1 ||
    fail "debootstrap failed (see $build/deb-check-debootstrap.log)"
fi
# A kept root gets the package anew: remove what an earlier run left.
chroot "$root" dpkg --purge quobo >/dev/null 2>&1 || true
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
before="$(chroot "$root" dpkg-query -W -f='${Package}\n' | sort)"

cp "$deb" "$root/tmp/quobo.deb"
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/quobo.deb \
  >"$build/deb-check-apt.log" 2>&1 || { cat "$build/deb-check-apt.log" >&2; fail "apt could not install the package"; }
added="$(comm -13 <(echo "$before") <(chroot "$root" dpkg-query -W -f='${Package}\n' | sort))"
echo "deb-check: apt added $(echo "$added" | wc -l) packages"
if echo "$added" | grep -E -- '-dev$|gtest|gmock|openjdk|xvfb|cmake|python3-pil' >&2; then
  fail "the package pulled in build or test tools (above)"
fi

# The installed game, as a player without a display would start it.
chroot "$root" sh -c 'cd / && /usr/games/quobo --version' | grep -q '^quobo ' || fail "quobo --version failed"
if chroot "$root" env -u DISPLAY -u WAYLAND_DISPLAY HOME=/root /usr/games/quobo --frames 1 2>"$build/deb-check-nodisplay.txt"; then
  fail "quobo ran without a display instead of saying so"
fi
echo "deb-check: without a display: $(cat "$build/deb-check-nodisplay.txt")"
chroot "$root" env -u QUOBO_ASSETS HOME=/root SDL_AUDIODRIVER=dummy sh -c \
  'cd /tmp && /usr/games/quobo --headless --frames 60 --screenshot /tmp/menu.png' ||
  fail "the installed quobo did not start headless"
[ -s "$root/tmp/menu.png" ] || fail "the installed quobo drew no menu"
cp "$root/tmp/menu.png" "$build/deb-check-menu.png"
echo "deb-check: fresh Debian 12 root: installed, started headless, drew its menu ($build/deb-check-menu.png)"
