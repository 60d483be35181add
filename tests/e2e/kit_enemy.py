#!/usr/bin/env python3
"""Builds the data kit and runs its test stage with Zibex on a scripted pad
(kit_stage_run --enemy --draw): he runs past the hover robot the kit places
asleep behind the start, so that it lies well off his facing when he jumps,
homes in on it (turning toward it) and breaks it; the creature it sets free
drifts to him in its bubble and he captures it. The run prints the pass of
each and how far the robot lay off his facing; two saved frames show the
stage before the strike and after the capture.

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
    captured = int(words[words.index("captured") + 3].rstrip(";"))
    check(0 < broken < captured, "robot broken at pass %d, creature captured at pass %d" % (broken, captured))
    # Angles in 65536 a turn: the robot lay more than 22.5 degrees off his
    # facing, and the homing's first pass turned him its way.
    off = int(words[words.index("robot", words.index("homing")) + 1])
    turned = int(words[words.index("turned") + 1])
    check(abs(off) > 4096, "the robot lay only %d off his facing" % off)
    check(turned != 0 and (turned > 0) == (off > 0), "with the robot %d off his facing he turned %d" % (off, turned))
    for frame in SHOTS:
        width, height, _ = read_png(run / ("frame-%06d.png" % frame))
        check((width, height) == (640, 480), "frame %d is %d x %d" % (frame, width, height))
    print("PASS: Zibex homed in on the kit's hover robot %d off his facing, turning toward it, broke it and "
          "captured its creature" % off)


if __name__ == "__main__":
    main(test)
