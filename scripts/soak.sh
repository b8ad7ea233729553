#!/usr/bin/env bash
# Plays seeded bot rounds on the sanitizer build (AddressSanitizer with leak checking, UBSan) and
# checks every run from its dumps: no ball leaves the field, flying balls keep the launch speed
# or the flat correction's, every shot ends (or the flight timer stops it), and the process exits
# clean. Plays until ROUNDS rounds (default 200) have ended; prints rounds, frames, shots and
# failures. A failing run is kept as its recording (replay it with the command in its header),
# with its dumps and log, under build-sanitize/soak/.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-200}"
frames_per_run="${SOAK_FRAMES:-12000}"  # frames one process plays (several rounds)
first_seed="${SOAK_SEED:-1}"            # seed of the first run; odd seeds play random, even greedy
max_runs="${SOAK_MAX_RUNS:-0}"          # stop after this many runs even short of ROUNDS; 0: never
dump_every=5
build=build-sanitize
out="$build/soak"

# The same configuration as the test script's sanitizer build, so nothing is rebuilt after it.
./scripts/build.sh "$build" -DQUOBO_WERROR=ON -DQUOBO_SANITIZE=ON -DQUOBO_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
rm -rf "$out"
mkdir -p "$out"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Checks one run's dumps (stdin); prints "rounds frames shots stopped minSpeed maxSpeed" on its
# last line and one line per fault before it; exits 1 on a fault.
check_dumps() {
  /usr/bin/python3 -c '
import json, math, sys

# The field is the walls box: 550 x 720 points centred at (270, 440); a ball may overlap a wall
# by its radius and the wall thickness.
FIELD_LEFT, FIELD_RIGHT, FIELD_BOTTOM, FIELD_TOP = -5.0, 545.0, 80.0, 800.0
FIELD_MARGIN = 20.0
LAUNCH_SPEED = 1000.0
FLAT_SPEED = math.hypot(800.0, 100.0)  # the flat correction: (800, 100), about 806
# How far a flying speed may stray from those two. Balls glancing off a seam between two bricks
# still gain up to about 45 today; once that is fixed this can come down to about 1.
SPEED_TOLERANCE = 50.0
# Balls still flying 90 s after the level began are stopped and the round ends soon after.
FLIGHT_LIMIT_FRAMES = 90 * 60
END_SLACK_FRAMES = 600
MOVING = 1.0

faults = []
rounds = shots = stopped = 0
frame = 0
played = False  # in a round since the menu was last seen
flying_since = None
min_speed, max_speed = float("inf"), 0.0
for line in sys.stdin:
    line = line.strip()
    if not line.startswith("{"):
        continue
    state = json.loads(line)
    frame = state["frame"]
    # A round ends back on the menu; a video shown over the round does not end it.
    if state["scene"] == "menu" and played:
        rounds += 1
        if flying_since is not None and frame - flying_since >= FLIGHT_LIMIT_FRAMES:
            stopped += 1
        flying_since = None
        played = False
    if state["scene"] != "game" or "round" not in state:
        continue
    played = True
    run = state["round"]
    if run["isStartGame"]:
        if flying_since is None:
            flying_since = frame
            shots += 1
        elif frame - flying_since > FLIGHT_LIMIT_FRAMES + END_SLACK_FRAMES:
            faults.append("frame %d: a shot has flown since frame %d and never ended" % (frame, flying_since))
            flying_since = frame  # one report per stuck shot
    else:
        flying_since = None
    for i, ball in enumerate(run["balls"]):
        if not ball["visible"]:
            continue
        x, y = ball["x"], ball["y"]
        if not (FIELD_LEFT - FIELD_MARGIN <= x <= FIELD_RIGHT + FIELD_MARGIN and
                FIELD_BOTTOM - FIELD_MARGIN <= y <= FIELD_TOP + FIELD_MARGIN):
            faults.append("frame %d: ball %d left the field at (%.1f, %.1f)" % (frame, i, x, y))
        speed = math.hypot(ball["vx"], ball["vy"])
        if speed <= MOVING:
            continue
        min_speed, max_speed = min(min_speed, speed), max(max_speed, speed)
        if abs(speed - LAUNCH_SPEED) > SPEED_TOLERANCE and abs(speed - FLAT_SPEED) > SPEED_TOLERANCE:
            faults.append("frame %d: ball %d flies at %.1f" % (frame, i, speed))
for fault in faults[:20]:
    print(fault)
if min_speed == float("inf"):
    min_speed = 0.0
print(rounds, frame, shots, stopped, "%.1f" % min_speed, "%.1f" % max_speed)
sys.exit(1 if faults else 0)
'
}

# Plays one seeded run and checks it; writes "figures" and "result" into the run's folder.
play_one() {
  local seed=$1 mode=greedy run="$out/seed-$1" status=0 result=ok figures
  [ $((seed % 2)) -eq 0 ] || mode=random
  mkdir -p "$run/data"
  echo "$mode" >"$run/mode"
  "$build/quobo" --headless --bot "$mode" --seed "$seed" --frames "$frames_per_run" \
    --dump-every "$dump_every" --data-dir "$run/data" --record "$run/recording.txt" \
    >"$run/dumps.jsonl" 2>"$run/log.txt" || status=$?
  figures=$(check_dumps <"$run/dumps.jsonl" 2>&1) || result=FAILED
  [ "$status" -eq 0 ] || result="FAILED (exit $status)"
  if grep -q -e 'Sanitizer' -e 'runtime error:' "$run/log.txt"; then result="FAILED (sanitizer)"; fi
  printf '%s\n' "$figures" >"$run/figures"
  echo "$result" >"$run/result"
}

# Runs go side by side, a few at a time: the machine may be busy with builds.
jobs="${SOAK_JOBS:-$(nproc 2>/dev/null || echo 2)}"
[ "$jobs" -le 4 ] || jobs=4
total_rounds=0 total_frames=0 total_shots=0 total_stopped=0 failures=0 runs=0
low_speed="" high_speed=""
seed=$((first_seed - 1))
printf '%-6s %-7s %7s %7s %6s %9s  %s\n' seed bot rounds frames shots top-speed result
while [ "$total_rounds" -lt "$rounds" ] && { [ "$max_runs" -eq 0 ] || [ "$runs" -lt "$max_runs" ]; }; do
  first=$((seed + 1))
  for _ in $(seq "$jobs"); do
    seed=$((seed + 1))
    play_one "$seed" &
  done
  wait
  for s in $(seq "$first" "$seed"); do
    run="$out/seed-$s"
    result=$(cat "$run/result")
    figures=$(cat "$run/figures")
    read -r r f sh st lo hi <<<"$(tail -n1 <<<"$figures")"
    runs=$((runs + 1))
    total_rounds=$((total_rounds + r)) total_frames=$((total_frames + f))
    total_shots=$((total_shots + sh)) total_stopped=$((total_stopped + st))
    if [ "$sh" -gt 0 ]; then
      low_speed=$(/usr/bin/python3 -c "print(min(float(x) for x in '$lo ${low_speed:-$lo}'.split()))")
      high_speed=$(/usr/bin/python3 -c "print(max(float(x) for x in '$hi ${high_speed:-$hi}'.split()))")
    fi
    printf '%-6s %-7s %7s %7s %6s %9s  %s\n' "$s" "$(cat "$run/mode")" "$r" "$f" "$sh" "$hi" "$result"
    if [ "$result" = ok ]; then
      rm -rf "$run"
    else
      failures=$((failures + 1))
      head -n -1 <<<"$figures" | head -n 5
      grep -m 5 -e 'Sanitizer' -e 'runtime error:' "$run/log.txt" || true
      echo "  kept: $run/recording.txt (with dumps.jsonl and log.txt)"
    fi
  done
done
echo "soak: $runs runs, $total_rounds rounds, $total_frames frames, $total_shots shots" \
  "($total_stopped stopped by the flight timer), flying speeds ${low_speed:-none} to" \
  "${high_speed:-none}, $failures failures"
[ "$failures" -eq 0 ]
