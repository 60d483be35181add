#!/usr/bin/env python3
"""The garden's race on course 1 on the data kit, entered as the race run
enters it (the road up to the first garden, north to the entrance, group 0,
the kit's child), with course 1 taken from the course list (one step down).

Course 1 opens the race's object table: the kit's three toys by start line
A enter it and the race gives each its lane. The kit's zone lies across
every lane off the start: racers that like objects run through it and go
for the object kept for their lane ("garden race errand LANE object"). A
racer that reaches its toy takes it ("race errand LANE 5"), plays with it
("race toy KIND in use, lane LANE") and puts it away used ("race toy KIND
used"); the race then runs on to its finish past the far turn, where the
path dips under the water, climbs to a wall across the road and runs off a
drop: the kit's child, far ahead of the others, swims there ("race action
0 9"), struggles in the water (19) and swims on, then climbs the wall (10)
on its way to winning (the drop is the glide run's). Frames of the race
show the clock and the ranking strip.

Usage: garden_race_toys_run.py PROGRAM WORK_FOLDER
"""
import re
from pathlib import Path

from e2e_support import check, fresh_kit_run, main, pack_share, read_png, read_trace, run_program
import garden_race_run as road

RACE_FRAMES = 5000
SHOT_STEP = 250


def race_on_course(program, work, course, race_frames, shots_of=None, built=None):
    """Finds the frame the entrance is built on (unless given), then plays
    the road in and takes group 0, the kit's child and the course (that many
    steps down the course list) into the race; returns the race run's
    folder, its garden texts and its shot frames. `shots_of` (the entrance's
    frame -> the frames to save) replaces the race's every 250 frames; an
    empty list of them runs without drawing."""
    if built is None:
        built = entrance_frame(program, work)
    kit, run = fresh_kit_run(work / "race")
    road.copy_hotel(kit, run)
    downs = [(built + road.COURSE - 80 + 15 * k, "Down") for k in range(course)]
    keys = [(built + road.GROUP, "X"), (built + road.CHOICE, "X")] + downs + [
        (built + road.COURSE, "X"), (built + road.GATE, "X")]
    (run / "input.txt").write_text(road.inputs(keys, walk_end=built - 5))
    end = built + road.GATE + race_frames
    shots = list(range(built + road.GATE + 500, end, SHOT_STEP)) if shots_of is None else shots_of(built)
    run_program(program, run, end, shots, run / "input.txt", timeout=2400, graphics=None if shots else "recording")
    texts = road.garden_texts(read_trace(run))
    check(road.first(texts, "stage built 2") == built, "the second run built the entrance elsewhere")
    check(road.first(texts, "stage change 2 -> 1") is not None, "the race stage was not asked for: %s" % texts[-8:])
    records = [t for f, t in texts if t.startswith("race record ")]
    check(records and records[0].startswith("race record %d " % course),
          "the race is not on course %d: %s" % (course, records[:2]))
    return run, texts, shots


def entrance_frame(program, work):
    """The frame the entrance is built on, on the road in."""
    kit, run = fresh_kit_run(work / "find")
    road.copy_hotel(kit, run)
    (run / "input.txt").write_text(road.inputs([]))
    run_program(program, run, road.FIRST_RUN_FRAMES, [], run / "input.txt", timeout=900, graphics="recording")
    built = road.first(road.garden_texts(read_trace(run)), "stage built 2")
    check(built is not None, "he never reached the entrance")
    print("the entrance is built at frame %d" % built)
    return built


def race_running(texts):
    """The frame the race starts running (state 3), once it went 0, 2, 3."""
    states = [(f, int(t.split()[1])) for f, t in texts if t.startswith("race ") and t.split()[1].isdigit()]
    print("race states: %s" % states)
    check([s for _, s in states][:3] == [0, 2, 3], "the race did not start: %s" % states)
    return next(f for f, s in states if s == 3)


def check_strip(run, shots, running):
    """The first frame saved 100 frames into the race shows the ranking strip."""
    during = [f for f in shots if f >= running + 100]
    check(during, "no frame saved in the race")
    picture = read_png(run / ("frame-%06d.png" % during[0]))[2]
    height, width = len(picture), len(picture[0])
    strip = pack_share(picture, range(height // 5, 4 * height // 5), "OBJ_AL_RACE", columns=range(0, width // 5))
    print("frame %d: the ranking strip's share %.3f" % (during[0], strip))
    check(strip > 0.02, "the ranking strip does not show in frame %d" % during[0])


def race_actions(texts, running):
    """(frame, lane, action) of every action a racer took from the start."""
    return [(f, int(t.split()[2]), int(t.split()[3])) for f, t in texts
            if re.fullmatch(r"race action \d \d+", t) and f >= running]


def check_struggles(actions):
    """A racer struggles only while swimming and swims on after."""
    for lane in range(8):
        mine = [b for _, l, b in actions if l == lane]
        for k in range(1, len(mine)):
            if mine[k - 1] == 19:
                check(mine[k] == 9, "lane %d did not swim on after struggling: %s" % (lane, mine))
            if mine[k] == 19:
                check(mine[k - 1] == 9, "lane %d struggled out of the water: %s" % (lane, mine))


def check_terrain(texts, running):
    """The winner (the kit's child, lane 0) swims, struggles and swims on,
    then climbs, and wins."""
    actions = race_actions(texts, running)
    first = {b: next((f for f, l, a in actions if l == 0 and a == b), None) for b in (9, 19, 10)}
    print("the winner swam at %s, struggled at %s, climbed at %s" % (first[9], first[19], first[10]))
    check(None not in first.values() and first[9] < first[19] < first[10],
          "the winner did not swim, struggle and then climb: %s" % first)
    check_struggles(actions)
    results = [t.split()[2:] for f, t in texts if t.startswith("race result ")]
    check(results and results[0][:2] == ["0", "1"], "the kit's child did not win: %s" % results)


def test(args):
    run, texts, shots = race_on_course(Path(args[0]), Path(args[1]), 1, RACE_FRAMES)

    running = race_running(texts)
    to_objects = sorted({int(t.split()[2]) for f, t in texts if re.fullmatch(r"race errand \d object", t)})
    holds = [(f, int(t.split()[2])) for f, t in texts if re.fullmatch(r"race errand \d 5", t)]
    in_use = [(f, t) for f, t in texts if t.startswith("race toy ") and " in use, lane " in t]
    used = [(f, t) for f, t in texts if t.startswith("race toy ") and t.endswith(" used")]
    print("lanes sent to their race object: %s; toys taken (frame, lane): %s; in use: %s; used: %s"
          % (to_objects, holds, in_use, used))
    check(to_objects, "no racer ran through the zone to its lane's object")
    check(holds and all(f >= running for f, _ in holds), "no racer took a toy in the race")
    check(in_use and used, "no toy was played with and put away")
    lanes_in_use = {int(t.rsplit(" ", 1)[1]) for _, t in in_use}
    check(lanes_in_use <= {lane for _, lane in holds}, "a toy was played with by a lane that never took one")
    check(all(f > next(g for g, _ in in_use) for f, _ in used), "a toy was put away before it was played with")

    check_terrain(texts, running)
    check_strip(run, shots, running)
    print("PASS: course 1: racers ran through the zone to their lanes' toys, played with them and put them away, "
          "swam and climbed past the far turn")


if __name__ == "__main__":
    main(test)
