#!/usr/bin/env python3
"""Builds the data kit, checks it with the kit's own reader, and runs its
test stage for 1,800 logic passes with the scripted stand-in player
(kit_stage_run) over the objects' road and the kit's course, drawing into
the OpenGL device, then plays the kit's own event on it; passes when the run
reports no fault, its summaries show the course crossed, a saved frame shows
the course, a ring, a spring and a save point in the kit's colours (each
object's box at the place its record and model put it on the picture), a
frame saved during the event shows its message window, and the trace shows the event's start,
message, voice and end in that order. The stage starts behind its title
card, and the HUD shows its rings, time and lives in their places, the ring
digits changing as rings are picked up.

Usage: kit_stage.py KIT_STAGE_RUN WORK_FOLDER
"""
import os
import shutil
import subprocess
import sys
from collections import Counter
from pathlib import Path

from e2e_support import DATAKIT, build_kit, check, line_of, main, near, prepare_run_folder, read_png

sys.path.insert(0, str(DATAKIT.parent))
import gamefiles  # noqa: E402
import libraries  # noqa: E402
import shapes  # noqa: E402
import textures  # noqa: E402

# A frame early in the run: the stand-in on the floor switch looking along
# the course, with the save point's gate, a ring beside the road, the two
# springs, the slope and the steps ahead.
SHOT = 210
RING, SPRING, SAVE_POINT = 0, 1, 19  # kinds of the test stage's records
# The frame of the kit's scene that is checked: the run saves the one its
# message window has been open on for WINDOW_OPEN frames (the window opens
# over ten frames and its line fades in over ten more).
WINDOW_OPEN = 30
# The event message window: a panel of half-transparent black over the
# screen's width from y = 380 to 440, the line in white on it.
PANEL_TOP, PANEL_BOTTOM = 380, 440
PANEL_ALPHA = 0x80


def placed(kind, x):
    """The world position of the test stage's record of a kind at x."""
    record = next(r for r in gamefiles.TEST_STAGE_RECORDS if r[0] == kind and r[1] == x)
    return record[1:4]


def common(name):
    """Nodes and colour of a common object of the kit."""
    _, nodes, colour = libraries.COMMON_OBJECTS[libraries.COMMON_OBJECT_INDEX[name]]
    return nodes, shapes.rgb(colour)


def named_places():
    """(what, world point, the colour the kit gave it): the middle of a box of
    each object that faces the camera, from the kit's records and models."""
    places = []
    ring_nodes, ring_colour = common("ring")
    places.append(("the ring beside the road", placed(RING, 280.0), ring_colour))
    x, y, z = placed(SPRING, 290.0)
    for part, lift in (("spring base", 0.0), ("spring top", 0.4)):  # the top rides 4 x 0.1 up at rest
        nodes, colour = common(part)
        places.append(("the " + part, (x, y + nodes[0][1][1] + lift, z), colour))
    # The gate is turned a quarter round: the poles stand across the road.
    x, y, z = placed(SAVE_POINT, 260.0)
    nodes, colour = common("save point")
    root_y = nodes[0][1][1]
    for _, (px, py, _) in nodes[3:5]:
        places.append(("the save point's pole at z = %+g" % (z + px), (x, y + root_y + py, z + px), colour))
    return places


def project(view, point):
    """Where a world point shows on the frame (kvProjectToScreen)."""
    scale, cx, cy, m = view
    px, py, pz = point
    q = [px * m[c] + py * m[4 + c] + pz * m[8 + c] + m[12 + c] for c in range(3)]
    return int(round(q[0] * scale / q[2] + cx)), int(round(q[1] * scale / q[2] + cy))


def read_view(stdout):
    line = next((line for line in stdout.splitlines() if line.startswith("kit view: frame %d " % SHOT)), None)
    check(line is not None, "the run printed no view of frame %d:\n%s" % (SHOT, stdout))
    words = line.split()
    at = words.index("projection")
    numbers = [float(w) for w in words[at + 1:at + 4] + words[at + 5:at + 21]]
    return numbers[0], numbers[1], numbers[2], numbers[3:]


def check_message_window(run, stdout):
    """A frame saved while the scene's line is up shows the panel over the
    view, the view darkened through it, and the line's white letters."""
    line = next((line for line in stdout.splitlines() if line.startswith("kit event: message window from frame ")),
                None)
    check(line is not None, "the run printed no message window frame:\n" + stdout)
    opened = int(line.split()[-1])
    check(opened > 0, "the message window was drawn from frame %d" % opened)
    saved = line_of(stdout, "kit event: saved frame ")
    frame = int(saved[-1])
    check(frame == opened + WINDOW_OPEN, "the run saved frame %d of a window opened on frame %d" % (frame, opened))
    _, _, rows = read_png(run / ("frame-%06d.png" % frame))
    darkened = [tuple(round(c * (255 - PANEL_ALPHA) / 255) for c in shapes.rgb(colour))
                for pair in shapes.SURFACE_COLOURS.values() for colour in pair] + [(0, 0, 0)]
    for x, y in [(4, PANEL_TOP + 4), (4, PANEL_BOTTOM - 4), (636, PANEL_TOP + 4), (636, PANEL_BOTTOM - 4)]:
        check(any(near(rows[y][x], d, 1) for d in darkened),
              "frame %d at %d,%d shows %s, not the course through the panel" % (frame, x, y, rows[y][x]))
    white = sum(1 for y in range(PANEL_TOP, PANEL_BOTTOM) for p in rows[y] if p == (255, 255, 255))
    check(white >= 500, "frame %d shows %d white pixels of the line on the panel" % (frame, white))
    above = sum(1 for y in range(0, PANEL_TOP - 10) for p in rows[y] if p == (255, 255, 255))
    check(above == 0, "frame %d shows %d white pixels above the panel" % (frame, above))


# A frame with the HUD's rings after the item box; the stage's first frame,
# behind the title card; and a frame before the item box, with fewer rings.
HUD_SHOT = 150
CARD_SHOT = 2
FEWER_RINGS_SHOT = 100
# The HUD's digit cells (16 x 16, top-left corners) in a 640 x 480 frame:
# the time's eight glyphs, the rings' three digits, the lives' two.
TIME_CELLS = [(64 + 16 * i, 33) for i in range(8)]
RING_CELLS = [(46, 52), (62, 52), (78, 52)]
LIVES_CELLS = [(49, 424), (65, 424)]


def check_hud(rows, fewer):
    """Every digit cell shows the kit's digit ground in its corner, nothing
    of it lies past the time's last cell, and the rings' ones digit differs
    from the frame with fewer rings."""
    paper = textures.DIGIT_PAPER
    # The hundreds cell's corner lies under the ring icon's ring.
    for x, y in TIME_CELLS + RING_CELLS[1:] + LIVES_CELLS:
        check(near(rows[y + 2][x + 2], paper, 8), "no HUD digit at %d,%d: %s" % (x, y, rows[y + 2][x + 2]))
    check(not near(rows[35][196], paper, 8), "the time runs past its eight glyphs")
    x, y = RING_CELLS[2]
    changed = sum(1 for dy in range(16) for dx in range(16) if rows[y + dy][x + dx] != fewer[y + dy][x + dx])
    check(changed > 0, "the ring digits did not change between frames %d and %d" % (FEWER_RINGS_SHOT, HUD_SHOT))


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    checked = subprocess.run([sys.executable, str(DATAKIT), "--check", str(kit)], capture_output=True, text=True)
    check(checked.returncode == 0, "the kit does not read back:\n" + checked.stdout)
    run = work / "run"
    prepare_run_folder(run, kit)
    env = dict(os.environ)
    trace = run / "trace.txt"
    asan = env.get("ASAN_OPTIONS", "")
    # The software GL driver keeps objects it never frees once it is
    # unloaded at exit; leak checking is the unit tests' job.
    env.update({"ASAN_OPTIONS": (asan + ":" if asan else "") + "detect_leaks=0", "SDL_AUDIODRIVER": "dummy",
                "ZX_HEADLESS": "1", "ZX_AUDIO": "memory",
                "ZX_SHOT": ",".join(str(f) for f in sorted({CARD_SHOT, FEWER_RINGS_SHOT, HUD_SHOT, SHOT})),
                "ZX_SHOT_DIR": str(run.resolve()),
                "XDG_RUNTIME_DIR": str(run.resolve()), "ZX_TRACE": str(trace)})
    result = subprocess.run([str(program), str(run), "--draw", "--event-shot", str(WINDOW_OPEN)], env=env, capture_output=True, text=True, timeout=560)
    print(result.stdout, end="")
    check(result.returncode == 0, "the run exited with %d:\n%s%s" % (result.returncode, result.stdout[-4000:],
                                                                    result.stderr[-4000:]))
    check("kit stage: 1800 passes" in result.stdout, "the run printed no summary:\n" + result.stdout)
    course = [line for line in result.stdout.splitlines() if line.startswith("kit course: ")]
    check(len(course) == 1, "the run printed no course summary:\n" + result.stdout)
    check("gap crossed" in course[0] and "no ground 0," in course[0] and "blocked 0," in course[0],
          "the course was not crossed: " + course[0])

    # The saved frame: the floor's checkerboard under the stand-in, the
    # sky's clear black above, the slope and the steps ahead, each in the
    # colours the kit gave them (unlit, so exact).
    _, _, rows = read_png(run / ("frame-%06d.png" % SHOT))
    floor = [shapes.rgb(c) for c in shapes.SURFACE_COLOURS["floor"]]
    # (The stand-in itself stands at the bottom centre.)
    for x, y in [(200, 470), (100, 440), (540, 440)]:
        check(rows[y][x] in floor, "pixel %d,%d under the stand-in is %s, not floor" % (x, y, rows[y][x]))
    check(rows[20][320] == (0, 0, 0), "the sky at 320,20 is %s" % (rows[20][320],))
    counts = Counter(p for row in rows for p in row)
    for surface, least in (("floor", 5000), ("slope", 100), ("step", 100)):
        for colour in shapes.SURFACE_COLOURS[surface]:
            check(counts[shapes.rgb(colour)] >= least, "the frame shows %d pixels of the %s colour %s" % (
                counts[shapes.rgb(colour)], surface, shapes.rgb(colour)))
    # The common objects at their places, each box in the kit's colour of
    # its element (a wrong element or an undrawn object shows another).
    view = read_view(result.stdout)
    for what, point, colour in named_places():
        x, y = project(view, point)
        check(0 < x < 639 and 0 < y < 479, "%s shows at %d,%d, off the frame" % (what, x, y))
        around = [rows[y + dy][x + dx] for dy in (-1, 0, 1) for dx in (-1, 0, 1)]
        check(all(p == colour for p in around), "%s at %d,%d shows %s, not its colour %s" % (
            what, x, y, sorted(set(around)), colour))
    _, _, hud = read_png(run / ("frame-%06d.png" % HUD_SHOT))
    _, _, fewer = read_png(run / ("frame-%06d.png" % FEWER_RINGS_SHOT))
    check_hud(hud, fewer)
    # The title card: level 1's picture, labelled 1, right of the centre on black.
    _, _, card = read_png(run / ("frame-%06d.png" % CARD_SHOT))
    check(card[240][352] == textures.DIGIT_INK and card[100][100] == (0, 0, 0),
          "frame %d shows no title card: %s at its centre" % (CARD_SHOT, card[240][352]))
    # The goal's stage clear started the result screen before the scene.
    shown = next((line for line in result.stdout.splitlines() if line.startswith("kit result: drawn from frame ")), None)
    check(shown is not None and int(shown.split()[-1]) > 0, "the goal started no result screen:\n" + result.stdout)
    check("kit event: played" in result.stdout, "the kit's event did not play:\n" + result.stdout)
    check_message_window(run, result.stdout)
    lines = trace.read_text().splitlines() if trace.exists() else []
    topics = [line.split(" ", 2)[1:] for line in lines if len(line.split(" ", 2)) == 3]
    wanted = [("event", "start 511"), ("event", "message "), ("voice", "12 "), ("event", "end 511")]
    found = [next((i for i, (topic, text) in enumerate(topics) if topic == t and text.startswith(w)), None)
             for t, w in wanted]
    check(None not in found, "the trace lacks the kit event's lines %s:\n%s" % (wanted, "\n".join(lines[-40:])))
    check(found == sorted(found), "the kit event's trace lines are out of order: %s" % found)
    print("PASS: the kit's test stage showed its title card, ran 1800 passes, crossed the course, showed it with "
          "the HUD and played the kit's event")


if __name__ == "__main__":
    main(test)
