#!/usr/bin/env python3
"""One round-kill trial's check: python3 round-kill-check.py KILLED_OUT CONTINUED_OUT [--completed]

KILLED_OUT holds the dumps a run printed after every frame until it was killed (or, with
--completed, until it ended on its own and printed its last one); CONTINUED_OUT those of the next
run, which opens on the menu, presses PLAY and dumps every frame until the round shows. Exits 0
when the round PLAY goes on with is the last rest the killed run reached (the turn's end it last
saw; or the one after, when the kill fell between its save and its dump), else with the reason.
On success it prints which of these it found.
A rest is a frame where the round became ready to shoot again: no shot flying, the lock let go."""
import json
import sys


def dumps(path):
    """The complete dump lines of a file; a line the kill cut short does not count."""
    with open(path, errors="replace") as f:
        lines = f.read().split("\n")[:-1]
    out = []
    for line in lines:
        try:
            out.append(json.loads(line))
        except ValueError:
            break
    return out


def at_rest(d):
    r = d.get("round")
    return d.get("scene") == "game" and r is not None and not r["isStartGame"] and \
        r["launchLock"] == 0


def rest_state(d):
    """What going on with the round must give back: the level, the round with the blocks still
    in play (broken ones are its history), the HUD with its clocks."""
    r = dict(d["round"])
    r["blocks"] = [b for b in r["blocks"] if b["state"] != 1]
    return {"curLevel": d["curLevel"], "round": r, "hud": d["hud"]}


def main(argv):
    killed, continued = dumps(argv[1]), dumps(argv[2])
    completed = "--completed" in argv[3:]
    # Every rest the run printed: the lock let go while no shot flies.
    rests = [d for prev, d in zip(killed, killed[1:])
             if at_rest(d) and prev.get("round") and prev["round"]["launchLock"] != 0]
    expected = rests[-1] if rests else None
    # A round that ended after its last rest (lost, say) left nothing to keep.
    if expected is not None:
        after = killed[killed.index(expected) + 1:]
        if any(d.get("scene") != "game" or d.get("preLevel") != expected.get("preLevel")
               for d in after):
            expected = None
    # A run that ended on its own keeps the round as it stood at its end, if at rest then.
    if completed and killed and at_rest(killed[-1]) and expected is not None:
        expected = killed[-1]
    if not continued or continued[0].get("scene") != "menu":
        return "the next run did not open on the menu"
    kept = continued[0].get("savedRound")
    if kept is None:
        if expected is None:
            print("none-yet")  # killed before its first turn ended: nothing to keep yet
            return None
        return "no round kept after the turn's end of level %d" % expected["curLevel"]
    game = next((d for d in continued if d.get("scene") == "game"), None)
    if game is None:
        return "PLAY did not open the round"
    level = kept["curLevel"]
    if expected is not None and level == expected["curLevel"]:
        # Dumped as it first shows, before a frame of it has run.
        want, got = rest_state(expected), rest_state(game)
        if got != want:
            for key in ("curLevel", "hud"):
                if got[key] != want[key]:
                    return "%s is %s, at the turn's end it was %s" % (key, got[key], want[key])
            for key in sorted(want["round"]):
                if got["round"].get(key) != want["round"][key]:
                    return "round.%s differs from the turn's end: %s, not %s" % (
                        key, json.dumps(got["round"].get(key))[:300],
                        json.dumps(want["round"][key])[:300])
            return "the round differs from the turn's end"
        print("same-as-turn-end level %d" % level)
        return None
    # Killed after the next rest's save and before its dump: that rest is the run's last level.
    last = expected["curLevel"] if expected is not None else -1
    if killed and level > last and level == killed[-1]["curLevel"] and not completed:
        if game["curLevel"] != level or not at_rest(game):
            return "the round kept at level %d does not go on at rest" % level
        print("saved-before-its-dump level %d" % level)
        return None
    return "the round kept is at level %d; the run's last turn ended at level %d" % (level, last)


if __name__ == "__main__":
    why = main(sys.argv)
    sys.exit(why if why else 0)
