#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks Steamvault's act 2 (Down 35 times), turns the character
to Q-702 (Z five times) and plays it (X). Q-702 starts on the act's arena
before the turret Q-705 (placed by "set1202Q.bin" through the act's object
list as "E Q705"); standing near it on the ground he starts its opening (its
title, the orbit, the gauge, track 11). Its cannons slide their missiles out
and fire; Q-702 holds his attack (Z): his sweep locks the cannon that points
at him and his shot destroys it, half a point (a "boss Q705 ... hp 3.5"
line).

The hold is found by playing: each further run holds a little later after
the opening until the cannon falls, so the script does not hang on the frame
the stage happens to start on.

Passes when the trace shows the act (12-2) starting after the choice with
the turret spawned and its pack loaded, the fight's music (track 11), the
boss's lines going from the opening to the fight (state 1, 4 points) and a
cannon destroyed (3.5); a saved frame of the opening shows the turret in
its pack's colours and one of the fight the life gauge at the top right
(Steamvault's pack table binds the gauge's pack).

Usage: q705_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, boss_lines, check, check_stage_started, first_frame,
                          fresh_kit_run, lock_on_script, main, pack_share, play_script, read_png)

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko  # noqa: E402


ENTRY = 35  # Steamvault's act 2 in the stage select's list
Q702_PRESSES = 5
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 40
OWN_PACK, GAUGE_PACK = "Q705", bossmurko.GAUGE_PACK[0]
FIGHT_POINTS = 4
FIGHT_MUSIC = 11
HOLD = 21
OFFSETS = range(20, 160, 10)
FIRST_RUN = 1400
RUN_TIMEOUT = 600
TURRET_PIXELS = 300


def play(program, run, holds, frames, shots=()):
    return play_script(program, run, lock_on_script(ENTRY, Q702_PRESSES, holds, HOLD), frames, shots, RUN_TIMEOUT)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    rows = play(program, run, [], FIRST_RUN)
    states = boss_lines(rows, "Q705")
    fight = next((frame for frame, state, points in states if state == 1), None)
    check(fight is not None, "the turret never opened its fight: %s" % states)
    destroyed = None
    for offset in OFFSETS:
        holds = [fight + offset]
        rows = play(program, run, holds, holds[0] + 150)
        destroyed = next((frame for frame, state, points in boss_lines(rows, "Q705") if points == 3.5), None)
        if destroyed is not None:
            break
    check(destroyed is not None, "no hold destroyed a cannon: %s" % boss_lines(rows, "Q705"))
    stage = check_stage_started(rows, CONFIRM, "12-2", (OWN_PACK,), ["E Q705"])
    check(first_frame(rows, "music", "track %d " % FIGHT_MUSIC, stage) is not None,
          "the fight's music %d was not asked for" % FIGHT_MUSIC)
    states = boss_lines(rows, "Q705")
    check(states[0][1] == 1 and states[0][2] == 4.0, "the fight did not open at 4 points: %s" % states)
    starts = [frame for frame, topic, text in rows if topic == "stage" and CONFIRM < frame <= destroyed]
    check(len(starts) == 1, "the act restarted before the cannon fell: %s" % starts)

    # The opening's orbit shows the machine whole; once the fight is on the
    # gauge stands at the top right.
    shot, fought = fight - 50, fight + 5
    play(program, run, holds, fought + 1, shots=(shot, fought))
    picture = read_png(run / ("frame-%06d.png" % shot))[2]
    turret = round(pack_share(picture, range(len(picture)), OWN_PACK) * len(picture) * len(picture[0]))
    check(turret >= TURRET_PIXELS, "frame %d: the turret is not shown in the colours of %s (%d pixels)"
          % (shot, OWN_PACK, turret))
    picture = read_png(run / ("frame-%06d.png" % shot))[2]
    before = pack_share(picture, range(48, 80), GAUGE_PACK, range(600 - FIGHT_POINTS * 32 - 24, 600))
    picture = read_png(run / ("frame-%06d.png" % fought))[2]
    gauge = pack_share(picture, range(48, 80), GAUGE_PACK, range(600 - FIGHT_POINTS * 32 - 24, 600))
    check(before < 0.05 and gauge > 0.2, "frame %d: the life gauge is not shown (%.2f; %.2f before the fight)"
          % (fought, gauge, before))
    print("PASS: Steamvault's act 2 starts with the turret and %s, track %d; its fight opens at %d; the hold at %d "
          "destroys a cannon at %d (3.5 points); the turret shows (%d pixels) at frame %d, the gauge (%.2f) at %d"
          % (OWN_PACK, FIGHT_MUSIC, fight, holds[0], destroyed, turret, shot, gauge, fought))


if __name__ == "__main__":
    main(test)
