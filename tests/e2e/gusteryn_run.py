#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the wind valley's act 0 (Down four times, X) with Zibex
and plays the valley through: forward along act 0's road into the
whirlwind, which pulls him in and carries him round for its ride; act 1
starts on the floor inside the whirlwind and its wind boxes lift him, with
no key held, above the height that ends the act; in act 2 forward again
into the goal gem, which clears the stage.

Passes when the trace shows act 0 starting with the valley's object pack,
its act-0 land pack and sky pack, the act's music and ambient loop and the
whirlwind's loop; act 1's land, music and ambient loop after the ride (at
least the ride's frames after act 0 began), then act 2's; the result
screen's packs after act 2 began, all in the one stage mode; and saved
frames show act 0's ground under the player, the inside of the whirlwind
during the ride, and act 2's ground with the goal gem ahead of the player.

Usage: gusteryn_run.py PROGRAM WORK_FOLDER
"""
import shutil
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, build_kit, check, main, modes, near, prepare_run_folder, press,
                          read_png, read_trace, run_program, stage_select_road)

sys.path.insert(0, str(DATAKIT.parent))
import textures  # noqa: E402

MOVE = STAGE_SELECT_READY
CONFIRM = MOVE + 50
GRID_ROW = 4          # the hammer game and the beach's three acts come first
# Forward from act 0's start into the whirlwind; let go during the ride, so
# that act 1 starts with nothing held and the wind boxes lift him in place.
ACT0_RUN = (900, 1250)
# Forward in act 2, once he has landed from the climb, into the goal gem.
ACT2_RUN = (1600, 1700)
FRAMES = 1760
GROUND_SHOT, RIDE_SHOT, GEM_SHOT = 950, 1200, 1630
SHOTS = [GROUND_SHOT, RIDE_SHOT, GEM_SHOT]
RIDE_FRAMES = 300
ACT_MUSIC, ACT_AMBIENT, WHIRLWIND_LOOP = (107, 108, 109), (952, 953, 954), 62
OBJECT_PACK = "OBJ_GUSTERYN"
LAND_PACKS = ["GUSTERYN01", "GUSTERYN02", "GUSTERYN03"]
SKY_PACK = "GUSTERYN_BACK"
GEM_PACK = "MURKO_EME"
RESULT_PACK = "SCORE_ACT"
# The gem stands straight ahead of the player, above his head on the screen.
GEM_ROWS, GEM_COLUMNS = range(140, 205), range(300, 340)
TOLERANCE = 12


def script_text():
    lines = []
    stage_select_road(lines)
    for i in range(GRID_ROW):
        press(lines, MOVE + 4 * i, "Down")
    press(lines, CONFIRM, "X")
    for start, end in (ACT0_RUN, ACT2_RUN):
        lines += ["%d key Up down" % start, "%d key Up up" % end]
    return "\n".join(lines) + "\n"


def rgb(colour565):
    return ((colour565 >> 11) << 3, ((colour565 >> 5) & 0x3F) << 2, (colour565 & 0x1F) << 3)


def share(picture, rows, pack, columns=None):
    """The share of the pixels of these rows (and columns) that show one of
    the two colours of a pack's pictures (its frame and its paper, or its
    checkerboard's two squares)."""
    colours = [rgb(c) for c in textures.colours_of(pack)]
    pixels = [p for y in rows for x, p in enumerate(picture[y]) if columns is None or x in columns]
    return sum(1 for p in pixels if any(near(p, c, TOLERANCE) for c in colours)) / len(pixels)


def first(rows, topic, prefix, after):
    """The first frame, not before `after`, of a trace line of this topic starting with `prefix`."""
    frames = [frame for frame, t, text in rows if t == topic and text.startswith(prefix) and frame >= after]
    return frames[0] if frames else None


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    run = work / "run"
    prepare_run_folder(run, kit)
    script = run / "input.txt"
    script.write_text(script_text())
    run_program(program, run, FRAMES, SHOTS, script)
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > CONFIRM,
          "no stage started after the choice: %s" % modes(rows))
    stage = entered["StoryStage"]
    check([name for frame, name in modes(rows) if frame > stage] == [],
          "the game mode changed during the stage: %s" % modes(rows))

    # Each act: its land pack, then its music and its ambient loop.
    starts = []
    for act, land in enumerate(LAND_PACKS):
        loaded = [frame for frame, topic, text in rows if topic == "load" and text == land and frame >= stage]
        check(len(loaded) == 1, "act %d's land pack %s was loaded at %s" % (act, land, loaded))
        starts.append(loaded[0])
        music = first(rows, "music", "track %d " % ACT_MUSIC[act], starts[-1])
        ambient = first(rows, "sound", "start %d " % ACT_AMBIENT[act], starts[-1])
        check(music is not None and ambient is not None,
              "act %d did not start its music %d (%s) and ambient loop %d (%s)"
              % (act, ACT_MUSIC[act], music, ACT_AMBIENT[act], ambient))
    loads = [text for frame, topic, text in rows if topic == "load" and stage <= frame < starts[1]]
    for pack in (OBJECT_PACK, SKY_PACK):
        check(pack in loads, "act 0 did not load %s: %s" % (pack, loads))
    check(first(rows, "sound", "start %d " % WHIRLWIND_LOOP, stage) is not None, "the whirlwind's loop did not start")
    check(starts[1] - starts[0] > RIDE_FRAMES, "act 1 began %d frames after act 0: shorter than the ride"
          % (starts[1] - starts[0]))
    check(starts[1] < ACT2_RUN[0] and starts[2] < ACT2_RUN[0],
          "acts 1 and 2 began at %d and %d, not before the run in act 2" % (starts[1], starts[2]))
    cleared = first(rows, "load", RESULT_PACK, starts[2])
    check(cleared is not None and ACT2_RUN[0] < cleared < FRAMES,
          "the result screen's %s was not loaded after the run in act 2 began: %s" % (RESULT_PACK, cleared))

    pictures = {shot: read_png(run / ("frame-%06d.png" % shot))[2] for shot in SHOTS}
    ground = share(pictures[GROUND_SHOT], range(300, 480), LAND_PACKS[0])
    check(ground > 0.5, "frame %d: %.2f of the bottom rows in %s's colours" % (GROUND_SHOT, ground, LAND_PACKS[0]))
    ride, before = (share(pictures[shot], range(480), OBJECT_PACK) for shot in (RIDE_SHOT, GROUND_SHOT))
    check(ride > 0.4 and ride > 2 * before, "frame %d (the ride): %.2f of the screen in the whirlwind's %s colours, "
          "%.2f at frame %d" % (RIDE_SHOT, ride, OBJECT_PACK, before, GROUND_SHOT))
    high = share(pictures[GEM_SHOT], range(300, 480), LAND_PACKS[2])
    gem = share(pictures[GEM_SHOT], GEM_ROWS, GEM_PACK, GEM_COLUMNS)
    check(high > 0.5 and gem > 0.3, "frame %d: %.2f of the bottom rows in %s's colours, %.2f of the gem's place in %s's"
          % (GEM_SHOT, high, LAND_PACKS[2], gem, GEM_PACK))
    print("PASS: the wind valley played through: act 0 from frame %d, the whirlwind's ride into act 1 at %d, the "
          "climb into act 2 at %d, the goal gem and the result screen at %d" % (starts[0], starts[1], starts[2], cleared))


if __name__ == "__main__":
    main(test)
