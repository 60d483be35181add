#!/usr/bin/env python3
"""The race stage from the title's stage select ("42-0") on the data kit:
the garden builds the race stage (stage 1) straight away, the race's course
set file ("set4200Z.bin") is read through the race's object list, and every
kind of that list spawns (a `spawn` line for each of the 19 names, read from
the game's own list rows). The kit places them by course 0's start line A,
where the race's intro camera looks: the frames of the intro show the
course objects' own colours (the program's stand-in models are unlit boxes,
one colour a kind), each where it was placed.

Usage: garden_race_course_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, colour_counts, fresh_kit_run, main, pixels_near, press,
                         read_trace, run_program, stage_select_road)

sys.path.insert(0, str(DATAKIT.parent))
import garden_race  # noqa: E402

ENTRIES = 82
ENTRY_42 = 78  # "42-0", before the three field rows that end the grid
CONFIRM = 850
FRAMES = 1700
SHOTS = list(range(1100, 1700, 100))

# The stand-ins' colours (garden/objects/race_set_objects.cpp), for the kinds
# that draw a model of their own, and the kit's ring: a frame of the intro
# shows them.
STAND_IN_COLOURS = {
    "PALM": (0x80, 0x60, 0x40),
    "ISLET": (0xD8, 0xC0, 0x80),
    "SMALL SCREEN": (0x20, 0x40, 0xA0),
    "FLAG": (0xE0, 0x30, 0x40),
    "ENTRY BUTTON": (0x80, 0x80, 0x80),  # its base: the top, unlit until pressed, is drawn shaded
    "CHEER MOPI": (0x60, 0xC0, 0xF0),
    "BOW MOPI": (0x80, 0xD0, 0xFF),
    "COCONUT": (0x70, 0x48, 0x20),
    "PURPLE FLOWER": (0x90, 0x40, 0xC0),
    "START MARK": (0xF0, 0xF0, 0xF0),  # the line across the road; the HUD's white is brighter
    "BUTTERFLY": (0xFF, 0xE0, 0x40),   # its wings
    "RING   ": (0xF0, 0xC8, 0x28),     # the kit's common ring
}
# What a frame must hold of a colour to count it as drawn.
LEAST_PIXELS = 12


def script():
    lines = []
    stage_select_road(lines)
    # Up from the first entry wraps round to the grid's last one.
    for i in range(ENTRIES - ENTRY_42):
        press(lines, STAGE_SELECT_READY + 4 * i, "Up")
    press(lines, CONFIRM, "X")
    return "\n".join(lines) + "\n"


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, run = fresh_kit_run(work)
    (run / "input.txt").write_text(script())
    run_program(program, run, FRAMES, SHOTS, run / "input.txt", timeout=900)
    rows = read_trace(run)
    stages = [(f, t) for f, topic, t in rows if topic == "stage"]
    started = next((f for f, t in stages if t.startswith("42-0 ")), None)
    check(started is not None, "the stage select did not start 42-0: %s" % stages[-4:])
    garden = [(f, t) for f, topic, t in rows if topic == "garden"]
    check(any(t == "stage built 1" for _, t in garden), "the race stage was not built: %s" % garden[:12])
    spawned = {t for f, topic, t in rows if topic == "spawn" and f >= started}
    names = [name.rstrip() for name in garden_race.KINDS]
    print("kinds spawned: %d of %d" % (len([n for n in names if n in spawned]), len(names)))
    missing = [n for n in names if n not in spawned]
    check(not missing, "kinds of the race's list never spawned: %s" % missing)

    seen = {}
    for shot in SHOTS:
        counts = colour_counts(run / ("frame-%06d.png" % shot))
        for name, colour in STAND_IN_COLOURS.items():
            n = pixels_near(counts, colour)
            if n >= LEAST_PIXELS and name not in seen:
                seen[name] = (shot, n)
    print("drawn in the intro's frames: %s" % {k: v for k, v in sorted(seen.items())})
    unseen = sorted(set(STAND_IN_COLOURS) - set(seen))
    check(not unseen, "course objects not seen in frames %s: %s" % (SHOTS, unseen))
    print("PASS: the race stage from 42-0 placed every kind of its list and drew its course objects")


if __name__ == "__main__":
    main(test)
