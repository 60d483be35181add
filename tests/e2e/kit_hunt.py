#!/usr/bin/env python3
"""Builds the data kit and plays Brakklod's hunt on it (kit_hunt_run): on
Vinecrypt act 1 with the kit's course and his own set file, a pad that
follows the radar leads him to each drawn target. The run starts from the
first frame whose draw buries the second target. Passes when he finds the
three in turn, each from the carrier the kit placed for its id (the first
and the third broken out of their hover orbs, the second dug up from the
soft ground where its piece is buried), and the stage clears 60 passes or
more after the third find.

Usage: kit_hunt.py KIT_HUNT_RUN WORK_FOLDER
"""
import math
import os
import re
import subprocess
import sys
from pathlib import Path

from e2e_support import DATAKIT, check, fresh_kit_run, main

sys.path.insert(0, str(DATAKIT.parent))
import hunt  # noqa: E402

# A struck orb hands its target over where it floats: it drifts toward him,
# but turns home once farther than 50 from its set point.
ORB_WANDER = 60.0
DIG_REACH = 30.0    # a buried piece is handed over to a dig this near
START_FRAMES = 16   # the draw discards (frame counter & 15) numbers first


def carriers():
    """The kit's carrier of each id: id -> (kind, x, z)."""
    return {r[6]: (r[0], r[1], r[3]) for r in hunt.records() if r[0] in (hunt.ORB, hunt.EMERALD_PIECE)}


def play(program, run):
    """Runs the hunt from the first start frame whose draw buries the second
    target (half of the draws do), so that the run digs; the stdout."""
    env = dict(os.environ)
    asan = env.get("ASAN_OPTIONS", "")
    env.update({"ASAN_OPTIONS": (asan + ":" if asan else "") + "detect_leaks=0", "SDL_AUDIODRIVER": "dummy",
                "ZX_HEADLESS": "1", "ZX_AUDIO": "memory", "XDG_RUNTIME_DIR": str(run.resolve())})
    for start in range(START_FRAMES):
        result = subprocess.run([str(program), str(run), "--start-frame", str(start), "--buried"], env=env,
                                capture_output=True, text=True, timeout=540)
        print(result.stdout, end="")
        if result.returncode == 3:
            continue
        check(result.returncode == 0, "the run exited with %d:\n%s%s" % (result.returncode, result.stdout[-4000:],
                                                                        result.stderr[-4000:]))
        return result.stdout
    check(False, "no start frame drew a buried second target")


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    out = play(program, run)
    number = r"(-?[\d.]+)"
    finds = [(int(m.group(1)), int(m.group(2), 16), [float(m.group(i)) for i in (3, 4, 5)],
              [float(m.group(i)) for i in (7, 8, 9)])
             for m in re.finditer(r"pass (\d+) found target 0x(\w+) at %s %s %s \(mode (\d+)\), its carrier at %s %s %s"
                                  % ((number,) * 6), out)]
    check(len(finds) == 3, "%d finds, not three" % len(finds))
    groups = [find[1] & 0xF0 for find in finds]
    check(groups == [0x10, 0x20, 0x40], "the ids found in turn are %s, not the first, the buried and the third"
          % [hex(f[1]) for f in finds])
    known = carriers()
    for _, target, at, carrier in finds:
        check(target in known, "target 0x%02x has no carrier in the kit" % target)
        kind, x, z = known[target]
        if kind == hunt.EMERALD_PIECE:
            check(math.hypot(carrier[0] - x, carrier[2] - z) < 0.1, "the buried piece 0x%02x reported %s, the kit "
                  "put it at %.1f, %.1f" % (target, carrier, x, z))
            check(math.dist(at, carrier) < DIG_REACH, "he dug up 0x%02x at %s, %.1f from it"
                  % (target, at, math.dist(at, carrier)))
        else:
            check(math.hypot(carrier[0] - x, carrier[2] - z) < ORB_WANDER, "the orb of 0x%02x was struck at %s, "
                  "its set point is %.1f, %.1f" % (target, carrier, x, z))
    ended = re.search(r"pass (\d+) the hunt ended", out)
    check(ended is not None, "the hunt never ended")
    wait = int(ended.group(1)) - finds[2][0]
    check(wait >= 60, "the stage cleared %d passes after the third find" % wait)
    check("hunt run: ok" in out, "the run did not end well")
    print("PASS: Brakklod followed the radar to 0x%02x (orb broken), 0x%02x (dug up) and 0x%02x (orb broken); "
          "the stage cleared %d passes after the third" % (finds[0][1], finds[1][1], finds[2][1], wait))


if __name__ == "__main__":
    main(test)
