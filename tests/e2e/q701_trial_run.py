#!/usr/bin/env python3
"""Boots the program on the data kit with a save of a player who has every
story open and Q-702's boss row won (the kit's progress save with Q-702
playable and his last fight cleared), and plays Q-702's boss row of the
trial: the menus' title, the file select (the save is loaded), the main
menu's trial item, the trial menu's second item (the sub-games), Q-702's
face (one turn left of the first), his list's one open row (his boss row,
whose series of fights begins with the first Q-701 fight) and its "yes".
Then the fight as in its own run (q701_run.py): each time the robot turns
to shoot, Q-702 holds his attack while his beam marks it and lets go.

The holds are those q701_trial_answers.txt recorded; with ZX_ROBOT_SEARCH=1
(or none recorded) the run searches anew (see hover_robot_run.py).

Passes when the trace shows the trial starting level 24, the robot's lines
from its opening (0) to its defeat (7) with its points 3 down to 0, and the
boss trial's result screen "SCORE_BOSS" loaded after the defeat, where the
run ends: the first fight of a series notes its time and leaves the screen
after a countdown, drawing no rows, and the only stage that may start
before the run ends is the row's second fight, Q701R (25-0), after that
countdown (q702_trial_run.py plays it; this run reads no pictures).

Usage: q701_trial_run.py PROGRAM WORK_FOLDER
"""
import struct
import sys
from pathlib import Path

from e2e_support import (DATAKIT, boss_lines, check, first_frame, fresh_kit_run, main, modes, press, read_trace,
                         run_program)
from hover_robot_run import HOLD, Robot, check_beaten, holds_of

sys.path.insert(0, str(DATAKIT.parent))
import gamefiles  # noqa: E402
import menus  # noqa: E402

Q702, Q702_PLAYABLE_FLAG, Q702_BOSS_ROW = 6, 69, 25
# The menus, as the first water fight's trial run takes them, with Q-702's
# face one turn left of Zibex's.
SKIP, TITLE, PICK_FILE, LOAD_FILE = 450, 650, 740, 820
TRIAL_ITEM, CHOOSE_TRIAL, SUB_GAMES_ITEM, CHOOSE_SUB_GAMES = 900, 920, 960, 980
TURN_LEFT, CHOOSE_FACE, CHOOSE_ROW, YES = 1150, 1200, 1700, 1740
FIGHT_LEVEL, NEXT_LEVEL, RESULT_PACK = "24-0", "25-0 ", "SCORE_BOSS"
COUNTDOWN = 90  # the boss result's 180-pass wait before it leaves, at two passes a frame
POINTS = [3.0, 2.0, 1.0, 0.0]
# The fight's stage starts some 50 frames after the "yes"; the robot's
# opening ends some 150 frames on.
ROBOT = Robot(name="Q-701", title="Q701|", letter_sound=508, entry=0, stage=FIGHT_LEVEL, packs=(), kind="",
              turns=(6,), hit=5, defeat=7, first_run=2250, step=400, timeout=900, blast_after=0, clear_after=700,
              answers=Path(__file__).with_name("q701_trial_answers.txt"))


def save_record():
    """The kit's progress save with Q-702 playable and his boss row won."""
    r = bytearray(menus.progress_record())
    r[menus.EVENT_FLAGS + Q702_PLAYABLE_FLAG // 8] |= 1 << (Q702_PLAYABLE_FLAG % 8)
    r[menus.STAGE_CLEAR_COUNTS + 43 * Q702 + Q702_BOSS_ROW] = 1
    r[0:4] = struct.pack("<I", gamefiles.crc16_x25(r[4:]))
    return bytes(r)


def script_text(holds):
    lines = []
    for frame, key in ((SKIP, "Return"), (TITLE, "Return"), (PICK_FILE, "X"), (LOAD_FILE, "X"), (TRIAL_ITEM, "Down"),
                       (CHOOSE_TRIAL, "X"), (SUB_GAMES_ITEM, "Down"), (CHOOSE_SUB_GAMES, "X"), (TURN_LEFT, "Left"),
                       (CHOOSE_FACE, "X"), (CHOOSE_ROW, "X"), (YES, "X")):
        press(lines, frame, key)
    for start in holds:
        lines += ["%d key Z down" % start, "%d key Z up" % (start + HOLD)]
    return "\n".join(lines) + "\n"


def play(program, run, holds, frames):
    script = run / "input.txt"
    script.write_text(script_text(holds))
    run_program(program, run, frames, [], script, timeout=ROBOT.timeout, graphics="recording")
    return read_trace(run)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    (run / "SAVEDATA" / menus.PROGRESS_SAVE).write_bytes(save_record())
    holds, searching = holds_of(lambda h, frames: play(program, run, h, frames), ROBOT, run)
    rows = play(program, run, holds, holds[-1] + ROBOT.clear_after)
    defeat = check_beaten(ROBOT, rows, holds, searching)
    trial = [frame for frame, name in modes(rows) if name == "Trial"]
    check(trial, "the trial never started: %s" % modes(rows))
    stage = first_frame(rows, "stage", FIGHT_LEVEL, trial[0])
    check(stage is not None, "the trial did not start the first Q-701 fight")
    states = [line for line in boss_lines(rows, ROBOT.name) if line[0] >= stage]
    points = [p for _, _, p in states]
    check(states[0][1] == 0 and states[-1][1] == ROBOT.defeat, "the robot did not go from its opening to its "
          "defeat: %s" % states)
    check(sorted(set(points), reverse=True) == POINTS and points == sorted(points, reverse=True),
          "the robot's points did not go 3 down to 0: %s" % states)
    result = first_frame(rows, "load", RESULT_PACK, defeat[0])
    check(result is not None, "no %s after the defeat at frame %d" % (RESULT_PACK, defeat[0]))
    # The first fight of a series notes its time and leaves the screen after
    # a countdown, drawing no rows of its own; then the row goes on to its
    # second fight.
    later = [(frame, text) for frame, topic, text in rows if topic == "stage" and frame > result]
    check(all(text.startswith(NEXT_LEVEL) and frame >= result + COUNTDOWN for frame, text in later),
          "a stage other than the row's next fight, or within the result's countdown, started after the boss "
          "result at %d: %s" % (result, later))
    print("PASS: the trial's boss row of Q-702 started the first Q-701 fight at frame %d; the holds %s strike the "
          "robot at %s; it is beaten at %d and %s loads at %d"
          % (stage, holds, [f for f, s, _ in states if s == ROBOT.hit], defeat[0], RESULT_PACK, result))


if __name__ == "__main__":
    main(test)
