#!/usr/bin/env bash
# Installs what is missing, checks the habits (generated assets, format, tidy), builds with
# warnings as errors and runs every test, one per process and then all in one; then builds the
# suite again with AddressSanitizer and UndefinedBehaviorSanitizer and runs it both ways once
# more; builds with clang and runs each fuzz target for a few seconds; plays a bot's run on a
# 512 KiB disk; and runs short series of kill trials (of the progress, then of the kept round).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh test
jobs="$(nproc 2>/dev/null || echo 2)"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

# The suite as one program, in its own order: a test that leaves state behind for the next, or
# leans on one run before it, passes alone under CTest but fails here. Its chatter goes to a log
# that is shown only when something fails. Usage: one_process BUILD-DIR [GTEST-FILTER [FLAG...]].
one_process() {
  local log="$1/tests/one-process.log"
  if ! "$1/tests/quobo_tests" --gtest_filter="${2:-*}" "${@:3}" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "the suite failed run as one program in $1 (whole log: $log)" >&2
    return 1
  fi
  grep -E '^\[  PASSED  \]' "$log"
}

echo "== build and test =="
./scripts/build.sh build -DQUOBO_WERROR=ON
(cd build && ctest --output-on-failure -j "$jobs")
one_process build
# Once more in another (fixed) order: a test that leans on what an earlier one left behind fails.
one_process build '*' --gtest_shuffle --gtest_random_seed=2027

echo "== habits =="
./scripts/check.sh build

echo "== sanitizers =="
./scripts/build.sh build-sanitize -DQUOBO_WERROR=ON -DQUOBO_SANITIZE=ON -DQUOBO_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs")
# The JVM tests and those drawing through Mesa run in a process of their own without leak
# reports, as CTest gives them: the JVM's and the driver's own allocations would be reported.
gpu_tests='*Gles*:*GpuScreens*:GpuSurfaceLoss*:EglOffscreen*:*RendererTint*:GameHostTest.OnTheHostsContext*'
ASAN_OPTIONS=detect_leaks=1 one_process build-sanitize "-JavaBridgeJni*:$gpu_tests"
ASAN_OPTIONS=detect_leaks=0 one_process build-sanitize "JavaBridgeJni*:$gpu_tests"

echo "== soak =="
# A short soak on the sanitizer build: two seeded runs side by side, the first of which loses a
# round, passes the store panel and starts the next.
SOAK_SEED=13 SOAK_FRAMES=5000 SOAK_MAX_RUNS=2 SOAK_JOBS=2 ./scripts/soak.sh 1

echo "== clang, fuzz targets =="
./scripts/fuzz.sh "${QUOBO_FUZZ_SECONDS:-3}"

echo "== full disk =="
./scripts/full-disk-trial.sh

echo "== kill trials =="
./scripts/kill-trials.sh "${QUOBO_KILL_TRIALS:-50}"
./scripts/round-kill-trials.sh "${QUOBO_ROUND_KILL_TRIALS:-20}"

# The browser build takes minutes more (longer on a first run); only when asked for.
if [ "${QUOBO_WEB:-}" = 1 ]; then
  echo "== web page =="
  ./scripts/web.sh --test
fi
echo "== all tests passed =="
