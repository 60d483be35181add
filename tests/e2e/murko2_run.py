#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the second water fight (Down 38 times), turns the
character to Brakklod (Z twice) and plays it (X): he stands while the fight
opens (the name, the orbit camera's quarter turn, the gauge, the creature
rolling into its ball) and runs round the ball while it bounces after him
(Left, the fight camera behind him looking at the creature), until the ball
turns back into the creature and it comes walking.

Passes when the trace shows the fight's stage (16-0) starting first after
the choice with its own packs, the hall's and the gauge's loaded and nothing
unbound, a spawn of every kind of the level's object list (the rings, the
table, the chandelier), the fight's music (track 20), and the boss's trace
lines going from the opening (18, 1) through the ball (10), the bounce (14)
and back (11) to the walk (2) with its 4 points; and a frame as the walk
begins shows the gauge at the top right in its pack's colours, the creature
in the colours of its own pack "MURKO2" and the hall in those of "LM_MURKO2".

Usage: murko2_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, check_stage_started, choose_stage_select_entry,
                          first_frame, fresh_kit_run, main, modes, pack_share, press, read_png, read_trace, run_program)

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko  # noqa: E402
import bossmurko2  # noqa: E402

ENTRY = 38  # the second water fight in the stage select's list
BRAKKLOD_PRESSES = 2
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 30
FRAMES = 1800
FIGHT_MUSIC = 20
OWN_PACK, HALL_PACK, GAUGE_PACK, EFFECT_PACK = "MURKO2", "LM_MURKO2", bossmurko.GAUGE_PACK[0], "MURKO2_EFFECT"
RUN_TIMEOUT = 900
BOSS_PIXELS = 800      # its head over the player, who stands before its body
# The stage starts about frame 1007; the ball bounces from about 1200 to 1500.
CIRCLE = (1170, 1480)
OPENING = [18, 1, 10, 14, 11, 2]


def script_text():
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    for i in range(BRAKKLOD_PRESSES):
        press(lines, STAGE_SELECT_READY + 4 * ENTRY + 10 + 4 * i, "Z")
    lines += ["%d key Left down" % CIRCLE[0], "%d key Left up" % CIRCLE[1]]
    return "\n".join(lines) + "\n"


def boss_states(rows, after):
    return [(frame, text) for frame, topic, text in rows if topic == "boss" and frame >= after]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    script = run / "input.txt"
    script.write_text(script_text())
    run_program(program, run, FRAMES, [], script, timeout=RUN_TIMEOUT, graphics="recording")
    rows = read_trace(run)
    stage = check_stage_started(rows, CONFIRM, "16-0", (OWN_PACK, HALL_PACK, GAUGE_PACK, EFFECT_PACK, "MURKO_SURFACE",
                                                     "MURKO_EFFECT", "MURKO_EMERALD"), bossmurko2.KINDS)
    stages = [(frame, text) for frame, topic, text in rows if topic == "stage" and frame > CONFIRM]
    music = first_frame(rows, "music", "track %d " % FIGHT_MUSIC, stage - 10)
    check(music is not None, "the fight's music %d was not asked for" % FIGHT_MUSIC)
    states = boss_states(rows, stage)
    actions = [int(text.split()[2]) for _, text in states]
    points = {float(text.split()[-1]) for _, text in states}
    check(actions[:len(OPENING)] == OPENING and points == {4.0},
          "the boss did not go from the opening through the ball to the walk: %s" % states)
    check(len(stages) == 1, "the fight restarted: %s" % stages)
    walk = states[len(OPENING) - 1][0]

    gauge_shot = walk + 6
    run_program(program, run, gauge_shot + 1, [gauge_shot], script, timeout=RUN_TIMEOUT)
    gauge = read_png(run / ("frame-%06d.png" % gauge_shot))[2]
    # The gauge: four points of 32 pixels and the caps left of x = 600, at y = 48.
    gauge_share = pack_share(gauge, range(48, 80), GAUGE_PACK, range(600 - 4 * 32 - 24, 600))
    boss_pixels = round(pack_share(gauge, range(len(gauge)), OWN_PACK) * len(gauge) * len(gauge[0]))
    hall_share = pack_share(gauge, range(len(gauge)), HALL_PACK)
    check(boss_pixels >= BOSS_PIXELS, "frame %d: the boss is not shown in the colours of %s (%d pixels)"
          % (gauge_shot, OWN_PACK, boss_pixels))
    check(gauge_share > 0.2, "frame %d: the life gauge is not shown (%.2f)" % (gauge_shot, gauge_share))
    check(hall_share > 0.1, "frame %d: the hall is not shown (%.2f of %s's colours)" % (gauge_shot, hall_share, HALL_PACK))
    print("PASS: the second water fight starts with its packs, every kind placed, track %d, the opening %s to the "
          "walk at frame %d; the gauge (%.2f), the boss (%d pixels) and the hall (%.2f) show"
          % (FIGHT_MUSIC, actions[:len(OPENING)], walk, gauge_share, boss_pixels, hall_share))


if __name__ == "__main__":
    main(test)
