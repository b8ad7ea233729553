#!/usr/bin/env bash
# Installs the Debian packages a purpose needs, skipping those already there.
#   scripts/setup.sh play   building and playing the game
#   scripts/setup.sh test   that, and the tests, the benchmarks and the asset generator (default)
#   scripts/setup.sh deb    that, and what scripts/deb-check.sh needs to make a fresh root
# With --list after the purpose it only prints the packages, one a line.
set -euo pipefail

purpose="${1:-test}"
list_only="${2:-}"

play_packages=(
  build-essential cmake ninja-build ccache pkg-config
  libchipmunk-dev libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libmpg123-dev
  libsqlite3-dev nlohmann-json3-dev libpugixml-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  fonts-freefont-ttf fonts-dejavu-core
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-pil sox libsox-fmt-mp3 lame
  xvfb xauth openbox x11-utils
  openjdk-17-jdk-headless
  desktop-file-utils appstream
  clang libclang-rt-14-dev clang-format clang-tidy
)
deb_packages=(
  dpkg-dev debootstrap lintian
)

case "$purpose" in
  play) packages=("${play_packages[@]}") ;;
  test) packages=("${play_packages[@]}" "${test_packages[@]}") ;;
  deb) packages=("${play_packages[@]}" "${test_packages[@]}" "${deb_packages[@]}") ;;
  *)
    echo "setup: unknown purpose '$purpose' (play, test or deb)" >&2
    exit 2
    ;;
esac

if [ "$list_only" = "--list" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages for '$purpose' present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "setup: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
