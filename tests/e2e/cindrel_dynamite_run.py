#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select, picks the
volcano's act 1 with Q-702 (Down 14 times, Z five times, X) and walks him
up the way down from the robot Q-704's low ground, away from the fight, to
the dynamite his set file lays on it (set0501Q.bin, 800 up the way, far
past his beam's reach of where he fights). Standing short of it and facing
it, he holds his attack (Z) while his beam marks it and lets go: his volley
sets it off, and the rock of its id that blocks the way above it is blown
away up the way, from the dynamite.

The pad's stick is held for the frames cindrel_dynamite_answers.txt
recorded ("START END X Y" a line: the stick at (X, Y) from START until END,
then let go); the attack is held from HOLD_FROM for HOLD frames.

Passes when the trace shows the act starting with Q-702, the dynamite and
its rock spawned, the rock blown once after the hold with its id, from
where the kit laid it and along the way from the dynamite to it, and
Q-702 at the hold no nearer the robot's low ground than the dynamite's
reach of his beam allows (he marked it from the way, not from the fight).

Usage: cindrel_dynamite_run.py PROGRAM WORK_FOLDER
"""
import math
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, answer_legs, check, choose_stage_select_entry, fresh_kit_run,
                         hold_stick, main, press, read_trace, run_program)

sys.path.insert(0, str(DATAKIT.parent))
import bossq704  # noqa: E402

ENTRY = 14
Q702_PRESSES = 5
ANSWERS = Path(__file__).with_name("cindrel_dynamite_answers.txt")
HOLD_FROM, HOLD = 1300, 21
# The volley flies and the rock's fuse burns a few passes after the hold.
AFTER_HOLD = 100
BEAM_REACH = 250.0
RUN_TIMEOUT = 300


def script_text():
    lines = []
    choose_stage_select_entry(lines, ENTRY, STAGE_SELECT_READY + 4 * ENTRY + 40)
    for i in range(Q702_PRESSES):
        press(lines, STAGE_SELECT_READY + 4 * ENTRY + 10 + 4 * i, "Z")
    for start, end, x, y in answer_legs(ANSWERS):
        hold_stick(lines, start, end, x, y)
    lines += ["%d key Z down" % HOLD_FROM, "%d key Z up" % (HOLD_FROM + HOLD)]
    return "\n".join(lines) + "\n"


def stage_lines(rows, prefix):
    return [(frame, text[len(prefix):]) for frame, topic, text in rows if topic == "stage" and text.startswith(prefix)]


def floats(text):
    return [float(v) for v in text.split()]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    (run / "input.txt").write_text(script_text())
    run_program(program, run, HOLD_FROM + HOLD + AFTER_HOLD, [], run / "input.txt", timeout=RUN_TIMEOUT,
                graphics="recording")
    rows = read_trace(run)
    dynamite, rock = (record[1:4] for record in bossq704.dynamite_records())
    spawned = {text for _, topic, text in rows if topic == "spawn"}
    check({"O DYNAMITE", "O ZAKO_B"} <= spawned, "the dynamite and its rock never spawned (%s)" % sorted(spawned))
    walked = stage_lines(rows, "cindrel walks at ")
    check(walked, "Q-702 never walked in the volcano's act 1")
    at_hold = [floats(text.split(" camera")[0]) for frame, text in walked if frame <= HOLD_FROM][-1]
    reach = math.dist((at_hold[0], at_hold[2]), (dynamite[0], dynamite[2]))
    check(reach < BEAM_REACH, "Q-702 held his attack %.1f from the dynamite, beyond his beam" % reach)
    blown = stage_lines(rows, "cindrel rock of dynamite ")
    check(len(blown) == 1 and blown[0][0] > HOLD_FROM,
          "the rocks blown were %s, not one after the hold at %d" % (blown, HOLD_FROM))
    words = blown[0][1].split()
    check(int(words[0]) == bossq704.DYNAMITE_ID, "the rock blown was of dynamite %s" % words[0])
    start, along = floats(" ".join(words[3:6])), floats(" ".join(words[7:10]))
    check(math.dist(start, rock) < 1.0, "the rock was blown from %s, not where it lay, %s" % (start, rock))
    away = [r - d for r, d in zip(rock, dynamite)]
    norm = math.sqrt(sum(v * v for v in away))
    check(all(abs(a - v / norm) < 0.01 for a, v in zip(along, away)),
          "the rock flew along %s, not away from the dynamite %s" % (along, [v / norm for v in away]))
    print("PASS: Q-702 held his attack at frame %d, %.1f from the dynamite; its rock was blown at frame %d along %s"
          % (HOLD_FROM, reach, blown[0][0], along))


if __name__ == "__main__":
    main(test)
