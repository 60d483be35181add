#!/usr/bin/env python3
"""Boots the program on the data kit and plays Q-702's range in the factory.

The stage select's act 2 of the factory (entry 32) with Q-702 (one step back
from the first character): he drops onto the floor, runs down it (turned
right a little at the start, as the camera looks across it) past his pop-up
targets, which open their lids and raise their faces as he nears, and stops
before the stage target running across the floor's end; then he aims and
fires at it again and again. Its third hit breaks it and the stage clears:
the result screen loads, the same button hurries its tally along, and the
story goes on to the field. The capsule machine and gun at the floor's
head let their capsules out behind him.

Passes when the trace shows the stage 10-2 start with the object pack, a
spawn of every kind of his set file (set1002Q: the rings, the pop-up
targets, the shut base, the stage target, the capsule machine and gun), the machine's
and the gun's sounds, their capsules' hops (sound 1001) after him, the lid's sound 283 for at least three
pop-up targets as he passes, three hits (sound 285) and the result's
pictures loaded after the third and the field after that; and when the
saved frames show a raised pop-up face and the stage target's face in their
stand-ins' red.

Usage: forgemaw_targets_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, check_stage_started, choose_stage_select_entry,
                          fresh_kit_run, main, modes, near, press, read_png, read_trace, run_program)
from forgemaw_spawns import check_every_kind_spawned

sys.path.insert(0, str(DATAKIT.parent))
import forgemaw  # noqa: E402

ENTRY = 32
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 40
# He is down on the floor some 80 frames after the choice.
HOLD = CONFIRM + 100
TURN = 18
# He stops 200 before the stage target's track and fires, eight times.
STOP = HOLD + 115
SHOTS = [(STOP + 10 + 70 * k, STOP + 50 + 70 * k) for k in range(8)]
# Then the same button hurries the result's tally along.
HURRY = [(1760, 1790), (1830, 1860)]
FRAMES = 1920
POP_UP_SHOT, TARGET_SHOT = 1160, 1320
OPEN_SOUND, HIT_SOUND = 283, 285
PACKS = (forgemaw.OBJECT_PACK,)
KINDS = ("O UP TARGET1", "0 UP TARGET2", "O Target", "O GACHA", "O GSHOOTER")
MACHINE_SOUND, GUN_SOUND, HOP_SOUND = 282, 26, 1001
# The faces' red plates (stages/forgemaw/targets.cpp), as drawn unlit.
FACE_RED = (0xD0, 0x20, 0x20)
POP_UP_PIXELS, TARGET_PIXELS = 60, 400


def script_text():
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    press(lines, STAGE_SELECT_READY + 4 * ENTRY + 10, "A")  # the last character: Q-702
    lines += ["%d key Up down" % HOLD, "%d key Right down" % HOLD, "%d key Right up" % (HOLD + TURN),
              "%d key Up up" % STOP]
    for down, up in SHOTS + HURRY:
        lines += ["%d key Z down" % down, "%d key Z up" % up]
    return "\n".join(lines) + "\n"


def sounds(rows, sound, after):
    return [frame for frame, topic, text in rows
            if topic == "sound" and text.startswith("start %d " % sound) and frame >= after]


def red_pixels(path):
    _, _, picture = read_png(path)
    return sum(1 for row in picture for p in row if near(p, FACE_RED, 40))


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    (run / "input.txt").write_text(script_text())
    run_program(program, run, FRAMES, [POP_UP_SHOT, TARGET_SHOT], run / "input.txt", timeout=600)
    rows = read_trace(run)
    start = check_stage_started(rows, CONFIRM, "10-2", PACKS, KINDS)
    check_every_kind_spawned(rows, "1002Q", start)
    placed = [r for r in forgemaw.act2_q702() if forgemaw.KINDS[r[0]] == "O UP TARGET1"]
    spawned = [frame for frame, topic, text in rows if topic == "spawn" and text == "O UP TARGET1"]
    check(len(spawned) >= len(placed), "%d pop-up targets placed, %d spawned" % (len(placed), len(spawned)))
    opened = sounds(rows, OPEN_SOUND, start)
    check(len([f for f in opened if f < STOP]) >= 3, "pop-up lids opened at %s" % opened)
    released = [sounds(rows, s, start) for s in (MACHINE_SOUND, GUN_SOUND)]
    check(all(released), "no capsules from the machine and the gun: %s" % released)
    # His set file pens no capsule: every hop is one they let out.
    check(sounds(rows, HOP_SOUND, min(released[0][0], released[1][0])), "no capsule let out hopped after him")
    hits = sounds(rows, HIT_SOUND, start)
    check(len(hits) >= 3, "the stage target took %d hits: %s" % (len(hits), hits))
    result = [frame for frame, topic, text in rows if topic == "load" and text == "SCORE_RESULT" and frame > start]
    check(result and result[0] > hits[2], "no result after the third hit (%s): %s" % (hits[:3], result))
    entered = [frame for frame, name in modes(rows) if name == "StoryField" and frame > result[0]]
    check(entered, "the story did not go on after the result: %s" % modes(rows)[-4:])
    pop_up = red_pixels(run / ("frame-%06d.png" % POP_UP_SHOT))
    target = red_pixels(run / ("frame-%06d.png" % TARGET_SHOT))
    check(pop_up >= POP_UP_PIXELS, "no raised pop-up face at frame %d (%d red pixels)" % (POP_UP_SHOT, pop_up))
    check(target >= TARGET_PIXELS, "no stage target's face at frame %d (%d red pixels)" % (TARGET_SHOT, target))
    print("forgemaw targets: stage at %d, lids %s, hits %s, result at %d, red %d / %d px"
          % (start, opened, hits, result[0], pop_up, target))


if __name__ == "__main__":
    main(test)
