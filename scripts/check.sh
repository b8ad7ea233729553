#!/usr/bin/env bash
# The habits CI holds every change to: generated assets up to date, every source formatted with
# the project's .clang-format, and the .clang-tidy checks clean over the product's sources.
#   scripts/check.sh [BUILD_DIR]   BUILD_DIR holds compile_commands.json (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
jobs="$(nproc 2>/dev/null || echo 2)"
failed=0

echo "-- generated assets"
/usr/bin/python3 tools/gen_assets.py --check || failed=1

echo "-- format"
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror "${sources[@]}"; then
  echo "check: run clang-format -i on the files above" >&2
  failed=1
fi

echo "-- tidy"
if [ ! -f "$build/compile_commands.json" ]; then
  echo "check: $build/compile_commands.json missing (build first)" >&2
  failed=1
else
  mapfile -t units < <(git ls-files 'engine/*.cpp' 'src/*.cpp' 'desktop/*.cpp' 'jni/*.cpp')
  if ! printf '%s\n' "${units[@]}" |
      xargs -n 6 -P "$jobs" clang-tidy -p "$build" --quiet 2>/dev/null; then
    echo "check: clang-tidy found the faults above" >&2
    failed=1
  fi
fi

[ "$failed" -eq 0 ] && echo "check: all clean"
exit "$failed"
