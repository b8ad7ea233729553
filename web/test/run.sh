#!/usr/bin/env bash
# Checks the built page in headless Chromium against the desktop build's menu.
#   web/test/run.sh PAGE_DIR CACHE_DIR
# The browser driver (puppeteer-core, which downloads no browser) is installed from npm into
# CACHE_DIR, again whenever package.json changes; the desktop game is built for its menu picture
# in build-web/desktop (only the program: no tests, benchmarks or JNI, so the desktop's test
# tools need not be there).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
page="$1"
cache="$2"
node_dir="$cache/node"
if [ ! -d "$node_dir/node_modules/puppeteer-core" ] ||
  ! cmp -s "$here/package.json" "$node_dir/package.json"; then
  echo "web: installing puppeteer-core into $node_dir"
  mkdir -p "$node_dir"
  cp "$here/package.json" "$node_dir/package.json"
  # Warnings stay out of the way; npm's errors (and where its log is) are shown.
  if ! PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix "$node_dir" --no-audit --no-fund \
    --loglevel=error; then
    rm -f "$node_dir/package.json"  # so the next run tries again
    echo "web: npm could not install the page check's driver (above)" >&2
    exit 1
  fi
fi

desktop="$root/build-web/desktop"
echo "web: building the desktop game for its menu picture"
cmake -S "$root" -B "$desktop" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUOBO_TESTS=OFF \
  -DQUOBO_BENCH=OFF -DQUOBO_JNI=OFF >"$desktop.configure.log" 2>&1 || {
  tail -n 30 "$desktop.configure.log" >&2
  exit 1
}
cmake --build "$desktop" --target quobo >"$desktop.build.log" 2>&1 || {
  grep -m 20 -B2 -A12 'error\|FAILED' "$desktop.build.log" >&2
  exit 1
}
out="$root/build-web/test"
rm -rf "$out" && mkdir -p "$out"
# The desktop menu after the same number of frames the page check waits for, in a fresh data
# folder so it shows a new player's menu too.
SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$desktop/quobo" --headless --frames 90 --seed 1 \
  --data-dir "$out/desktop-data" --screenshot "$out/desktop-menu.png" >/dev/null 2>&1

cp "$here/check.mjs" "$node_dir/check.mjs"
node "$node_dir/check.mjs" "$page" "$out/desktop-menu.png" "$out" "$root/web/serve.py"
