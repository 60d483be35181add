#!/usr/bin/env python3
"""Boots the program on the data kit and plays Orlumbra's ways out.

The train, one run from start-up: the kit's save that resumes Zibex's story
in Orlumbra act 0 at entrance 4, with his train service and raft open, through
the file select and the character select; he starts in the middle car of the
train the kit stands round that entrance, the doors close on him, the train
pulls out and the scene changes to Vellgrove act 1 at entrance 3. Passes when
the trace shows the field at 33-0 entrance 4 and then 26-1 entrance 3, and
the saved frame in the field shows the car (its floor's and roof's colours)
about him, and the keys, the lock, the Glacimor door, the kill switch and
the gems the kit lays out beside the train spawned in the field.

The updraft, one run: the stage select starts Orlumbra act 1 as Zibex at its
entrance 0, round which the kit stands the updraft to act 0; it lifts him
into act 0 at entrance 1, where the kit's coded entrance 4 takes him on to act
2 at entrance 4. Passes when the trace shows 33-1 entrance 0 with the
updraft and the whirlwind spawned, then act 0's pack no sooner than the
updraft's 21 frames, its coded entrance spawned, then act 2's pack.

The key, two runs: the stage select starts Orlumbra act 0 as Zibex at its
entrance 0, where the kit lays the Dor Arizo just ahead of him, its lock
further on and the Glacimor door beyond. The first run finds the frame the
field starts on; the second, timed from it, presses the grab button (he
lifts the key as the game's own grab does), walks a few steps toward the
lock and presses the action button to put the key down (Z is the grab, S
the action). Passes when the trace shows
the key carried, dropped within its lock's reach, seated, and the Glacimor
door open, in that order, and the kinds the kit sets beside the walk
spawned.

The cage, one run: a second save of the kit resumes Zibex's story on the pad
round act 0's entrance 0, with his light dash earned; he steps back off the
key at his feet, holds the attack button to charge the dash and lets it go,
and the dash takes him into the monkey cage the kit hangs beside the pad.
Passes when the trace shows the cage spawned and bursting after the button
is let go.

Usage: orlumbra_run.py PROGRAM WORK_FOLDER
"""
import shutil
import sys
from pathlib import Path

from e2e_support import (DATAKIT, check, choose_stage_select_entry, colour_counts, first_frame, fresh_kit_run, main,
                          pixels_near, prepare_run_folder, press, read_trace, run_program)
import playthrough

sys.path.insert(0, str(DATAKIT.parent))
import fields_orlumbra  # noqa: E402

# From the menus' first frame: the title takes Return, the file select's
# first X picks the only file, the second loads it, the main menu's first
# item is adventure; the character select's cursor stands on Zibex, played last.
TITLE, FILE, LOAD, ADVENTURE = 650, 740, 820, 900
READY = 991
CHOOSE, ANSWER = READY + 110, READY + 150
TRAIN_FRAMES = 1900

# Stage-select entries: 33-0 is entry 67, act 1 the next.
ACT1_ENTRY = 68
CONFIRM = 1080
UPDRAFT_FRAMES = 1700


def argb_rgb(colour):
    return ((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF)


def stage_lines(rows):
    return [(frame, text) for frame, topic, text in rows if topic == "stage"]


def first_stage(rows, text, after=0):
    frames = [frame for frame, line in stage_lines(rows) if line == text and frame >= after]
    return frames[0] if frames else None


def resume_saved(program, kit, work, name, save_folder, frames, shots, extra=()):
    """Resumes the story of the only save in `save_folder` through the menus
    and plays `extra`; the trace's rows."""
    run = work / name
    prepare_run_folder(run, kit)
    for f in (kit.parent / save_folder).iterdir():
        shutil.copyfile(f, run / "SAVEDATA" / f.name)
    lines = ["# the title, the only file loaded, adventure, Zibex's face, start"]
    press(lines, playthrough.SKIP, "Return")
    press(lines, TITLE, "Return")
    for frame in (FILE, LOAD, ADVENTURE, CHOOSE, ANSWER):
        press(lines, frame, "X")
    lines += list(extra)
    script = run / "input.txt"
    script.write_text("\n".join(lines) + "\n")
    run_program(program, run, frames, list(shots), script, timeout=900)
    return run, read_trace(run)


def train_run(program, kit, work):
    shots = list(range(1150, 1700, 50))
    run, rows = resume_saved(program, kit, work, "train", fields_orlumbra.SAVE_FOLDER, TRAIN_FRAMES, shots)
    field = first_stage(rows, "33-0 entrance 4")
    check(field is not None, "the save did not resume in Orlumbra act 0 at entrance 4: %s" % stage_lines(rows))
    vellgrove = first_stage(rows, "26-1 entrance 3", field)
    check(vellgrove is not None, "the train did not take him to Vellgrove act 1 at entrance 3: %s" % stage_lines(rows))
    for kind in ("O HANDY KEY", "O LOCK", "O GLACIMOR DOOR", "O KILL SWITCH", "O MURKO EMERALD", "O VUVODU ZEDOZAD"):
        check(first_frame(rows, "spawn", kind, field) is not None, "act 0 did not spawn %s" % kind)
    # A frame in the field before the doors shut on him: the car about him.
    shot = min(s for s in shots if s > field + 20)
    seen = colour_counts(run / ("frame-%06d.png" % shot))
    car = pixels_near(seen, argb_rgb(fields_orlumbra.CAR_COLOUR), 12) + \
        pixels_near(seen, argb_rgb(fields_orlumbra.ROOF_COLOUR), 12)
    check(car > 2000, "frame %d: the car shows in %d pixels" % (shot, car))
    return field, vellgrove, shot


def updraft_run(program, kit, work):
    run = work / "updraft"
    prepare_run_folder(run, kit)
    lines = []
    choose_stage_select_entry(lines, ACT1_ENTRY, CONFIRM)
    script = run / "input.txt"
    script.write_text("\n".join(lines) + "\n")
    run_program(program, run, UPDRAFT_FRAMES, [], script, timeout=900)
    rows = read_trace(run)
    act1 = first_stage(rows, "33-1 entrance 0")
    check(act1 is not None, "the stage select did not start 33-1 at entrance 0: %s" % stage_lines(rows))
    for kind in ("O CHG CAVE2", "O CHG GUSTERYN"):
        check(first_frame(rows, "spawn", kind, act1) is not None, "act 1 did not spawn %s" % kind)
    # An act change within the field loads the act's pack and spawns its kinds.
    act0 = first_frame(rows, "load", "ADV_OL00", act1)
    check(act0 is not None, "the updraft did not lift him into act 0")
    check(act0 - act1 > 20, "act 0 came %d frames after act 1: sooner than the updraft's 21" % (act0 - act1))
    check(first_frame(rows, "spawn", "O SCENECHG", act0) is not None, "act 0 did not spawn its coded entrance")
    # Entrance 1, where the updraft sets him down, stands in the coded
    # entrance's cylinder: it takes him on to act 2.
    act2 = first_frame(rows, "load", "ADV_OL02", act0)
    check(act2 is not None, "the coded entrance did not take him to act 2")
    return act1, act0, act2


# Stage-select entry 67 is 33-0. The key run's steps, from the field's start.
ACT0_ENTRY = 67
LIFT_AT, WALK_AT, WALK_FRAMES, PUT_DOWN_AT = 60, 110, 30, 190
KEY_FRAMES = 900
BESIDE_THE_WALK = [name for name, _, _, _ in fields_orlumbra.BESIDE_THE_WALK]


def field_lines(rows, after):
    return [(frame, text) for frame, topic, text in rows if topic == "field" and frame >= after]


def first_field(rows, text, after):
    frames = [frame for frame, line in field_lines(rows, after) if line == text]
    return frames[0] if frames else None


def key_run(program, kit, work):
    def go(name, frames, extra, shots=()):
        run = work / name
        prepare_run_folder(run, kit)
        lines = []
        choose_stage_select_entry(lines, ACT0_ENTRY, CONFIRM)
        lines += extra
        script = run / "input.txt"
        script.write_text("\n".join(lines) + "\n")
        run_program(program, run, frames, list(shots), script, timeout=900)
        return run, read_trace(run)

    _, rows = go("key-start", CONFIRM + 400, [])
    start = first_stage(rows, "33-0 entrance 0")
    check(start is not None, "the stage select did not start 33-0 at entrance 0: %s" % stage_lines(rows))
    steps = ["# grab the key (Z), walk toward the lock, put the key down (S)"]
    press(steps, start + LIFT_AT, "Z")
    steps += ["%d key Up down" % (start + WALK_AT), "%d key Up up" % (start + WALK_AT + WALK_FRAMES)]
    press(steps, start + PUT_DOWN_AT, "S")
    shots = (start + 40, start + WALK_AT + WALK_FRAMES, start + 700)
    run, rows = go("key", start + KEY_FRAMES, steps, shots)
    check(first_stage(rows, "33-0 entrance 0") == start, "the timed run started the field at another frame")
    carried = first_field(rows, "key 0 carried", start)
    check(carried is not None and carried >= start + LIFT_AT, "the grab did not lift the key: %s" % field_lines(rows, start))
    dropped = first_field(rows, "key 0 dropped at its lock", carried)
    check(dropped is not None and dropped >= start + PUT_DOWN_AT,
          "the key was not put down within its lock's reach: %s" % field_lines(rows, start))
    seated = first_field(rows, "key 0 seated in its lock", dropped)
    check(seated is not None, "the lock did not seat the key: %s" % field_lines(rows, start))
    door = first_field(rows, "Glacimor door open", seated)
    check(door is not None, "the Glacimor door did not open: %s" % field_lines(rows, start))
    for kind in BESIDE_THE_WALK:
        check(first_frame(rows, "spawn", kind, start) is not None, "act 0 did not spawn %s by the walk" % kind)
    return start, carried, dropped, seated, door, shots


# The cage run, from the pad save: he steps back off the key lying at his
# feet (the attack button would lift it), holds the attack button (A)
# standing, which charges his light dash, and lets it go; the dash takes him
# to the nearest target, the cage, and bursts it. His plain attacks (the
# homing attack, the spin) are too weak for the cage's bars.
BACK_AT, BACK_FRAMES, CHARGE_AT, CHARGE_FRAMES = 20, 25, 70, 140
CAGE_FRAMES = 320


def cage_run(program, kit, work, field):
    steps = ["# step back off the key, charge the light dash (hold A) and let it go",
             "%d key Down down" % (field + BACK_AT), "%d key Down up" % (field + BACK_AT + BACK_FRAMES),
             "%d key A down" % (field + CHARGE_AT), "%d key A up" % (field + CHARGE_AT + CHARGE_FRAMES)]
    _, rows = resume_saved(program, kit, work, "cage", fields_orlumbra.PAD_SAVE_FOLDER, field + CAGE_FRAMES, [], steps)
    check(first_stage(rows, "33-0 entrance 0") == field, "the pad save did not resume 33-0 entrance 0 at frame %d: %s"
          % (field, stage_lines(rows)))
    check(first_frame(rows, "spawn", "O MONKEY CAGE", field) is not None, "act 0 did not spawn the monkey cage")
    identifier = int(fields_orlumbra.CAGE_IDENTIFIER)
    burst = first_field(rows, "cage %d bursts" % identifier, field)
    check(burst is not None, "the light dash did not burst the cage: %s" % field_lines(rows, field))
    check(burst > field + CHARGE_AT + CHARGE_FRAMES, "the cage burst at %d, before the dash" % burst)
    return burst


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, _ = fresh_kit_run(work)
    field, vellgrove, shot = train_run(program, kit, work)
    print("train: the field at frame %d, the car on frame %d, Vellgrove 26-1 at %d" % (field, shot, vellgrove))
    act1, act0, act2 = updraft_run(program, kit, work)
    print("updraft: 33-1 at frame %d, act 0 at %d, act 2 at %d" % (act1, act0, act2))
    start, carried, dropped, seated, door, shots = key_run(program, kit, work)
    print("key: the field at frame %d, the key carried at %d, dropped at its lock at %d, seated at %d, the door open "
          "at %d; frames %s" % (start, carried, dropped, seated, door, ", ".join(str(f) for f in shots)))
    burst = cage_run(program, kit, work, field)
    print("cage: the field at frame %d, the cage burst by his light dash at %d" % (field, burst))
    print("PASS: the train takes Zibex from Orlumbra to Vellgrove act 1 at entrance 3; the updraft lifts him into "
          "act 0 and the coded entrance on into act 2; the key lifted by his grab, carried and put down by its lock is "
          "seated and the Glacimor door opens; his light dash bursts the monkey cage")


if __name__ == "__main__":
    main(test)
