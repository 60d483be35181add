#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the sixth water fight (Down 40 times) and plays it with
Zibex (X): he stands on the platform above the clouds, then runs back off its
edge and falls into the sky (no fight keeps him on it yet).

Passes when the trace shows the fight's stage (18-0) starting first after
the choice with its own packs, the platform's and the sky's loaded and
nothing unbound, and a spawn of every kind of the level's object list; a frame a
second into the stage shows the platform in the colours of its pack
"LM_MURKO6", and one as he falls shows the sky in those of "BG_MURKO6".

Usage: murko6_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, check_stage_started, choose_stage_select_entry,
                          fresh_kit_run, main, pack_share, read_png, read_trace, run_program)

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko6  # noqa: E402

ENTRY = 40  # the sixth water fight in the stage select's list
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 30
# The stage starts about 25 frames after the choice.
RUN_BACK = (CONFIRM + 100, CONFIRM + 170)
FRAMES = CONFIRM + 400
SKY_PACK, LAND_PACK = "BG_MURKO6", "LM_MURKO6"
RUN_TIMEOUT = 900


def script_text():
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    lines += ["%d key Down down" % RUN_BACK[0], "%d key Down up" % RUN_BACK[1]]
    return "\n".join(lines) + "\n"


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    script = run / "input.txt"
    script.write_text(script_text())
    run_program(program, run, FRAMES, [], script, timeout=RUN_TIMEOUT, graphics="recording")
    rows = read_trace(run)
    stage = check_stage_started(rows, CONFIRM, "18-0", ("MURKO6", SKY_PACK, LAND_PACK, "MURKO_SURFACE", "MURKO_EFFECT",
                                                     "MURKO_EMERALD", "MURKO_LIFEGAUGE"), bossmurko6.KINDS)
    check(stage + 60 < RUN_BACK[0], "the stage started late, at %d" % stage)
    shots = [stage + 60, RUN_BACK[1] + 20]
    run_program(program, run, shots[-1] + 1, shots, script, timeout=RUN_TIMEOUT)
    standing, falling = (read_png(run / ("frame-%06d.png" % shot))[2] for shot in shots)
    land = pack_share(standing, range(len(standing)), LAND_PACK)
    sky = pack_share(falling, range(len(falling)), SKY_PACK)
    check(land > 0.05, "frame %d: the platform is not shown (%.2f of %s's colours)" % (shots[0], land, LAND_PACK))
    check(sky > 0.05, "frame %d: the sky is not shown (%.2f of %s's colours)" % (shots[1], sky, SKY_PACK))
    print("PASS: the sixth water fight starts with its packs and every kind placed; the platform (%.2f) at frame %d "
          "and the sky (%.2f) at frame %d show" % (land, shots[0], sky, shots[1]))


if __name__ == "__main__":
    main(test)
