#!/usr/bin/env python3
"""Builds the data kit and runs its test stage with Zibex on a scripted pad
(kit_stage_run --draw --carry): he walks into the small box the kit's set
file places beside the start, lifts it, carries it at a run down the course
and throws it, and it lands on the floor ahead of him. The trace lines give
the lift, the box's first velocity after the throw (his facing's, in world
axes) and where it came to rest; two saved frames show the box by its own
colour: held in front of him (lit by the highlight it takes while a player
is near), and lying on the floor ahead of him.

Usage: kit_carry.py KIT_STAGE_RUN WORK_FOLDER
"""
import math
import sys
from pathlib import Path

from e2e_support import DATAKIT, check, fresh_kit_run, line_of, main, near, project, read_png
from kit_torvy import run_kit

sys.path.insert(0, str(DATAKIT.parent))
import libraries  # noqa: E402
import shapes  # noqa: E402

# Frames of the scripted run: running with the box in his hands, and
# standing after the box has come to rest ahead of him.
HELD_SHOT, REST_SHOT = 240, 420
CARRY_RUN_MODE = 25
# 5-6-5 textures and colours come back within this of the colour the kit chose.
TOLERANCE = 8
# The box is drawn 2.5 above its position, a cube 5 across.
BOX_MIDDLE = 2.5
# The throw: his local (2.0, 0.8, 0), turned by his facing.
THROW_ALONG, THROW_UP = 2.0, 0.8


def box_colour():
    _, _, argb = libraries.COMMON_OBJECTS[libraries.COMMON_OBJECT_INDEX["sample block"]]
    return shapes.rgb(argb)


def highlighted(colour):
    """The colour under the highlight a placed object takes while a player is
    near: half of full brightness added to each channel."""
    return tuple(min(255, c + 127) for c in colour)


def pixels_of(rows, colour, centre, reach):
    cx, cy = centre
    return [(x, y) for y, row in enumerate(rows) if abs(y - cy) < reach
            for x, p in enumerate(row) if abs(x - cx) < reach and near(p, colour, TOLERANCE)]


def words_after(words, key, count):
    at = words.index(key)
    return [float(w) for w in words[at + 1:at + 1 + count]]


def test(args):
    program = Path(args[0])
    _, run = fresh_kit_run(Path(args[1]))
    out = run_kit(program, run, ["--carry"], (HELD_SHOT, REST_SHOT))
    colour = box_colour()
    for pair in shapes.SURFACE_COLOURS.values():
        for c in pair:
            check(not near(shapes.rgb(c), colour, 2 * TOLERANCE) and not near(shapes.rgb(c), highlighted(colour),
                                                                               2 * TOLERANCE),
                  "the box's colour %s is a colour of the course" % (colour,))

    # The trace: he lifted it, it left his hands along his facing, and it
    # came to rest on the floor ahead of where it left him.
    lifted = next((l.split() for l in out.splitlines() if "lifted the box" in l), None)
    check(lifted is not None, "Zibex never lifted the box")
    released = next((l.replace(",", "").split() for l in out.splitlines() if "released the box" in l), None)
    check(released is not None, "the box never left his hands")
    velocity = words_after(released, "velocity", 3)
    at = released.index("he") + 1  # "he at x y z": where he stood
    stood = [float(w) for w in released[at + 1:at + 4]]
    yaw = int(released[released.index("yaw") + 1])
    facing = yaw * 2.0 * math.pi / 65536.0
    expected = (THROW_ALONG * math.cos(facing), THROW_UP, THROW_ALONG * math.sin(facing))
    # One pass of the box's own fall has run since.
    check(all(abs(v - e) < 0.08 for v, e in zip(velocity, expected)),
          "the thrown box left at %s, his facing %d gives %s" % (velocity, yaw, expected))
    rests = next((l.split() for l in out.splitlines() if "the box rests at" in l), None)
    check(rests is not None, "the thrown box never came to rest")
    rest = words_after(rests, "at", 3)
    dx, dz = rest[0] - stood[0], rest[2] - stood[2]
    ahead = dx * math.cos(facing) + dz * math.sin(facing)
    aside = -dx * math.sin(facing) + dz * math.cos(facing)
    check(abs(rest[1]) < 0.5, "the box rests at height %.2f, not on the floor" % rest[1])
    check(ahead > 50.0 and abs(aside) < 5.0,
          "the box rests %.1f ahead and %.1f aside of where he threw it" % (ahead, aside))

    # Held: the box in front of him, at his hands, lit by the highlight.
    words = line_of(out, "kit zibex: frame %d " % HELD_SHOT)
    check(int(words[words.index("mode") + 1]) == CARRY_RUN_MODE, "frame %d did not catch him carrying at a run" % HELD_SHOT)
    position = words_after(words, "position", 3)
    box_words = line_of(out, "kit carry: frame %d " % HELD_SHOT)
    check(box_words[-1] == "1", "frame %d: he does not hold the box" % HELD_SHOT)
    box = words_after(box_words, "box", 3)
    check(box[1] - position[1] > 2.0, "the held box is at height %.1f, he stands at %.1f" % (box[1], position[1]))
    _, _, rows = read_png(run / ("frame-%06d.png" % HELD_SHOT))
    centre = project(out, HELD_SHOT, (box[0], box[1] + BOX_MIDDLE, box[2]))
    _, feet = project(out, HELD_SHOT, tuple(position))
    found = pixels_of(rows, highlighted(colour), centre, 80)
    check(len(found) >= 1000, "frame %d shows %d pixels of the held box %s around %d,%d" %
          (HELD_SHOT, len(found), highlighted(colour), centre[0], centre[1]))
    my = sum(y for _, y in found) / len(found)
    check(my < feet, "frame %d shows the held box down to row %d, his feet at row %d" % (HELD_SHOT, my, feet))

    # At rest: the box in its own colour on the floor, farther up the view
    # than he stands.
    words = line_of(out, "kit zibex: frame %d " % REST_SHOT)
    position = words_after(words, "position", 3)
    box_words = line_of(out, "kit carry: frame %d " % REST_SHOT)
    check(box_words[-1] == "0", "frame %d: he still holds the box" % REST_SHOT)
    box = words_after(box_words, "box", 3)
    check(abs(box[1]) < 0.5, "frame %d: the box is at height %.1f" % (REST_SHOT, box[1]))
    _, _, rows = read_png(run / ("frame-%06d.png" % REST_SHOT))
    centre = project(out, REST_SHOT, (box[0], box[1] + BOX_MIDDLE, box[2]))
    _, feet = project(out, REST_SHOT, tuple(position))
    found = pixels_of(rows, colour, centre, 40)
    check(len(found) >= 100, "frame %d shows %d pixels of the box %s around %d,%d" %
          (REST_SHOT, len(found), colour, centre[0], centre[1]))
    mx = sum(x for x, _ in found) / len(found)
    my = sum(y for _, y in found) / len(found)
    check(abs(mx - centre[0]) < 15 and abs(my - centre[1]) < 15 and my < feet,
          "frame %d shows the box around %d,%d; it lies at %d,%d, his feet at row %d" %
          (REST_SHOT, mx, my, centre[0], centre[1], feet))
    print("PASS: Zibex lifted the kit's box, carried it and threw it along his facing; it came to rest on the floor "
          "%.0f ahead of him, and the frames showed it in his hands and on the floor" % ahead)


if __name__ == "__main__":
    main(test)
