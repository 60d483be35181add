#!/usr/bin/env python3
"""Vellgrove's people on the data kit, unpaused: the kit's people save
(fields_people.PEOPLE_SAVE_FOLDER) resumes Brakklod's story in Vellgrove
act 0 at its second entrance, through the file select and his face as the
fields run resumes the past save.

1. The field starts at 26-0 entrance 1 and the placed standing person
   ("O PEOPLE") spawns.
2. The walkers walk: the walkway crosses the view ahead of him, and between
   two frames a second and a half apart, while he and the camera stand
   still, the part of the frame above him changes (the walkers moved).
3. The act's talking person stands beside the entrance: the action button
   (S) opens her hint box, whose window covers the bottom of the frame
   where it did not before.

Usage: people_run.py PROGRAM WORK_FOLDER
"""
import shutil
import sys
from pathlib import Path

from e2e_support import (DATAKIT, check, first_frame, fresh_kit_run, main, prepare_run_folder, press, read_png,
                         read_trace, run_program)

import playthrough

sys.path.insert(0, str(DATAKIT.parent))
import fields_people  # noqa: E402

# The file select and Brakklod's face, as the fields run's past save.
TITLE, FILE, LOAD, ADVENTURE = 650, 740, 820, 900
READY = 991
TURNS = (READY + 20, READY + 60)
CHOOSE = READY + 110
ANSWER = CHOOSE + 40
# The field starts near 1490 on this kit; the walkers' frames, then the talk.
WALKERS = (1600, 1690)
TALK = 1760
BOX_AFTER = 30
FRAMES = TALK + BOX_AFTER + 20
# The message window: 500 x 52 at (70, 384) on the 640 x 480 screen.
WINDOW = (70, 384, 570, 436)
# Above the player: where the walkway crosses the view.
WALKWAY_ROWS = (30, 200)


def changed_share(before, after, box):
    x0, y0, x1, y1 = box
    changed = total = 0
    for y in range(y0, y1, 2):
        for x in range(x0, x1, 2):
            total += 1
            changed += sum(abs(a - b) for a, b in zip(before[y][x], after[y][x])) > 60
    return changed / total


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, _ = fresh_kit_run(work)
    run = work / "people"
    prepare_run_folder(run, kit)
    for f in (kit.parent / fields_people.PEOPLE_SAVE_FOLDER).iterdir():
        shutil.copyfile(f, run / "SAVEDATA" / f.name)
    lines = ["# the title, the only file loaded, adventure, Brakklod's face, start"]
    press(lines, playthrough.SKIP, "Return")
    press(lines, TITLE, "Return")
    for frame in (FILE, LOAD, ADVENTURE):
        press(lines, frame, "X")
    for frame in TURNS:
        press(lines, frame, "Right")
    press(lines, CHOOSE, "X")
    press(lines, ANSWER, "X")
    lines.append("# beside the act's talking person: talk")
    press(lines, TALK, "S")
    script = run / "input.txt"
    script.write_text("\n".join(lines) + "\n")
    shots = list(WALKERS) + [TALK - 2, TALK + BOX_AFTER]
    run_program(program, run, FRAMES, shots, script, timeout=600)
    rows = read_trace(run)
    start = first_frame(rows, "stage", "26-%d entrance %d" % (fields_people.PEOPLE_ACT, fields_people.PEOPLE_ENTRANCE))
    check(start is not None and start < WALKERS[0],
          "the save did not resume at 26-0 entrance 1 before frame %d: %s"
          % (WALKERS[0], [(f, t) for f, topic, t in rows if topic == "stage"]))
    spawned = {text for frame, topic, text in rows if topic == "spawn" and frame >= start}
    check("O PEOPLE" in spawned, "the standing person did not spawn: %s" % sorted(spawned))
    pictures = [read_png(run / ("frame-%06d.png" % s))[2] for s in shots]
    width = len(pictures[0][0])
    walked = changed_share(pictures[0], pictures[1], (0, WALKWAY_ROWS[0], width, WALKWAY_ROWS[1]))
    check(walked > 0.01, "frames %d and %d show nobody walking: %.3f of the walkway's view changed" % (WALKERS + (walked,)))
    box = changed_share(pictures[2], pictures[3], WINDOW)
    check(box > 0.3, "the hint box did not open after the talk at %d: %.2f of the window changed" % (TALK, box))
    print("PASS: 26-0 entrance 1 at %d; the walkers moved over %.3f of the walkway's view between %d and %d; "
          "the talk at %d opened the hint box (%.2f of the window)" % (start, walked, WALKERS[0], WALKERS[1], TALK, box))


if __name__ == "__main__":
    main(test)
