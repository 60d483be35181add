#!/usr/bin/env python3
"""Builds the data kit and runs its test stage with Q-702 (kit_stage_run
--q702 --draw): he shoots down the hover robots of his set file from afar,
and each sets a creature free that floats toward him in its bubble. The run
saves the frame drawn once the first creature has floated 20 passes (it
cannot be caught before 30) and prints where it was; on that frame the
creature's body and its bubble show in their own two stand-in colours
around the point where it stands on the picture, and a frame from before
the volley shows neither colour anywhere.

Usage: kit_creature.py KIT_STAGE_RUN WORK_FOLDER
"""
from pathlib import Path

from e2e_support import check, line_of, main, near, project, read_png, run_kit_stage

# A frame before the robots are shot down.
BEFORE = 150
# The stand-ins' colours (enemies/enemy_models.cpp), drawn unlit and untextured.
CREATURE = (0x00, 0xFF, 0x60)
BUBBLE = (0x40, 0x70, 0xFF)
TOLERANCE = 24
# Half the side of the box looked at around the creature's point.
REACH = 40


def pixels(rows, colour, box=None):
    x0, y0, x1, y1 = box if box is not None else (0, 0, len(rows[0]), len(rows))
    return sum(1 for y in range(max(0, y0), min(len(rows), y1)) for x in range(max(0, x0), min(len(rows[0]), x1))
               if near(rows[y][x], colour, TOLERANCE))


def test(args):
    run, result = run_kit_stage(Path(args[0]), Path(args[1]), ["--draw", "--q702"], [BEFORE])
    check(result.returncode == 0, "the run exited with %d:\n%s%s" % (result.returncode, result.stdout[-4000:],
                                                                    result.stderr[-4000:]))
    words = line_of(result.stdout, "kit creature: frame ")
    frame = int(words[3].rstrip(","))
    at = tuple(float(w) for w in words[-3:])
    check(frame > BEFORE, "the creature's frame %d comes before the volley's frame %d" % (frame, BEFORE))
    x, y = project(result.stdout, frame, at)
    box = (int(x) - REACH, int(y) - REACH, int(x) + REACH, int(y) + REACH)
    _, _, rows = read_png(run / ("frame-%06d.png" % frame))
    body, bubble = pixels(rows, CREATURE, box), pixels(rows, BUBBLE, box)
    print("frame %d: the creature at %s shows at %.0f, %.0f: %d pixels of its body, %d of its bubble"
          % (frame, at, x, y, body, bubble))
    check(body >= 40, "frame %d shows %d pixels of the creature's body near %.0f, %.0f" % (frame, body, x, y))
    check(bubble >= 40, "frame %d shows %d pixels of its bubble near %.0f, %.0f" % (frame, bubble, x, y))
    _, _, early = read_png(run / ("frame-%06d.png" % BEFORE))
    before = (pixels(early, CREATURE), pixels(early, BUBBLE))
    check(before == (0, 0), "frame %d, before any creature is free, shows %d and %d pixels of their colours"
          % ((BEFORE,) + before))
    print("PASS: a creature freed from a robot shot down floats in its bubble, seen in its own colours")


if __name__ == "__main__":
    main(test)
