#!/usr/bin/env bash
# Start-up and drawing figures in one run: the in-process start to the first drawn menu frame
# (headless and in a window, against decoding every picture up front), a busy round frame drawn
# by the software and the OpenGL drivers (against a call per sprite), then the whole process
# from exec to exit with one menu frame, headless and in a window. Needs the normal build
# (./scripts/build.sh build) and xvfb-run for the window figures. RUNS=N sets the process runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=build/bench/quobo_bench
quobo=build/quobo
[ -x "$bench" ] && [ -x "$quobo" ] || { echo "bench-render: build first (./scripts/build.sh build)" >&2; exit 1; }
runs="${RUNS:-20}"
x=""
command -v xvfb-run >/dev/null && x="xvfb-run -a"

$x "$bench" --benchmark_filter='StartToFirstMenuFrame|BusyRoundDraw'

data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
# Median wall time of RUNS launches of the whole program (one frame, then exit), in ms.
median_ms() {
  local times=()
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'
}
echo "whole process, exec to exit after the first menu frame (median of $runs):"
echo "  headless: $(median_ms "$quobo" --headless --frames 1 --assets assets --data-dir "$data") ms (goal 50)"
if [ -n "$x" ]; then
  cat > "$data/window.sh" <<EOS
#!/bin/sh
for i in \$(seq $runs); do
  t0=\$(date +%s%N); "$PWD/$quobo" --frames 1 --assets "$PWD/assets" --data-dir "$data" >/dev/null 2>&1; t1=\$(date +%s%N)
  echo \$(( (t1 - t0) / 1000 ))
done
EOS
  chmod +x "$data/window.sh"
  ms=$($x "$data/window.sh" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}')
  echo "  window (Xvfb): $ms ms (goal 150)"
fi
