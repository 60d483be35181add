#!/usr/bin/env python3
"""Builds the data kit, checks it with the kit's own reader, and runs its
test stage for 1,800 logic passes with the scripted stand-in player
(kit_stage_run) over the objects' road and the kit's course, drawing into
the OpenGL device, then plays the kit's own event on it; passes when the run
reports no fault, its summaries show the course crossed, a saved frame shows
the course in the kit's colours, and the trace shows the event's start,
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

from e2e_support import DATAKIT, build_kit, check, main, prepare_run_folder, read_png

sys.path.insert(0, str(DATAKIT.parent))
import shapes  # noqa: E402
import textures  # noqa: E402

# A frame early in the run: the stand-in on the flat floor looking along the
# course, with the slope and the steps ahead.
SHOT = 150
# The stage's first frame, behind the title card; and a frame before the
# item box, with fewer rings than SHOT.
CARD_SHOT = 2
FEWER_RINGS_SHOT = 100
# The HUD's digit cells (16 x 16, top-left corners) in a 640 x 480 frame:
# the time's eight glyphs, the rings' three digits, the lives' two.
TIME_CELLS = [(64 + 16 * i, 33) for i in range(8)]
RING_CELLS = [(46, 52), (62, 52), (78, 52)]
LIVES_CELLS = [(49, 424), (65, 424)]


def near(pixel, colour, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def check_hud(rows, fewer):
    """Every digit cell shows the kit's digit ground in its corner, nothing
    of it lies past the time's last cell, and the rings' ones digit differs
    from the frame with fewer rings."""
    paper = textures.DIGIT_PAPER
    # The hundreds cell's corner lies under the ring icon's ring.
    for x, y in TIME_CELLS + RING_CELLS[1:] + LIVES_CELLS:
        check(near(rows[y + 2][x + 2], paper), "no HUD digit at %d,%d: %s" % (x, y, rows[y + 2][x + 2]))
    check(not near(rows[35][196], paper), "the time runs past its eight glyphs")
    x, y = RING_CELLS[2]
    changed = sum(1 for dy in range(16) for dx in range(16) if rows[y + dy][x + dx] != fewer[y + dy][x + dx])
    check(changed > 0, "the ring digits did not change between frames %d and %d" % (FEWER_RINGS_SHOT, SHOT))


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
                "ZX_HEADLESS": "1", "ZX_AUDIO": "memory", "ZX_SHOT": "%d,%d,%d" % (CARD_SHOT, FEWER_RINGS_SHOT, SHOT), "ZX_SHOT_DIR": str(run.resolve()),
                "XDG_RUNTIME_DIR": str(run.resolve()), "ZX_TRACE": str(trace)})
    result = subprocess.run([str(program), str(run), "--draw"], env=env, capture_output=True, text=True, timeout=560)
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
    _, _, fewer = read_png(run / ("frame-%06d.png" % FEWER_RINGS_SHOT))
    check_hud(rows, fewer)
    # The title card: level 1's picture, labelled 1, right of the centre on black.
    _, _, card = read_png(run / ("frame-%06d.png" % CARD_SHOT))
    check(card[240][352] == textures.DIGIT_INK and card[100][100] == (0, 0, 0),
          "frame %d shows no title card: %s at its centre" % (CARD_SHOT, card[240][352]))
    check("kit event: played" in result.stdout, "the kit's event did not play:\n" + result.stdout)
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
