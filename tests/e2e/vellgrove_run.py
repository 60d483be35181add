#!/usr/bin/env python3
"""Plays Vellgrove's lifts on the data kit, unpaused, from the stage select
as Zibex.

1. "26-4" starts him at act 4's entrance 0, which the kit puts on the hotel
   cabin's inner spot: the cabin and the other lifts of the act spawn (spawn
   lines) and show on a saved frame in their colours; the cabin opens for
   him, shuts on him once he has waited on the spot and takes him to the
   garden: the trace's next stage line is 39-0.
2. "26-0" starts him on the elevator box's floor at act 0's entrance 0: the
   box opens, closes on him and sends him down to act 3 (its pack loads),
   where the outer box spawns; the hotel's pool door beside the box opens
   for him (its sound).
3. "26-0" again as Brakklod, whose story always has the street traffic: the
   first car comes up the road beside the box,
   its engine sounds as it nears him and it brakes for him (its sound)
   before the box takes him down. (The box's walls hide the road from the
   camera, so no frame of this run shows the car.)

Usage: vellgrove_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, choose_stage_select_entry, first_frame, fresh_kit_run,
                          main, near, prepare_run_folder, press, read_png, read_trace, run_program)

sys.path.insert(0, str(DATAKIT.parent))
import fields_vellgrove  # noqa: E402

# Stage-select entries: 26-0 is entry 49, then the acts in order.
ENTRY_ACT0, ENTRY_ACT4 = 49, 53
CONFIRM = 1080
FRAMES = CONFIRM + 520
# After the field's stage line: the frame that shows the lifts.
SHOT_AFTER = 40
# The stand-in colours (RGB) of the kinds the frames look for, as the
# program builds them: the cabin's frame, the elevator box and its doors.
CABIN_FRAME = (0xA8, 0xB0, 0xC8)
BOX = (0x70, 0xA0, 0xD0)
BOX_DOORS = (0xE8, 0xE8, 0xF0)
TOLERANCE = 24
DOOR_SOUND = 531
HOTEL_DOOR_SOUND = 530
# The street traffic: a car's engine and its brakes; Brakklod is
# the stage select's third character (two presses of Z).
ENGINE, BRAKES, STREET_LOOP = 540, 541, 1075
BRAKKLOD_PRESSES = 2


def colour_share(picture, colour):
    pixels = [p for row in picture[::2] for p in row[::2]]
    return sum(1 for p in pixels if near(p, colour, TOLERANCE)) / len(pixels)


def lift_run(program, kit, work, entry, name, character_presses=0):
    run = work / name
    prepare_run_folder(run, kit)
    lines = []
    choose_stage_select_entry(lines, entry, CONFIRM)
    for i in range(character_presses):
        press(lines, STAGE_SELECT_READY + 4 * entry + 20 + 4 * i, "Z")
    script = run / "input.txt"
    script.write_text("\n".join(lines) + "\n")
    # The shots: a few frames past the field's start (its stage line comes
    # a little after the confirm), and one late.
    shots = [CONFIRM + SHOT_AFTER + k for k in (20, 40)]
    run_program(program, run, FRAMES, shots, script, timeout=600)
    rows = read_trace(run)
    stages = [(frame, text) for frame, topic, text in rows if topic == "stage"]
    spawned = {text for frame, topic, text in rows if topic == "spawn"}
    return run, rows, stages, spawned, shots


def hotel(program, kit, work):
    run, rows, stages, spawned, shots = lift_run(program, kit, work, ENTRY_ACT4, "hotel")
    start = first_frame(rows, "stage", "26-4 entrance 0")
    check(start is not None, "the stage select did not start 26-4 at entrance 0: %s" % stages)
    for kind in ["O HOTEL ELE", "O TENBOU ELE", "O RUSHVANE ELE", "O ELEVATOR", "O HOTEL FRONT", "O BCLOCK", "O WAKUSEI"] + fields_vellgrove.PROP_NAMES:
        check(kind in spawned, "%s did not spawn in act 4: %s" % (kind, sorted(spawned)))
    garden = first_frame(rows, "stage", "39-0 ", start + 1)
    check(garden is not None, "the hotel cabin did not take him to the garden: %s" % stages)
    # The doors sound as they open and as they shut on him, no sooner than
    # the 50 passes of opening and 51 on the spot (two passes a drawn frame
    # and at times more), and the garden comes after both.
    doors = [frame for frame, topic, text in rows if topic == "sound" and text.startswith("start %d " % DOOR_SOUND)
             and frame >= start]
    check(len(doors) == 2 and doors[1] - doors[0] >= 40 and doors[1] < garden,
          "the cabin's door sounds came at %s, the garden at %d" % (doors, garden))
    picture = read_png(run / ("frame-%06d.png" % shots[0]))[2]
    share = colour_share(picture, CABIN_FRAME)
    check(share > 0.02, "the cabin's frame covers %.3f of frame %d" % (share, shots[0]))
    print("hotel: 26-4 at %d, the garden at %d, the cabin's frame on %.2f of frame %d"
          % (start, garden, share, shots[0]))


def box(program, kit, work):
    run, rows, stages, spawned, shots = lift_run(program, kit, work, ENTRY_ACT0, "box")
    start = first_frame(rows, "stage", "26-0 entrance 0")
    check(start is not None, "the stage select did not start 26-0 at entrance 0: %s" % stages)
    check("O ELEBOX IN" in spawned and "O HOTEL POOL" in spawned,
          "the elevator box or the pool door did not spawn: %s" % sorted(spawned))
    check(first_frame(rows, "sound", "start %d " % HOTEL_DOOR_SOUND, start) is not None, "the pool door did not open")
    # The field changes act without a new stage line: act 3's pack loads.
    down = first_frame(rows, "load", "ADVVG03", start + 1)
    check(down is not None, "the elevator box did not take him to act 3: %s" % stages)
    doors = [frame for frame, topic, text in rows if topic == "sound" and text.startswith("start %d " % DOOR_SOUND)
             and start <= frame < down]
    check(len(doors) == 2, "the box's doors sounded at %s before act 3 at %d: not open, then shut" % (doors, down))
    out = [frame for frame, topic, text in rows if topic == "spawn" and text == "O ELEBOX OUT"]
    check(out and out[0] >= down, "the outer box did not spawn in act 3: %s" % out)
    picture = read_png(run / ("frame-%06d.png" % shots[0]))[2]
    share = colour_share(picture, BOX) + colour_share(picture, BOX_DOORS)
    check(share > 0.02, "the elevator box and its doors cover %.3f of frame %d" % (share, shots[0]))
    print("box: 26-0 at %d, act 3 at %d, the box on %.2f of frame %d" % (start, down, share, shots[0]))


def traffic(program, kit, work):
    run, rows, stages, spawned, shots = lift_run(program, kit, work, ENTRY_ACT0, "traffic", BRAKKLOD_PRESSES)
    start = first_frame(rows, "stage", "26-0 entrance 0")
    check(start is not None, "the stage select did not start 26-0 at entrance 0: %s" % stages)
    down = first_frame(rows, "load", "ADVVG03", start + 1)
    check(down is not None, "the elevator box did not take Brakklod to act 3: %s" % stages)

    def sound(number):
        return first_frame(rows, "sound", "start %d " % number, start)

    # The street's loop (1075) plays from the area's second bank (slot 5),
    # the cars' own sounds from bank B1.
    loop, engine, brakes = sound(STREET_LOOP), sound(ENGINE), sound(BRAKES)
    check(loop is not None and loop < down, "the street's loop did not start in act 0: %s" % loop)
    check(engine is not None and engine < down, "no car's engine came near him in act 0: %s" % engine)
    check(brakes is not None and engine <= brakes < down, "no car braked for him in act 0: %s" % brakes)
    print("traffic: 26-0 at %d, the street's loop at %d, an engine at %d, brakes at %d, act 3 at %d"
          % (start, loop, engine, brakes, down))


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, _ = fresh_kit_run(work)
    check(fields_vellgrove.placements(), "the kit places nothing in Vellgrove")
    hotel(program, kit, work)
    box(program, kit, work)
    traffic(program, kit, work)
    print("PASS: the hotel cabin takes Zibex from act 4 to the garden and the elevator box from act 0 to act 3;"
          " a car brakes for Brakklod in act 0")


if __name__ == "__main__":
    main(test)
