#!/usr/bin/env python3
"""Builds the data kit and plays its mission on the test stage in mission
mode with a scripted stand-in (kit_mission_run); passes when every mission
object is placed where the kit's mission files put it, the start card starts
the mission (running and revealed), the switch starts the time limit, the
three coins count 1, 2, 3 and reach the goal, the goal freezes the limit, and
the clear marks the mission cleared in the save.

Usage: kit_mission.py KIT_MISSION_RUN WORK_FOLDER
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from e2e_support import DATAKIT, build_kit, check, main, prepare_run_folder

sys.path.insert(0, str(DATAKIT.parent))
import missions  # noqa: E402

RUNNING, REVEALED, CLEARED = 0x01, 0x40, 0x80
TIMER_COUNTING, TIMER_FROZEN = 2, 3


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit"
    build_kit(kit)
    run = work / "run"
    prepare_run_folder(run, kit)
    env = dict(os.environ)
    result = subprocess.run([str(program), str(run)], env=env, capture_output=True, text=True, timeout=240)
    print(result.stdout, end="")
    check(result.returncode == 0, "the run exited with %d:\n%s%s" % (result.returncode, result.stdout[-4000:],
                                                                    result.stderr[-4000:]))
    out = result.stdout
    check("mission run: %d mission placements" % len(missions.PLACEMENTS) in out, "the kit's placements did not load")

    placed = {int(m.group(1)): (int(m.group(2)), float(m.group(3)), float(m.group(4)), float(m.group(5)))
              for m in re.finditer(r"placed record (\d+) kind (\d+) at (\S+) (\S+) (\S+)", out)}
    for i, (kind, x, y, z, _state, _args) in enumerate(missions.PLACEMENTS):
        check(i in placed, "record %d (kind %d) was never placed" % (i, kind))
        got = placed[i]
        check(got[0] == kind, "record %d placed kind %d, the kit says %d" % (i, got[0], kind))
        if kind != missions.COIN:  # a taken coin rides over the player
            check(abs(got[1] - x) < 0.05 and abs(got[2] - y) < 0.05 and abs(got[3] - z) < 0.05,
                  "record %d placed at %s, the kit says %s" % (i, got[1:], (x, y, z)))

    def passes(pattern):
        return [int(m.group(1)) for m in re.finditer(r"pass (\d+): " + pattern, out, re.M)]

    started = passes("mission flag 0x%02x" % (RUNNING | REVEALED))
    counting = passes("timer state %d" % TIMER_COUNTING)
    counts = [passes("count %d$" % n) for n in (1, 2, 3)]
    frozen = passes("timer state %d" % TIMER_FROZEN)
    cleared = passes("mission flag 0x%02x" % (CLEARED | REVEALED))
    check(started, "the start card did not start the mission")
    check(counting and counting[0] > started[0], "the time limit did not start after the briefing")
    for n, c in enumerate(counts, 1):
        check(c, "the count never reached %d" % n)
    check(counts[0][0] < counts[1][0] < counts[2][0], "the coins did not count in turn")
    check(frozen and frozen[0] >= counts[2][0], "the goal did not freeze the time limit")
    check(cleared and cleared[0] > frozen[0], "the mission was not cleared")
    check("save: mission flag 0x%02x" % (CLEARED | REVEALED) in out, "the save lacks the cleared mission")
    check("mission run: ok" in out, "the run reported faults")
    print("PASS: the kit's mission was started, timed, its coins collected, its goal reached and cleared into the save")


if __name__ == "__main__":
    main(test)
