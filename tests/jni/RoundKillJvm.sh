#!/usr/bin/env bash
# The kept round through the library on a real JVM: a JVM plays a round (GameLibRoundKillTest
# play) and is SIGKILLed at a random moment after its first turn's end; a second JVM on the same
# data folder presses PLAY (GameLibRoundKillTest continue); scripts/round-kill-check.py checks
# that it goes on with the killed run's last turn's end.
#   RoundKillJvm.sh JAVA CLASSPATH LIBRARY_DIR ASSETS WORK_DIR CHECKER TRIALS
set -euo pipefail
java="$1" classpath="$2" library="$3" assets="$4" work="$5" checker="$6" trials="$7"
rm -rf "$work"
mkdir -p "$work"

jvm() {  # jvm MODE DATA OUT
  exec "$java" -Xrs -XX:+UseSerialGC -Xmx64m -Djava.library.path="$library" -cp "$classpath" \
    GameLibRoundKillTest "$1" "$assets" "$2" > "$3" 2> "$3.log"
}
frames() { wc -l < "$1" 2>/dev/null || echo 0; }
# Frames by which the first turn has ended: the fade into the round, a shot and the row's wait.
FIRST_TURN_FRAMES=600

failures=0
for trial in $(seq 1 "$trials"); do
  dir="$work/trial-$trial"
  mkdir -p "$dir"
  jvm play "$dir/data" "$dir/killed.out" &
  pid=$!
  # Past the first turn's end, then a random while more.
  for _ in $(seq 1 600); do
    [ "$(frames "$dir/killed.out")" -gt "$FIRST_TURN_FRAMES" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  sleep "0.$(printf '%03d' $((RANDOM % 1000)))"
  if ! kill -9 "$pid" 2>/dev/null; then
    echo "trial $trial: the playing JVM ended on its own"; cat "$dir/killed.out.log"; exit 1
  fi
  wait "$pid" 2>/dev/null || true
  jvm continue "$dir/data" "$dir/continued.out" &
  if ! wait $!; then
    echo "trial $trial: the continuing JVM failed"; cat "$dir/continued.out.log"; exit 1
  fi
  if outcome=$(/usr/bin/python3 "$checker" "$dir/killed.out" "$dir/continued.out"); then
    echo "trial $trial: $outcome after $(wc -l < "$dir/killed.out") frames"
  else
    failures=$((failures + 1))
    echo "trial $trial failed (kept in $dir)"
  fi
done
echo "round kill trials through the JVM: $trials trials, $failures failures"
[ "$failures" -eq 0 ]
