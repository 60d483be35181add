#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select, picks the sixth
water fight with Zibex (as murko6_run.py does) and plays the stick and keys
of murko6_strike_answers.txt, the first round of the bomb run's answers
(murko6_bomb_answers.txt): he runs round the arena's edge away from the
creature's first suction, knocks loose a bomb the villain's vehicle
dropped and lifts it, carries it past a slam and lets the next suction
draw him in with it: the creature swallows the bomb and freezes. Then he
runs at the frozen creature and jumps and jumps again in the air, which
sends him homing onto the frozen shell: a frozen creature is among the
targets the homing jump looks for, and the strike is the spinning jump's.

Passes when the trace shows the fight's stage (18-0) starting once after
the choice with its packs and every kind placed, a bomb swallowed and the
creature frozen (state 12) right after at its full 4 hit points, then,
before the frozen spell's 300 passes and the thaw end, the creature back
to walking (2) with 3 hit points: the strike took one. A frame while it
is frozen shows the life gauge; it and a frame after the strike are saved
for a reader.

Usage: murko6_strike_run.py PROGRAM WORK_FOLDER
"""
from pathlib import Path

from e2e_support import check, check_stage_started, fresh_kit_run, main, pack_share, read_png, read_trace, run_program

import murko6_run

ANSWERS = Path(__file__).with_name("murko6_strike_answers.txt")
FROZEN, WALK = 12, 2
FULL, AFTER_HIT = 4, 3
FROZEN_PASSES = 300
FRAMES = 2400


def boss_hp(rows, after):
    out = []
    for frame, topic, text in rows:
        if topic == "boss" and text.startswith("murko6 state ") and frame >= after:
            w = text.split()
            out.append((frame, int(w[2]), float(w[4])))
    return out


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    script = run / "input.txt"
    script.write_text(ANSWERS.read_text())
    run_program(program, run, FRAMES, [], script, timeout=murko6_run.RUN_TIMEOUT, graphics="recording")
    rows = read_trace(run)
    stage = check_stage_started(rows, murko6_run.CONFIRM, "18-0", murko6_run.PACKS, murko6_run.bossmurko6.KINDS)
    starts = [frame for frame, topic, text in rows if topic == "stage" and frame >= stage]
    check(len(starts) == 1, "Zibex lost his life: the stage started again at %s" % starts[1:])
    swallowed = [frame for frame, topic, text in rows if topic == "boss" and text.startswith("murko6bomb swallowed")]
    check(swallowed, "no bomb was swallowed")
    states = boss_hp(rows, swallowed[0])
    check(states and states[0][1] == FROZEN and states[0][0] <= swallowed[0] + 1 and states[0][2] == FULL,
          "the swallowed bomb did not freeze the creature at full strength: %s" % states[:3])
    frozen = states[0][0]
    after = [s for s in states if s[0] > frozen]
    check(after and after[0][1] == WALK and after[0][2] == AFTER_HIT and after[0][0] < frozen + FROZEN_PASSES,
          "the frozen creature was not struck before it thawed: %s" % after[:3])
    struck = after[0][0]
    shell, result = frozen + 45, struck + 4
    run_program(program, run, result + 1, [shell, result], script, timeout=murko6_run.RUN_TIMEOUT)
    picture = read_png(run / ("frame-%06d.png" % shell))[2]
    gauge = pack_share(picture, murko6_run.GAUGE_ROWS, murko6_run.GAUGE_PACK, columns=murko6_run.GAUGE_COLUMNS)
    check(gauge > 0.1, "frame %d: no life gauge (%.3f)" % (shell, gauge))
    print("PASS: the bomb swallowed at %d froze the creature at %d; Zibex's homing jump struck it, back to walking "
          "with %d hit points at %d; frames %d (frozen, gauge %.2f) and %d saved"
          % (swallowed[0], frozen, AFTER_HIT, struck, shell, gauge, result))


if __name__ == "__main__":
    main(test)
