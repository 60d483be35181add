#!/usr/bin/env python3
"""Boots the program on the data kit with a save of a player who has Gub
playable and his boss row open (the kit's progress save with his story
flag set and the sixth water fight among his trial rows), and plays Gub's
boss row of the trial: the menus' title, the file select (the save is
loaded), the main menu's trial item, the trial menu's second item (the
sub-games), Gub's face (four turns right of Zibex's), his list's one open
row (his boss row, which starts the fight directly) and its "yes". Then the
fight on the keys of murko6_trial_answers.txt, found by playing as those of
his stage select run (murko6_frog_run.py): he runs round the creature,
readies the rod as the frog inside has woken, pushes the aim marker out
under the creature and casts; the frog takes the lure and is landed.

Passes when the trace shows the trial starting level 18 with the fight's
packs and every kind placed, the frog hooked (state 2) and landed (state 3)
in one try, and the boss trial's result screen "SCORE_BOSS" loaded at the
landing, where the fight ends: no stage starts after it.

Usage: murko6_trial_run.py PROGRAM WORK_FOLDER
"""
import struct
import sys
from pathlib import Path

from e2e_support import (DATAKIT, check, check_stage_started, first_frame, fresh_kit_run, main, modes, play_script,
                         press)

import murko6_frog_run
import murko6_run

sys.path.insert(0, str(DATAKIT.parent))
import gamefiles  # noqa: E402
import menus  # noqa: E402

GUB, GUB_PLAYABLE_FLAG, GUB_BOSS_ROW = 7, 70, 18
# The menus as Ryn's trial run takes them, with a fourth turn right for
# Gub's face (each turn slides for some 20 frames).
SKIP, TITLE, PICK_FILE, LOAD_FILE = 450, 650, 740, 820
TRIAL_ITEM, CHOOSE_TRIAL, SUB_GAMES_ITEM, CHOOSE_SUB_GAMES = 900, 920, 960, 980
TURNS_RIGHT, CHOOSE_FACE, CHOOSE_ROW, YES = (1150, 1190, 1230, 1270), 1330, 1740, 1780
MENU_KEYS = ((SKIP, "Return"), (TITLE, "Return"), (PICK_FILE, "X"), (LOAD_FILE, "X"), (TRIAL_ITEM, "Down"),
             (CHOOSE_TRIAL, "X"), (SUB_GAMES_ITEM, "Down"), (CHOOSE_SUB_GAMES, "X")) + tuple(
    (frame, "Right") for frame in TURNS_RIGHT) + ((CHOOSE_FACE, "X"), (CHOOSE_ROW, "X"), (YES, "X"))
RESULT_PACK = "SCORE_BOSS"
ANSWERS = Path(__file__).with_name("murko6_trial_answers.txt")
AFTER = 400   # frames from the last key to past the landing and the result's load


def save_record():
    """The kit's progress save with Gub playable and his boss row open."""
    r = bytearray(menus.progress_record())
    r[menus.EVENT_FLAGS + GUB_PLAYABLE_FLAG // 8] |= 1 << (GUB_PLAYABLE_FLAG % 8)
    r[menus.STAGE_CLEAR_COUNTS + 43 * GUB + GUB_BOSS_ROW] = 1
    r[0:4] = struct.pack("<I", gamefiles.crc16_x25(r[4:]))
    return bytes(r)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    (run / "SAVEDATA" / menus.PROGRESS_SAVE).write_bytes(save_record())
    lines = []
    for frame, key in MENU_KEYS:
        press(lines, frame, key)
    fight = ANSWERS.read_text()
    last_key = max(int(line.split()[0]) for line in fight.splitlines() if line[:1].isdigit())
    rows = play_script(program, run, "\n".join(lines) + "\n" + fight, last_key + AFTER,
                       timeout=murko6_run.RUN_TIMEOUT)
    trial = [frame for frame, name in modes(rows) if name == "Trial"]
    check(trial, "the trial never started: %s" % modes(rows))
    stage = check_stage_started(rows, trial[0], "18-0", murko6_run.PACKS, murko6_run.bossmurko6.KINDS)
    check(first_frame(rows, "boss", "murko6frog mood", stage) is not None,
          "the trial's fight has no frog: Gub's face was not the one chosen")
    states = murko6_frog_run.frog_states(rows, stage)
    hooked = [f for f, s, _ in states if s == murko6_frog_run.HOOKED]
    check(hooked, "the keys of %s no longer hook the frog in the trial: %s" % (ANSWERS.name, states))
    landed = [f for f, s, _ in states if s == murko6_frog_run.LANDED and f >= hooked[0]]
    check(landed, "the hooked frog was never landed: %s" % states)
    starts = [f for f, topic, text in rows if topic == "stage" and f > stage]
    check(not [f for f in starts if f <= landed[0]], "Gub lost a try before the landing: %s" % starts)
    result = first_frame(rows, "load", RESULT_PACK, landed[0])
    check(result is not None and result - landed[0] < 10, "no %s at the landing at %d" % (RESULT_PACK, landed[0]))
    check(not starts, "a stage started again after the boss result: %s" % starts)
    print("PASS: Gub's boss row of the trial started the sixth water fight at frame %d; the frog is hooked at %d, "
          "landed at %d and %s loads at %d" % (stage, hooked[0], landed[0], RESULT_PACK, result))


if __name__ == "__main__":
    main(test)
