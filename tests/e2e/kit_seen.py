#!/usr/bin/env python3
"""Builds the data kit and plays its test stage with Zibex on a scripted pad
(kit_stage_run --enemy --draw), tracing: the hover robot that the kit's set
file places behind the start is drawn in unpaused play, in its stand-in's
own colour, while he runs to it, and that colour is gone once he has broken
it. The stage start's "unbound" trace line names no slot of the robot or of
the creature it releases; what it does name is only what the test stage's
fishing and bubble kinds still leave empty.

Usage: kit_seen.py KIT_STAGE_RUN WORK_FOLDER
"""
from pathlib import Path

from e2e_support import check, main, read_png, read_trace, run_kit_stage

# A frame while he runs to the robot, and one after its creature is caught.
SHOTS = (124, 260)
# The robot's stand-in colour (drawn unlit and untextured).
ROBOT = (0xFF, 0x30, 0xC0)
# Slots the test stage's other kinds read that nothing fills yet.
STILL_EMPTY = {"FishKindActions", "FishExtraActions[0]", "FrogActions", "BubbleTexlist", "BubbleSpriteFrames",
               "BubbleRippleModel"}


def robot_pixels(rows):
    """Pixels within a small tolerance of the robot's colour (the fog may
    shade them a little)."""
    return sum(1 for row in rows for (r, g, b) in row
               if abs(r - ROBOT[0]) <= 24 and abs(g - ROBOT[1]) <= 24 and abs(b - ROBOT[2]) <= 24)


def test(args):
    run, result = run_kit_stage(Path(args[0]), Path(args[1]), ["--draw", "--enemy"], SHOTS, trace=True)
    check(result.returncode == 0, "the run exited with %d:\n%s%s" % (result.returncode, result.stdout[-4000:],
                                                                    result.stderr[-4000:]))

    seen = robot_pixels(read_png(run / ("frame-%06d.png" % SHOTS[0]))[2])
    gone = robot_pixels(read_png(run / ("frame-%06d.png" % SHOTS[1]))[2])
    print("robot-coloured pixels: %d on the way to it, %d after its creature is caught" % (seen, gone))
    check(seen >= 40, "the hover robot is not seen in frame %d (%d pixels of its colour)" % (SHOTS[0], seen))
    check(gone == 0, "frame %d still shows the robot's colour (%d pixels) after it broke" % (SHOTS[1], gone))

    rows = read_trace(run)
    unbound = [text for _, topic, text in rows if topic == "unbound"]
    check(len(unbound) >= 1, "the stage start traced no unbound line")
    named = set(unbound[0].split())
    print("unbound at the stage start: %s" % (" ".join(sorted(named)) or "(none)"))
    check(named <= STILL_EMPTY, "the stage start names slots the stand-ins should fill: %s" % sorted(named - STILL_EMPTY))
    check(any(topic == "spawn" and text == "E ROBO" for _, topic, text in rows), "the robot never spawned")
    print("PASS: the kit's hover robot is drawn in its own colour and the stage start names no empty slot of it")


if __name__ == "__main__":
    main(test)
