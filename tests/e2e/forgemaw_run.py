#!/usr/bin/env python3
"""Boots the program on the data kit and plays the factory's hall.

The stage select's act 0 of the factory (entry 30) with Zibex: held forward
and turned right a little at the start, he runs down the hall from the
robot's drop, through the double gate across it (its leaves slide apart for
him), past the revolving door at the hall's edge and the shutter beside it;
turned right again at the hall's end, he heads east down the low road
through gate A, which opens for him. Turned right at the road's end he runs
up the ramp, and left at its head onto the floor beside it, where he stops
on switch 2: he steps up onto its plate and presses it. The cage comes down
from the upper floor to him; he runs into it, it shuts on him and carries
him up to the upper floor, where he runs out of it and along that floor.

Passes when the trace shows the stage 10-0 start with the act's land pack
and the object pack, its set-up with music 42 and the track started, a
spawn of the double gate, the revolving door, the shutter, the drums and
gate A, a drum's burst (sound 290) as he runs into their row, Zibex's
place (the stage's "walks at" lines) beyond the double gate's plane and on
down the hall; and when the saved frames show the hall's land (not black)
at the start, the hall's lamps ahead of him (the standing lamp's head and
the side lamp), the burst drum's parts and scraps flying up over the row,
and the double gate's leaves and the revolving door in their stand-ins'
colours as he passes. On: Zibex beyond gate A on the low road, then on
switch 2's plate within its button's reach (the switch's sound 13), the
cage arriving at the floor after the press and at the upper floor with him
on it, and Zibex on along the upper floor; frames show him on the switch's red plate and the cage's floor and
bars as it carries him up.

From the cage's top the stick (recorded, camera-relative, in
forgemaw_way_down.txt) runs him north along the upper floor, east at its
end and back south down the ramp through gates B and C, east at the
corner onto switch 0 (its sound 13 again), which opens gate D, through D,
E and F onto the sinking lift, which takes him down its shaft (sound 294)
to the low floor, and east into the scene changer, which sends him on to
act 1: Zibex's places beyond each gate's plane in turn, on the low floor
after the lift, and act 1 set up with music 43 after that, its land pack
loaded and gate G spawned; frames show him on the lift going down and
act 1's start. Act 1 begins with the camera by him, as when the act is the
stage's first, and he plays it as its own run does (forgemaw_fan_run.py):
up the first climb onto the landing, where the fan (sound 289) holds him
up; onto the belt (288), which carries him; up the other climbs into the
cage, which takes him down to act 2; there the capsule machine and the
gun let out their capsules (sounds 282 and 26) and one bursts (25), and he
runs down the floor to the release trigger and the result screen, each
checked as that run checks it, with the frames on the landing, on the
belt and of the result.

Usage: forgemaw_run.py PROGRAM WORK_FOLDER
"""
import math
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, check_stage_started, choose_stage_select_entry,
                          first_frame, fresh_kit_run, main, modes, near, read_png, read_trace, run_program)

sys.path.insert(0, str(DATAKIT.parent))
import forgemaw  # noqa: E402
import forgemaw_fan_run  # noqa: E402

ENTRY = 30
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 10
HOLD = CONFIRM + 150
# The camera starts looking across the hall: a short turn right sets him
# running down it.
TURN = (HOLD, HOLD + 35)
# At the hall's end the road turns east, down through gate A; right at
# the road's end up the ramp, left at its head onto the floor beside it,
# where he lets go on switch 2.
EAST_TURN = (1420, 1450)
RAMP_TURN = (1515, 1555)
FLOOR_TURN = (1605, 1672)
ON_SWITCH = 1760
# Once the cage is down he runs to it, a little to the left and back, and
# lets go so that he comes to rest on its floor.
TO_CAGE = (2050, 2139)
CAGE_AIM, CAGE_TRIM = (2090, 2097), (2120, 2122)
# At the top the stick takes over: the recorded stick of the way down,
# a line "frame x y" each time it moves (32767 the middle).
WAY_DOWN = Path(__file__).with_name("forgemaw_way_down.txt")
# Act 1 starts with the camera by him, as when the act is the stage's
# first: the keys (key, first frame, frames held) of the act's own run
# (forgemaw_fan_run.py) from its start, re-timed for this one: down through
# gate G, up the first climb onto the landing, let go over the fan; down
# the landing and a jump onto the belt; up the second and the last climb
# into the cage, which takes him down to act 2; down its floor past the
# capsule machines to the release trigger.
ACT1_KEYS = (("Right", 3552, 26), ("Up", 3552, 377), ("Right", 3628, 55), ("Right", 3756, 14), ("Left", 3831, 4),
             ("Right", 3848, 4), ("Left", 4049, 54), ("Up", 4058, 56), ("X", 4106, 2), ("Left", 4179, 72),
             ("Up", 4179, 405), ("Right", 4427, 5), ("Right", 4584, 20), ("Up", 4604, 18), ("Right", 4622, 20),
             ("Up", 4642, 192), ("Right", 4731, 2), ("Left", 4774, 4), ("Up", 4837, 109), ("Right", 4875, 14),
             ("Left", 4906, 11), ("Down", 5441, 250), ("Right", 5441, 12))
LANDING_SHOT, RESULT_SHOT = 3908, 5674
# Act 2's capsules: out of the machine, out of the gun, one bursting.
CAPSULE_SOUNDS = (282, 26, 25)
FRAMES = 5684
SWITCH_SHOT, RIDE_SHOT = 1720, 2300
# The way down: the gates he passes in turn, each with the way he passes
# it (the axis and sign he runs along); the sinking lift's sound and the
# low floor's height; act 1's music and land pack.
WAY_GATES = (("B", 2, -1), ("C", 2, -1), ("D", 0, 1), ("E", 0, 1), ("F", 0, 1))
LIFT_SOUND, LOW_FLOOR_Y = 294, -804.1
ACT1_MUSIC, ACT1_PACK = 43, "FORGEMAW02"
# The lift's stand-in colour (stages/forgemaw/elevators.cpp), as drawn unlit.
LIFT_COLOUR, LIFT_PIXELS = (0x60, 0x70, 0x80), 2000
LIFT_SHOT, ACT1_SHOT = 3200, 3470
SWITCH_SOUND, SWITCH_ID = 13, 2.0
# He presses the switch within 7 of its axis; he stands 1 over the floor on
# its plate. The cage's floor reaches 16 and 18 from its middle.
BUTTON_REACH, PLATE_TOP = 7.0, 1.0
CAGE_HALF = (16.0, 18.0)
# The stand-ins' colours (objects/common/common_object_models.cpp,
# stages/forgemaw/elevators.cpp): the switch's plate, the cage's floor and
# bars.
SWITCH_COLOUR = (0xE0, 0x20, 0x20)
CAGE_FLOOR_COLOUR, CAGE_BAR_COLOUR = (0x5A, 0x5A, 0x48), (0xB0, 0x90, 0x20)
SWITCH_PIXELS, CAGE_FLOOR_PIXELS, CAGE_BAR_PIXELS = 1500, 10000, 5000
START_SHOT, GATE_SHOT = 1100, 1250
# The frame after he runs into the drums' row: the burst drum's parts fly
# up over the standing ones.
DRUM_SHOT = 1200
# Before that, the lamps at the hall's sides are in view ahead of him.
LIGHTS_SHOT = 1180
MUSIC = 42
PACKS = ("FORGEMAW01", forgemaw.OBJECT_PACK)
KINDS = ("O DOUBLE_GATE", "O ROTDOOR", "O SHUTTER", "O GATE_A", "O DRUM")
DRUM_SOUND = 290
# The stand-ins' colours (stages/forgemaw/gates.cpp), as drawn unlit.
DOUBLE_GATE_COLOUR, ROTDOOR_COLOUR = (0x40, 0x60, 0x7A), (0x9A, 0x7A, 0x4A)
DOUBLE_GATE_PIXELS, ROTDOOR_PIXELS = 2000, 300
# The drum's two bands (stages/forgemaw/drums.cpp); the standing drums'
# tops lie below the frame's top 110 rows, where only flying parts show.
DRUM_COLOURS = ((0xA0, 0x30, 0x20), (0xB8, 0x40, 0x30))
FLYING_ROWS, FLYING_PIXELS = 110, 1000
# The standing lamp's head and the side lamp (stages/forgemaw/lights.cpp),
# as drawn in the hall's light, and how much of each shows from there.
LAMP_HEAD, SIDE_LAMP = ((216, 217, 175), 100), ((208, 142, 36), 15)


def script_text():
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    lines += ["%d key Up down" % HOLD, "%d key Up up" % ON_SWITCH]
    for key, (start, end) in (("Right", TURN), ("Right", EAST_TURN), ("Right", RAMP_TURN), ("Left", FLOOR_TURN),
                              ("Up", TO_CAGE), ("Left", CAGE_AIM), ("Right", CAGE_TRIM)):
        lines += ["%d key %s down" % (start, key), "%d key %s up" % (end, key)]
    for line in WAY_DOWN.read_text().split("\n"):
        if line:
            frame, x, y = line.split()
            lines += ["%s pad 0 axis x %s" % (frame, x), "%s pad 0 axis y %s" % (frame, y)]
    for key, start, frames in ACT1_KEYS:
        lines += ["%d key %s down" % (start, key), "%d key %s up" % (start + frames, key)]
    lines.sort(key=lambda e: int(e.split()[0]) if e[0].isdigit() else -1)
    return "\n".join(lines) + "\n"


def walks(rows, act=0):
    """(frame, (x, y, z)) of every "forgemaw act N walks at x y z" line."""
    prefix = "forgemaw act %d walks at " % act
    return [(frame, tuple(float(v) for v in text[len(prefix):].split()[:3]))
            for frame, topic, text in rows if topic == "stage" and text.startswith(prefix)]


def hall_floor(z):
    """The height of the hall's road (the act's second) at z."""
    _, a, b, _ = forgemaw.road(0, 1)
    return a[1] + (b[1] - a[1]) * (z - a[2]) / (b[2] - a[2])


def the_double_gate():
    return next(r for r in forgemaw.act0_zibex() if r[0] == forgemaw.kind("O DOUBLE_GATE"))


def the_switch_and_cage():
    """Switch 2's record and the cage's, as the act's set file has them."""
    records = forgemaw.act0_zibex()
    switch = next(r for r in records if r[0] == forgemaw.kind("O SWITCH") and r[8] == SWITCH_ID)
    cage = next(r for r in records if r[0] == forgemaw.kind("O Elevator1"))
    return switch, cage


def check_gate_a_to_the_cage(rows, places):
    """Through gate A, onto switch 2, and up with the cage."""
    _, gx, gy, gz = forgemaw.record("O GATE_A", *forgemaw.GATE_PLACES["A"])[:4]
    # Past the gate's plane, still down at the ramp's foot.
    through = [(frame, at) for frame, at in places
               if at[0] > gx + 20.0 and abs(at[2] - gz) < 200.0 and at[1] < gy + 40.0]
    check(through, "Zibex never got through gate A (x %.1f): %s" % (gx, places[-8:]))
    switch, cage = the_switch_and_cage()
    sx, sy, sz = switch[1:4]
    on = [(frame, at) for frame, at in places
          if math.hypot(at[0] - sx, at[2] - sz) < BUTTON_REACH and at[1] > sy + PLATE_TOP / 2]
    check(on, "Zibex never stood on switch 2's plate at (%.1f, %.1f, %.1f): %s" % (sx, sy, sz, places[-8:]))
    pressed = first_frame(rows, "sound", "start %d " % SWITCH_SOUND, through[0][0])
    check(pressed is not None and pressed <= on[-1][0], "switch 2 was not pressed while he stood on it: %s" % pressed)
    down = first_frame(rows, "stage", "forgemaw cage arrives at %.1f" % sy, pressed)
    check(down is not None, "the cage never came down to the floor after the press at %d" % pressed)
    up = first_frame(rows, "stage", "forgemaw cage arrives at %.1f" % cage[2], down)
    check(up is not None, "the cage never went back up after it came down at %d" % down)
    riding = [at for frame, at in places if frame > up]
    check(riding and abs(riding[0][1] - cage[2]) < 2.0 and abs(riding[0][0] - cage[1]) < CAGE_HALF[0]
          and abs(riding[0][2] - cage[3]) < CAGE_HALF[1], "Zibex did not come up with the cage: %s" % riding[:1])
    # Out of it along the upper floor, half its length from the cage.
    _, (ux, uy, uz), (_, _, uz_end), width = forgemaw.road(0, forgemaw.UPPER_FLOOR)
    out = [at for at in riding if abs(at[1] - uy) < 2.0 and abs(at[0] - ux) < width / 2
           and abs(at[2] - uz) > abs(uz_end - uz) / 2]
    check(out, "Zibex did not run out of the cage along the upper floor: %s" % riding[-3:])
    return pressed, down, up


def the_lift():
    return next(r for r in forgemaw.act0_zibex() if r[0] == forgemaw.kind("O Elevator2"))


def check_way_down(rows, places, up):
    """From the cage's top through gates B-F and switch 0, down with the
    sinking lift and into the scene changer: returns the frames he passed
    gate F and the lift's sound, and act 1's set-up."""
    after = up
    passed = {}
    for letter, axis, sign in WAY_GATES:
        g = forgemaw.GATE_PLACES[letter]
        across = 2 - axis
        beyond = [frame for frame, at in places if frame > after and sign * (at[axis] - g[axis]) > 20.0
                  and abs(at[across] - g[across]) < 60.0 and abs(at[1] - g[1]) < 40.0]
        check(beyond, "Zibex never got through gate %s at %s after frame %d: %s"
              % (letter, g, after, [p for p in places if p[0] > after][:6]))
        passed[letter] = after = beyond[0]
    # Switch 0 pressed on the way to gate D, which it opens.
    pressed = first_frame(rows, "sound", "start %d " % SWITCH_SOUND, passed["C"])
    check(pressed is not None and pressed < passed["D"], "switch 0 was not pressed before gate D: %s" % pressed)
    # The lift at the way's end goes down as he steps on it, past gate F.
    sinks = first_frame(rows, "sound", "start %d " % LIFT_SOUND, passed["E"])
    check(sinks is not None and sinks <= passed["F"], "the sinking lift did not go down as he came past gate F "
          "(%d): %s" % (passed["F"], sinks))
    lift = the_lift()
    # On its floor part of the way down, then on the low floor.
    riding = [(frame, at) for frame, at in places if frame > sinks and math.hypot(at[0] - lift[1], at[2] - lift[3]) < 40.0
              and LOW_FLOOR_Y + 2.0 < at[1] < lift[2] - 2.0]
    check(riding, "Zibex was not on the lift on its way down: %s" % [p for p in places if p[0] > sinks][:5])
    low = [frame for frame, at in places if frame > sinks and abs(at[1] - LOW_FLOOR_Y) < 2.0]
    check(low, "Zibex never reached the low floor after the lift went down at %d" % sinks)
    act1 = first_frame(rows, "stage", "forgemaw act 1 set up: music %d" % ACT1_MUSIC, low[0])
    check(act1 is not None, "the scene changer did not send him on to act 1 after %d" % low[0])
    check(first_frame(rows, "music", "track %d " % ACT1_MUSIC, act1 - 2) is not None,
          "music %d did not start with act 1" % ACT1_MUSIC)
    check(first_frame(rows, "load", ACT1_PACK, act1 - 2) is not None, "act 1 did not load %s" % ACT1_PACK)
    check(first_frame(rows, "spawn", "O GATE_G", act1) is not None, "act 1 did not spawn gate G")
    return passed["F"], pressed, sinks, riding[0][0], act1


def check_act1_to_the_result(rows, run):
    """Act 1 as its own run plays it: the fan, the belt, the cage down to
    act 2; there the capsules come from the machine and the gun and one
    bursts, and he runs down to the release trigger and the result."""
    places = walks(rows, 1)
    landing, heard, lifted, lit = forgemaw_fan_run.check_fan(rows, places, run, LANDING_SHOT)
    # The belt's band, drawn over its grey deck from a stage select start,
    # shows the clear colour through it here: its picture is that run's.
    ride = forgemaw_fan_run.check_ride(rows, places, run, None)
    door, act2 = forgemaw_fan_run.check_cage(rows, places, ride[0])
    capsules = [first_frame(rows, "sound", "start %d " % sound, act2) for sound in CAPSULE_SOUNDS]
    check(None not in capsules, "act 2's capsules were not all heard (machine, gun, burst): %s" % capsules)
    arrival, result = forgemaw_fan_run.check_act2(rows, act2, run, RESULT_SHOT)
    return (landing[0], heard[0], lifted[0][0], ride[0], door, act2) + tuple(capsules) + (arrival, result)


def count_near(path, colour, tolerance=24):
    _, _, picture = read_png(path)
    return sum(1 for row in picture for p in row if near(p, colour, tolerance))


def flying_drum_pixels(path):
    _, _, picture = read_png(path)
    return sum(1 for row in picture[:FLYING_ROWS] for p in row if any(near(p, c, 30) for c in DRUM_COLOURS))


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    (run / "input.txt").write_text(script_text())
    run_program(program, run, FRAMES, [START_SHOT, LIGHTS_SHOT, DRUM_SHOT, GATE_SHOT, SWITCH_SHOT, RIDE_SHOT, LIFT_SHOT,
                                       ACT1_SHOT, LANDING_SHOT, RESULT_SHOT],
                run / "input.txt", timeout=600)
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > CONFIRM,
          "no stage started after the choice: %s" % modes(rows))
    start = check_stage_started(rows, CONFIRM, "10-0", PACKS, KINDS)
    check(first_frame(rows, "stage", "forgemaw act 0 set up: music %d" % MUSIC, start) is not None,
          "act 0 was not set up with music %d" % MUSIC)
    check(first_frame(rows, "music", "track %d " % MUSIC, start - 2) is not None,
          "music %d did not start with the act" % MUSIC)
    # The drums' row lies before the double gate: he bursts one on his way.
    burst = first_frame(rows, "sound", "start %d " % DRUM_SOUND, start)
    check(burst is not None and burst < DRUM_SHOT, "no drum burst before frame %d: %s" % (DRUM_SHOT, burst))
    # Down the hall (toward -z) past the double gate's plane, on its floor.
    gate_z = the_double_gate()[3]
    places = walks(rows)
    beyond = [(frame, at) for frame, at in places if at[2] < gate_z - 200.0]
    check(beyond, "Zibex never got 200 past the double gate (z %.1f): %s" % (gate_z, places[-5:]))
    frame, at = beyond[0]
    check(abs(at[1] - hall_floor(at[2])) < 5.0, "frame %d: Zibex is not on the hall's floor past the gate: %s"
          % (frame, at))
    # The hall's land at the start, the gate's leaves and the door as he passes.
    _, _, first = read_png(run / ("frame-%06d.png" % START_SHOT))
    lit = sum(1 for row in first[240:] for p in row if sum(p) > 60)
    check(lit > 20000, "the hall's floor is not seen at frame %d (%d lit pixels)" % (START_SHOT, lit))
    leaves = count_near(run / ("frame-%06d.png" % GATE_SHOT), DOUBLE_GATE_COLOUR)
    door = count_near(run / ("frame-%06d.png" % GATE_SHOT), ROTDOOR_COLOUR)
    check(leaves >= DOUBLE_GATE_PIXELS, "the double gate's leaves are not seen at frame %d (%d)" % (GATE_SHOT, leaves))
    for colour, least in (LAMP_HEAD, SIDE_LAMP):
        seen = count_near(run / ("frame-%06d.png" % LIGHTS_SHOT), colour, 20)
        check(seen >= least, "the lamp of colour %s is not seen at frame %d (%d)" % (colour, LIGHTS_SHOT, seen))
    flying = flying_drum_pixels(run / ("frame-%06d.png" % DRUM_SHOT))
    check(flying >= FLYING_PIXELS, "no drum parts over the row at frame %d (%d)" % (DRUM_SHOT, flying))
    check(door >= ROTDOOR_PIXELS, "the revolving door is not seen at frame %d (%d)" % (GATE_SHOT, door))
    pressed, down, up = check_gate_a_to_the_cage(rows, places)
    plate = count_near(run / ("frame-%06d.png" % SWITCH_SHOT), SWITCH_COLOUR, 12)
    check(plate >= SWITCH_PIXELS, "the switch's plate is not seen under him at frame %d (%d)" % (SWITCH_SHOT, plate))
    cage_floor = count_near(run / ("frame-%06d.png" % RIDE_SHOT), CAGE_FLOOR_COLOUR, 12)
    bars = count_near(run / ("frame-%06d.png" % RIDE_SHOT), CAGE_BAR_COLOUR, 12)
    check(cage_floor >= CAGE_FLOOR_PIXELS and bars >= CAGE_BAR_PIXELS,
          "the cage is not seen carrying him up at frame %d (floor %d, bars %d)" % (RIDE_SHOT, cage_floor, bars))
    past_f, switch0, sinks, riding, act1 = check_way_down(rows, places, up)
    lift = count_near(run / ("frame-%06d.png" % LIFT_SHOT), LIFT_COLOUR, 12)
    check(lift >= LIFT_PIXELS, "the lift is not seen taking him down at frame %d (%d)" % (LIFT_SHOT, lift))
    _, _, act1_frame = read_png(run / ("frame-%06d.png" % ACT1_SHOT))
    act1_lit = sum(1 for row in act1_frame[240:] for p in row if sum(p) > 60)
    check(act1_lit > 20000, "act 1's land is not seen at frame %d (%d lit pixels)" % (ACT1_SHOT, act1_lit))
    act1_on = check_act1_to_the_result(rows, run)
    print("forgemaw: stage at %d, drum burst at %d (%d px flying), past the double gate at %d %s, leaves %d px, "
          "door %d px; switch 2 pressed at %d (plate %d px), the cage down at %d and up at %d (floor %d px, bars %d px); "
          "switch 0 pressed at %d, past gate F at %d, the lift down from %d with him on it at %d (%d px), act 1 at %d; "
          "on the landing at %d, the fan heard at %d and holding him up at %d, on the belt at %d, the cage shut at %d, "
          "act 2 at %d, capsules from the machine at %d and the gun at %d, one burst at %d, down the floor from %d, "
          "result at %d"
          % ((start, burst, flying, frame, at, leaves, door, pressed, plate, down, up, cage_floor, bars, switch0, past_f,
              sinks, riding, lift, act1) + act1_on))


if __name__ == "__main__":
    main(test)
