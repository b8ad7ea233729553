#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (AddressSanitizer and UBSan on, warnings as
# errors, so it is the project's clang build too) and runs each
# for SECONDS (default 60), seeded with the real assets. Prints the inputs run and the failures;
# exits non-zero when any target found a crash (its input is kept under build-fuzz/artifacts).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build=build-fuzz
jobs="$(nproc 2>/dev/null || echo 2)"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found (scripts/setup.sh installs it)" >&2
  exit 1
fi
# This is also the project's clang build: its warnings are errors like gcc's.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q 'CMAKE_CXX_COMPILER:FILEPATH=.*clang++' "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
CC=clang CXX=clang++ ./scripts/build.sh "$build" -DQUOBO_FUZZ=ON -DQUOBO_SANITIZE=ON \
  -DQUOBO_WERROR=ON -DQUOBO_TESTS=OFF -DQUOBO_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

corpus="$build/corpus"
artifacts="$build/artifacts"
rm -rf "$corpus"
mkdir -p "$artifacts"
seed() {  # seed TARGET FILES...
  local dir="$corpus/$1"
  shift
  mkdir -p "$dir"
  for f in "$@"; do cp "$f" "$dir/"; done
}
seed fuzz_ui_file assets/publish/tumboUi_*.json
seed fuzz_scene_file assets/publish/0*.json
seed fuzz_animation $(find assets -name '*.ExportJson')
seed fuzz_sprite_sheet $(find assets -name '*0.plist')
seed fuzz_particles $(find assets -name '*Particle*.plist')
seed fuzz_script fuzz/corpus/script/*
# A real progress file, written by the game itself, and an empty one.
mkdir -p "$corpus/fuzz_progress_open" "$build/progress-seed"
QUOBO_DATA_DIR="$build/progress-seed" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  "$build/quobo" --headless --frames 30 --assets assets >/dev/null 2>&1 || true
[ -f "$build/progress-seed/progress.db" ] && cp "$build/progress-seed/progress.db" "$corpus/fuzz_progress_open/"
: > "$corpus/fuzz_progress_open/empty"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
total_runs=0
failures=0
printf '%-20s %10s %8s\n' target inputs result
for target in fuzz_ui_file fuzz_scene_file fuzz_animation fuzz_sprite_sheet fuzz_particles \
              fuzz_script fuzz_progress_open; do
  log="$build/$target.log"
  if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$corpus/$target" >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
    failures=$((failures + 1))
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n1 || true)
  runs=${runs:-0}
  total_runs=$((total_runs + runs))
  printf '%-20s %10s %8s\n' "$target" "$runs" "$result"
  [ "$result" = ok ] || tail -n 30 "$log"
done
echo "fuzz: $total_runs inputs in 7 targets, $failures failing (${seconds}s each)"
[ "$failures" -eq 0 ]
