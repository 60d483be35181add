#!/usr/bin/env python3
"""The garden's race on course 1 on the data kit, entered as the toys run
enters it, watched where the kit's child (lane 0, the racer the camera
follows) takes to the water past the far turn.

A first race, not drawn, finds where the child goes into the water ("race
water 0": its splash of drops and two rings on the surface) and how long
it swims; a second, the same race, saves a frame before that and frames
while it swims: the rings (the kit's ring, a band of white plates, added
over the ground) spread about it in the middle of the picture where
before there was none. They are rings: open in the middle, where the
child swims with its lane's splash (the race pack's numbered pictures),
not a filled white square, and nothing black there (a splash drawn with
whatever blend the device was left with came out as black squares). The
water shows about the child as it swims, the course's translucent blue,
and the rings stay white over it: the queue draws the water before them.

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


# What the middle third of the rings' box may hold at most of white (a
# filled plate is white there) and of black; what the whole box may hold of
# white (a filled plate fills it).
MIDDLE_WHITE, MIDDLE_BLACK, BOX_WHITE = 0.3, 0.1, 0.5
# The least share of the water's blue in the middle of a frame while the
# child swims.
WATER_BLUE = 0.1


def water_about_child(run, frame):
    """The share of the water's blue (blue well above red and green) in the
    middle of a saved frame."""
    picture = read_png(run / ("frame-%06d.png" % frame))[2]
    height, width = len(picture), len(picture[0])
    area = [picture[y][x] for y in range(height // 5, 3 * height // 4) for x in range(width // 4, 3 * width // 4)]
    return sum(1 for p in area if p[2] > p[0] + 60 and p[2] > p[1] + 30) / len(area)


def white_about_child(run, frame):
    """The share of near-white pixels in the middle of a saved frame, the
    box round them and the share of it they fill, and in the middle third of
    that box the shares of white and of black pixels."""
    picture = read_png(run / ("frame-%06d.png" % frame))[2]
    height, width = len(picture), len(picture[0])
    area = [(x, y) for y in range(height // 5, 3 * height // 4) for x in range(width // 4, 3 * width // 4)]
    white = [(x, y) for x, y in area if min(picture[y][x][:3]) > 235]
    if not white:
        return 0.0, None, 0.0, 0.0, 0.0
    x0, x1 = min(x for x, _ in white), max(x for x, _ in white)
    y0, y1 = min(y for _, y in white), max(y for _, y in white)
    middle = [picture[y][x] for y in range(y0 + (y1 - y0) // 3, y1 - (y1 - y0) // 3 + 1)
              for x in range(x0 + (x1 - x0) // 3, x1 - (x1 - x0) // 3 + 1)]
    return (len(white) / len(area), (x0, y0, x1, y1), len(white) / ((x1 - x0 + 1) * (y1 - y0 + 1)),
            sum(1 for p in middle if min(p[:3]) > 235) / len(middle),
            sum(1 for p in middle if max(p[:3]) < 24) / len(middle))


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
    dry = white_about_child(run, shots[0])[0]
    check(dry < 0.01, "something white about the child before it went in")
    print("white about the child: %.4f dry (frame %d)" % (dry, shots[0]))
    widths = []
    for f in shots[1:]:
        share, box, box_white, middle_white, middle_black = white_about_child(run, f)
        print("frame %d: white %.4f, the box %s %.3f white, its middle %.3f white, %.3f black"
              % (f, share, box, box_white, middle_white, middle_black))
        check(share > 0.02 and box is not None, "no rings about the child in frame %d" % f)
        water = water_about_child(run, f)
        print("frame %d: the water's blue %.3f" % (f, water))
        check(water > WATER_BLUE, "frame %d: no water about the swimming child (%.3f)" % (f, water))
        widths.append(box[2] - box[0])
        check(box_white < BOX_WHITE and middle_white < MIDDLE_WHITE,
              "frame %d: the rings are a filled white square (%.2f of their box, %.2f of its middle white)"
              % (f, box_white, middle_white))
        check(middle_black < MIDDLE_BLACK, "frame %d: black about the child in the rings (%.2f)" % (f, middle_black))
    # The rings spread: their box widens while they stay in the picture.
    check(widths[0] < widths[1] < widths[2], "the rings did not spread: %s" % widths)
    print("PASS: the kit's child went into the water at %d and its rings spread about it" % went_in)


if __name__ == "__main__":
    main(test)
