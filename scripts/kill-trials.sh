#!/usr/bin/env bash
# Kill trials: plays a seeded script that keeps saving (levels, coins), SIGKILLs the game at
# random moments and checks that progress.db, opened as the game would open it, passes SQLite's
# integrity check and never holds a value older than the last one the run had reported in its
# dumps. N trials (default 1000).
# Needs the normal build (./scripts/build.sh build); prints the trials run and the failures.
set -euo pipefail
cd "$(dirname "$0")/.."
trials="${1:-1000}"
quobo="${QUOBO_BIN:-build/quobo}"
[ -x "$quobo" ] || { echo "kill-trials: $quobo not built (run ./scripts/build.sh build)" >&2; exit 1; }
work="$(mktemp -d /tmp/quobo-kill-XXXXXX)"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# Shots fanned left and right; a dump every 20 frames reports what the game has saved so far.
script="$work/play.txt"
{
  echo "frames 60"
  for shot in $(seq 0 59); do
    x=$((150 + (shot * 37) % 240))
    echo "drag 270 500 $x 380"
    for _ in 1 2 3 4 5 6 7 8 9 10 11 12; do echo "frames 20"; echo "dump"; done
  done
} > "$script"

play() {  # play DATA_DIR OUT
  "$quobo" --headless --seed 7 --start round --assets assets --data-dir "$1" --script "$script" \
    > "$2" 2>/dev/null
}

# The uninterrupted run gives every value each key takes, in order, and how long a run lasts.
start=$(date +%s%N)
play "$work/reference" "$work/reference.out"
run_ns=$(( $(date +%s%N) - start ))
echo "kill-trials: reference run $((run_ns / 1000000)) ms, $(wc -l < "$work/reference.out") dumps"
# Only the saved fields of each reference dump are kept, so a trial's check stays quick.
/usr/bin/python3 - "$work/reference.out" "$work/reference.json" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1])]
json.dump([[r["coins"], r["maxLevel"], r["preLevel"], r["frame"]] for r in rows], open(sys.argv[2], "w"))
PY

failures=0
for trial in $(seq 1 "$trials"); do
  dir="$work/trial"
  rm -rf "$dir"
  mkdir -p "$dir"
  # Kill somewhere in the run, start-up included.
  delay_ns=$(( (RANDOM * 32768 + RANDOM) % (run_ns + run_ns / 10 + 1) ))
  "$quobo" --headless --seed 7 --start round --assets assets --data-dir "$dir" \
    --script "$script" > "$dir/out" 2>/dev/null &
  pid=$!
  sleep "$(printf '0.%09d' "$delay_ns")" 2>/dev/null || sleep "$((delay_ns / 1000000000))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # The check opens a copy of the store read-write, as the game would (scripts/kill-check.py).
  if ! /usr/bin/python3 scripts/kill-check.py "$dir" "$work/reference.json"
  then
    failures=$((failures + 1))
    cp -r "$dir" "$work/../quobo-kill-failure-$trial" 2>/dev/null || true
    echo "kill-trials: trial $trial failed (kept in /tmp/quobo-kill-failure-$trial)"
  fi
done
echo "kill-trials: $trials trials, $failures failures"
[ "$failures" -eq 0 ]
