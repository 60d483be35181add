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

from e2e_support import check, fresh_kit_run, main, pack_share, read_png, read_trace, run_program
import garden_race_run as road

RACE_FRAMES = 4000
SHOT_STEP = 250


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, run = fresh_kit_run(work / "find")
    road.copy_hotel(kit, run)
    (run / "input.txt").write_text(road.inputs([]))
    run_program(program, run, road.FIRST_RUN_FRAMES, [], run / "input.txt", timeout=900, graphics="recording")
    built = road.first(road.garden_texts(read_trace(run)), "stage built 2")
    check(built is not None, "he never reached the entrance")
    print("the entrance is built at frame %d" % built)

    kit, run = fresh_kit_run(work / "race")
    road.copy_hotel(kit, run)
    downs = [(built + road.COURSE - 80 + 15 * k, "Down") for k in range(4)]
    keys = [(built + road.GROUP, "X"), (built + road.CHOICE, "X")] + downs + [
        (built + road.COURSE, "X"), (built + road.GATE, "X")]
    (run / "input.txt").write_text(road.inputs(keys, walk_end=built - 5))
    end = built + road.GATE + RACE_FRAMES
    shots = list(range(built + road.GATE + 500, end, SHOT_STEP))
    run_program(program, run, end, shots, run / "input.txt", timeout=2400)
    texts = road.garden_texts(read_trace(run))
    check(road.first(texts, "stage built 2") == built, "the second run built the entrance elsewhere")
    check(road.first(texts, "stage change 2 -> 1") is not None, "the race stage was not asked for: %s" % texts[-8:])
    records = [t for f, t in texts if t.startswith("race record ")]
    check(records and records[0].startswith("race record 4 "), "the race is not on course 4: %s" % records[:2])

    states = [(f, int(t.split()[1])) for f, t in texts if t.startswith("race ") and t.split()[1].isdigit()]
    print("race states: %s" % states)
    check([s for _, s in states][:3] == [0, 2, 3], "the race did not start: %s" % states)
    running = next(f for f, s in states if s == 3)
    uses = [(f, int(t.split()[2])) for f, t in texts if re.fullmatch(r"race errand \d 1", t)]
    to_food = [(f, int(t.split()[2])) for f, t in texts if re.fullmatch(r"race errand \d 3", t)]
    eaten = [(f, int(t.split()[2])) for f, t in texts if re.fullmatch(r"race food \d eaten", t)]
    print("objects used (frame, lane): %s; food gone for: %s; eaten: %s" % (uses, to_food, eaten))
    check(uses and all(f >= running for f, _ in uses), "no racer used its shaking object in the race")
    check(eaten, "no food was eaten")
    for f, lane in eaten:
        check(any(g < f and l == lane for g, l in uses), "lane %d ate food it never shook down" % lane)
        check(any(g < f and l == lane for g, l in to_food), "lane %d ate food it never went for" % lane)

    during = [f for f in shots if f >= running + 100]
    check(during, "no frame saved in the race")
    picture = read_png(run / ("frame-%06d.png" % during[0]))[2]
    height, width = len(picture), len(picture[0])
    strip = pack_share(picture, range(height // 5, 4 * height // 5), "OBJ_AL_RACE", columns=range(0, width // 5))
    print("frame %d: the ranking strip's share %.3f" % (during[0], strip))
    check(strip > 0.02, "the ranking strip does not show in frame %d" % during[0])
    print("PASS: course 4: racers shook their objects, went for the food that dropped and ate it")


if __name__ == "__main__":
    main(test)
