#!/usr/bin/env bash
# Installs what is missing, builds and starts the game in a window (extra arguments go to quobo).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh play
./scripts/build.sh build -DQUOBO_TESTS=OFF -DQUOBO_BENCH=OFF
exec ./build/quobo "$@"
