#!/usr/bin/env python3
"""The garden's race on course 4 on the data kit, entered as the race run
enters it (the road up to the first garden, north to the entrance, group 0,
the kit's child). The kit's garden file has run courses 0-3, so the course
list offers course 4 too, four steps down, and it is taken.

Course 4 has a shaking object in every lane where its racer meets it after
the start: a racer runs into its own, uses it ("race errand LANE 1"), shakes
it until its food drops, goes for the food ("race errand LANE 3"), stops and
eats it ("race food LANE eaten"). Frames of the race show the clock and the
ranking strip.

Usage: garden_race_food_run.py PROGRAM WORK_FOLDER
"""
import re
from pathlib import Path

from e2e_support import check, main
import garden_race_toys_run as toys

RACE_FRAMES = 4000


def test(args):
    run, texts, shots = toys.race_on_course(Path(args[0]), Path(args[1]), 4, RACE_FRAMES)

    running = toys.race_running(texts)
    uses = [(f, int(t.split()[2])) for f, t in texts if re.fullmatch(r"race errand \d 1", t)]
    to_food = [(f, int(t.split()[2])) for f, t in texts if re.fullmatch(r"race errand \d 3", t)]
    eaten = [(f, int(t.split()[2])) for f, t in texts if re.fullmatch(r"race food \d eaten", t)]
    print("objects used (frame, lane): %s; food gone for: %s; eaten: %s" % (uses, to_food, eaten))
    check(uses and all(f >= running for f, _ in uses), "no racer used its shaking object in the race")
    check(eaten, "no food was eaten")
    for f, lane in eaten:
        check(any(g < f and l == lane for g, l in uses), "lane %d ate food it never shook down" % lane)
        check(any(g < f and l == lane for g, l in to_food), "lane %d ate food it never went for" % lane)

    toys.check_strip(run, shots, running)
    print("PASS: course 4: racers shook their objects, went for the food that dropped and ate it")


if __name__ == "__main__":
    main(test)
