#!/usr/bin/env python3
"""One kill trial's check: python3 kill-check.py TRIAL_DIR REFERENCE_JSON.

TRIAL_DIR holds the killed run's `out` (its dumps) and data folder files; REFERENCE_JSON the
saved fields of every dump of the uninterrupted run. Exits 0 when progress.db passes SQLite's
integrity check and holds no value older than the last one the run reported, else with the
reason."""
import json
import os
import shutil
import sqlite3
import sys
import tempfile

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

# The game opens its store read-write, so SQLite first rolls back a journal that a kill left
# hot (as one during the store's creation does) and replays the write-ahead log; read-only, it
# could do neither and would report the sound file as unreadable. A copy is opened so the
# trial's own files stay as the kill left them for a look afterwards. The shared-memory index
# is not copied: SQLite rebuilds it from the log.
with tempfile.TemporaryDirectory(prefix="quobo-kill-check-") as scratch:
    copy = os.path.join(scratch, "progress.db")
    for suffix in ("", "-journal", "-wal"):
        if os.path.exists(db + suffix):
            shutil.copyfile(db + suffix, copy + suffix)
    try:
        con = sqlite3.connect(copy)
        check = con.execute("PRAGMA integrity_check").fetchone()[0]
        if check != "ok":
            sys.exit("integrity_check: %s" % check)
        has_kv = con.execute("SELECT name FROM sqlite_master WHERE name='kv'").fetchone()
        stored = dict(con.execute("SELECT key, value FROM kv").fetchall()) if has_kv else {}
        con.close()
    except sqlite3.DatabaseError as e:
        sys.exit("progress.db cannot be read: %s" % e)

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
