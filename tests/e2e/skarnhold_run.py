#!/usr/bin/env python3
"""Boots the program on the data kit and walks the castle's two fields.

Two runs, each from start-up through the stage select as Zibex: Skarnhold
outside act 1 and the interior's act 1, each started at its entrance 0 on the
kit's course, with "up" held from the field's first frames: the player walks
along the road the kit's set file of the act lines with the field's kinds
(fields_skarnhold.py) into its scene-change trigger, on to act 2. Passes
when each run's trace shows a spawn line for every kind of the set file and
the load of act 2's pack after the stage line of act 1, and the frames saved in act 1
are drawn (not one flat colour).

Usage: skarnhold_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, check, choose_stage_select_entry, fresh_kit_run, main, prepare_run_folder,
                         read_png, read_trace, run_program)

sys.path.insert(0, str(DATAKIT.parent))
import fields_skarnhold  # noqa: E402
import object_lists  # noqa: E402

# Stage-select entries: 29-0 is 55, 32-0 is 61; act 1 follows each.
RUNS = [
    # (entry, level, set-file stem, the list the stem's kinds index, act 2's own pack)
    (56, 29, fields_skarnhold.SET_STEM, fields_skarnhold.LIST, "ADV_SK02"),
    (62, 32, fields_skarnhold.INSIDE_STEM, fields_skarnhold.INSIDE_LIST, "ADV_SK32"),
]
CONFIRM = 1080
WALK_FROM = CONFIRM + 120
FRAMES = CONFIRM + 420
SHOTS = [CONFIRM + 40, CONFIRM + 100]


def expected_kinds(stem, array):
    names = object_lists.kinds(fields_skarnhold.FIELD, array, folder="fields")
    _, records = fields_skarnhold.SET_FILES[stem]
    return sorted({names[r[0]].rstrip() for r in records()})


def field_walk(program, kit, work, entry, level, stem, array, act2_pack):
    run = work / ("run-%d" % level)
    prepare_run_folder(run, kit)
    lines = []
    choose_stage_select_entry(lines, entry, CONFIRM)
    lines += ["%d key Up down" % WALK_FROM, "%d key Up up" % (FRAMES - 5)]
    script = run / "input.txt"
    script.write_text("\n".join(lines) + "\n")
    run_program(program, run, FRAMES, SHOTS, script, timeout=600)
    rows = read_trace(run)
    stages = [(frame, text) for frame, topic, text in rows if topic == "stage"]
    act1 = [f for f, text in stages if text.startswith("%d-1 " % level)]
    check(act1, "%d: act 1 never started: %s" % (level, stages))
    spawned = {text.rstrip() for frame, topic, text in rows if topic == "spawn" and frame >= act1[0]}
    missing = [k for k in expected_kinds(stem, array) if k not in spawned]
    check(not missing, "%d-1: no spawn line for %s (spawned: %s)" % (level, missing, sorted(spawned)))
    # An act change within the field loads the new act's pack.
    act2 = [f for f, topic, text in rows if topic == "load" and text == act2_pack and f > act1[0]]
    check(act2, "%d: the walk never reached the scene change to act 2 (no load of %s)" % (level, act2_pack))
    pictures = []
    for shot in SHOTS:
        _, _, picture = read_png(run / ("frame-%06d.png" % shot))
        colours = {p for row in picture[::8] for p in row[::8]}
        check(len(colours) > 4, "%d: frame %d is flat" % (level, shot))
        pictures.append(picture)
    print("%d-1 at frame %d, %d kinds spawned, act 2 at frame %d" % (level, act1[0], len(spawned), act2[0]))


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, _ = fresh_kit_run(work)
    for entry, level, stem, array, pack in RUNS:
        field_walk(program, kit, work, entry, level, stem, array, pack)
    print("PASS: both castle fields spawn every kind of their act-1 set files beside the road, and the walk "
          "along it reaches the scene change to act 2")


if __name__ == "__main__":
    main(test)
