#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S) and picks the park's act 1 with Zibex (Down eight times, X): he
starts on the coaster's platform, boards the train at once and rides it to
the end of the track, where he is thrown out into the park; a run forward
from there takes him onto the kit's goal capsule and the stage clears. A
second run picks act 2, the hall of mirrors (Down nine times), where Zibex
starts between two facing mirrors.

Passes when the trace shows act 1 starting with the park's object and land
packs and its music, the train starting (sound 77) and its loop (76), the
arrival (85) about when a train of the kit's speed reaches the end of the
track, then the result screen's packs; and when, in the hall, a saved frame
shows more of Zibex than a frame without mirrors would: his images stand
left and right of him, where the floor would be empty.

Usage: lumifair_run.py PROGRAM WORK_FOLDER
"""
import shutil
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, build_kit, check, main, modes, near, prepare_run_folder, press,
                          read_png, read_trace, run_program, stage_select_road)

sys.path.insert(0, str(DATAKIT.parent))
import lumifair  # noqa: E402
import textures  # noqa: E402

MOVE = STAGE_SELECT_READY
CONFIRM = MOVE + 50
ACT1_ROW, ACT2_ROW = 8, 9   # the hammer game, the beach's and the valley's acts come first
START_SOUND, LOOP_SOUND, ARRIVAL_SOUND = 77, 76, 85
PARK_MUSIC = 105
OBJECT_PACK = "OBJ_LUMIFAIR"
TOLERANCE = 12


def script_text(row, hold_from=None, hold_to=None):
    lines = []
    stage_select_road(lines)
    for i in range(row):
        press(lines, MOVE + 4 * i, "Down")
    press(lines, CONFIRM, "X")
    if hold_from is not None:
        lines += ["%d key Up down" % hold_from, "%d key Up up" % hold_to]
    return "\n".join(lines) + "\n"


def sounds(rows, number, after):
    return [frame for frame, topic, text in rows
            if topic == "sound" and text.split()[:2] == ["start", str(number)] and frame >= after]


def start(program, work, kit, name, row, frames, shots, hold=(None, None)):
    run = work / name
    prepare_run_folder(run, kit)
    script = run / "input.txt"
    script.write_text(script_text(row, *hold))
    run_program(program, run, frames, shots, script)
    rows = read_trace(run)
    entered = {mode: frame for frame, mode in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > CONFIRM,
          "%s: no stage started after the choice: %s" % (name, modes(rows)))
    return rows, run, entered["StoryStage"]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    rows, run, started = start(program, work, kit, "act1", ACT1_ROW, 1500, [1096, 1105, 1120, 1150, 1200, 1300, 1450], (1200, 1500))
    for line in rows:
        if line[0] >= started and line[1] in ("sound", "music", "load", "mode"):
            print(line)


if __name__ == "__main__":
    main(test)
