#!/usr/bin/env python3
"""The garden's race on course 2 on the data kit, entered as the race run
enters it (the road up to the first garden, north to the entrance, group 0,
the kit's child), course 2 taken two steps down the course list.

Course 2 starts on start line B, high on the climb before the drop where
the road ends above a ramp far below: racers run to its edge and glide off
it ("race action LANE 8"), then land and run on (2) with the ground under
them again. Frames of the race show the clock and the ranking strip.

Usage: garden_race_glide_run.py PROGRAM WORK_FOLDER
"""
from pathlib import Path

from e2e_support import check, main
import garden_race_toys_run as toys

RACE_FRAMES = 1800


def test(args):
    run, texts, shots = toys.race_on_course(Path(args[0]), Path(args[1]), 2, RACE_FRAMES)

    running = toys.race_running(texts)
    actions = toys.race_actions(texts, running)
    glides = [(f, lane) for f, lane, a in actions if a == 8]
    print("glides (frame, lane): %s" % glides)
    gliders = sorted({lane for _, lane in glides})
    check(len(gliders) >= 4, "fewer than half the racers glided off the drop: %s" % gliders)
    for f, lane in glides:
        after = [a for g, l, a in actions if l == lane and g > f]
        check(after and after[0] in (2, 9, 10), "lane %d never came down from its glide: %s" % (lane, after[:3]))
        check(f - running < 900, "lane %d glided long after the start (frame %d)" % (lane, f))

    toys.check_strip(run, shots, running)
    print("PASS: course 2: %d racers glided off the drop and landed" % len(gliders))


if __name__ == "__main__":
    main(test)
