#!/usr/bin/env bash
# Builds the libraries libquobo.so links for Android, from Debian's own source packages, with the
# NDK's CMake toolchain: one static prefix per ABI, for Gradle's -PQUOBO_ANDROID_PREFIX.
#
#   scripts/android-deps.sh             build for arm64-v8a, armeabi-v7a and x86_64
#   scripts/android-deps.sh ABI...      build for those ABIs only
#   scripts/android-deps.sh --list      print "ABI library source-package" lines, build nothing
#   scripts/android-deps.sh --dry-run   print every step it would take, build nothing
#
# Needs ANDROID_NDK (or ANDROID_NDK_HOME) naming an NDK (r23 or later) to build; --list and
# --dry-run need none. Sources, builds and prefixes live in $QUOBO_ANDROID_CACHE (default
# ~/.cache/quobo-android); the prefix is $QUOBO_ANDROID_CACHE/prefix/<abi>. Each library is built
# once per ABI: its stamp names its source package and a digest of the step that built it.
#
# Everything is static and linked into libquobo.so, so the APK carries only that and the NDK's
# libc++_shared.so. What Android needs, once the game draws with OpenGL ES 2 and mixes its own
# sound (see android/README.md for why each is there):
#   chipmunk  the physics              sqlite3   the saved progress (the NDK has no SQLite)
#   pugixml   the animations' sheets   mpg123    MP3 decoding for the engine's mixer
#   nlohmann-json  headers only, read at build time
#   SDL2, SDL2_image, libpng   PNG decoding into surfaces (the only parts of SDL2 still used)
#   SDL2_ttf, freetype         system-font text
# Not built: SDL2_mixer (the engine mixes), zlib (the NDK's own libz), harfbuzz, bzip2, brotli,
# and every image format but PNG.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${QUOBO_ANDROID_CACHE:-$HOME/.cache/quobo-android}"
src="$cache/src"
ndk="${ANDROID_NDK:-${ANDROID_NDK_HOME:-}}"
# The app's minSdk (android/app/build.gradle): the oldest system the libraries may call into.
api=21
jobs="$(nproc 2>/dev/null || echo 2)"
all_abis=(arm64-v8a armeabi-v7a x86_64)

# library, Debian source package: in build order (each after what it needs).
libraries=(
  "chipmunk chipmunk"
  "sqlite3 sqlite3"
  "pugixml pugixml"
  "nlohmann-json nlohmann-json3"
  "mpg123 mpg123"
  "libpng libpng1.6"
  "freetype freetype"
  "SDL2 libsdl2"
  "SDL2_image libsdl2-image"
  "SDL2_ttf libsdl2-ttf"
)

mode=build
abis=()
for arg in "$@"; do
  case "$arg" in
    --list) mode=list ;;
    --dry-run) mode=dry ;;
    -h | --help)
      sed -n '2,26p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    arm64-v8a | armeabi-v7a | x86_64) abis+=("$arg") ;;
    *)
      echo "android-deps: unknown option or ABI '$arg' (try --help)" >&2
      exit 2
      ;;
  esac
done
[ ${#abis[@]} -gt 0 ] || abis=("${all_abis[@]}")

if [ "$mode" = list ]; then
  for abi in "${abis[@]}"; do
    for entry in "${libraries[@]}"; do echo "$abi $entry"; done
  done
  exit 0
fi

log() { echo "android-deps: $*"; }
# Runs a step, or only shows it in a dry run.
run() {
  if [ "$mode" = dry ]; then
    printf '  %s\n' "$*"
  else
    "$@"
  fi
}
# Runs a step with its output in a log file (shown, not run, in a dry run).
logged() {
  local file="$1"
  shift
  if [ "$mode" = dry ]; then
    printf '  %s\n' "$*"
  else
    "$@" >"$file" 2>&1
  fi
}

if [ "$mode" = build ]; then
  if [ -z "$ndk" ] || [ ! -f "$ndk/build/cmake/android.toolchain.cmake" ]; then
    echo "android-deps: set ANDROID_NDK to an Android NDK (no build/cmake/android.toolchain.cmake" \
      "under '${ndk:-<unset>}')" >&2
    exit 1
  fi
  # Host tools: dpkg-source unpacks the sources, tclsh and a host compiler make SQLite's
  # amalgamation, patch applies Debian's patches where dpkg-source cannot.
  tools=(cmake:cmake ninja:ninja-build dpkg-source:dpkg-dev tclsh:tcl make:make cc:gcc
    patch:patch xz:xz-utils bzip2:bzip2)
  missing=()
  for t in "${tools[@]}"; do
    command -v "${t%%:*}" >/dev/null 2>&1 || missing+=("${t#*:}")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    log "installing ${missing[*]}"
    if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
      "${missing[@]}"
  fi
fi
toolchain="${ndk:-\$ANDROID_NDK}/build/cmake/android.toolchain.cmake"

# --- sources -----------------------------------------------------------------------------------
# A private apt configuration with only deb-src entries, so the machine's own sources stay as they
# are; only the release suites, as scripts/web.sh does.
archive_uri() {
  local uri
  uri=$(grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{print $2}' |
    grep -v security | head -n1 || true)
  if [ -z "$uri" ]; then
    uri=$(grep -hs '^deb ' /etc/apt/sources.list | awk '{print $2}' | grep -v security |
      head -n1 || true)
  fi
  echo "${uri:-http://deb.debian.org/debian}"
}

# What dpkg-source -x does for a "3.0 (quilt)" package, for a mirror that lacks the upstream
# signature file the .dsc lists: apt has checked every file it fetched against the signed index.
unpack_by_hand() {
  local work="$1" tree="$2"
  mkdir -p "$tree"
  local orig
  orig=$(ls "$work"/*.orig.tar.* | grep -v '\.asc$' | grep -v '\.orig-' | head -n1)
  tar -xf "$orig" -C "$tree" --strip-components=1
  local debian
  debian=$(ls "$work"/*.debian.tar.* | head -n1)
  tar -xf "$debian" -C "$tree"
  if [ -f "$tree/debian/patches/series" ]; then
    local patch_name
    while read -r patch_name _; do
      case "$patch_name" in "" | \#*) continue ;; esac
      patch -d "$tree" -p1 -s <"$tree/debian/patches/$patch_name"
    done <"$tree/debian/patches/series"
  fi
}

fetch_sources() {
  local apt="$cache/apt"
  local need=()
  for entry in "${libraries[@]}"; do
    local package="${entry#* }"
    [ -f "$src/$package.dir" ] || need+=("$package")
  done
  [ ${#need[@]} -eq 0 ] && return 0
  log "fetching sources: ${need[*]}"
  [ "$mode" = dry ] && {
    for p in "${need[@]}"; do run apt-get source --download-only "$p"; done
    return 0
  }
  mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/etc/sources.list.d" "$src"
  cat >"$apt/etc/sources.list" <<EOF
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $(archive_uri) bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $(archive_uri) bookworm-updates main
EOF
  cat >"$apt/apt.conf" <<EOF
Dir::State "$apt";
Dir::State::Lists "$apt/lists";
Dir::State::status "/var/lib/dpkg/status";
Dir::Cache "$apt";
Dir::Cache::archives "$apt/archives";
Dir::Etc::SourceList "$apt/etc/sources.list";
Dir::Etc::SourceParts "$apt/etc/sources.list.d";
APT::Sandbox::User "$(id -un)";
EOF
  export APT_CONFIG="$apt/apt.conf"
  apt-get update -qq
  for p in "${need[@]}"; do
    local work="$src/.get-$p"
    rm -rf "$work" && mkdir -p "$work"
    # A failure to fetch only the upstream signature still leaves every file that builds.
    (cd "$work" && apt-get source -qq --download-only "$p" >/dev/null 2>&1) || true
    local dsc
    dsc=$(ls "$work"/*.dsc 2>/dev/null | head -n1 || true)
    if [ -z "$dsc" ] || ! ls "$work"/*.orig.tar.* >/dev/null 2>&1; then
      echo "android-deps: cannot fetch the source of $p" >&2
      exit 1
    fi
    if ! (cd "$work" && dpkg-source -q -x "$(basename "$dsc")" tree >/dev/null 2>&1); then
      rm -rf "$work/tree"
      unpack_by_hand "$work" "$work/tree"
    fi
    rm -rf "${src:?}/$p"
    mv "$work/tree" "$src/$p"
    basename "$dsc" .dsc >"$src/$p.dir"
    rm -rf "$work"
  done
  unset APT_CONFIG
}

# --- libraries, for one ABI at a time --------------------------------------------------------
abi=""
prefix=""

# The source a package was unpacked from ("<package>" before it was fetched, in a dry run).
source_of() { cat "$src/$1.dir" 2>/dev/null || echo "$1"; }
stamp() { echo "$prefix/.built-$1"; }
recipe() {
  echo "$(source_of "$1") $abi api$api $(declare -f "$2" cmake_lib | sha256sum | cut -c1-16)"
}
built() {
  [ "$mode" = build ] && [ -f "$(stamp "$1")" ] &&
    [ "$(cat "$(stamp "$1")")" = "$(recipe "$1" "${FUNCNAME[1]}")" ]
}
done_with() { [ "$mode" = dry ] || recipe "$1" "${FUNCNAME[1]}" >"$(stamp "$1")"; }

# Configures, builds and installs one CMake project into this ABI's prefix.
cmake_lib() {
  local name="$1" dir="$2"
  shift 2
  local b="$cache/build/$abi/$name"
  local logs="$cache/log/$abi"
  [ "$mode" = dry ] || { rm -rf "$b" && mkdir -p "$logs"; }
  # Static, position independent (they end up in a shared library), found only in the prefix.
  logged "$logs/$name.configure" cmake -S "$dir" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DANDROID_ABI="$abi" -DANDROID_PLATFORM="android-$api" \
    -DANDROID_STL=c++_shared -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@" || fail "$name" configure
  logged "$logs/$name.build" cmake --build "$b" -j "$jobs" || fail "$name" build
  logged "$logs/$name.install" cmake --install "$b" || fail "$name" install
}

fail() {
  echo "android-deps: $1 ($abi) failed to $2; see $cache/log/$abi/$1.$2" >&2
  tail -n 20 "$cache/log/$abi/$1.$2" >&2 || true
  exit 1
}

build_chipmunk() {
  built chipmunk && return 0
  log "$abi: Chipmunk"
  cmake_lib chipmunk "$src/chipmunk" -DBUILD_DEMOS=OFF -DBUILD_SHARED=OFF -DBUILD_STATIC=ON \
    -DINSTALL_STATIC=ON -DFORCE_CLANG_BLOCKS=OFF
  done_with chipmunk
}

build_sqlite3() {
  built sqlite3 && return 0
  log "$abi: SQLite"
  # The source package has no amalgamation: the host makes it once, then a two-line project
  # compiles it with the NDK like every other library here.
  local amalgam="$cache/build/sqlite3-amalgamation"
  if [ ! -f "$amalgam/sqlite3.c" ]; then
    run mkdir -p "$amalgam"
    logged "$cache/log/sqlite3-amalgamation" bash -c \
      "cd '$amalgam' && '$src/sqlite3/configure' && make -j $jobs sqlite3.c" ||
      fail sqlite3 amalgamation
  fi
  local project="$cache/build/sqlite3-project"
  run mkdir -p "$project"
  if [ "$mode" = build ]; then
    cat >"$project/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.20)
project(sqlite3 C)
add_library(sqlite3 STATIC "$amalgam/sqlite3.c")
# Serialized by default, as Debian builds it; no extensions are ever loaded.
target_compile_definitions(sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
install(TARGETS sqlite3 ARCHIVE DESTINATION lib)
install(FILES "$amalgam/sqlite3.h" "$amalgam/sqlite3ext.h" DESTINATION include)
EOF
  fi
  cmake_lib sqlite3 "$project"
  done_with sqlite3
}

build_pugixml() {
  built pugixml && return 0
  log "$abi: pugixml"
  cmake_lib pugixml "$src/pugixml" -DPUGIXML_BUILD_TESTS=OFF
  done_with pugixml
}

build_json() {
  built nlohmann-json3 && return 0
  log "$abi: nlohmann-json (headers)"
  cmake_lib json "$src/nlohmann-json3" -DJSON_BuildTests=OFF -DJSON_Install=ON
  done_with nlohmann-json3
}

build_mpg123() {
  built mpg123 && return 0
  log "$abi: mpg123"
  # The decoder alone: no output library, no programs, no network streams. Its CMake port picks
  # the NEON or SSE decoders for the ABI.
  cmake_lib mpg123 "$src/mpg123/ports/cmake" -DBUILD_LIBOUT123=OFF -DBUILD_PROGRAMS=OFF \
    -DNETWORK=OFF -DUSE_MODULES=OFF
  done_with mpg123
}

build_libpng() {
  built libpng1.6 && return 0
  log "$abi: libpng"
  # zlib is the NDK's own (a system library on every Android). Every ARM ABI here has NEON.
  local neon=()
  case "$abi" in arm64-v8a | armeabi-v7a) neon=(-DPNG_ARM_NEON=on) ;; esac
  cmake_lib libpng "$src/libpng1.6" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF "${neon[@]}"
  done_with libpng1.6
}

build_freetype() {
  built freetype && return 0
  log "$abi: FreeType"
  cmake_lib freetype "$src/freetype" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  done_with freetype
}

build_sdl2() {
  built libsdl2 && return 0
  log "$abi: SDL2"
  # Linked statically, SDL's own JNI_OnLoad (which registers the natives of SDL's Java activity,
  # absent here) would clash with the library's: it is renamed out of the way. SDL's Java side
  # never starts, so only its surfaces and memory streams are used (by SDL2_image and SDL2_ttf).
  cmake_lib sdl2 "$src/libsdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_STATIC_PIC=ON \
    -DSDL_TEST=OFF -DCMAKE_C_FLAGS="-DJNI_OnLoad=SDL_unused_JNI_OnLoad"
  done_with libsdl2
}

build_sdl2_image() {
  built libsdl2-image && return 0
  log "$abi: SDL2_image"
  cmake_lib sdl2_image "$src/libsdl2-image" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON \
    -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
    -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_TESTS=OFF
  done_with libsdl2-image
}

build_sdl2_ttf() {
  built libsdl2-ttf && return 0
  log "$abi: SDL2_ttf"
  cmake_lib sdl2_ttf "$src/libsdl2-ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2TTF_HARFBUZZ=OFF
  done_with libsdl2-ttf
}

build_abi() {
  abi="$1"
  prefix="$cache/prefix/$abi"
  [ "$mode" = dry ] || mkdir -p "$prefix"
  log "$abi: into $prefix"
  build_chipmunk
  build_sqlite3
  build_pugixml
  build_json
  build_mpg123
  build_libpng
  build_freetype
  build_sdl2
  build_sdl2_image
  build_sdl2_ttf
}

started=$(date +%s)
fetch_sources
for a in "${abis[@]}"; do build_abi "$a"; done
if [ "$mode" = build ]; then
  log "libraries ready in $cache/prefix ($(($(date +%s) - started)) s); build the app with"
  log "  cd android && gradle -PQUOBO_ANDROID_PREFIX=$cache/prefix assembleDebug"
fi
