#!/usr/bin/env python3
"""Builds the data kit and runs its test stage with Zibex on a scripted pad
(kit_stage_run --enemy --draw): he runs to the hover robot the kit places
asleep behind the start, jumps, homes in on it and breaks it; the creature it
sets free drifts to him in its bubble and he captures it. The run prints the
pass of each; two saved frames show the stage before the strike and after
the capture.

Usage: kit_enemy.py KIT_STAGE_RUN WORK_FOLDER
"""
from pathlib import Path

from e2e_support import check, main, read_png, run_kit_stage

# A frame while he runs to the robot, and one after the capture.
SHOTS = (90, 260)


def test(args):
    run, result = run_kit_stage(Path(args[0]), Path(args[1]), ["--draw", "--enemy"], SHOTS)
    print(result.stdout, end="")
    check(result.returncode == 0, "the run exited with %d:\n%s%s" % (result.returncode, result.stdout[-4000:],
                                                                    result.stderr[-4000:]))
    line = next((l for l in result.stdout.splitlines() if l.startswith("kit enemy: ")), None)
    check(line is not None, "the run printed no enemy line:\n" + result.stdout[-4000:])
    words = line.replace(",", "").split()
    broken = int(words[words.index("broken") + 3])
    captured = int(words[words.index("captured") + 3])
    check(0 < broken < captured, "robot broken at pass %d, creature captured at pass %d" % (broken, captured))
    for frame in SHOTS:
        width, height, _ = read_png(run / ("frame-%06d.png" % frame))
        check((width, height) == (640, 480), "frame %d is %d x %d" % (frame, width, height))
    print("PASS: Zibex homed in on the kit's hover robot, broke it and captured its creature")


if __name__ == "__main__":
    main(test)
