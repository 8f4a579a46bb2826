#!/usr/bin/env python3
"""Writes the input script that plays the sample game from the title to the ending.

    tests/sample/plan_playthrough.py BUILD_DIR OUT.txt

The script is built a phase at a time: the game runs headless with the keys decided so far and
its per-tick trace shows where the next phase (title, stage, event scene, continue screen,
ending) begins; the keys for that phase are added and the game runs again. The rules:
- title: decide on the first entry; after the ending: move to the last entry and decide (the
  game ends);
- stage: hold down and fire (the craft faces down and the recoil lifts it), and every 110 ticks
  swing up for 26 ticks to shoot what is above; against the boss and in the fall, the other way
  round;
- the first visit of stage 2: no keys at all, until the chaser has worn the craft down and the
  continue screen opens;
- event scenes: hold X, which completes and closes every message;
- continue screen and ending: decide.
The result is deterministic: running this again gives the same file unless the game changed."""
import json
import os
import subprocess
import sys
import tempfile

build, out = sys.argv[1], sys.argv[2]
pendulum = os.path.join(build, "pendulum")
game = os.path.join(build, "sample-game")
EVENTS = {1901, 1902, 1903, 1904, 1991, 1992}


def phase(d):
    objs = d["objects"]
    sc = [o for o in objs if o["cat"] == "SC"]
    if sc:
        return ("fall" if sc[0]["type"] == 2 else "stage", d["scene"])
    s = d["scene"]
    if s in EVENTS:
        return ("event", s)
    if s == 9000:
        return ("title", s)
    if s == 9002:
        return ("continue", s)
    if s == 0:
        return ("ending", s)
    return ("other", s)


def run(lines, ticks):
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "in.txt")
        trace = os.path.join(tmp, "trace.jsonl")
        open(script, "w").write("\n".join(lines) + "\n")
        subprocess.run([pendulum, "--data", game, "--headless", "--ticks", str(ticks), "--input", script,
                        "--trace", trace], check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        phases = []
        last = None
        for l in open(trace):
            d = json.loads(l)
            # The loading screen is created after its stage: it stands for the stage beneath it.
            if d["scene"] != 9999:
                last = d["scene"]
            d["scene"] = last if d["scene"] == 9999 else d["scene"]
            while len(phases) < d["tick"]:
                phases.append(phases[-1] if phases else ("other", -1))
            phases.append(phase(d))
        return phases


header = "# Plays PENDULUM RISE from the title to the ending (made by tests/sample/plan_playthrough.py)."
events = []  # (tick, order, text); order keeps the lines of one tick in the order written
KEYS = ["DOWN", "UP", "X", "Z"]


def add(t, text):
    events.append((t, len(events), text))


def script():
    return [header] + [text for _, _, text in sorted(events)]


def hold(t, keys):
    """From tick t exactly `keys` are down: every other key is let go (harmless when it is up)."""
    for k in KEYS:
        add(t, "%d %s %s" % (t, "down" if k in keys else "up", k))


def swing(t0, t1, facing):
    """The pendulum: from t0, every 110 ticks turn the other way for 26 ticks and fire there."""
    other = "UP" if facing == "DOWN" else "DOWN"
    for t in range(t0, t1, 110):
        add(t, "%d up %s" % (t, facing))
        add(t, "%d press %s 26" % (t, other))
        add(t + 26, "%d down %s" % (t + 26, facing))


t = 0
current = None
stage_visits = {}
titles = 0
while True:
    print("run from tick %d" % t, file=sys.stderr, flush=True)
    phases = run(script(), t + 3000)
    nxt = None
    for i in range(t, len(phases)):
        if phases[i] != current:
            nxt = i
            break
    if nxt is None:
        open(out + ".partial", "w").write("\n".join(script()) + "\n")
        sys.exit("plan_playthrough: nothing happens after tick %d (phase %s)" % (t, current))
    # What was planned for the phase that ends here stops here.
    events[:] = [e for e in events if e[0] < nxt]
    current = phases[nxt]
    kind, scene = current
    add(nxt, "# tick %d: %s %d" % (nxt, kind, scene))
    if kind == "title":
        titles += 1
        hold(nxt, [])
        if titles == 1:
            add(nxt + 45, "%d press Z" % (nxt + 45))
        else:
            add(nxt + 45, "%d press UP" % (nxt + 45))
            add(nxt + 55, "%d press Z" % (nxt + 55))
            break
    elif kind in ("stage", "fall"):
        visits = stage_visits.get(scene, 0)
        if kind == "stage" and phases[nxt - 1][0] != "event":
            stage_visits[scene] = visits + 1
        if scene in (1102, 1903) and stage_visits.get(1102, 0) == 1:
            hold(nxt, [])
        else:
            # In the fall and against the boss the craft faces up at its enemy.
            facing = "UP" if kind == "fall" or scene in (1201, 1904) else "DOWN"
            hold(nxt, ["Z", facing])
            swing(nxt + (60 if phases[nxt - 1][0] == "event" else 420), nxt + 3000, facing)
    elif kind == "event":
        hold(nxt, [])
        add(nxt + 12, "%d down X" % (nxt + 12))
    elif kind in ("continue", "ending"):
        hold(nxt, [])
        add(nxt + 45, "%d press Z" % (nxt + 45))
    else:
        hold(nxt, [])
    t = nxt + 1
    print("# tick %d: %s %d" % (nxt, kind, scene), file=sys.stderr)

open(out, "w").write("\n".join(script()) + "\n")
