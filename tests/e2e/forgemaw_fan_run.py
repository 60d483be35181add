#!/usr/bin/env python3
"""Boots the program on the data kit and plays the factory's act 1 with
Zibex up its first climb onto the landing, where the fan there lifts him,
then onto the belt across the landing, which carries him along it, and on
up the act's two other climbs toward the cage at the last one's head.

The stage select's act 1 of the factory (entry 31) with Zibex: held forward
from the start, turned right a little to run down through gate G, right
again at the foot of the first climb to run up it toward +x, and steadied
on its middle, he comes up onto the landing at its top and is let go there,
over the fan. Its updraft (sound 289) lifts him off the landing's floor and
holds him in its column, though he never jumps. Held forward again and
turned left down the landing, he jumps the belt's near rail onto its band,
is let go there and stands still while the belt (speed 12, length 1, at
yaw 16384) carries him toward +x to its end. Held forward again and turned
left, he runs up the second climb (toward -x) past the stopper and the
spinning tubes beside it; let go at its head, a turn on the landing there
sets him running up the last climb (toward +x) past the fences, the ladder,
the floating platform, the hammer, the thorn, the step block and the
container; held forward again at its head, he steps into the cage there,
which shuts on him (sound 291) and takes him down 0.6 a pass until, at
-1858, it sends him on to act 2. There its cage sets him down on the floor;
the stick back toward the camera and a little right runs him down the
floor past the capsule machines to the release trigger, and the result
screen shows.

Passes when the trace shows the stage 10-1 start with the act's land pack
and the object pack, its set-up with music 43, a spawn of every kind of his
set file (set1001Z), his place past gate G and up the climb onto the landing,
the fan's sound while he stands over it, and his place in the fan's column
(within 24 of its axis) at least 20 over the landing's floor, on more than
one of the stage's "walks at" lines; two of those lines on the belt's band,
one second (60 passes) apart, 60 x 12 x 0.0790514 further along +x and no
further along z; and when the frame taken as he comes up onto the landing
shows the landing's floor (not black) and the frame taken while he rides
shows the belt's band and its rails; then the cage's door sound, his
place on the cage's floor falling 60 x 0.6 between two walk lines, down
to the cage's end, and act 2 set up with its land pack after that; a
spawn of every kind of act 2's set file (set1002Z), the act-2 cage's
arrival, his place down the floor at the release trigger, the result's
pictures loaded and the frame taken after showing the result screen.

Usage: forgemaw_fan_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, check_result_screen, check_stage_started,
                          choose_stage_select_entry,
                          first_frame, fresh_kit_run, main, near, read_png, read_trace, run_program)
from forgemaw_spawns import check_every_kind_spawned

sys.path.insert(0, str(DATAKIT.parent))
import forgemaw  # noqa: E402

ENTRY = 31
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 40
START = CONFIRM + 154
# Held forward from START; the turns that set him down through the gate,
# up the climb and steady on its middle; let go at the landing.
TURNS = [("Right", START, 26), ("Right", START + 76, 55), ("Right", START + 204, 14), ("Left", START + 266, 8)]
LET_GO = START + 378
LANDING_SHOT = START + 356
# Out of the fan's column: forward and left down the landing, a jump over
# the belt's near rail onto its band, let go on it.
TO_BELT = [("Up", START + 502, 54), ("Left", START + 502, 52), ("X", START + 552, 4)]
RIDE_SHOT = START + 597
# Off the belt's end, forward and left up the second climb, a touch right
# to hold its middle; at its head a turn on the spot (the stick right
# alone) down the landing and another onto the last climb, and forward up
# it, a touch right and back left to pass between the fences and the
# container.
CLIMBS = [("Up", START + 627, 405), ("Left", START + 627, 72), ("Right", START + 872, 3),
          ("Right", START + 1032, 20), ("Up", START + 1052, 18), ("Right", START + 1070, 20),
          ("Up", START + 1090, 192), ("Right", START + 1182, 4), ("Left", START + 1222, 4),
          ("Up", START + 1283, 110), ("Right", START + 1322, 12), ("Left", START + 1359, 9)]
# Act 2 is set up at START + 1652, with him in its cage high over the floor:
# once it is down, the stick back toward the camera and a little right runs
# him down the floor to the release trigger; the result screen shows.
ACT2 = [("Down", START + 1889, 250), ("Right", START + 1889, 12)]
RESULT_SHOT = START + 2122
FRAMES = START + 2132
MUSIC, FAN_SOUND, BELT_SOUND = 43, 289, 288
PACKS = ("FORGEMAW02", forgemaw.OBJECT_PACK)
KINDS = ("O GATE_G", "O Fun", "O CONV_BELT")
# The fan lifts whoever is nearer its axis than 24.
COLUMN, LIFTED = 24.0, 20.0
# The belt's band, 128 long and 60 wide at length 1 (stages/forgemaw/belts.cpp);
# its carry a pass, speed x length x 0.0790514, along its own z (world +x at
# yaw 16384); the stage's walk lines come 60 passes apart.
BELT_HALF_LENGTH, BELT_HALF_WIDTH = 64.0, 30.0
# Act 2's floor height, and the result screen's pack and back picture.
ACT2_FLOOR, RESULT_PACK, RESULT_BACK = -2.0, "SCORE_RESULT", "SCORE_BACK"
BELT_CARRY, WALK_PASSES = 12 * 1.0 * 0.0790514, 60
# The cage at the last climb's head (stages/forgemaw/elevators.*): its floor
# 32 x 36, it goes down 0.6 a pass from its place and at -1858 sends its
# rider to act 2; its door shuts on him with sound 291.
CAGE_HALF_X, CAGE_HALF_Z, CAGE_SPEED, CAGE_END, DOOR_SOUND = 16.0, 18.0, 0.6, -1858.0, 291
# The band's and the rails' stand-in colours, as drawn unlit.
BAND_COLOUR, RAIL_COLOUR = (56, 56, 56), (176, 160, 32)
BAND_PIXELS, RAIL_PIXELS = 10000, 20000


def script_text():
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    lines += ["%d key Up down" % START, "%d key Up up" % LET_GO]
    for key, frame, frames in TURNS + TO_BELT + CLIMBS + ACT2:
        lines += ["%d key %s down" % (frame, key), "%d key %s up" % (frame + frames, key)]
    return "\n".join(lines) + "\n"


def walks(rows):
    prefix = "forgemaw act 1 walks at "
    return [(frame, tuple(float(v) for v in text[len(prefix):].split()[:3]))
            for frame, topic, text in rows if topic == "stage" and text.startswith(prefix)]


def the_fan():
    return next(r for r in forgemaw.act1_zibex() if r[0] == forgemaw.kind("O Fun"))


def the_belt():
    """The belt across the landing, at yaw 16384."""
    return next(r for r in forgemaw.act1_zibex() if r[0] == forgemaw.kind("O CONV_BELT") and r[5] == forgemaw.QUARTER)


def rides(places, belt):
    """Pairs of consecutive walk lines both on the belt's band (turned a
    quarter: its length along x), with how far he went between them."""
    _, bx, by, bz = belt[:4]
    on = [abs(at[0] - bx) < BELT_HALF_LENGTH and abs(at[2] - bz) < BELT_HALF_WIDTH and abs(at[1] - by) < 1.0
          for _, at in places]
    return [(places[i][0], places[i + 1][1][0] - places[i][1][0], places[i + 1][1][2] - places[i][1][2])
            for i in range(len(places) - 1) if on[i] and on[i + 1]]


def check_cage(rows, places, after):
    """He rode the act's cage down from its place to its end, and act 2 was
    set up after; returns the frames of the door and of act 2's set-up."""
    cage = next(r for r in forgemaw.act1_zibex() if r[0] == forgemaw.kind("O Elevator1"))
    _, cx, cy, cz = cage[:4]
    door = first_frame(rows, "sound", "start %d " % DOOR_SOUND, after)
    check(door is not None, "the cage's door never shut on him")
    # Shut in, before it starts down, he stands on its floor's top, where
    # the cage is, not sunk into the floor's depth.
    inside = [(f, at) for f, at in places
              if f >= door and abs(at[0] - cx) < CAGE_HALF_X and abs(at[2] - cz) < CAGE_HALF_Z]
    check(inside and abs(inside[0][1][1] - cy) < 0.5, "Zibex does not stand on the cage's floor at %.2f: %s"
          % (cy, inside[:2]))
    riding = [(f, at) for f, at in inside if at[1] < cy - 1.0]
    check(len(riding) >= 3, "Zibex did not ride the cage at %s down: %s" % (cage[1:4], places[-6:]))
    steps = [a[1][1] - b[1][1] for a, b in zip(riding, riding[1:])]
    down = CAGE_SPEED * WALK_PASSES
    # It shuts, then starts down between two lines: every later second is a full one.
    full = [step for step in steps if abs(step - down) < 1.0]
    check(len(full) >= 3 and all(step < down + 1.0 for step in steps) and full == steps[-len(full):],
          "the cage took him down %s a second, not %.1f" % (steps, down))
    check(riding[-1][1][1] - down < CAGE_END + 1.0, "the cage stopped at %s, short of %.1f" % (riding[-1], CAGE_END))
    act2 = first_frame(rows, "stage", "forgemaw act 2 set up", door)
    check(act2 is not None and act2 > riding[-1][0], "act 2 was not set up after the ride (%s)" % act2)
    check(any(f >= act2 - 2 and topic == "load" and text == "FORGEMAW03" for f, topic, text in rows),
          "act 2's land pack was not loaded")
    return door, act2


def check_act2(rows, act2, run, result_shot=RESULT_SHOT):
    """In act 2 its cage set him down on the floor, he ran down it to the
    release trigger and the result screen showed by `result_shot`, the
    frame saved; returns the frames of the arrival and of the result."""
    arrival = first_frame(rows, "stage", "forgemaw cage arrives at ", act2)
    check(arrival is not None, "act 2's cage never arrived at the floor")
    prefix = "forgemaw act 2 walks at "
    down = [(f, tuple(float(v) for v in text[len(prefix):].split()[:3]))
            for f, topic, text in rows if topic == "stage" and text.startswith(prefix) and f > arrival]
    release = next(r for r in forgemaw.act2_zibex() if r[0] == forgemaw.kind("C RELEASE"))
    reached = [(f, at) for f, at in down if at[2] < release[3] + 60.0 and abs(at[1] - ACT2_FLOOR) < 0.5]
    check(reached, "Zibex never ran down act 2's floor to the release (z %.1f): %s" % (release[3], down[-4:]))
    result = first_frame(rows, "load", RESULT_PACK, arrival)
    check(result is not None and result < result_shot, "the result screen never loaded (%s)" % result)
    check_result_screen(run, result_shot, RESULT_BACK)
    return arrival, result


def check_fan(rows, places, run, landing_shot=LANDING_SHOT):
    """Up onto the landing, the fan heard and him held up in its column on
    two walk lines; the frame `landing_shot` shows the landing's floor.
    Returns the first line on the landing, the fan's sounds, the lines held
    up and the landing's lit pixels."""
    fan = the_fan()
    _, _, landing_y, _ = fan[:4]
    on_landing = [(f, at) for f, at in places if abs(at[1] - landing_y) < 1.0 and at[0] > fan[1] - 120.0]
    check(on_landing, "Zibex never came up onto the landing (floor %.1f): %s" % (landing_y, places[-6:]))
    heard = [f for f, topic, text in rows if topic == "sound" and text.startswith("start %d " % FAN_SOUND)]
    check(heard, "the fan was never heard")
    lifted = [(f, at) for f, at in places
              if (at[0] - fan[1]) ** 2 + (at[2] - fan[3]) ** 2 < COLUMN * COLUMN and at[1] - landing_y >= LIFTED]
    check(len(lifted) >= 2, "Zibex was not held up in the fan's column at %s: %s" % (fan[1:4], places[-6:]))
    check(heard[0] <= lifted[0][0], "he rose before the fan was heard: %s, %s" % (heard[:2], lifted[:2]))
    _, _, picture = read_png(run / ("frame-%06d.png" % landing_shot))
    lit = sum(1 for row in picture for p in row if sum(p) > 60)
    check(lit > 20000, "the landing is not seen at frame %d (%d lit pixels)" % (landing_shot, lit))
    return on_landing[0], heard, lifted, lit


def check_ride(rows, places, run, ride_shot=RIDE_SHOT):
    """Two walk lines a second apart on the belt's band, its carry between
    them; the belt heard; the frame `ride_shot` (unless None) shows its band
    and rails."""
    belt = the_belt()
    ridden = rides(places, belt)
    check(ridden, "Zibex never stood on the belt at %s for a second: %s" % (belt[1:4], places[-6:]))
    frame, dx, dz = ridden[0]
    carried = BELT_CARRY * WALK_PASSES
    check(abs(dx - carried) < 3.0 and abs(dz) < 1.0,
          "from frame %d the belt moved him (%.2f, %.2f) in a second, not (%.2f, 0)" % (frame, dx, dz, carried))
    check(first_frame(rows, "sound", "start %d " % BELT_SOUND) is not None, "the belt was never heard")
    if ride_shot is None:
        return frame, dx, None, None
    _, _, picture = read_png(run / ("frame-%06d.png" % ride_shot))
    band = sum(1 for row in picture for p in row if near(p, BAND_COLOUR, 6))
    rails = sum(1 for row in picture for p in row if near(p, RAIL_COLOUR, 24))
    check(band >= BAND_PIXELS and rails >= RAIL_PIXELS,
          "the belt is not seen at frame %d (band %d px, rails %d px)" % (ride_shot, band, rails))
    return frame, dx, band, rails


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    (run / "input.txt").write_text(script_text())
    run_program(program, run, FRAMES, [LANDING_SHOT, RIDE_SHOT, RESULT_SHOT], run / "input.txt", timeout=600)
    rows = read_trace(run)
    start = check_stage_started(rows, CONFIRM, "10-1", PACKS, KINDS)
    kinds = check_every_kind_spawned(rows, "1001Z", start)
    check(first_frame(rows, "stage", "forgemaw act 1 set up: music %d" % MUSIC, start) is not None,
          "act 1 was not set up with music %d" % MUSIC)
    places = walks(rows)
    gate = forgemaw.GATE_PLACES["G"]
    check(any(at[2] < gate[2] for _, at in places), "Zibex never got past gate G: %s" % places[:8])
    on_landing, heard, lifted, lit = check_fan(rows, places, run)
    ride = check_ride(rows, places, run)
    door, act2 = check_cage(rows, places, START + 1283)
    arrival, result = check_act2(rows, act2, run)
    kinds += check_every_kind_spawned(rows, "1002Z", act2)
    print("forgemaw fan: stage at %d, on the landing at %d %s, fan heard at %d, held up at %s, %d lit px; "
          "on the belt from %d, carried %.2f along x in a second, band %d px, rails %d px; "
          "%d kinds of two set files spawned; "
          "the cage shut at %d, act 2 at %d, down on its floor at %d, result at %d"
          % ((start, on_landing[0], on_landing[1], heard[0], lifted[:3], lit) + ride
             + (kinds, door, act2, arrival, result)))


if __name__ == "__main__":
    main(test)
