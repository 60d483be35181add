#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the valley's act 0 (Down 4 times), turns the character to
Q-702 (Z five times) and plays it (X). Q-702 starts in the pit of the
robot Q-703's landing spots, 90 from the robot at its middle spot (his own
set file, set0200Q.bin); standing there he wakes it: its name, the orbit,
the gauge; then it fires, hops between its spots and lands.

Passes when the trace shows the valley's act 0 starting with the robot's
pack and the gauge's, the robot spawned, its music (track 11), the boss's
lines from its wait (0) through its firing (7) and landing (5); and a frame
ten passes after it first fires shows the robot in its pack's colours and
the gauge at the top right in its own.

The run does not play the fight to its end (see the unit tests of the
robots' fights for the strikes, the defeat and the blast).

Usage: q703_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, check_stage_started, choose_stage_select_entry,
                          first_frame, fresh_kit_run, main, pack_share, press, read_png, read_trace, run_program)

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko  # noqa: E402
import bossq703  # noqa: E402

ENTRY = 4  # the valley's act 0 in the stage select's list
Q702_PRESSES = 5
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 40
NAME, FIRE, LAND = "Q-703", 7, 5
OWN_PACK, GAUGE_PACK = "GUSTERYN_Q703", bossmurko.GAUGE_PACK[0]
FIGHT_MUSIC = 11
HOLD = 21
FIRST_RUN = 1400
RUN_TIMEOUT = 900
BOSS_PIXELS = 300


def script_text(holds):
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    for i in range(Q702_PRESSES):
        press(lines, STAGE_SELECT_READY + 4 * ENTRY + 10 + 4 * i, "Z")
    for start in holds:
        lines += ["%d key Z down" % start, "%d key Z up" % (start + HOLD)]
    return "\n".join(lines) + "\n"


def boss_states(rows):
    """(frame, state, points) of every boss line."""
    out = []
    for frame, topic, text in rows:
        words = text.split()
        if topic == "boss" and words[:1] == [NAME]:
            out.append((frame, int(words[2]), float(words[4])))
    return out


def play(program, run, holds, frames, shots=()):
    script = run / "input.txt"
    script.write_text(script_text(holds))
    run_program(program, run, frames, list(shots), script, timeout=RUN_TIMEOUT,
                graphics=None if shots else "recording")
    return read_trace(run)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    rows = play(program, run, [], FIRST_RUN)
    stage = check_stage_started(rows, CONFIRM, "2-0", (OWN_PACK, GAUGE_PACK), ["E Q-703"])
    check(first_frame(rows, "music", "track %d " % FIGHT_MUSIC, stage) is not None,
          "the fight's music %d was not asked for" % FIGHT_MUSIC)
    states = boss_states(rows)
    check(states and states[0][1] == 0, "the robot did not wait first: %s" % states)
    fire = [frame for frame, state, _ in states if state == FIRE]
    check(fire, "the robot never turned to fire: %s" % states)
    seen = sorted({state for _, state, _ in states})
    check({0, FIRE, LAND}.issubset(seen), "the robot's fight did not go round its states: %s" % states)
    aim = fire[0] + 10
    play(program, run, [], aim + 1, shots=(aim,))
    picture = read_png(run / ("frame-%06d.png" % aim))[2]
    gauge_share = pack_share(picture, range(48, 80), GAUGE_PACK, range(600 - 5 * 32 - 24, 600))
    boss_pixels = round(pack_share(picture, range(len(picture)), OWN_PACK) * len(picture) * len(picture[0]))
    check(gauge_share > 0.2, "frame %d: the life gauge is not shown (%.2f)" % (aim, gauge_share))
    check(boss_pixels >= BOSS_PIXELS, "frame %d: the robot is not shown in the colours of %s (%d pixels)"
          % (aim, OWN_PACK, boss_pixels))
    print("PASS: the valley's act 0 with Q-702 from frame %d, track %d; the robot waits, opens and fires at %s, "
          "going through the states %s; the gauge (%.2f) and the robot (%d pixels) show at frame %d"
          % (stage, FIGHT_MUSIC, fire[:3], seen, gauge_share, boss_pixels, aim))


if __name__ == "__main__":
    main(test)
