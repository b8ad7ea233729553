#!/usr/bin/env bash
# Kill trials: plays a seeded script that keeps saving (levels, coins), SIGKILLs the game at
# random moments and checks that progress.db passes SQLite's integrity check and never holds a
# value older than the last one the run had reported in its dumps. N trials (default 1000).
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
  if ! /usr/bin/python3 - "$dir" "$work/reference.json" <<'PY'
import json, os, sqlite3, sys

folder, reference = sys.argv[1], sys.argv[2]
KEYS = {"coins": ("z_moneynum", 0), "maxLevel": ("maxlevel", 1), "preLevel": ("prelevel", 2)}

# The dumps the run printed before it died; a line the kill cut short does not count.
with open(os.path.join(folder, "out"), errors="replace") as f:
    lines = [l for l in f.read().split("\n")[:-1] if l]
k = len(lines)
ref = json.load(open(reference))
db = os.path.join(folder, "progress.db")
if not os.path.exists(db):
    sys.exit(0 if not k else "progress.db missing after %d dumps" % k)
con = sqlite3.connect("file:%s?mode=ro" % db, uri=True)
check = con.execute("PRAGMA integrity_check").fetchone()[0]
if check != "ok":
    sys.exit("integrity_check: %s" % check)
stored = dict(con.execute("SELECT key, value FROM kv").fetchall()) if con.execute(
    "SELECT name FROM sqlite_master WHERE name='kv'").fetchone() else {}
if k:
    last = json.loads(lines[-1])
    if [last["coins"], last["maxLevel"], last["preLevel"], last["frame"]] != ref[k - 1]:
        sys.exit("the run differs from the reference at dump %d" % k)
for field, (key, column) in KEYS.items():
    value = stored.get(key, 0)
    # From the last dump seen on, the key takes the values of the later dumps and those
    # between two neighbours (several saves can fall between two dumps).
    later = [d[column] for d in ref[max(k - 1, 0):]] or [0]
    if k == 0:
        later = [0] + later
    ok = any(min(a, b) <= value <= max(a, b) for a, b in zip(later, later[1:] + later[-1:]))
    if not ok:
        sys.exit("%s is %s, older than the %s reported at dump %d" % (key, value, later[0], k))
PY
  then
    failures=$((failures + 1))
    cp -r "$dir" "$work/../quobo-kill-failure-$trial" 2>/dev/null || true
    echo "kill-trials: trial $trial failed (kept in /tmp/quobo-kill-failure-$trial)"
  fi
done
echo "kill-trials: $trials trials, $failures failures"
[ "$failures" -eq 0 ]
