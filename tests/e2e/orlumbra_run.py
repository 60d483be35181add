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

The walks (with "walks"), each from a save of its own that resumes Zibex
at an entrance of the field, timed from the frame a first run finds the field on: the
updraft to act 1 ("O CHG CAVE") he walks into lifts him into act 1; the
Vevi Rorez lifted, carried and put down by its lock is seated, the whirlwind
over the lock opens and takes him to Gusteryn act 0; the egg stand he walks
into pushes the egg off, it falls to the water and drifts to its resting
spot, and a frame shows the stand's slider and lifting part; touching lamps
1-4 of the lamp gate once each (he jumps from one to the next) opens it;
the kinds no walk meets spawn in two galleries in front of the camera (act
3, and act 2 with the base flag) and a frame of each is saved.

Usage: orlumbra_run.py PROGRAM WORK_FOLDER [walks]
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


# The walks from the kit's walk saves. Every save resumes Zibex in the field
# within a few frames of the frame a first run of the cave save finds (the
# menus take the same frames; loading another act may take a frame or two
# more); each walk's input is timed from that frame. A held "up" takes him along the kit's
# walk, away from where the field's camera starts.
SAME_START = 8


def walk(program, kit, work, field, name, save, act, number, frames, steps, shots=()):
    """Resumes a walk save and plays `steps` (frame offsets from `field`,
    key and state); the field's frame and the trace."""
    lines = ["# the walk"] + ["%d key %s %s" % (field + at, key, state) for at, key, state in steps]
    _, rows = resume_saved(program, kit, work, name, save, field + frames, [field + s for s in shots], lines)
    start = first_stage(rows, "33-%d entrance %d" % (act, number))
    check(start is not None and abs(start - field) <= SAME_START,
          "the %s save did not resume 33-%d entrance %d near frame %d: %s" % (name, act, number, field, stage_lines(rows)))
    return start, rows


def hold(at, key, frames):
    return [(at, key, "down"), (at + frames, key, "up")]


def ordered(rows, start, texts):
    """The frames of the field lines `texts`, each after the one before;
    fails naming the first missing."""
    frames, after = [], start
    for text in texts:
        at = first_field(rows, text, after)
        check(at is not None, "no \"%s\" after frame %d: %s" % (text, after, field_lines(rows, start)))
        frames.append(at)
        after = at
    return frames


# The updraft to act 1: he walks into "O CHG CAVE", which lifts him for 21
# frames and sends him to act 1, whose pack loads, and its updraft back.
CAVE_WALK, CAVE_UP = 30, 30


def cave_run(program, kit, work, field):
    start, rows = walk(program, kit, work, field, "cave", fields_orlumbra.CAVE_SAVE, fields_orlumbra.CAVE_ACT,
                       fields_orlumbra.CAVE_ENTRANCE, 200, hold(CAVE_WALK, "Up", CAVE_UP))
    check(first_frame(rows, "spawn", "O CHG CAVE", start) is not None, "act 0 did not spawn the updraft to act 1")
    act1 = first_frame(rows, "load", "ADV_OL01", start)
    check(act1 is not None, "the updraft did not lift him into act 1: %s" % stage_lines(rows))
    check(act1 - (field + CAVE_WALK) > 20, "act 1 came %d frames after the walk began: sooner than the updraft's 21"
          % (act1 - field - CAVE_WALK))
    check(first_frame(rows, "spawn", "O CHG CAVE2", act1) is not None, "act 1 did not spawn its updraft back")
    return act1


# The whirlwind: he lifts the Vevi Rorez at his feet, walks toward its lock
# and puts it down there; the lock seats it, which opens the whirlwind over
# him, and its tunnel takes him up into Gusteryn (level 2), act 0 for Zibex.
WIND_STEPS = hold(60, "Z", 2) + hold(110, "Up", 30) + hold(190, "S", 2)


def wind_run(program, kit, work, field):
    start, rows = walk(program, kit, work, field, "wind", fields_orlumbra.WIND_SAVE, fields_orlumbra.WIND_ACT,
                       fields_orlumbra.WIND_ENTRANCE, 500, WIND_STEPS)
    for kind in ("O HANDY KEY", "O LOCK", "O CHG GUSTERYN"):
        check(first_frame(rows, "spawn", kind, start) is not None, "act 0 did not spawn %s" % kind)
    carried, dropped, seated, opened = ordered(rows, start, ["key 1 carried", "key 1 dropped at its lock",
                                                             "key 1 seated in its lock", "whirlwind open"])
    gusteryn = first_stage(rows, "2-0 entrance %d" % fields_orlumbra.WIND_ENTRANCE, opened)
    check(gusteryn is not None, "the whirlwind did not take him to Gusteryn act 0: %s" % stage_lines(rows))
    check(gusteryn - opened > 20, "Gusteryn came %d frames after the whirlwind opened: sooner than its 21"
          % (gusteryn - opened))
    return carried, dropped, seated, opened, gusteryn


# The egg stand: he walks into its slider; the stand pushes the egg off, it
# falls to the water and drifts to its resting spot. The frame while the
# slider runs shows the slider and the lifting part in their kit colours.
EGG_WALK, EGG_UP, EGG_SHOT = 30, 40, 80


def egg_run(program, kit, work, field):
    start, rows = walk(program, kit, work, field, "egg", fields_orlumbra.EGG_SAVE, fields_orlumbra.EGG_ACT,
                       fields_orlumbra.EGG_ENTRANCE, 900, hold(EGG_WALK, "Up", EGG_UP), [EGG_SHOT])
    check(first_frame(rows, "spawn", "O EGG STAND", start) is not None, "act 3 did not spawn the egg stand")
    frames = ordered(rows, start, ["egg stand struck", "egg stand drops the egg", "egg in the water",
                                   "egg at its resting spot"])
    check(frames[0] >= field + EGG_WALK, "the stand was struck at %d, before he walked" % frames[0])
    seen = colour_counts(work / "egg" / ("frame-%06d.png" % (field + EGG_SHOT)))
    for name, colour in (("slider", fields_orlumbra.SLIDER_COLOUR), ("lifting part", fields_orlumbra.LIFT_COLOUR)):
        shown = pixels_near(seen, argb_rgb(colour), 12)
        check(shown > 500, "frame %d: the stand's %s shows in %d pixels" % (field + EGG_SHOT, name, shown))
    return frames


# The lamp gate: from the start pattern (lamps 1 and 4 lit) he walks along
# the row in front of the gate; each lamp is solid, so he stops against
# lamp 1, 2 and 3 in turn and jumps (X) over it to the next, and lets go of
# the stick against lamp 4. Touching 1-4 once each lights all six and the
# gate opens.
LAMP_WALK, LAMP_STOP, LAMP_JUMPS = 30, 235, (70, 130, 190)
LAMP_STEPS = hold(LAMP_WALK, "Up", LAMP_STOP - LAMP_WALK) + [step for at in LAMP_JUMPS for step in hold(at, "X", 2)]


def lamps_run(program, kit, work, field):
    start, rows = walk(program, kit, work, field, "lamps", fields_orlumbra.LAMPS_SAVE, fields_orlumbra.LAMPS_ACT,
                       fields_orlumbra.LAMPS_ENTRANCE, 350, LAMP_STEPS)
    check(first_frame(rows, "spawn", "O HIDDEN GATE", start) is not None, "act 2 did not spawn the lamp gate")
    touches = [text for _, text in field_lines(rows, start) if text.startswith("lamp gate touched")]
    check(touches == ["lamp gate touched at %d" % k for k in (1, 2, 3, 4)],
          "he did not touch lamps 1-4 once each: %s" % touches)
    frames = ordered(rows, start, ["lamp gate touched at 4", "lamp gate opening", "lamp gate open"])
    check(first_field(rows, "lamp gate opening", start) == frames[1], "the gate began opening before lamp 4")
    return frames[1], frames[2]


# The galleries: the kinds no walk meets stand in front of the camera where
# two saves start (act 3; act 2 with Zibex's base flag for the base's
# entrance, walkway and aeroplane); each spawns, and a frame in unpaused play
# is saved for looking at.
GALLERY_SHOT = 50


def gallery_runs(program, kit, work, field):
    shots = []
    for name, save, act, number, kinds in (
            ("gallery", fields_orlumbra.GALLERY_SAVE, fields_orlumbra.GALLERY_ACT, fields_orlumbra.GALLERY_ENTRANCE,
             [kind for kind, _ in fields_orlumbra.GALLERY]),
            ("base", fields_orlumbra.BASE_SAVE, fields_orlumbra.BASE_ACT, fields_orlumbra.BASE_ENTRANCE,
             fields_orlumbra.BASE_GALLERY)):
        start, rows = walk(program, kit, work, field, name, save, act, number, GALLERY_SHOT + 10, [], [GALLERY_SHOT])
        for kind in kinds:
            check(first_frame(rows, "spawn", kind, start) is not None, "act %d did not spawn %s" % (act, kind))
        shot = work / name / ("frame-%06d.png" % (field + GALLERY_SHOT))
        check(shot.is_file(), "no frame %s" % shot)
        shots.append(str(shot))
    return shots


def walk_start(program, kit, work):
    """The frame the cave save resumes the field on, from a run without input."""
    _, rows = resume_saved(program, kit, work, "walk-start", fields_orlumbra.CAVE_SAVE, ANSWER + 600, [])
    start = first_stage(rows, "33-%d entrance %d" % (fields_orlumbra.CAVE_ACT, fields_orlumbra.CAVE_ENTRANCE))
    check(start is not None, "the cave save did not resume the field: %s" % stage_lines(rows))
    return start


def walks(program, work):
    """The walks from the walk saves, timed from the frame a first run finds."""
    kit, _ = fresh_kit_run(work)
    field = walk_start(program, kit, work)
    act1 = cave_run(program, kit, work, field)
    print("cave: the field at frame %d, act 1 at %d" % (field, act1))
    carried, dropped, seated, opened, gusteryn = wind_run(program, kit, work, field)
    print("wind: the Vevi Rorez carried at %d, dropped at its lock at %d, seated at %d, the whirlwind open at %d, "
          "Gusteryn 2-0 at %d" % (carried, dropped, seated, opened, gusteryn))
    struck, dropped, water, rest = egg_run(program, kit, work, field)
    print("egg: the stand struck at %d, the egg dropped at %d, in the water at %d, at rest at %d; frame %d"
          % (struck, dropped, water, rest, field + EGG_SHOT))
    opening, opened = lamps_run(program, kit, work, field)
    print("lamps: lamps 1-4 touched once each, the gate opening at %d and open at %d" % (opening, opened))
    shots = gallery_runs(program, kit, work, field)
    print("galleries: every kind spawned; frames %s" % ", ".join(shots))
    print("PASS: the updraft lifts Zibex into act 1; the Vevi Rorez seated in its lock opens the whirlwind, which "
          "takes him to Gusteryn; the egg stand he walks into drops the egg, which drifts to its resting spot; "
          "touching lamps 1-4 opens the lamp gate; the galleries spawn the kinds no walk meets")


def test(args):
    program, work = Path(args[0]), Path(args[1])
    if len(args) > 2 and args[2] == "walks":
        walks(program, work)
        return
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
