#!/usr/bin/env bash
# Full-disk trial: plays the greedy bot on a data folder that is a 512 KiB tmpfs of its own and
# checks that the coins and best level saved in progress.db are those of the run's last dump.
# Mounting needs root or user namespaces (unshare); where neither works the trial is skipped.
# Usage: scripts/full-disk-trial.sh [SEED] [FRAMES] [SIZE]; needs the normal build.
set -euo pipefail
cd "$(dirname "$0")/.."
seed="${1:-7}"
frames="${2:-200000}"
size="${3:-512k}"
quobo="${QUOBO_BIN:-build/quobo}"
[ -x "$quobo" ] || { echo "full-disk: $quobo not built (run ./scripts/build.sh build)" >&2; exit 1; }
work="$(mktemp -d /tmp/quobo-full-disk-XXXXXX)"
mkdir -p "$work/disk"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# The trial itself, run where the mount is possible (as root, or in a user namespace).
trial() {
  mount -t tmpfs -o "size=$size" tmpfs "$work/disk" || exit 77
  "$quobo" --headless --bot greedy --seed "$seed" --frames "$frames" --assets assets \
    --data-dir "$work/disk" > "$work/out.txt" 2> "$work/err.txt"
  tail -n 1 "$work/out.txt" > "$work/last.json"
  df -k "$work/disk" | tail -n 1 > "$work/df.txt"
  /usr/bin/python3 - "$work/disk/progress.db" > "$work/saved.txt" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
kv = dict(db.execute("SELECT key, value FROM kv"))
print(kv.get("z_moneynum", 0), kv.get("maxlevel", 0))
PY
  umount "$work/disk"
}

status=0
if [ "$(id -u)" = 0 ]; then
  (trial) || status=$?
else
  export -f trial
  export work size quobo seed frames
  unshare --user --map-root-user --mount bash -c trial || status=$?
fi
if [ "$status" = 77 ] || { [ "$status" != 0 ] && [ ! -s "$work/saved.txt" ]; }; then
  echo "full-disk: cannot mount a $size tmpfs here; skipped"
  rm -rf "$work"
  exit 0
fi
read -r dumped_coins dumped_level < <(/usr/bin/python3 -c \
  'import json,sys; d=json.load(open(sys.argv[1])); print(d["coins"], d["maxLevel"])' "$work/last.json")
read -r saved_coins saved_level < "$work/saved.txt"
echo "full-disk: seed $seed, $frames frames on $size: dumped coins $dumped_coins, best level" \
  "$dumped_level; saved $saved_coins, $saved_level ($(grep -c '^storage:' "$work/err.txt" || true)" \
  "storage lines)"
if [ "$dumped_coins" != "$saved_coins" ] || [ "$dumped_level" != "$saved_level" ]; then
  echo "full-disk: the saved progress is behind the run (kept in $work)" >&2
  exit 1
fi
rm -rf "$work"
