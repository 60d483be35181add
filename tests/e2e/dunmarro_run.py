#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the sandboard run (up five entries from the first, X) and
holds Up once the run starts: the board rides down the kit's hill through
its rows of score gates to the frog on the foot. Passes when the trace
shows the run starting with its object, land and sky packs and asking for
its music, a gate scoring in each of at least three rows each within the
chain's 180 frames of the one before, a frame during the chain showing the
chain's count in the time pack's labelled pictures at the top right, and the
frog's touch ending the run in the board result screen (its packs load).

Usage: dunmarro_run.py PROGRAM WORK_FOLDER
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
ENTRIES_UP = 8        # the grid wraps: the sandboard run is the eighth entry before the first
HOLD_UP_FROM = 900    # the run starts about frame 872
FRAMES = 1400
CHAIN_SHOT = 1100
OBJECT_PACK, LAND_PACK, SKY_PACK, TIME_PACK = "OBJ_SANDBOARD", "SANDBOARD01", "BG_SANDBOARD", "Q702TIME"
RESULT_PACKS = ["SCORE_BOARD", "SCORE_BACK"]
RUN_MUSIC, GATE_SOUND = 77, 21
CHAIN_KEEP = 180
# The chain's sign and digits: 32 x 32 pictures from x = 518 at y = 40.
CHAIN_ROWS, CHAIN_COLUMNS = range(40, 72), range(518, 640)
TOLERANCE = 12


def script_text():
    lines = []
    stage_select_road(lines)
    for i in range(ENTRIES_UP):
        press(lines, MOVE + 4 * i, "Up")
    press(lines, CONFIRM, "X")
    lines.append("%d key Up down" % HOLD_UP_FROM)
    return "\n".join(lines) + "\n"


def rgb(colour565):
    return ((colour565 >> 11) << 3, ((colour565 >> 5) & 0x3F) << 2, (colour565 & 0x1F) << 3)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    run = work / "run"
    prepare_run_folder(run, kit)
    script = run / "input.txt"
    script.write_text(script_text())
    run_program(program, run, FRAMES, [CHAIN_SHOT], script, timeout=600)
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > CONFIRM,
          "no stage started after the choice: %s" % modes(rows))
    start = entered["StoryStage"]
    later = [(frame, topic, text) for frame, topic, text in rows if frame >= start]
    loads = [text for _, topic, text in later if topic == "load"]
    for pack in (OBJECT_PACK, LAND_PACK, SKY_PACK, TIME_PACK):
        check(pack in loads, "the run did not load %s: %s" % (pack, loads))
    check(any(topic == "music" and text.startswith("track %d " % RUN_MUSIC) for _, topic, text in later),
          "the run did not ask for music track %d" % RUN_MUSIC)
    gates = [frame for frame, topic, text in later if topic == "sound" and text.startswith("start %d " % GATE_SOUND)]
    check(len(gates) >= 3, "fewer than three gates scored: %s" % gates)
    gaps = [b - a for a, b in zip(gates, gates[1:])]
    check(all(g <= CHAIN_KEEP for g in gaps[:2]), "the first gates are not one chain: %s" % gates)
    check(gates[2] < CHAIN_SHOT < gates[-1] + CHAIN_KEEP, "the chain frame %d is not in the chain %s" % (CHAIN_SHOT, gates))
    result = [frame for frame, topic, text in later if topic == "load" and text in RESULT_PACKS]
    check(len(result) == len(RESULT_PACKS) and min(result) > gates[-1],
          "the frog did not end the run in the board result screen: %s" % result)
    _, _, picture = read_png(run / ("frame-%06d.png" % CHAIN_SHOT))
    colours = [rgb(c) for c in textures.colours_of(TIME_PACK)]
    pixels = [picture[y][x] for y in CHAIN_ROWS for x in CHAIN_COLUMNS if x < len(picture[y])]
    shown = sum(1 for p in pixels if any(near(p, c, TOLERANCE) for c in colours)) / len(pixels)
    check(shown > 0.2, "frame %d: the chain's count is not shown (%.2f of its box in %s's colours)"
          % (CHAIN_SHOT, shown, TIME_PACK))
    print("PASS: the sandboard run starts with its packs and music; gates at %s chain, the count shows (%.2f); "
          "the frog ends the run in the board result screen at frame %d" % (gates, shown, min(result)))


if __name__ == "__main__":
    main(test)
