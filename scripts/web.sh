#!/usr/bin/env bash
# Builds Quobo for the browser (WebAssembly) from Debian's own sources, and with --test plays it
# in headless Chromium.
#
#   scripts/web.sh                build the page into build-web/out
#   scripts/web.sh --test         build, then run the page checks in web/test/
#   scripts/web.sh --serve [PORT] build, then serve it on http://127.0.0.1:PORT/ (8000)
#
# It installs the Debian packages it needs (apt-get, through sudo when not root). Source
# packages and the libraries built from them live in a cache outside the tree ($QUOBO_WEB_CACHE,
# default ~/.cache/quobo-web), so a second run only rebuilds the game. The page folder holds
# index.html, the game (quobo.js, .wasm, .data, each with .gz and .br copies beside it), a
# service worker, a manifest and icons; web/serve.py serves it with those encodings.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${QUOBO_WEB_CACHE:-$HOME/.cache/quobo-web}"
build="${QUOBO_WEB_BUILD:-$root/build-web}"
prefix="$cache/prefix"
src="$cache/src"
jobs=6

mode=build
port=8000
case "${1:-}" in
  "") ;;
  --test) mode=test ;;
  --serve)
    mode=serve
    port="${2:-8000}"
    ;;
  -h | --help)
    sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
    ;;
  *)
    echo "web: unknown option $1 (try --help)" >&2
    exit 2
    ;;
esac

log() { echo "web: $*"; }
started=$(date +%s)

# --- tools -------------------------------------------------------------------------------------
# Each tool by the command it brings, so a node that carries its own npm counts; what is not a
# command by a file it brings. SQLite's configure builds its generator with the host's C
# compiler; the fonts are packed into the page.
tools=(emcc:emscripten dpkg-source:dpkg-dev tclsh:tcl node:nodejs python3:python3 cmake:cmake
  ninja:ninja-build make:make cc:gcc patch:patch xz:xz-utils bzip2:bzip2 gzip:gzip
  brotli:brotli)
files=(/usr/include/stdio.h:libc6-dev
  /usr/share/fonts/truetype/freefont/FreeSansBold.ttf:fonts-freefont-ttf
  /usr/share/keyrings/debian-archive-keyring.gpg:debian-archive-keyring)
if [ "$mode" = test ]; then
  tools+=(chromium:chromium npm:npm)
fi
missing=()
for t in "${tools[@]}"; do
  command -v "${t%%:*}" >/dev/null 2>&1 || missing+=("${t#*:}")
done
for f in "${files[@]}"; do
  [ -e "${f%%:*}" ] || missing+=("${f#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    as_root=()
  elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "web: need root or sudo to install: ${missing[*]}" >&2
    exit 1
  fi
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi
if [ "$mode" = test ]; then
  # The check compares the page with the desktop build's menu, so it builds that too.
  "$root/scripts/setup.sh" play
fi

# Debian's Emscripten ships a frozen, read-only cache of its system libraries; a private copy
# lets it build what is missing there. Its JS optimiser finds acorn only through NODE_PATH.
mkdir -p "$cache"
export EM_CACHE="$cache/em-cache"
export EM_FROZEN_CACHE=
export NODE_PATH=/usr/share/nodejs
if [ ! -d "$EM_CACHE" ]; then
  cp -r /usr/share/emscripten/cache "$EM_CACHE.tmp"
  chmod -R u+w "$EM_CACHE.tmp"
  mv "$EM_CACHE.tmp" "$EM_CACHE"
fi
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake

# --- sources -----------------------------------------------------------------------------------
# A private apt configuration with only deb-src entries, so the machine's own sources stay as
# they are. Only the release suites: the security suite's sources are not all fetchable there.
packages=(zlib libpng1.6 freetype libsdl2 libsdl2-image libsdl2-ttf mpg123 chipmunk sqlite3
  nlohmann-json3 pugixml)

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

fetch_sources() {
  local apt="$cache/apt"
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
  local need=()
  for p in "${packages[@]}"; do
    [ -f "$src/$p.dir" ] || need+=("$p")
  done
  [ ${#need[@]} -eq 0 ] && return 0
  log "fetching sources: ${need[*]}"
  apt-get update -qq
  for p in "${need[@]}"; do
    local work="$src/.get-$p"
    rm -rf "$work" && mkdir -p "$work"
    local check=()
    if ! (cd "$work" && apt-get source -qq --download-only "$p") >"$work.log" 2>&1; then
      # Some mirrors lack the upstream author's signature (.orig.tar.*.asc) while serving the
      # rest; what came is whole, so the source unpacks without the signature beside it.
      if grep '^E: Failed to fetch [a-z]*:' "$work.log" | grep -qv '\.asc '; then
        cat "$work.log" >&2
        echo "web: could not fetch the source of $p" >&2
        exit 1
      fi
      log "the mirror has no upstream signature for $p; going on without it"
      check=(--no-check)
    fi
    rm -f "$work.log"
    local dsc
    dsc=$(ls "$work"/*.dsc | head -n1)
    # apt checked every file it fetched against the archive's signed index (and the .dsc names
    # their digests again: checked below when dpkg-source cannot); dpkg-source applies the
    # package's patches (its note about the uploader's key is beside the point here).
    if [ ${#check[@]} -gt 0 ]; then
      (cd "$work" && sed -n '/^Checksums-Sha256:/,/^[A-Z]/p' "$(basename "$dsc")" |
        awk 'NF == 3 && $3 !~ /\.asc$/ { print $1 "  " $3 }' | sha256sum -c --quiet) || {
        echo "web: the source files of $p do not match their digests" >&2
        exit 1
      }
    fi
    (cd "$work" && dpkg-source -q "${check[@]}" -x "$(basename "$dsc")" tree >/dev/null 2>&1)
    rm -rf "${src:?}/$p"
    mv "$work/tree" "$src/$p"
    basename "$dsc" .dsc >"$src/$p.dir"
    rm -rf "$work"
  done
  unset APT_CONFIG
}

# --- libraries ---------------------------------------------------------------------------------
# Each library is built once into the prefix; its stamp names the source it came from and a
# digest of the build step that made it, so a changed step builds it again.
stamp() { echo "$prefix/.built-$1"; }
recipe() { echo "$(cat "$src/$1.dir") $(declare -f "$2" | sha256sum | cut -c1-16)"; }
built() { [ -f "$(stamp "$1")" ] && [ "$(cat "$(stamp "$1")")" = "$(recipe "$1" "${FUNCNAME[1]}")" ]; }
done_with() { recipe "$1" "${FUNCNAME[1]}" >"$(stamp "$1")"; }

cmake_lib() {
  local name="$1" dir="$2"
  shift 2
  local b="$cache/build/$name"
  rm -rf "$b"
  emcmake cmake -S "$dir" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$cache/log/$name.configure" 2>&1
  cmake --build "$b" -j "$jobs" >"$cache/log/$name.build" 2>&1
  cmake --install "$b" >"$cache/log/$name.install" 2>&1
}

build_zlib() {
  built zlib && return 0
  log "building zlib"
  local b="$cache/build/zlib"
  rm -rf "$b" && cp -r "$src/zlib" "$b"
  (cd "$b" && emconfigure ./configure --static --prefix="$prefix" && emmake make -j "$jobs" &&
    emmake make install) >"$cache/log/zlib.build" 2>&1
  done_with zlib
}

build_libpng() {
  built libpng1.6 && return 0
  log "building libpng"
  cmake_lib libpng "$src/libpng1.6" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$prefix"
  done_with libpng1.6
}

build_freetype() {
  built freetype && return 0
  log "building freetype"
  # FreeType's own zlib copy clashes with the prefix's at link time.
  cmake_lib freetype "$src/freetype" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DZLIB_ROOT="$prefix"
  done_with freetype
}

build_sdl2() {
  built libsdl2 && return 0
  log "building SDL2 (its configure alone takes minutes)"
  cmake_lib sdl2 "$src/libsdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF
  done_with libsdl2
}

build_sdl2_image() {
  built libsdl2-image && return 0
  log "building SDL2_image"
  cmake_lib sdl2_image "$src/libsdl2-image" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON \
    -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
    -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_TESTS=OFF
  done_with libsdl2-image
}

build_sdl2_ttf() {
  built libsdl2-ttf && return 0
  log "building SDL2_ttf"
  cmake_lib sdl2_ttf "$src/libsdl2-ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2TTF_HARFBUZZ=OFF
  done_with libsdl2-ttf
}

build_mpg123() {
  built mpg123 && return 0
  log "building libmpg123"
  # Only the decoder: the game mixes its own sound and SDL plays it. Its CMake port picks the
  # generic C code for WebAssembly. The port calls check_type_size without including its
  # module (a native build gets it from elsewhere), so every project() here includes it; and
  # that check runs its probe under node, which answers nonsense, so the sizes of WebAssembly's
  # C (a 32-bit long, a 64-bit off_t) are given.
  mkdir -p "$cache/build"
  echo 'include(CheckTypeSize)' >"$cache/build/mpg123-type-size.cmake"
  cmake_lib mpg123 "$src/mpg123/ports/cmake" -DBUILD_PROGRAMS=OFF -DBUILD_LIBOUT123=OFF \
    -DNETWORK=OFF -DCMAKE_PROJECT_INCLUDE="$cache/build/mpg123-type-size.cmake" \
    -DHAVE_SIZEOF_LONG=TRUE -DSIZEOF_LONG=4 -DHAVE_SIZEOF_OFF_T=TRUE -DSIZEOF_OFF_T=8
  done_with mpg123
}

build_chipmunk() {
  built chipmunk && return 0
  log "building Chipmunk"
  cmake_lib chipmunk "$src/chipmunk" -DBUILD_DEMOS=OFF -DBUILD_SHARED=OFF -DBUILD_STATIC=ON \
    -DINSTALL_STATIC=ON -DFORCE_CLANG_BLOCKS=OFF
  done_with chipmunk
}

build_sqlite() {
  built sqlite3 && return 0
  log "building SQLite"
  # The source package has no amalgamation: the host's tclsh generates it.
  local b="$cache/build/sqlite3"
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && "$src/sqlite3/configure" >/dev/null && make -j "$jobs" sqlite3.c) \
    >"$cache/log/sqlite3.build" 2>&1
  # One thread, no shared memory: the WAL index lives in the heap under exclusive locking.
  emcc -O2 -c "$b/sqlite3.c" -o "$b/sqlite3.o" -DSQLITE_THREADSAFE=0 \
    -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_LOCKING_MODE=1 >>"$cache/log/sqlite3.build" 2>&1
  mkdir -p "$prefix/lib" "$prefix/include"
  rm -f "$prefix/lib/libsqlite3.a"
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$b/sqlite3ext.h" "$prefix/include/"
  done_with sqlite3
}

build_json() {
  built nlohmann-json3 && return 0
  log "installing nlohmann-json"
  cmake_lib json "$src/nlohmann-json3" -DJSON_BuildTests=OFF -DJSON_Install=ON
  done_with nlohmann-json3
}

build_pugixml() {
  built pugixml && return 0
  log "building pugixml"
  cmake_lib pugixml "$src/pugixml" -DPUGIXML_BUILD_TESTS=OFF
  done_with pugixml
}

# The log files a build step writes: cache/log/NAME.configure, .build, .install.
step_log() {
  case "$1" in
    build_sqlite) echo sqlite3 ;;
    *) echo "${1#build_}" ;;
  esac
}

# Says which step failed and shows the end of the log it wrote last.
show_failure() {
  local step="$1" name newest
  name=$(step_log "$step")
  newest=$(ls -t "$cache/log/$name".* 2>/dev/null | head -n1 || true)
  {
    echo "web: ${step#build_} failed to build"
    if [ -n "$newest" ]; then
      echo "web: the end of $newest:"
      tail -n 25 "$newest" | sed 's/^/  | /'
    fi
  } >&2
}

# Runs a chain of builds in the background; a failing step shows the end of its log.
chains=()
chain() {
  (
    set -e
    current=
    trap 'status=$?; [ $status -eq 0 ] || show_failure "$current"; exit $status' EXIT
    for step in "$@"; do
      current="$step"
      "$step"
    done
  ) &
  chains+=($!)
}
wait_chains() {
  local failed=0
  for pid in "${chains[@]}"; do wait "$pid" || failed=1; done
  chains=()
  if [ $failed -ne 0 ]; then
    echo "web: a library failed to build; every log is in $cache/log/" >&2
    exit 1
  fi
}

build_libraries() {
  mkdir -p "$prefix" "$cache/log" "$cache/build"
  # SDL2's configure is the long pole: everything that does not need it builds beside it.
  chain build_sdl2 build_sdl2_image
  chain build_zlib build_libpng build_freetype build_chipmunk build_sqlite build_json build_pugixml
  chain build_mpg123
  wait_chains
  chain build_sdl2_ttf
  wait_chains
}

# --- the game --------------------------------------------------------------------------------
build_game() {
  log "building the game"
  emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/WebToolchain.cmake" -DQUOBO_WEB_PREFIX="$prefix" \
    >"$cache/log/game.configure" 2>&1 || {
    tail -n 30 "$cache/log/game.configure" >&2
    exit 1
  }
  cmake --build "$build" -j "$jobs" --target quobo_web >"$cache/log/game.build" 2>&1 || {
    grep -m 20 -B2 -A12 'error\|FAILED' "$cache/log/game.build" >&2
    exit 1
  }
  put_page "$build/out"
}

# The page folder: the game as the linker made it, the page, its manifest, icons and service
# worker, and compressed copies of what is worth compressing.
put_page() {
  local out="$1"
  rm -rf "$out" && mkdir -p "$out/icons"
  cp "$build"/web/quobo.{js,wasm,data} "$out/"
  cp "$root/web/quobo.webmanifest" "$out/"
  local size
  for size in 48 192 512; do
    cp "$root/assets/icons/hicolor/${size}x${size}/apps/com.ravine.quobo.png" \
      "$out/icons/quobo-$size.png"
  done
  # The page learns the sizes of its downloads, whatever encoding they travel in.
  local sizes
  sizes=$(cd "$out" && for f in quobo.js quobo.wasm quobo.data; do
    printf '"%s": %d, ' "$f" "$(stat -c %s "$f")"
  done)
  sed "s|/\*QUOBO_FILES\*/null|{ ${sizes%, } }|" "$root/web/shell.html" >"$out/index.html"
  grep -q '"quobo.wasm": [0-9]' "$out/index.html" || {
    echo "web: the page's file sizes were not written into index.html" >&2
    exit 1
  }
  # The service worker keeps this build's files; its version is their digest, so a new build
  # has a new cache and the old one goes.
  local cached=(index.html quobo.js quobo.wasm quobo.data quobo.webmanifest icons/quobo-48.png
    icons/quobo-192.png icons/quobo-512.png)
  local version list=""
  version=$(cd "$out" && cat "${cached[@]}" | sha256sum | cut -c1-16)
  for f in "${cached[@]}"; do list+="'$f', "; done
  sed -e "s|/\*QUOBO_VERSION\*/|$version|" -e "s|/\*QUOBO_CACHED\*/\[\]|[${list%, }]|" \
    "$root/web/sw.js" >"$out/sw.js"
  local f
  for f in index.html quobo.js quobo.wasm quobo.data; do
    gzip -9 -n -k "$out/$f"
    brotli -q 11 -k "$out/$f"
  done
  log "page in $out (version $version):"
  printf '  %-18s %9s %9s %9s\n' file bytes gzip brotli
  (cd "$out" && find . -type f ! -name '*.gz' ! -name '*.br' | sed 's|^\./||' | sort |
    while read -r f; do
      printf '  %-18s %9d %9s %9s\n' "$f" "$(stat -c %s "$f")" \
        "$([ -f "$f.gz" ] && stat -c %s "$f.gz" || echo -)" \
        "$([ -f "$f.br" ] && stat -c %s "$f.br" || echo -)"
    done)
  local raw sent
  raw=$(cd "$out" && find . -type f ! -name '*.gz' ! -name '*.br' -exec stat -c %s {} + |
    awk '{ s += $1 } END { print s }')
  sent=$(cd "$out" && find . -type f ! -name '*.gz' ! -name '*.br' | while read -r f; do
    if [ -f "$f.br" ]; then stat -c %s "$f.br"; else stat -c %s "$f"; fi
  done | awk '{ s += $1 } END { print s }')
  log "a first visit downloads $sent bytes with brotli ($raw bytes as built)"
}

fetch_sources
build_libraries
log "libraries ready in $prefix ($(($(date +%s) - started)) s)"
build_game
log "built in $(($(date +%s) - started)) s"

# --- the page in headless Chromium --------------------------------------------------------------
if [ "$mode" = test ]; then
  "$root/web/test/run.sh" "$build/out" "$cache"
fi
if [ "$mode" = serve ]; then
  exec python3 "$root/web/serve.py" --port "$port" "$build/out"
fi
