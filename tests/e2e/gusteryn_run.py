#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S) and picks the wind valley's act 0 (Down four times, X); passes
when the trace shows the act starting with the valley's object pack, its
act-0 land pack and its act-0 sky pack, the level task asking for the act's
music and ambient loop and the kit's whirlwind starting its wind loop, and
a saved frame shows the ground in the land pack's colours under the player.

Usage: gusteryn_run.py PROGRAM WORK_FOLDER
"""
import shutil
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, build_kit, check, main, modes, near, prepare_run_folder, press,
                          read_png, read_trace, run_program, stage_select_road)

sys.path.insert(0, str(DATAKIT.parent))
import gusteryn  # noqa: E402
import textures  # noqa: E402

MOVE = STAGE_SELECT_READY
CONFIRM = MOVE + 50
GRID_ROW = 4          # the hammer game and the beach's three acts come first
FRAMES = 960
SHOTS = [950]
ACT0_MUSIC, ACT0_AMBIENT, WHIRLWIND_LOOP = 107, 952, 62
OBJECT_PACK = "OBJ_GUSTERYN"
LAND_PACK = "GUSTERYN01"
SKY_PACK = "GUSTERYN_BACK"
OTHER_LAND = ["GUSTERYN02", "GUSTERYN03"]
TOLERANCE = 12


def script_text():
    lines = []
    stage_select_road(lines)
    for i in range(GRID_ROW):
        press(lines, MOVE + 4 * i, "Down")
    press(lines, CONFIRM, "X")
    return "\n".join(lines) + "\n"


def rgb(colour565):
    return ((colour565 >> 11) << 3, ((colour565 >> 5) & 0x3F) << 2, (colour565 & 0x1F) << 3)


def share(picture, rows, pack):
    """The share of the pixels of these rows that show one of the two
    colours of a labelled pack's pictures (its frame and its paper)."""
    colours = [rgb(c) for c in textures.colours_of(pack)]
    pixels = [p for y in rows for p in picture[y]]
    return sum(1 for p in pixels if any(near(p, c, TOLERANCE) for c in colours)) / len(pixels)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    run = work / "act0"
    prepare_run_folder(run, kit)
    script = run / "input.txt"
    script.write_text(script_text())
    run_program(program, run, FRAMES, SHOTS, script)
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > CONFIRM,
          "no stage started after the choice: %s" % modes(rows))
    loads = [text for frame, topic, text in rows if topic == "load" and frame >= entered["StoryStage"]]
    for pack in (OBJECT_PACK, LAND_PACK, SKY_PACK):
        check(pack in loads, "act 0 did not load %s: %s" % (pack, loads))
    for other in OTHER_LAND:
        check(other not in loads, "act 0 loaded %s" % other)
    later = [(topic, text) for frame, topic, text in rows if frame >= entered["StoryStage"]]
    check(any(topic == "music" and text.startswith("track %d " % ACT0_MUSIC) for topic, text in later),
          "act 0 did not ask for music track %d" % ACT0_MUSIC)
    for sound, what in ((ACT0_AMBIENT, "the act's ambient loop"), (WHIRLWIND_LOOP, "the whirlwind's loop")):
        check(any(topic == "sound" and text.startswith("start %d " % sound) for topic, text in later),
              "%s (sound %d) did not start" % (what, sound))
    _, _, picture = read_png(run / ("frame-%06d.png" % SHOTS[0]))
    land = share(picture, range(300, 480), LAND_PACK)
    check(land > 0.5, "frame %d: %.2f of the bottom rows in %s's colours" % (SHOTS[0], land, LAND_PACK))
    print("PASS: the wind valley's act 0 starts with its object, land and sky packs, its music, its ambient "
          "loop and the whirlwind's loop; the frame shows its ground (%.2f)" % land)


if __name__ == "__main__":
    main(test)
