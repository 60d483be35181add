#!/usr/bin/env python3
"""Boots the program on the data kit and plays the factory's act 2 with
Zibex: he arrives in the cage, which carries him down onto the floor, then
runs down the floor past the capsule machine, the capsule gun and their
capsules to the release trigger, which clears the stage.

The stage select's act 2 of the factory (entry 32) with Zibex: he starts in
the cage high over the floor, his control off; it rides down 0.6 a logic
pass (two a frame) and lets him go on the floor at -2. Held forward once he
is free, turned right a little to run straight down the floor (-z), he
meets the capsules the machine (sound 282) and the gun (sound 26) let out
and the one on his way, which hop after him (sound 1001); one bursts at his
touch (sound 25) and throws him back; he runs on to the release trigger,
and the result screen loads.

Passes when the trace shows the stage 10-2 start with the act's land pack,
a spawn of every kind of his set file (set1002Z: the cage, the release
trigger, the capsule machine and gun, the capsule wall and the capsules,
the lights, the pylon, the blade, the arm wall, the lamp, the sheet), the machine's and the gun's sounds, a
capsule's hop and burst, Zibex's first place in the
cage at its act-2 start, his height falling by 1.2 a frame while he rides,
the cage's arrival at the floor 387 passes after the start (232 / 0.6) with
him on it at the cage's place, then his place down the floor and the result
screen loading after the arrival; and when the frame taken during the ride
shows the cage's stand-in colours and the frame taken between two hops of
the capsules on his way, as he runs up to them, shows them in their
stand-ins' red base and pale shell.

Usage: forgemaw_cage_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, check_stage_started, choose_stage_select_entry,
                          first_frame, fresh_kit_run, main, near, read_png, read_trace, run_program)
from forgemaw_spawns import check_every_kind_spawned

sys.path.insert(0, str(DATAKIT.parent))
import forgemaw  # noqa: E402

ENTRY = 32
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 10
# He is let go about 190 frames after the start; forward from then, a short
# turn right sets him running down the floor.
HOLD = CONFIRM + 260
TURN = (HOLD, HOLD + 28)
# A capsule's burst throws him back on his way: he reaches the release
# later than a clear run would.
FRAMES = 1480
RIDE_SHOT = CONFIRM + 150
# As he comes up to the capsules down the floor, between two of their hops.
HOP_SHOT = CONFIRM + 326
PACKS = ("FORGEMAW03", forgemaw.OBJECT_PACK)
KINDS = ("O Elevator1", "C RELEASE", "O GACHA", "O GSHOOTER", "COLLI GACHA", "E GACHA")
MACHINE_SOUND, GUN_SOUND, HOP_SOUND, BURST_SOUND = 282, 26, 1001, 25
# The cage's act-2 start and the floor (stages/forgemaw/elevators.cpp).
CAGE = (1071.7, 230.0, -518.0)
FLOOR, RIDE_PASSES, SPEED = -2.0, 387, 0.6
# The cage's frame and bars, as drawn unlit.
FRAME_COLOUR, BAR_COLOUR = (0x8A, 0x6A, 0x30), (0xB0, 0x90, 0x20)
# A capsule's base and shell (stages/forgemaw/capsules.cpp), as drawn unlit;
# a hop takes some 5 frames.
BASE_COLOUR, SHELL_COLOUR, CAPSULE_PIXELS, HOP_FRAMES = (0xC0, 0x28, 0x28), (0xE8, 0xE0, 0xC0), 5000, 5


def script_text():
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    lines += ["%d key Up down" % HOLD, "%d key Right down" % TURN[0], "%d key Right up" % TURN[1]]
    return "\n".join(lines) + "\n"


def walks(rows):
    prefix = "forgemaw act 2 walks at "
    return [(frame, tuple(float(v) for v in text[len(prefix):].split()[:3]))
            for frame, topic, text in rows if topic == "stage" and text.startswith(prefix)]


def count_near(path, colour, tolerance=24):
    _, _, picture = read_png(path)
    return sum(1 for row in picture for p in row if near(p, colour, tolerance))


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    (run / "input.txt").write_text(script_text())
    run_program(program, run, FRAMES, [RIDE_SHOT, HOP_SHOT], run / "input.txt", timeout=600)
    rows = read_trace(run)
    start = check_stage_started(rows, CONFIRM, "10-2", PACKS, KINDS)
    check_every_kind_spawned(rows, "1002Z", start)
    places = walks(rows)
    check(places and all(abs(a - b) < 0.01 for a, b in zip(places[0][1], CAGE)),
          "Zibex did not start in the cage at %s: %s" % (CAGE, places[:2]))
    arrival = first_frame(rows, "stage", "forgemaw cage arrives at ", start)
    check(arrival is not None, "the cage never arrived at the floor: %s" % places[:10])
    # Two logic passes a frame: the ride takes about 193 frames.
    check(abs((arrival - start) * 2 - RIDE_PASSES) <= 6, "the cage arrived %d frames after the start, not about %d"
          % (arrival - start, RIDE_PASSES // 2))
    riding = [(f, at) for f, at in places if f < arrival]
    for (f0, a), (f1, b) in zip(riding, riding[1:]):
        rate = (a[1] - b[1]) / (f1 - f0)
        check(abs(rate - 2 * SPEED) < 0.1 and abs(b[0] - CAGE[0]) < 0.01 and abs(b[2] - CAGE[2]) < 0.01,
              "frames %d-%d: Zibex did not ride down with the cage (%.3f a frame, at %s)" % (f0, f1, rate, b))
    landed = [(f, at) for f, at in places if f > arrival]
    check(landed and abs(landed[0][1][1] - FLOOR) < 0.5 and abs(landed[0][1][2] - CAGE[2]) < 1.0,
          "Zibex was not let off on the floor at the cage: %s" % landed[:2])
    release = next(r for r in forgemaw.act2_zibex() if r[0] == forgemaw.kind("C RELEASE"))
    down = [(f, at) for f, at in landed if at[2] < release[3] + 60.0 and abs(at[1] - FLOOR) < 0.5]
    check(down, "Zibex never ran down the floor to the release (z %.1f): %s" % (release[3], landed[-4:]))
    result = first_frame(rows, "load", "SCORE_RESULT", arrival)
    check(result is not None, "the result screen never loaded after the ride")
    heard = {sound: first_frame(rows, "sound", "start %d " % sound, start)
             for sound in (MACHINE_SOUND, GUN_SOUND, HOP_SOUND, BURST_SOUND)}
    check(all(f is not None and f < result for f in heard.values()),
          "the capsules' sounds before the result (machine, gun, hop, burst): %s" % heard)
    frame = count_near(run / ("frame-%06d.png" % RIDE_SHOT), FRAME_COLOUR)
    bars = count_near(run / ("frame-%06d.png" % RIDE_SHOT), BAR_COLOUR)
    check(frame + bars >= 2000, "the cage is not seen at frame %d (%d frame, %d bar pixels)" % (RIDE_SHOT, frame, bars))
    hops = [f for f, topic, text in rows if topic == "sound" and text.startswith("start %d " % HOP_SOUND)]
    check(any(HOP_SHOT - HOP_FRAMES <= f < HOP_SHOT for f in hops)
          and any(HOP_SHOT < f <= HOP_SHOT + HOP_FRAMES for f in hops),
          "frame %d is not between two hops: %s" % (HOP_SHOT, [f for f in hops if abs(f - HOP_SHOT) < 20]))
    base = count_near(run / ("frame-%06d.png" % HOP_SHOT), BASE_COLOUR, 30)
    shell = count_near(run / ("frame-%06d.png" % HOP_SHOT), SHELL_COLOUR, 30)
    check(base >= CAPSULE_PIXELS and shell >= CAPSULE_PIXELS,
          "no hopping capsules at frame %d (%d base, %d shell pixels)" % (HOP_SHOT, base, shell))
    print("forgemaw act 2: stage at %d, cage down at %d, capsule sounds %s, at the release %s at %d, result at %d, "
          "cage %d+%d px, capsules %d+%d px" % (start, arrival, heard, down[0][1], down[0][0], result, frame, bars,
                                             base, shell))


if __name__ == "__main__":
    main(test)
