#!/usr/bin/env python3
"""The garden's race on course 1 on the data kit, entered as the toys run
enters it, watched where the kit's child (lane 0, the racer the camera
follows) takes to the water past the far turn.

A first race, not drawn, finds where the child goes into the water ("race
water 0": its splash of drops and two rings on the surface) and how long
it swims; a second, the same race, saves a frame before that and frames
while it swims: the rings (the kit's ring, a white plate) spread about it
in the middle of the picture where before there was none.

Usage: garden_race_swim_run.py PROGRAM WORK_FOLDER
"""
import re
from pathlib import Path

from e2e_support import check, main, read_png
import garden_race_run as road
import garden_race_toys_run as toys

RACE_FRAMES = 5000
BEFORE = 40               # frames before the child goes in
WHILE = (4, 8, 16, 32)    # frames after


def centre_white(run, frame):
    """The share of near-white pixels in the middle of a saved frame."""
    picture = read_png(run / ("frame-%06d.png" % frame))[2]
    height, width = len(picture), len(picture[0])
    pixels = [picture[y][x] for y in range(height // 5, 3 * height // 4) for x in range(width // 4, 3 * width // 4)]
    return sum(1 for p in pixels if min(p[:3]) > 235) / len(pixels)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    built = toys.entrance_frame(program, work)
    _, texts, _ = toys.race_on_course(program, work / "trace", 1, RACE_FRAMES, shots_of=lambda b: [], built=built)
    running = toys.race_running(texts)
    waters = [(f, int(t.split()[2])) for f, t in texts if re.fullmatch(r"race water \d", t)]
    print("into the water (frame, lane): %s" % waters[:12])
    check(waters and all(f > running for f, _ in waters), "no racer went into the water in the race")
    actions = toys.race_actions(texts, running)
    for f, lane in waters:
        # Its rings come on its first frame in the water, one after it took
        # to swimming or the same.
        check(any(a == 9 for g, l, a in actions if l == lane and f - 1 <= g <= f),
              "lane %d splashed in at %d without swimming" % (lane, f))
    went_in = next((f for f, lane in waters if lane == 0), None)
    check(went_in is not None, "the kit's child never went into the water")
    out = next((g for g, l, a in actions if l == 0 and g > went_in and a not in (9, 19)), None)
    check(out is not None and out - went_in > WHILE[-1], "the child swam only until %s" % out)

    shots = [went_in - BEFORE] + [went_in + d for d in WHILE]
    run, again, _ = toys.race_on_course(program, work / "shots", 1, went_in + WHILE[-1] + 5 - built - road.GATE,
                                        shots_of=lambda b: shots, built=built)
    check(next((f for f, t in again if t == "race water 0"), None) == went_in,
          "the drawn race went another way")
    dry = centre_white(run, shots[0])
    wet = [centre_white(run, f) for f in shots[1:]]
    print("white about the child: %.4f dry (frame %d), in the water %s" %
          (dry, shots[0], ", ".join("%.4f" % w for w in wet)))
    check(dry < 0.01, "something white about the child before it went in")
    check(all(b > a for a, b in zip(wet, wet[1:])) and wet[0] > 0.05, "no rings spread about the child")
    print("PASS: the kit's child went into the water at %d and its rings spread about it" % went_in)


if __name__ == "__main__":
    main(test)
