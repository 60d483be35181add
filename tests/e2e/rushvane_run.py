#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the city's act 2 (Down twelve times: the hammer game, the
three acts of the three stages before it and the city's acts 0 and 1 lie
above it, X) and runs forward a while; passes when the trace shows the act
starting with the city's object packs, its own land pack only, the act's
sky pack and the car pack the level task loads in act 2, the act's music
track playing from the kit, and a saved frame shows the land under the
player in the act's land pack's colours.

Usage: rushvane_run.py PROGRAM WORK_FOLDER
"""
import shutil
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, build_kit, check, main, modes, near, prepare_run_folder, press,
                          read_png, read_trace, run_program, stage_select_road)

sys.path.insert(0, str(DATAKIT.parent))
import rushvane  # noqa: E402
import textures  # noqa: E402

ACT = 2
ENTRY = 1 + 3 * 3 + ACT  # the city's act 2 in the stage select's list
MOVE = STAGE_SELECT_READY
CONFIRM = MOVE + 4 * ENTRY + 10
RUN_FROM, RUN_TO = 1000, 1040
FRAMES = 1060
SHOT = 1050
OBJECT_PACKS = ["OBJ_RUSHVANE", "OBJ_RUSHVANE2", "bg_rushvane03", "RUSHVANE_CAR"]
LAND_PACKS = list(rushvane.LAND_PACKS)
# The city's music by act.
ACT_MUSIC = (48, 49, 50)
TOLERANCE = 12


def script_text():
    lines = []
    stage_select_road(lines)
    for i in range(ENTRY):
        press(lines, MOVE + 4 * i, "Down")
    press(lines, CONFIRM, "X")
    lines += ["%d key Up down" % RUN_FROM, "%d key Up up" % RUN_TO]
    return "\n".join(lines) + "\n"


def rgb(colour565):
    return ((colour565 >> 11) << 3, ((colour565 >> 5) & 0x3F) << 2, (colour565 & 0x1F) << 3)


def share(picture, rows, pack):
    """The share of the pixels of these rows in one of the two colours of a
    labelled pack's pictures (its frame and its paper)."""
    colours = [rgb(c) for c in textures.colours_of(pack)]
    pixels = [p for y in rows for p in picture[y]]
    return sum(1 for p in pixels if any(near(p, c, TOLERANCE) for c in colours)) / len(pixels)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    run = work / "act2"
    prepare_run_folder(run, kit)
    script = run / "input.txt"
    script.write_text(script_text())
    run_program(program, run, FRAMES, [SHOT], script)
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > CONFIRM,
          "no stage started after the choice: %s" % modes(rows))
    loads = [text for frame, topic, text in rows if topic == "load" and frame >= entered["StoryStage"]]
    for pack in OBJECT_PACKS + [LAND_PACKS[ACT]]:
        check(pack in loads, "act %d did not load %s: %s" % (ACT, pack, loads))
    check(loads.count("RUSHVANE_CAR") == 1, "the car pack loaded %d times" % loads.count("RUSHVANE_CAR"))
    for other in LAND_PACKS:
        check(other == LAND_PACKS[ACT] or other not in loads, "act %d loaded %s" % (ACT, other))
    track = "track %d " % ACT_MUSIC[ACT]
    music = [text for frame, topic, text in rows if topic == "music" and frame >= entered["StoryStage"]]
    check(any(text.startswith(track) and text.endswith(" playing") for text in music),
          "act %d's music did not play: %s" % (ACT, music))
    width, height, picture = read_png(run / ("frame-%06d.png" % SHOT))
    check((width, height) == (640, 480), "frame size %dx%d" % (width, height))
    land = share(picture, range(300, 480), LAND_PACKS[ACT])
    check(land > 0.2, "frame %d: %.2f of the bottom rows in %s's colours" % (SHOT, land, LAND_PACKS[ACT]))
    print("PASS: the city's act 2 starts with its packs, the car pack once, its music track and its land under the player")


if __name__ == "__main__":
    main(test)
