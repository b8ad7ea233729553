#!/usr/bin/env bash
# Round kill trials: the seeded greedy bot plays a round, dumping every frame; the game is
# SIGKILLed at a random moment after its first turn's end; the next run opens on the menu and
# presses PLAY, and the round it goes on with must be the one of the last turn's end the killed
# run reached (blocks, level, clocks; scripts/round-kill-check.py). N trials (default 100).
# Needs the normal build (./scripts/build.sh build); prints the trials run and the failures.
set -euo pipefail
cd "$(dirname "$0")/.."
trials="${1:-100}"
quobo="${QUOBO_BIN:-build/quobo}"
[ -x "$quobo" ] || { echo "round-kill-trials: $quobo not built" >&2; exit 1; }
work="$(mktemp -d /tmp/quobo-round-kill-XXXXXX)"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

play() {  # play DATA_DIR OUT: the killed run
  exec "$quobo" --headless --seed 7 --start round --assets assets --data-dir "$1" \
    --bot greedy --frames 3000 --dump-every 1 > "$2" 2>/dev/null
}
# The next start: the menu, then PLAY, then the frames of the fade into the round.
{
  echo "frames 2"
  echo "dump"
  echo "down 270 500"
  echo "up 270 500"
  for _ in $(seq 1 60); do echo "frames 1"; echo "dump"; done
} > "$work/continue.txt"

# How long a whole run takes, and when its first turn ends.
start=$(date +%s%N)
play "$work/reference" "$work/reference.out" &
wait $!
run_ns=$(( $(date +%s%N) - start ))
first_rest=$(/usr/bin/python3 - "$work/reference.out" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1])]
for i in range(1, len(rows)):
    r, p = rows[i].get("round"), rows[i - 1].get("round")
    if r and p and not r["isStartGame"] and r["launchLock"] == 0 and p["launchLock"] != 0:
        print(i, len(rows)); break
PY
)
read -r rest_dump dump_count <<< "$first_rest"
after_ns=$(( run_ns * rest_dump / dump_count ))
echo "round-kill-trials: a run takes $((run_ns / 1000000)) ms, its first turn ends at dump $rest_dump of $dump_count"

failures=0
for trial in $(seq 1 "$trials"); do
  dir="$work/trial"
  rm -rf "$dir"
  mkdir -p "$dir"
  # After the first turn's end, anywhere up to the end of the run.
  delay_ns=$(( after_ns + (RANDOM * 32768 + RANDOM) % (run_ns - after_ns + 1) ))
  play "$dir/data" "$dir/killed.out" &
  pid=$!
  sleep "$(printf '%d.%09d' $((delay_ns / 1000000000)) $((delay_ns % 1000000000)))"
  completed=""
  kill -9 "$pid" 2>/dev/null || completed="--completed"
  wait "$pid" 2>/dev/null || true
  "$quobo" --headless --seed 8 --assets assets --data-dir "$dir/data" \
    --script "$work/continue.txt" > "$dir/continued.out" 2>/dev/null || true
  if /usr/bin/python3 scripts/round-kill-check.py "$dir/killed.out" "$dir/continued.out" \
      $completed >> "$work/outcomes"; then
    :
  else
    failures=$((failures + 1))
    cp -r "$dir" "/tmp/quobo-round-kill-failure-$trial" 2>/dev/null || true
    echo "round-kill-trials: trial $trial failed (kept in /tmp/quobo-round-kill-failure-$trial)"
  fi
done
echo "round-kill-trials: $trials trials, $failures failures; went on with:"
[ -f "$work/outcomes" ] && cut -d' ' -f1 "$work/outcomes" | sort | uniq -c | sed 's/^/  /'
levels=$(awk '$2 == "level" {print $3}' "$work/outcomes" 2>/dev/null | sort -n | uniq | wc -l)
echo "  $levels different turn ends"
[ "$failures" -eq 0 ]
