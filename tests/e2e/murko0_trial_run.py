#!/usr/bin/env python3
"""Boots the program on the data kit with the kit's progress save alone in
its save folder and plays the first water fight as the trial's boss row:
the menus' title, the file select (the save is loaded), the main menu's
trial item, the trial menu's second item (the sub-games), Zibex on the
character select, his list's one open row (the boss row the save opens,
whose series of fights begins with the first water fight) and its "yes";
then the fight as in its own run (murko0_run.py): a step toward the
creature, a jump and the homing attack every 50 frames.

Passes when the trace shows the trial starting level 15, the creature hit
down to 0 points and the boss trial's result screen "SCORE_BOSS" loaded
after the last hit; the first fight of a series notes its time and leaves
the screen after a countdown, drawing no rows, and the row goes on to its
second fight, the machine over the sea (20-0), the only stage that starts
after it (the run reads no pictures).

Usage: murko0_trial_run.py PROGRAM WORK_FOLDER
"""
import shutil
import sys
from pathlib import Path

from e2e_support import DATAKIT, check, first_frame, fresh_kit_run, main, modes, press, read_trace, run_program

import murko0_run

sys.path.insert(0, str(DATAKIT.parent))
import menus  # noqa: E402

# The menus, as the robot double's trial run takes them: the movie skipped,
# the title's Return, the file picked and loaded, the main menu's second item
# (the trial), the trial menu's second item (the sub-games), the first face
# (Zibex), the list's first row and the question's "yes".
SKIP, TITLE, PICK_FILE, LOAD_FILE = 450, 650, 740, 820
TRIAL_ITEM, CHOOSE_TRIAL, SUB_GAMES_ITEM, CHOOSE_SUB_GAMES = 900, 920, 960, 980
CHOOSE_FACE, CHOOSE_ROW, YES = 1200, 1700, 1740
# The fight's stage starts some 50 frames after the "yes" and the creature
# walks some 150 frames later; the attacks begin a little after.
ATTACK_FROM = 1955
FRAMES = 3300
FIGHT_LEVEL, NEXT_LEVEL = "15-0", "20-0 "
RESULT_PACK = "SCORE_BOSS"
COUNTDOWN = 90  # the boss result's 180-pass wait before it leaves, at two passes a frame


def script_text():
    lines = []
    for frame, key in ((SKIP, "Return"), (TITLE, "Return"), (PICK_FILE, "X"), (LOAD_FILE, "X"), (TRIAL_ITEM, "Down"),
                       (CHOOSE_TRIAL, "X"), (SUB_GAMES_ITEM, "Down"), (CHOOSE_SUB_GAMES, "X"), (CHOOSE_FACE, "X"),
                       (CHOOSE_ROW, "X"), (YES, "X")):
        press(lines, frame, key)
    murko0_run.attack(lines, ATTACK_FROM, FRAMES)
    return "\n".join(lines) + "\n"


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, run = fresh_kit_run(work)
    shutil.copyfile(kit.parent / "SAVEDATA" / menus.PROGRESS_SAVE, run / "SAVEDATA" / menus.PROGRESS_SAVE)
    script = run / "input.txt"
    script.write_text(script_text())
    run_program(program, run, FRAMES, [], script, timeout=murko0_run.RUN_TIMEOUT, graphics="recording")
    rows = read_trace(run)
    trial = [frame for frame, name in modes(rows) if name == "Trial"]
    check(trial, "the trial never started: %s" % modes(rows))
    stage = first_frame(rows, "stage", FIGHT_LEVEL, trial[0])
    check(stage is not None, "the trial did not start the first water fight")
    hits = murko0_run.hits_of(murko0_run.boss_states(rows, stage))
    check([hp for _, hp in hits] == [3.0, 2.0, 1.0, 0.0] and hits[0][0] > ATTACK_FROM,
          "the creature was not hit down to 0 points: %s" % murko0_run.boss_states(rows, stage))
    result = first_frame(rows, "load", RESULT_PACK, hits[-1][0])
    check(result is not None, "no %s after the last hit at frame %d" % (RESULT_PACK, hits[-1][0]))
    # The first fight of the series draws no rows of its own: the screen
    # notes the fight's time and leaves after its countdown, and the row
    # goes on to its second fight.
    later = [(frame, text) for frame, topic, text in rows if topic == "stage" and frame > result]
    check(later and all(text.startswith(NEXT_LEVEL) and frame >= result + COUNTDOWN for frame, text in later),
          "the row did not go on to %s alone, after the boss result's countdown from %d: %s"
          % (NEXT_LEVEL.strip(), result, later))
    print("PASS: the trial's boss row started the first water fight at frame %d, hits at frames %s, %s at %d; "
          "the row goes on to %s at %d" % (stage, [f for f, _ in hits], RESULT_PACK, result, NEXT_LEVEL.strip(),
                                           later[0][0]))


if __name__ == "__main__":
    main(test)
