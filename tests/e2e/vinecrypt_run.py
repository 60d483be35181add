#!/usr/bin/env python3
"""Boots the program on the data kit and plays the jungle ruin through.

The stage select's act 0 of the ruin (entry 19) with Zibex: forward along
act 0's road, round its bend and past the giant snake's pool (the snake
swims once player 0 is within 800 of it), the water snake, the blue
switches, the side door and the three-switch door to the spot that leads on
to act 1; forward along act 1's road past the light puzzle's mirrors, torch,
pillar and light cone to its exit spot; forward along act 2's floor to the
clear marker and the result screen, all in one stage mode.

A second run starts act 1 from the stage select's entry 20 with Brakklod
(the character's button pressed four times, back from Zibex): he hears the
act's last track (65) and his hunt's carriers, the spiked orbs and the
buried pieces of his own set file, come. His floor of the hunt lies in the
dark room, whose black fog closes in when he comes. Then he rides the act's rides: the
camera turned with the right trigger, he crosses the floor of the hunt and
goes up the road north into the slide's box; the slide carries him down its
chute and drops him onto the floor below, where he walks into the carried
ride, which takes him up to the long floor and throws him off; the boulder
there chases him, and rolls past when he stops.

Passes when the trace shows each act's land pack and music (63, 64, 65) in
turn, the act-1 sky pack "BG_RUIN" loaded after act 1 began, each exit left
within its spot's reach, act 0's first path camera taking the camera on the
road, the snake swimming with player 0 within 800 of it before act 0 was
left, a spawn of every kind each act's set file places, and the result
screen after act 2 began; when saved frames of act 0 (the snake swimming in
its pool, seen from the kit's still camera by its stretch of road),
act 1, act 2's floor and the result screen are not black, act 1's differs
from act 0's and the result from act 2's; and when Brakklod's run shows him
coming into the dark room and its fog closing in to 685 in black (a frame
there shows the floor dark), the
slide taking him in its box, dropping him, the carried ride taking and
throwing him and the boulder chasing, in that order, with frames of the
slide, the carried ride and the boulder rolling by (its colour on the
screen).

Usage: vinecrypt_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, choose_stage_select_entry, colour_counts, first_frame,
                          fresh_kit_run, main, modes, near, pixels_near, press, read_png, read_trace, run_program,
                          stage_select_road)

sys.path.insert(0, str(DATAKIT.parent))
import vinecrypt  # noqa: E402

ACT0_ENTRY = 19
RUN = (1000, 2300)
FRAMES = 2500
RUN_TIMEOUT = 900
MUSIC = {0: 63, 1: 64, 2: 65}
RESULT_PACK = "SCORE_"
EXIT_SPOTS = {0: ((6111.0, -2445.0, 1333.0), 40.0 + 20.0), 1: ((6441.0, -2421.0, 1162.0), 50.0)}
# The snake swims once player 0 is within 800 of it.
SNAKE_CENTRE, SNAKE_WAKE = (5207.0, -2557.0, 1197.0), 800.0
# Brakklod's entry: the stage select's character button (A steps back
# through Zibex, Q-702, Ryn, Gub to Brakklod) before the choice.
ACT1_ENTRY, BRAKKLOD_STEPS, BRAKKLOD_FRAMES = 20, 4, 1950
HUNT_CARRIERS = {"E UNI C", "O EME P"}
# Frames to look at, as offsets from the first frame of each act (the
# snake's from the pass it began to swim).
SNAKE_AFTER, ACT1_AFTER, ACT2_AFTER, RESULT_AFTER = 40, 10, 40, 200
# Brakklod's way to the rides: from frame 960, the right trigger (pad button
# 7) turns the camera round for 25 frames, so that forward runs him up the
# floor's diagonal to the foot of the road north (100 frames); 14 frames
# more turn it to look north, and forward takes him up the road into the
# slide's box and, after the slide, into the carried ride; he stops on the
# long floor, where the boulder comes rolling.
RIDE_WAY = (("trigger", 25), ("forward", 100), ("trigger", 14), ("forward", 610))
SLIDE_BOX = ((270.0, 480.0), (1660.0, 1725.0), 140.0)
RIDES = ("slide takes the player", "slide drops the player", "carried ride takes the player",
         "boulder chases the player", "carried ride throws the player")
# Frames of the rides: after the slide takes him, after the carried ride
# does, and after it throws him (the boulder rolling by); the boulder's
# stand-in colour.
SLIDE_AFTER, CARRY_AFTER, BOULDER_AFTER = 60, 10, 150
BOULDER_COLOUR = (0x7A, 0x6A, 0x58)
# The snake's stand-in greens (0x3C7A32, 0x4E8A3A, 0x6A9A40), lit and in the
# act's grey fog, stay green: green well above red and blue. Nothing else in
# the pool's view is. Its frame shows a good stretch of it.
SNAKE_GREEN_LEAD, SNAKE_PIXELS = 25, 5000
# The dark room (206, 116, 621): Brakklod's floor of the hunt lies in it. Its
# fog is black and reaches 410 + 2.5 x 110 = 685 at darkness -110; the floor
# beyond that reach is drawn dark. A frame after he came in shows the floor
# (below the horizon, right of the counters) dark but drawn.
DARK_FOG = "vinecrypt dark room fog far 685.000000 colour FF000000"
DARK_AFTER, DARK_FLOOR_ROWS, DARK_FLOOR_BRIGHTEST = 150, range(300, 420), 64


def script_text(entry, run):
    lines = []
    confirm = STAGE_SELECT_READY + 4 * entry + 10
    choose_stage_select_entry(lines, entry, confirm)
    lines += ["%d key Up down" % run[0], "%d key Up up" % run[1]]
    return "\n".join(lines) + "\n", confirm


def brakklod_text(entry):
    lines = []
    stage_select_road(lines)
    for i in range(entry):
        press(lines, STAGE_SELECT_READY + 4 * i, "Down")
    at = STAGE_SELECT_READY + 4 * entry + 4
    for i in range(BRAKKLOD_STEPS):
        press(lines, at + 4 * i, "A")
    press(lines, at + 4 * BRAKKLOD_STEPS + 6, "X")
    frame = 960
    for what, frames in RIDE_WAY:
        if what == "trigger":
            lines += ["%d pad 0 button 7 down" % frame, "%d pad 0 button 7 up" % (frame + frames)]
        else:
            lines += ["%d key Up down" % frame, "%d key Up up" % (frame + frames)]
        frame += frames + 10
    return "\n".join(lines) + "\n"


def land_start(rows, act, after):
    pack = list(vinecrypt.LAND_PACKS)[act]
    loaded = [frame for frame, topic, text in rows if topic == "load" and text == pack and frame >= after]
    check(loaded, "act %d's land pack %s was never loaded after frame %d" % (act, pack, after))
    return loaded[0]


def spawned_kinds(rows, start, end):
    return {text for frame, topic, text in rows if topic == "spawn" and start <= frame < end}


def placed_kinds(records):
    return {vinecrypt.KINDS[r[0]].rstrip() for r in records}


def exits(rows):
    """(frame, act, (x, y, z)) of every act the level task left."""
    out = []
    for frame, topic, text in rows:
        if topic == "stage" and text.startswith("vinecrypt leaves act "):
            act, _, x, y, z = text[len("vinecrypt leaves act "):].split()[:5]
            out.append((frame, int(act), (float(x), float(y), float(z))))
    return out


def brightness(picture, rows=range(480)):
    pixels = [p for y in rows for p in picture[y]]
    return sum(sum(p) for p in pixels) / (3.0 * len(pixels))


def difference(a, b):
    """The share of the pixels that differ between two frames."""
    pixels = [(p, q) for ra, rb in zip(a, b) for p, q in zip(ra, rb)]
    return sum(1 for p, q in pixels if not near(p, q, 24)) / len(pixels)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    # A first run without pictures finds when each act begins; the second
    # saves the frames at those times (the fixed clock plays them the same).
    _, run = fresh_kit_run(work / "find")
    text, confirm = script_text(ACT0_ENTRY, RUN)
    (run / "input.txt").write_text(text)
    run_program(program, run, FRAMES, [], run / "input.txt", timeout=RUN_TIMEOUT)
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > confirm,
          "no stage started after the choice: %s" % modes(rows))
    stage = entered["StoryStage"]
    check([name for frame, name in modes(rows) if frame > stage] == [],
          "the game mode changed during the stage: %s" % modes(rows))
    act0 = land_start(rows, 0, stage)
    act1 = land_start(rows, 1, act0)
    act2 = land_start(rows, 2, act1)
    left = exits(rows)
    check([act for _, act, _ in left] == [0, 1], "the acts left were %s, not 0 then 1" % left)
    for _, act, at in left:
        spot, reach = EXIT_SPOTS[act]
        distance = sum((a - b) ** 2 for a, b in zip(at, spot)) ** 0.5
        check(distance < reach, "act %d was left %.1f from its spot %s" % (act, distance, spot))
    for act, begun in ((0, act0), (1, act1), (2, act2)):
        music = first_frame(rows, "music", "track %d " % MUSIC[act], begun)
        check(music is not None, "act %d's music %d did not start after frame %d" % (act, MUSIC[act], begun))
    # The first camera path (86 points) lies along the road's first stretch.
    camera = first_frame(rows, "camera", "spline 86 points from ", act0)
    check(camera is not None and camera < act1, "act 0's path camera never took the camera on the road")
    sky = first_frame(rows, "load", vinecrypt.SKY_PACK, act1)
    check(sky is not None and sky < act2, "act 1's sky %s was not loaded in act 1" % vinecrypt.SKY_PACK)
    cleared = first_frame(rows, "load", RESULT_PACK, act2)
    check(cleared is not None, "the result screen's %s was not loaded after act 2 began" % RESULT_PACK)
    for act, (start, end), records in ((0, (act0, act1), vinecrypt.act0_records()),
                                        (1, (act1, act2), vinecrypt.act1_records()),
                                        (2, (act2, cleared), vinecrypt.act2_records())):
        missing = placed_kinds(records) - spawned_kinds(rows, start, end)
        check(not missing, "act %d's set file places kinds that never spawned: %s" % (act, sorted(missing)))

    # The snake: it swims with player 0 within its reach, before act 0 is left.
    swims = [(frame, text) for frame, topic, text in rows if topic == "stage" and text.startswith("giant snake swims")]
    check(swims and act0 < swims[0][0] < left[0][0], "the giant snake did not swim in act 0 before it was left")
    at = tuple(float(v) for v in swims[0][1].split()[-3:])
    reach = sum((a - b) ** 2 for a, b in zip(at, SNAKE_CENTRE)) ** 0.5
    check(reach < SNAKE_WAKE, "the snake swam with player 0 %.1f from it" % reach)

    shots = [swims[0][0] + SNAKE_AFTER, act1 + ACT1_AFTER, act2 + ACT2_AFTER, cleared + RESULT_AFTER]
    _, run2 = fresh_kit_run(work / "frames")
    (run2 / "input.txt").write_text(text)
    run_program(program, run2, shots[-1] + 5, shots, run2 / "input.txt", timeout=RUN_TIMEOUT)
    rows2 = read_trace(run2)
    check(land_start(rows2, 1, stage) == act1, "the second run did not play the same")
    pictures = {shot: read_png(run2 / ("frame-%06d.png" % shot))[2] for shot in shots}
    # Act 1's short road lies on the line act 2 goes on along: their frames
    # look alike; act 0's and the result differ from them.
    for before, after in ((shots[0], shots[1]), (shots[2], shots[3])):
        changed = difference(pictures[before], pictures[after])
        check(changed > 0.2, "frame %d differs from frame %d in only %.2f of the screen" % (after, before, changed))
    for shot in shots:
        check(brightness(pictures[shot]) > 5, "frame %d is black" % shot)
    snake = sum(1 for row in pictures[shots[0]] for p in row
                if p[1] > p[0] + SNAKE_GREEN_LEAD and p[1] > p[2] + SNAKE_GREEN_LEAD)
    check(snake > SNAKE_PIXELS, "frame %d shows %d pixels of the snake" % (shots[0], snake))
    rides = brakklod_rides(program, work)
    print("PASS: the ruin played through: act 0 from frame %d, act 1 at %d, act 2 at %d, its clear at %d; frames %s; "
          "the snake swam at frame %d, player 0 %.1f from it; Brakklod's act 1 from frame %d, his rides at %s"
          % (act0, act1, act2, cleared, shots, swims[0][0], reach, rides[0], rides[1]))


def ride_lines(rows):
    """{what: (frame, (x, y, z))} of the first trace line of each ride event."""
    out = {}
    for frame, topic, text in rows:
        for what in RIDES:
            if topic == "stage" and text.startswith("vinecrypt " + what + " at ") and what not in out:
                out[what] = (frame, tuple(float(v) for v in text.split()[-3:]))
    return out


def brakklod_rides(program, work):
    """Brakklod's act 1: his track, his hunt's carriers, then the rides;
    (the act's first frame, the frames of the ride events)."""
    _, run = fresh_kit_run(work / "brakklod")
    (run / "input.txt").write_text(brakklod_text(ACT1_ENTRY))
    run_program(program, run, BRAKKLOD_FRAMES, [], run / "input.txt", timeout=RUN_TIMEOUT)
    rows = read_trace(run)
    begun = first_frame(rows, "stage", "7-1 ")
    check(begun is not None, "entry %d did not start act 1 of the ruin" % ACT1_ENTRY)
    check(first_frame(rows, "load", "BRAKKLOD") is not None, "entry %d did not start with Brakklod" % ACT1_ENTRY)
    check(first_frame(rows, "music", "track %d " % MUSIC[2], begun) is not None,
          "Brakklod's act 1 did not play track %d" % MUSIC[2])
    carriers = HUNT_CARRIERS - {k.rstrip() for k in spawned_kinds(rows, begun, BRAKKLOD_FRAMES)}
    check(not carriers, "Brakklod's hunt carriers never came: %s" % sorted(carriers))
    entered = first_frame(rows, "stage", "vinecrypt dark room entered at ", begun)
    check(entered is not None, "Brakklod never came into the dark room")
    fog = first_frame(rows, "stage", DARK_FOG, begun)
    check(fog is not None and fog - entered < 10, "the dark room's fog did not close in: %s" % fog)
    met = ride_lines(rows)
    check(set(met) == set(RIDES), "Brakklod's run never met %s" % sorted(set(RIDES) - set(met)))
    order = [met[what][0] for what in RIDES]
    check(order == sorted(order), "the rides came in the order %s" % order)
    (x, y, z), ((x0, x1), (z0, z1), top) = met[RIDES[0]][1], SLIDE_BOX
    check(x0 < x < x1 and z0 < z < z1 and y < top, "the slide took him at %s, outside its box" % ((x, y, z),))
    left = first_frame(rows, "stage", "vinecrypt dark room left at ", entered)
    check(left is not None and left > entered + DARK_AFTER, "Brakklod left the dark room at %s" % left)
    # The frames: in the dark room, the slide, the carried ride, the boulder rolling by.
    shots = [entered + DARK_AFTER, met[RIDES[0]][0] + SLIDE_AFTER, met[RIDES[2]][0] + CARRY_AFTER,
             met[RIDES[4]][0] + BOULDER_AFTER]
    _, run2 = fresh_kit_run(work / "brakklod-frames")
    (run2 / "input.txt").write_text(brakklod_text(ACT1_ENTRY))
    run_program(program, run2, shots[-1] + 5, shots, run2 / "input.txt", timeout=RUN_TIMEOUT)
    check(ride_lines(read_trace(run2)) == met, "the second run of Brakklod's rides did not play the same")
    for shot in shots:
        check(brightness(read_png(run2 / ("frame-%06d.png" % shot))[2]) > 5, "frame %d is black" % shot)
    dark = read_png(run2 / ("frame-%06d.png" % shots[0]))[2]
    floor = [row[80:] for row in dark[DARK_FLOOR_ROWS.start:DARK_FLOOR_ROWS.stop]]
    level = brightness(floor, range(len(floor)))
    check(5 < level < DARK_FLOOR_BRIGHTEST, "the dark room's floor is %.1f bright in frame %d" % (level, shots[0]))
    boulder = pixels_near(colour_counts(run2 / ("frame-%06d.png" % shots[3])), BOULDER_COLOUR, 12)
    check(boulder > 2000, "frame %d shows %d pixels of the boulder" % (shots[3], boulder))
    return begun, order


if __name__ == "__main__":
    main(test)
