#!/usr/bin/env bash
# Checks the built page in headless Chromium against the desktop build's menu.
#   web/test/run.sh PAGE_DIR CACHE_DIR
# The browser driver (puppeteer-core, which downloads no browser) is installed from npm into
# CACHE_DIR once; the desktop build is made in build/ when it is not there yet.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
page="$1"
cache="$2"
node_dir="$cache/node"
if [ ! -d "$node_dir/node_modules/puppeteer-core" ]; then
  echo "web: installing puppeteer-core into $node_dir"
  mkdir -p "$node_dir"
  cp "$here/package.json" "$node_dir/package.json"
  PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix "$node_dir" --no-audit --no-fund --silent
fi

if [ ! -x "$root/build/quobo" ]; then
  echo "web: building the desktop game for its menu picture"
  "$root/scripts/build.sh" build
fi
out="$root/build-web/test"
rm -rf "$out" && mkdir -p "$out"
# The desktop menu after the same number of frames the page check waits for, in a fresh data
# folder so it shows a new player's menu too.
"$root/build/quobo" --headless --frames 90 --seed 1 --data-dir "$out/desktop-data" \
  --screenshot "$out/desktop-menu.png" >/dev/null 2>&1

cp "$here/check.mjs" "$node_dir/check.mjs"
node "$node_dir/check.mjs" "$page" "$out/desktop-menu.png" "$out"
