#!/usr/bin/env python3
"""Boots the program on the data kit with a save of a player who has Gub
playable and his boss row open (the kit's progress save with his story
flag set and the sixth water fight among his trial rows), and plays Gub's
boss row of the trial: the menus' title, the file select (the save is
loaded), the main menu's trial item, the trial menu's second item (the
sub-games), Gub's face (four turns right of Zibex's), his list's one open
row (his boss row, which starts the fight directly) and its "yes". Then the
fight on the keys of murko6_trial_answers.txt, those of his stage select
run (murko6_frog_run.py) seen in a mirror: here the creature comes at him
from the other side, so he runs round it (Left) and away from it (Down),
turns back toward it (Up and Left), readies the rod as the frog inside
wakes, pushes the aim marker straight out (Up) and then aside onto the frog
(Right) and casts. He stands a little nearer the creature than in that run,
so he casts that much earlier, while the lure's way in to the frog still
passes under the creature's mouth; the frog takes the lure and is landed.

Passes when the trace shows the trial starting level 18 with the fight's
packs and every kind placed, the frog hooked (state 2) and landed (state 3)
in one try, and the boss trial's result screen "SCORE_BOSS" loaded at the
landing, where the fight ends: no stage starts after it.

Usage: murko6_trial_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, check, check_stage_started, first_frame, fresh_kit_run, main, modes, play_script,
                         press)

import murko6_frog_run
import murko6_run
import zero_trial_run

sys.path.insert(0, str(DATAKIT.parent))
import menus  # noqa: E402

GUB, GUB_PLAYABLE_FLAG, GUB_BOSS_ROW = 7, 70, 18
# The menus as Ryn's trial run takes them, with a fourth turn right for
# Gub's face: the keys from the face on come one turn (40 frames) later.
TURN = 40
TURNS_RIGHT = zero_trial_run.TURNS_RIGHT + (zero_trial_run.TURNS_RIGHT[-1] + TURN,)
MENU_KEYS = tuple((frame, key) for frame, key in zero_trial_run.MENU_KEYS if frame < TURNS_RIGHT[0]) + tuple(
    (frame, "Right") for frame in TURNS_RIGHT) + tuple(
    (frame + TURN, key) for frame, key in zero_trial_run.MENU_KEYS if frame > TURNS_RIGHT[-2])
RESULT_PACK = "SCORE_BOSS"
ANSWERS = Path(__file__).with_name("murko6_trial_answers.txt")
AFTER = 400   # frames from the last key to past the landing and the result's load


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    (run / "SAVEDATA" / menus.PROGRESS_SAVE).write_bytes(
        zero_trial_run.trial_save(GUB, GUB_PLAYABLE_FLAG, GUB_BOSS_ROW))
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
