#!/usr/bin/env python3
"""Builds the data kit and runs its test stage once with each of the six
characters on a scripted pad (kit_stage_run --draw --carry --as NAME): he
walks into the small box the kit's set file places beside the start, lifts
it, puts it down where he stands and leaves his put-down, lifts it again,
carries it at a run down the course and throws it; he leaves his throw, and
the box lands on the floor ahead of him. Two frames are saved of each throw:
the box in flight, above the floor, and the box at rest on it once he has
walked on after it a while; each shows
the box in its own colour (or under the highlight a player near it gives it)
where it is.

Usage: kit_carry_everyone.py KIT_STAGE_RUN WORK_FOLDER [NAME,NAME,...]
(the characters to run, by default all six)
"""
import math
import sys
from pathlib import Path

from e2e_support import check, fresh_kit_run, line_of, main, prepare_run_folder, project, read_png
from kit_carry import box_colour, highlighted, pixels_of, words_after
from kit_torvy import run_kit

CHARACTERS = ("zibex", "torvy", "brakklod", "q702", "ryn", "gub")
# The box is drawn 2.5 above its position, a cube 5 across.
BOX_MIDDLE = 2.5
# Pixels of the box a frame must show around where it projects.
LEAST_PIXELS = 20


def line_with(out, words):
    return next((l.replace(",", "").split() for l in out.splitlines() if words in l), None)


def box_on_frame(out, run, frame, name):
    """The box's place on a saved frame and the count of its pixels there."""
    box_words = line_of(out, "kit carry: frame %d " % frame)
    check(box_words[-1] == "0", "%s: frame %d: he still holds the box" % (name, frame))
    box = words_after(box_words, "box", 3)
    _, _, rows = read_png(run / ("frame-%06d.png" % frame))
    centre = project(out, frame, (box[0], box[1] + BOX_MIDDLE, box[2]))
    colour = box_colour()
    found = pixels_of(rows, colour, centre, 40) + pixels_of(rows, highlighted(colour), centre, 40)
    return box, centre, len(found)


def one_character(program, kit, work, name):
    run = work / ("run-" + name)
    prepare_run_folder(run, kit)
    out = run_kit(program, run, ["--carry", "--as", name], ())
    for what in ("lifted the box", "put the box down", "left the put-down", "released the box", "left the throw",
                 "the box rests at"):
        check(line_with(out, what) is not None, "%s: the trace never says he %s" % (name, what))
    put = line_with(out, "put the box down")
    left = line_with(out, "left the put-down")
    check(int(left[3]) - int(put[3]) <= 60, "%s left his put-down %s passes after it" % (name, int(left[3]) - int(put[3])))
    released = line_with(out, "released the box")
    thrown_left = line_with(out, "left the throw")
    check(int(thrown_left[3]) - int(released[3]) <= 60, "%s left his throw only %s passes after the release" %
          (name, int(thrown_left[3]) - int(released[3])))
    at = released.index("he") + 1
    stood = [float(w) for w in released[at + 1:at + 4]]
    facing = int(released[released.index("yaw") + 1]) * 2.0 * math.pi / 65536.0
    rest = words_after(line_with(out, "the box rests at"), "at", 3)
    ahead = (rest[0] - stood[0]) * math.cos(facing) + (rest[2] - stood[2]) * math.sin(facing)
    check(abs(rest[1]) < 0.5, "%s: the box rests at height %.2f, not on the floor" % (name, rest[1]))
    check(ahead > 10.0, "%s: the box rests %.1f ahead of where he threw it" % (name, ahead))

    flight = int(line_with(out, "kit carry: flight frame")[-1])
    box, centre, seen = box_on_frame(out, run, flight, name)
    check(box[1] > 1.0, "%s: frame %d shows the box at height %.1f, not in flight" % (name, flight, box[1]))
    check(seen >= LEAST_PIXELS, "%s: frame %d shows %d pixels of the flying box around %d,%d" %
          (name, flight, seen, centre[0], centre[1]))
    resting = int(line_with(out, "kit carry: rest frame")[-1])
    box, centre, seen_rest = box_on_frame(out, run, resting, name)
    check(abs(box[1]) < 0.5, "%s: frame %d shows the box at height %.1f" % (name, resting, box[1]))
    check(seen_rest >= LEAST_PIXELS, "%s: frame %d shows %d pixels of the box at rest around %d,%d" %
          (name, resting, seen_rest, centre[0], centre[1]))
    print("%s: put the box down and walked on, threw it %.0f ahead; frame %d shows it in flight (%d pixels), "
          "frame %d at rest (%d pixels)" % (name, ahead, flight, seen, resting, seen_rest))


def test(args):
    program = Path(args[0])
    work = Path(args[1])
    names = args[2].split(",") if len(args) > 2 else CHARACTERS
    check(all(n in CHARACTERS for n in names), "unknown characters in %s" % names)
    kit, _ = fresh_kit_run(work)
    for name in names:
        one_character(program, kit, work, name)
    print("PASS: %s each lifted the kit's box, put it down and walked on, lifted it again, carried it and threw it; "
          "it flew and came to rest on the floor ahead" % ", ".join(names))


if __name__ == "__main__":
    main(test)
