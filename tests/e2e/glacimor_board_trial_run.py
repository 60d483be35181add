#!/usr/bin/env python3
"""Boots the program on the data kit with a progress save that has Zibex's
ice stage open, and plays its board run as a sub-game of the trial: the
menus' title, the file select (the save is loaded), the main menu's trial
item, the trial menu's second item (the sub-games), Zibex on the character
select, the first row of his sub-game list (the board run down the ice
stage's slope) and its "yes". The run starts on the pad above the slope;
the start kick sends the rider off and the keys are left alone: a dash panel
turns him down the avalanche's line, through its two gates, down the chute
to the foot.

Passes when the trace shows the trial starting act 2 of the ice stage, both
gates passed in turn with the combo counting 1 then 2 (the second gate
reached while the first one's combo still shows), the foot reached after
them and the board's result screen "SCORE_BOARD" loaded after the foot, in
one trial mode. The run reads no pictures.

Usage: glacimor_board_trial_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import DATAKIT, check, first_frame, fresh_kit_run, main, modes, press, read_trace, run_program

import murko0_trial_run as boss_row

sys.path.insert(0, str(DATAKIT.parent))
import glacimor  # noqa: E402
import menus  # noqa: E402

# The menus up to the sub-game list's first row and its "yes" are taken as
# the boss row's trial run takes them (the same save, with one more level
# open, puts the board run first in Zibex's sub-game list).
MENU_KEYS = ((boss_row.SKIP, "Return"), (boss_row.TITLE, "Return"), (boss_row.PICK_FILE, "X"),
             (boss_row.LOAD_FILE, "X"), (boss_row.TRIAL_ITEM, "Down"), (boss_row.CHOOSE_TRIAL, "X"),
             (boss_row.SUB_GAMES_ITEM, "Down"), (boss_row.CHOOSE_SUB_GAMES, "X"), (boss_row.CHOOSE_FACE, "X"),
             (boss_row.CHOOSE_ROW, "X"), (boss_row.YES, "X"))
# The run starts some 45 frames after the "yes"; the rider reaches the foot
# some 1,800 frames later.
FRAMES = 3650
RUN_TIMEOUT = 600
BOARD_RUN = "8-2 "
RESULT_PACK = "SCORE_BOARD"
# The combo shows 180 frames after a gate: the second gate within them
# counts on.
COMBO_SHOWN = 180


def script_text():
    lines = []
    for frame, key in MENU_KEYS:
        press(lines, frame, key)
    return "\n".join(lines) + "\n"


def gate_passes(rows):
    """(frame, combo) of every gate passed."""
    prefix = "glacimor gate passed, combo "
    return [(frame, int(text[len(prefix):])) for frame, topic, text in rows
            if topic == "stage" and text.startswith(prefix)]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    (run / "SAVEDATA" / menus.PROGRESS_SAVE).write_bytes(menus.board_run_open_record())
    script = run / "input.txt"
    script.write_text(script_text())
    run_program(program, run, FRAMES, [], script, timeout=RUN_TIMEOUT, graphics="recording")
    rows = read_trace(run)
    trial = [frame for frame, name in modes(rows) if name == "Trial"]
    check(len(trial) == 1 and trial[0] > boss_row.YES, "the trial did not start once after the choice: %s" % modes(rows))
    check([name for frame, name in modes(rows) if frame > trial[0]] == [],
          "the game mode changed during the run: %s" % modes(rows))
    started = first_frame(rows, "stage", BOARD_RUN, trial[0])
    check(started is not None, "the trial did not start the ice stage's act 2 (the board run)")
    gates = gate_passes(rows)
    check(len(gates) == len(glacimor.BOARD_GATES) and gates[0][0] > started,
          "the rider passed %d gates, not the run's %d: %s" % (len(gates), len(glacimor.BOARD_GATES), gates))
    check([combo for _, combo in gates] == [1, 2], "the combo counted %s, not 1 then 2" % gates)
    check(gates[1][0] - gates[0][0] < COMBO_SHOWN, "the second gate came after the first one's combo: %s" % gates)
    foot = first_frame(rows, "stage", "glacimor reaches the foot", gates[-1][0])
    check(foot is not None, "the rider did not reach the foot after the gates")
    result = first_frame(rows, "load", RESULT_PACK, foot)
    check(result is not None, "the board's result screen %s was not loaded after the foot" % RESULT_PACK)
    print("PASS: the board run from the sub-games started at frame %d, gates at %s, the foot at %d, %s at %d"
          % (started, gates, foot, RESULT_PACK, result))


if __name__ == "__main__":
    main(test)
