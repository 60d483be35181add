#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the first Q-701 fight (Down 47 times), turns the character
to Q-702 (Z five times) and plays it (X). The robot opens the fight (its
name, the orbit, the gauge) and fires its homing shot; each time it turns to
shoot, Q-702 holds his attack (Z) while his beam marks the robot and then
the shot it fires, and lets go: his volley shoots the robot's shot down and
strikes the robot. Three strikes beat it; it smokes, sinks, and the stage
clears to the result screen.

The holds are those q701_answers.txt recorded; with ZX_ROBOT_SEARCH=1 (or
none recorded) the run finds them anew by playing: each run plays the holds
found so far and the next hold starts after the robot's next turn to shoot
(its "boss Q-701 state 6" trace line; see hover_robot_run.py).

Passes when the trace shows the fight's stage (24-0) starting first after
the choice with the robot's, the arena's and the gauge's packs and nothing
unbound, the fight's music (track 11), the boss's trace lines going from the
opening (0) to the defeat (7) with its points 3, 2, 1 and 0 and the player
never sent back to the stage's start, and the result screen's packs after
the defeat; and frames show the robot in its pack's colours with the gauge
at the top right in its own (three points: 96 pixels and the caps left of
x = 600, at y = 48). The strike's flash and the result are saved beside
them for a reader to look at.

Usage: q701_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, boss_lines, check, check_stage_started, lock_on_script,
                          first_frame, fresh_kit_run, main, pack_share, play_script, read_png)
from hover_robot_run import Robot, check_beaten, holds_of

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko  # noqa: E402
import bossq701  # noqa: E402

ENTRY = 47  # the first Q-701 fight in the stage select's list
Q702_PRESSES = 5
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 40
OWN_PACK, ARENA_PACK, GAUGE_PACK = "Q701", "LM_Q701", bossmurko.GAUGE_PACK[0]
FIGHT_MUSIC = 11
HOLD = 21           # frames the attack is held: the sweep marks the robot, then its shot
FIRST_RUN = 1500    # the stage starts near frame 1050, the opening ends 150 frames on
STEP = 400          # frames each further run plays past the last hold
RUN_TIMEOUT = 600
BOSS_PIXELS = 300
ROBOT = Robot(name="Q-701", title="Q701|", letter_sound=508, entry=ENTRY, stage="24-0", packs=(), kind="",
              turns=(6,), hit=5, defeat=7, first_run=FIRST_RUN, step=STEP, timeout=RUN_TIMEOUT, blast_after=0,
              clear_after=STEP, answers=Path(__file__).with_name("q701_answers.txt"))


def script_text(holds):
    return lock_on_script(ENTRY, Q702_PRESSES, holds, HOLD)


def boss_states(rows):
    """(frame, state, points) of every boss line."""
    return boss_lines(rows, "Q-701")


def play(program, run, holds, frames, shots=()):
    return play_script(program, run, script_text(holds), frames, shots, RUN_TIMEOUT)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    holds, searching = holds_of(lambda h, frames: play(program, run, h, frames), ROBOT, run)
    # The result loads some 250 frames after the last hold; the game goes on
    # from it some 350 frames later.
    rows = play(program, run, holds, holds[-1] + STEP)
    check_beaten(ROBOT, rows, holds, searching)
    stage = check_stage_started(rows, CONFIRM, "24-0", (OWN_PACK, ARENA_PACK, GAUGE_PACK), [])
    starts = [frame for frame, topic, text in rows if topic == "stage" and frame > CONFIRM]
    check(len(starts) == 1, "the fight restarted (the player was beaten): %s" % starts)
    unbound = [text for frame, topic, text in rows if topic == "unbound" and frame >= stage - 10]
    check(unbound == [""], "names left unbound: %s" % unbound)
    check(first_frame(rows, "music", "track %d " % FIGHT_MUSIC, stage - 10) is not None,
          "the fight's music %d was not asked for" % FIGHT_MUSIC)
    states = boss_states(rows)
    points = [p for _, _, p in states]
    check(states[0][1] == 0 and states[-1][1] == 7, "the boss did not go from its opening to its defeat: %s" % states)
    check(sorted(set(points), reverse=True) == [3.0, 2.0, 1.0, 0.0] and points == sorted(points, reverse=True),
          "the boss's points did not go 3, 2, 1, 0: %s" % states)
    result = first_frame(rows, "load", "SCORE_RESULT", states[-1][0])
    check(result is not None, "no result screen after the defeat at %d" % states[-1][0])
    strikes = [frame for frame, state, _ in states if state == 5]

    aim, flash, clear = holds[0] + 8, strikes[0] + 1, result + 30
    play(program, run, holds, clear + 1, shots=(aim, flash, clear))
    picture = read_png(run / ("frame-%06d.png" % aim))[2]
    gauge_share = pack_share(picture, range(48, 80), GAUGE_PACK, range(600 - 3 * 32 - 24, 600))
    boss_pixels = round(pack_share(picture, range(len(picture)), OWN_PACK) * len(picture) * len(picture[0]))
    arena_share = pack_share(picture, range(len(picture)), ARENA_PACK)
    check(gauge_share > 0.2, "frame %d: the life gauge is not shown (%.2f)" % (aim, gauge_share))
    check(boss_pixels >= BOSS_PIXELS, "frame %d: the robot is not shown in the colours of %s (%d pixels)"
          % (aim, OWN_PACK, boss_pixels))
    check(arena_share > 0.1, "frame %d: the arena is not shown (%.2f)" % (aim, arena_share))
    print("PASS: the first Q-701 fight starts with its packs and track %d; the holds %s strike the robot at %s; "
          "it is beaten at %d and the result loads at %d; the gauge (%.2f), the robot (%d pixels) and the arena "
          "(%.2f) show" % (FIGHT_MUSIC, holds, strikes, states[-1][0], result, gauge_share, boss_pixels, arena_share))


if __name__ == "__main__":
    main(test)
