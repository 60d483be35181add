#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the beach's act 0 and then, in a second run, its act 1
(Down once or twice, X) and runs forward a while; passes when the trace
shows each act starting with the beach's object, sea, sky and enemy packs
and that act's own land pack (act 1 also takes the background's FENNO set),
and the saved frames show the act's land and the sky dome in their packs'
colours: the land under the player, the sky above the horizon.

Usage: tidemarl_run.py PROGRAM WORK_FOLDER
"""
import shutil
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, build_kit, check, main, modes, near, prepare_run_folder, press,
                          read_png, read_trace, run_program, stage_select_road)

sys.path.insert(0, str(DATAKIT.parent))
import textures  # noqa: E402
import tidemarl  # noqa: E402

MOVE = STAGE_SELECT_READY
CONFIRM = MOVE + 50
RUN_FROM, RUN_TO = 980, 1040
FRAMES = 1100
# A frame soon after the act starts (the camera looks down on the player:
# land only), and one after the run forward (the camera behind the player,
# the land below the horizon and the sky dome above it).
SHOTS = [980, 1090]
SKY_SHOT = 1090
OBJECT_PACKS = ["OBJ_BEACH", "BEACH_SEA", "E_SAI", "BG_BEACH", "E_AMENBO", "E_BOMB"]
LAND_PACKS = list(tidemarl.LAND_PACKS)
TOLERANCE = 12


def script_text(act):
    lines = []
    stage_select_road(lines)
    # The grid's first entry is the hammer game; the beach's acts follow it.
    for i in range(act + 1):
        press(lines, MOVE + 4 * i, "Down")
    press(lines, CONFIRM, "X")
    lines += ["%d key Up down" % RUN_FROM, "%d key Up up" % RUN_TO]
    return "\n".join(lines) + "\n"


def rgb(colour565):
    return ((colour565 >> 11) << 3, ((colour565 >> 5) & 0x3F) << 2, (colour565 & 0x1F) << 3)


def share(picture, rows, pack):
    """The share of the pixels of these rows that show one of the two
    colours of a labelled pack's pictures (its frame and its paper)."""
    colours = [rgb(c) for c in textures.colours_of(pack)]
    pixels = [p for y in rows for p in picture[y]]
    return sum(1 for p in pixels if any(near(p, c, TOLERANCE) for c in colours)) / len(pixels)


def run_act(program, work, kit, act):
    run = work / ("act%d" % act)
    prepare_run_folder(run, kit)
    script = run / "input.txt"
    script.write_text(script_text(act))
    run_program(program, run, FRAMES, SHOTS, script)
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > CONFIRM,
          "act %d: no stage started after the choice: %s" % (act, modes(rows)))
    loads = [text for frame, topic, text in rows if topic == "load" and frame >= entered["StoryStage"]]
    for pack in OBJECT_PACKS + [LAND_PACKS[act]]:
        check(pack in loads, "act %d did not load %s: %s" % (act, pack, loads))
    for other in LAND_PACKS:
        check(other == LAND_PACKS[act] or other not in loads, "act %d loaded %s" % (act, other))
    check(("FENNO" in loads) == (act == 1), "act %d: the background's FENNO set %s" %
          (act, "missing" if act == 1 else "loaded"))
    for frame in SHOTS:
        width, height, picture = read_png(run / ("frame-%06d.png" % frame))
        check((width, height) == (640, 480), "frame size %dx%d" % (width, height))
        if frame == SKY_SHOT:
            sky = share(picture, range(0, 100), "BG_BEACH")
            check(sky > 0.2, "act %d frame %d: %.2f of the top rows in the sky's colours" % (act, frame, sky))
        land = share(picture, range(300, 480), LAND_PACKS[act])
        check(land > 0.2, "act %d frame %d: %.2f of the bottom rows in %s's colours" %
              (act, frame, land, LAND_PACKS[act]))


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    for act in (0, 1):
        run_act(program, work, kit, act)
    print("PASS: the beach's acts 0 and 1 start with their land, sky and packs")


if __name__ == "__main__":
    main(test)
