#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the valley's act 0 (Down 4 times), turns the character to
Q-702 (Z five times) and plays it (X). Q-702 starts in the pit of the robot
Q-703's landing spots, 90 from the robot at its middle spot and facing it,
on five rings (his own set file, set0200Q.bin); standing there he wakes it:
its name, the orbit, the gauge. Each time the robot turns to fire, Q-702
holds his attack (Z) while his beam marks the robot and lets go: his volley
strikes it. Five strikes beat it; it sinks, vanishes in its blast, its
creature comes out and the stage clears.

The holds are found by playing: each run plays the holds found so far, and
the next hold starts the pass after the robot's next turn to fire (its
"boss Q-703 state 7" trace line) or, when it hops instead, its next landing.

Passes when the trace shows the valley's act 0 starting with the robot's
pack, the gauge's, the robot spawned, its music (track 11), the boss's lines
from its wait (0) to its defeat (8) with its points 5 down to 0 and the
result screen after it; and frames show the robot in its pack's colours with
the gauge at the top right, and the blast's ball filling the view in the
same pack's colours. The creature's frame is saved beside them.

Usage: q703_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, boss_lines, check, check_stage_started, lock_on_script,
                          first_frame, fresh_kit_run, main, pack_share, play_script, read_png)

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko  # noqa: E402
import bossq703  # noqa: E402

ENTRY = 4  # the valley's act 0 in the stage select's list
Q702_PRESSES = 5
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 40
NAME, FIRE, DEFEAT, LAND = "Q-703", 7, 8, 5
OWN_PACK, GAUGE_PACK = "GUSTERYN_Q703", bossmurko.GAUGE_PACK[0]
FIGHT_MUSIC = 11
HOLD = 21
FIRST_RUN = 1700
STEP = 500
RUN_TIMEOUT = 900
BOSS_PIXELS = 300


def script_text(holds):
    return lock_on_script(ENTRY, Q702_PRESSES, holds, HOLD)


def boss_states(rows):
    """(frame, state, points) of every boss line."""
    return boss_lines(rows, NAME)


def play(program, run, holds, frames, shots=()):
    return play_script(program, run, script_text(holds), frames, shots, RUN_TIMEOUT)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    holds, frames = [], FIRST_RUN
    for _ in range(14):
        rows = play(program, run, holds, frames)
        states = boss_states(rows)
        if any(state == DEFEAT for _, state, _ in states):
            break
        after = holds[-1] + HOLD + 30 if holds else 0
        turns = [frame for frame, state, _ in states if state in (FIRE, LAND) and frame > after]
        check(turns, "the robot did not turn to fire after frame %d: %s" % (after, states))
        holds.append(turns[0] + 1)
        frames = holds[-1] + STEP
    defeat = [frame for frame, state, _ in boss_states(rows) if state == DEFEAT]
    check(defeat, "the robot was not beaten with the holds %s" % holds)
    rows = play(program, run, holds, defeat[0] + 1000)
    stage = check_stage_started(rows, CONFIRM, "2-0", (OWN_PACK, GAUGE_PACK), ["E Q-703"])
    check(first_frame(rows, "music", "track %d " % FIGHT_MUSIC, stage) is not None,
          "the fight's music %d was not asked for" % FIGHT_MUSIC)
    states = boss_states(rows)
    points = [p for _, _, p in states]
    check(states[0][1] == 0 and DEFEAT in [s for _, s, _ in states], "the boss did not go from its wait to its defeat: %s"
          % states)
    check(sorted(set(points), reverse=True) == [5.0, 4.0, 3.0, 2.0, 1.0, 0.0] and points == sorted(points, reverse=True),
          "the boss's points did not go 5 down to 0: %s" % states)
    clear = first_frame(rows, "load", "SCORE_", defeat[0])
    check(clear is not None, "no result screen after the defeat at %d" % defeat[0])
    strikes = [frame for frame, state, _ in states if state == 6]

    aim, blast, creature = holds[0] + 8, defeat[0] + 225, defeat[0] + 325
    play(program, run, holds, creature + 1, shots=(aim, strikes[0] + 1, blast, creature))
    picture = read_png(run / ("frame-%06d.png" % aim))[2]
    gauge_share = pack_share(picture, range(48, 80), GAUGE_PACK, range(600 - 5 * 32 - 24, 600))
    boss_pixels = round(pack_share(picture, range(len(picture)), OWN_PACK) * len(picture) * len(picture[0]))
    check(gauge_share > 0.2, "frame %d: the life gauge is not shown (%.2f)" % (aim, gauge_share))
    check(boss_pixels >= BOSS_PIXELS, "frame %d: the robot is not shown in the colours of %s (%d pixels)"
          % (aim, OWN_PACK, boss_pixels))
    ball = read_png(run / ("frame-%06d.png" % blast))[2]
    ball_share = pack_share(ball, range(len(ball)), OWN_PACK)
    check(ball_share > 0.3, "frame %d: the blast's ball is not shown (%.2f)" % (blast, ball_share))
    print("PASS: the valley's act 0 with Q-702 from frame %d, track %d; the holds %s strike the robot at %s; it is "
          "beaten at %d and the result loads at %d; the gauge (%.2f) and the robot (%d pixels) show at %d, the "
          "blast (%.2f) at %d; frames %d (strike) and %d (creature) saved" % (stage, FIGHT_MUSIC, holds, strikes,
                                                                             defeat[0], clear, gauge_share,
                                                                             boss_pixels, aim, ball_share, blast,
                                                                             strikes[0] + 1, creature))


if __name__ == "__main__":
    main(test)
