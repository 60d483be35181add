#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select and starts the
castle's interior in act 3 with Q-702 (Z pressed five times), where the
kit's set file stands his upgrade items on the road from entrance 0
(fields_skarnhold.py); holding the stick forward walks him along it.

Passes when the trace shows act 3 of the interior (32-3) starting, no item
scene before the walk, the level item spawning as he comes near, and then
his walk onto the Laser Blaster, which stands nearest his way: its scene
(event 0x16E) starts and ends, and the Jet Booster's (0x16F) does not start
(he never reached it) nor Ryn's Long Hammer's (0x16C: hers, in act 4).

Usage: castle_items_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, choose_stage_select_entry, fresh_kit_run, main, press,
                         read_trace, run_program)

sys.path.insert(0, str(DATAKIT.parent))
import fields_skarnhold  # noqa: E402

ENTRY = 64  # the interior's act 3 in the stage select's list
Q702_PRESSES = 5
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 40
WALK_FROM = CONFIRM + 150
WALK_FRAMES = 120
# The scene is some 340 frames long.
FRAMES = WALK_FROM + WALK_FRAMES + 500
BLASTER, BOOSTER, HAMMER = 0x16E, 0x16F, 0x16C


def script_text():
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    for i in range(Q702_PRESSES):
        press(lines, STAGE_SELECT_READY + 4 * ENTRY + 10 + 4 * i, "Z")
    lines += ["%d key Up down" % WALK_FROM, "%d key Up up" % (WALK_FROM + WALK_FRAMES)]
    return "\n".join(lines) + "\n"


def event_frames(rows, word, event):
    return [frame for frame, topic, text in rows if topic == "event" and text == "%s %d" % (word, event)]


def test(args):
    program, work = Path(args[0]).resolve(), Path(args[1]).resolve()
    check([item for item, _ in fields_skarnhold.ITEM_ACTS[3]][:1] == [9],
          "the kit no longer stands the Laser Blaster first on the walk")
    _, run = fresh_kit_run(work / "items")
    script = run / "input.txt"
    script.write_text(script_text())
    run_program(program, run, FRAMES, [], script, timeout=600, graphics="recording")
    rows = read_trace(run)
    stages = [frame for frame, topic, text in rows if topic == "stage" and text.startswith("32-3 ")]
    check(stages, "the interior's act 3 never started: %s" % [r for r in rows if r[1] == "stage"])
    spawned = [frame for frame, topic, text in rows if topic == "spawn" and text.rstrip() == "O LevelItem"
               and frame >= stages[0]]
    check(spawned, "no level item spawned in act 3")
    started = event_frames(rows, "start", BLASTER)
    check(started and started[0] > WALK_FROM, "the Laser Blaster's scene did not start after the walk began: %s"
          % started)
    check(spawned[0] < started[0], "the item spawned at %d, after its scene started at %d" % (spawned[0], started[0]))
    ended = event_frames(rows, "end", BLASTER)
    check(ended and ended[0] > started[0], "the Laser Blaster's scene never ended: %s" % ended)
    for other in (BOOSTER, HAMMER):
        check(not event_frames(rows, "start", other), "scene 0x%X started as well" % other)
    print("PASS: act 3 at frame %d, the item spawned at %d, Q-702 walked onto the Laser Blaster: its scene from %d "
          "to %d" % (stages[0], spawned[0], started[0], ended[0]))


if __name__ == "__main__":
    main(test)
