#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select, picks the sixth
water fight with Zibex (as murko6_run.py does) and keeps away from the
creature: from its first walk he holds Left, so that he runs round it, and
every 40 frames from the villain's first drops he jumps and jumps again in
the air, which knocks loose the bombs that hop after him.

Passes when the trace shows the fight's stage started once (he keeps his
life), the villain's bombs dropped from his vehicle's height band (774 to
844), a bomb knocked loose ("taken") with Zibex beside it and then lying on
the arena floor (744), and the creature's shock field (action 4) run on to
its re-form (11) with the frames drawn: the run ends normally.

Usage: murko6_bombs_run.py PROGRAM WORK_FOLDER
"""
from pathlib import Path

from e2e_support import check, check_stage_started, fresh_kit_run, main, read_trace, run_program

import murko6_run

CIRCLE_FROM = murko6_run.CONFIRM + 180  # the creature's first walk starts some 175 frames after the choice
JUMPS_FROM, JUMP_EVERY = murko6_run.CONFIRM + 430, 40
FRAMES = murko6_run.CONFIRM + 1700
VILLAIN_LOW, VILLAIN_HIGH = 774.0, 844.0
FLOOR = 744.0
SHOCK_FIELD, RE_FORM = 4, 11


def script_text():
    lines = [murko6_run.script_text(0).rstrip("\n"), "%d key Left down" % CIRCLE_FROM]
    for f in range(JUMPS_FROM, FRAMES, JUMP_EVERY):
        lines += ["%d key X down" % f, "%d key X up" % (f + 3), "%d key X down" % (f + 12), "%d key X up" % (f + 15)]
    return "\n".join(lines) + "\n"


def bomb_events(rows, after):
    """The bomb's trace lines as (frame, what, bomb (x, y, z), player (x, y, z))."""
    out = []
    for frame, topic, text in rows:
        if topic != "boss" or not text.startswith("murko6bomb ") or frame < after:
            continue
        w = text.split()
        out.append((frame, w[1], tuple(float(v) for v in w[3:6]), tuple(float(v) for v in w[7:10])))
    return out


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    script = run / "input.txt"
    script.write_text(script_text())
    run_program(program, run, FRAMES, [], script, timeout=murko6_run.RUN_TIMEOUT, graphics="recording")
    rows = read_trace(run)
    stage = check_stage_started(rows, murko6_run.CONFIRM, "18-0", murko6_run.PACKS, murko6_run.bossmurko6.KINDS)
    starts = [frame for frame, topic, text in rows if topic == "stage" and frame >= stage]
    check(len(starts) == 1, "Zibex lost his life: the stage started again at %s" % starts[1:])
    states = murko6_run.boss_states(rows, stage)
    walk = [frame for frame, state in states if state == 2]
    check(walk, "the creature never walked: %s" % states[:10])
    events = bomb_events(rows, stage)
    drops = [e for e in events if e[1] == "dropped"]
    check(drops and drops[0][0] > walk[0], "the villain dropped no bomb after the walk began: %s" % events[:5])
    high = [e for e in drops if not VILLAIN_LOW <= e[2][1] <= VILLAIN_HIGH]
    check(not high, "bombs dropped outside the vehicle's heights: %s" % high)
    taken = [e for e in events if e[1] == "taken"]
    beside = [e for e in taken if (e[2][0] - e[3][0]) ** 2 + (e[2][2] - e[3][2]) ** 2 < 20.0 ** 2]
    check(beside, "no bomb was knocked loose beside Zibex: %s" % taken)
    lying = [e for e in events if e[1] == "lies" and e[0] > beside[0][0]]
    check(lying and abs(lying[0][2][1] - FLOOR) < 0.5, "the knocked bomb never came to lie on the floor: %s" % lying)
    field = [frame for frame, state in states if state == SHOCK_FIELD]
    check(field, "the creature never ran its shock field: %s" % sorted({s for _, s in states}))
    re_form = [frame for frame, state in states if state == RE_FORM and frame > field[0]]
    check(re_form, "the shock field never ended in the re-form: %s" % [s for f, s in states if f >= field[0]][:8])
    print("PASS: Zibex keeps away from the sixth water fight's creature; bombs dropped at %s, knocked loose at %s, "
          "lying from %d; the shock field at %d, the re-form at %d"
          % ([e[0] for e in drops], [e[0] for e in beside], lying[0][0], field[0], re_form[0]))


if __name__ == "__main__":
    main(test)
