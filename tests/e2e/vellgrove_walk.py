#!/usr/bin/env python3
"""Walks of Vellgrove on the data kit, unpaused.

1. The station: the kit's Orlumbra save resumes Zibex (his train service
   open, flag 161) at Orlumbra's station; Orlumbra's train brings him to
   Vellgrove act 1 at entrance 3, where the kit stands the city's train with
   its middle car round him: its doors shut on him and it leaves for
   Orlumbra act 0 at entrance 0 (trace). A frame at the station shows the car.
2. Act 1 from the stage select at entrance 0: Jackorra's door and button
   spawn, and the neon front the level routine raises before the entrance
   (its facades in the kit's colours, lit by day) shows on a saved frame.
3. Act 2 from the stage select: the street doors the kit stands ahead of
   its entrance spawn.
4. Act 3 from the stage select: the street barricade, the mannequin and the
   employee card spawn; act 4's story gates spawn where the stage select
   starts act 4; act 1's ice key and act 5's kart pass spawn (each waits
   for its story, drawn by none of Zibex's flags); act 2's fittings spawn
   beside its street doors (the hidden door, key block, containers, power
   box, membership card and tall fence) and show in their colours.
5. The kit's Vellgrove save resumes Zibex at act 0's entrance 2 with the
   flags of his walk: the egg stand, the eggs, the stacked fence, the
   shutter and the heavy block spawn; the stacked fence starts down while
   the stand is empty; he walks into the real egg, lifts it (Z), carries it
   to the stand (frames show it in his hands), turns and puts it down (S):
   it comes to its stand (flag 3) and the fence turns back up.
6. Its second save resumes him at act 3's entrance 1 on the boat, ready
   with his flag 162: standing on it boards him and the boat leaves for
   Skarnhold outside, act 0, entrance 7.
7. Its third save resumes him at act 4's entrance 3, the inner spot of a
   Rushvane cabin open to him (flag 140): it shuts on him and takes him to
   Rushvane, 4-0.

Usage: vellgrove_walk.py PROGRAM WORK_FOLDER
"""
import math
import shutil
import sys
from pathlib import Path

from e2e_support import (DATAKIT, check, choose_stage_select_entry, colour_counts, first_frame, fresh_kit_run, main,
                          modes, near, pixels_near, prepare_run_folder, press, read_png, read_trace, rgb565, run_program)
import playthrough

sys.path.insert(0, str(DATAKIT.parent))
import fields_orlumbra  # noqa: E402
import fields_vellgrove  # noqa: E402
import shapes  # noqa: E402
import textures  # noqa: E402

# From the menus' first frame: the title takes Return, the file select's
# first X picks the only file, the second loads it, the main menu's first
# item is adventure; the character select's cursor stands on Zibex.
TITLE, FILE, LOAD, ADVENTURE = 650, 740, 820, 900
READY = 991
CHOOSE, ANSWER = READY + 110, READY + 150
STATION_FRAMES = 2200
# Stage-select entries: 26-0 is entry 49, then the acts in order.
ENTRY_ACT0 = 49
CONFIRM = 1080
STAGE_FRAMES = CONFIRM + 300
# The stand-in colours (ARGB) the frames look for, as the program builds them.
TRAIN_CAR = 0xFF3070C0
FITTING_COLOURS = {"hidden door": 0xFF707880, "key block": 0xFF806040, "container": 0xFF3060A0,
                   "power box": 0xFFD0D020, "membership card": 0xFFE060C0}
# The saves' runs: the field comes a little after the menus.
EGG_FRAMES = 2000
SAVE_SHOTS = list(range(1480, 1620, 20))
# The egg carried by hand (the save resumes him at frame 1485): up and left
# into the egg, Z, the stick toward the stand, a push that turns him, S.
WALK_TO_EGG, LIFT = (1500, 1516), 1535
CARRY, CARRY_STICK = (1560, 1591), -64
TURN, TURN_STICK = (1600, 1602), 146.6
PUT_DOWN = 1612
STICK_CENTRE = 32767
EGG_SHOTS = [1550, 1575, 1590, 1640]
# Frames after the stand has sunk (14 frames from the egg coming to it) on
# which the egg lies still in the stand.
RESTING_SHOTS = [1660, 1661, 1662, 1663, 1680]
# The real egg's stand-in colour, as the program builds it.
REAL_EGG, EGG_STAND_TOP = 0xFFF0E0A0, 0xFFB08040
RUSHVANE_FRAMES = 2400
# Mission mode: the main menu's Down passes the closed trial item; the
# character select and its dialog come as for an adventure, a step later.
MISSION_DOWN, MISSION_ITEM, MISSION_CHOOSE, MISSION_ANSWER = 900, 920, CHOOSE + 20, ANSWER + 20
MISSION_FRAMES = 2000
MISSION_SHOTS = list(range(1500, 2000, 50))
MISSION_BANNER_SOUND = 6
# The mission is played from 26-3's start (frame 1504): the briefing closed,
# the walks to the mannequin and on to the goal, the lift and the set-down.
MISSION_DISMISS, MISSION_WALKS, MISSION_LIFT, MISSION_PUT_DOWN = 1600, ((1640, 1660), (1700, 1730)), 1675, 1745
MISSION_CLEAR_TRACK = 111
# Act 5 from the stage select: frames a little apart once the view has
# settled, for the animated signs (a picture stays 3 logic passes).
SIGN_SHOTS = [CONFIRM + 200 + k for k in range(0, 8, 2)]


def rgb(colour):
    return ((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF)


def shaded(pixel, colour):
    """Whether a pixel shows `colour` (RGB) darkened by lighting."""
    k = pixel[2] / colour[2]
    return 0.2 <= k <= 1.05 and abs(pixel[0] - k * colour[0]) <= 4 and abs(pixel[1] - k * colour[1]) <= 4


def lit(pixel, colour):
    """Whether a pixel shows `colour` (RGB) darkened by lighting, scaled by
    its brightest channel (a dark channel says little of the scale)."""
    c = max(range(3), key=lambda i: colour[i])
    k = pixel[c] / colour[c]
    return 0.2 <= k <= 1.05 and all(abs(pixel[i] - k * colour[i]) <= 6 for i in range(3))


def stage_lines(rows):
    return [(frame, text) for frame, topic, text in rows if topic == "stage"]


def spawned(rows, after=0):
    return {text for frame, topic, text in rows if topic == "spawn" and frame >= after}


def field_lines(rows, after=0):
    return [(frame, text) for frame, topic, text in rows if topic == "field" and frame >= after]


def first_field(rows, text, after=0):
    return next((frame for frame, line in field_lines(rows, after) if line == text), None)


# From the title: the only file picked and loaded, adventure, Zibex's face
# and its dialog's first answer.
ADVENTURE_PRESSES = [(frame, "X") for frame in (FILE, LOAD, ADVENTURE, CHOOSE, ANSWER)]


def resume(program, kit, work, name, folder, frames, shots=(), then=(), presses=ADVENTURE_PRESSES):
    """Resumes the story of the only save of a kit folder through the menus
    (the title, then `presses`); `then`: the input lines that follow."""
    run = work / name
    prepare_run_folder(run, kit)
    for f in (kit.parent / folder).iterdir():
        shutil.copyfile(f, run / "SAVEDATA" / f.name)
    lines = ["# the title, the only file loaded, the main menu's item, Zibex's face, start"]
    press(lines, playthrough.SKIP, "Return")
    press(lines, TITLE, "Return")
    for frame, key in presses:
        press(lines, frame, key)
    lines += list(then)
    script = run / "input.txt"
    script.write_text("\n".join(lines) + "\n")
    run_program(program, run, frames, list(shots), script, timeout=900)
    return run, read_trace(run)


def station(program, kit, work):
    shots = list(range(1640, 1800, 20))
    run, rows = resume(program, kit, work, "station", fields_orlumbra.SAVE_FOLDER, STATION_FRAMES, shots)
    arrived = first_frame(rows, "stage", "26-1 entrance 3")
    check(arrived is not None, "Orlumbra's train did not bring him to the station: %s" % stage_lines(rows))
    check("O TRAIN" in spawned(rows, arrived), "the city's train did not spawn at the station")
    left = first_frame(rows, "stage", "33-0 entrance 0", arrived)
    check(left is not None, "the city's train did not take him to Orlumbra act 0: %s" % stage_lines(rows))
    # Its doors shut on him (sound 523) before it left.
    shut = first_frame(rows, "sound", "start %d " % 523, arrived)
    check(shut is not None and shut < left, "the train's doors did not sound shut before %d: %s" % (left, shut))
    shot = min(s for s in shots if s > arrived + 10)
    car = pixels_near(colour_counts(run / ("frame-%06d.png" % shot)), rgb(TRAIN_CAR), 12)
    check(car > 1500, "frame %d: the train car shows in %d pixels" % (shot, car))
    print("station: 26-1 at %d, doors shut at %d, 33-0 at %d; the car on %d pixels of frame %d"
          % (arrived, shut, left, car, shot))


def stage(program, kit, work, act, name, shots=()):
    run = work / name
    prepare_run_folder(run, kit)
    lines = []
    choose_stage_select_entry(lines, ENTRY_ACT0 + act, CONFIRM)
    script = run / "input.txt"
    script.write_text("\n".join(lines) + "\n")
    run_program(program, run, STAGE_FRAMES, list(shots), script, timeout=600)
    rows = read_trace(run)
    start = first_frame(rows, "stage", "26-%d entrance 0" % act)
    check(start is not None, "the stage select did not start 26-%d: %s" % (act, stage_lines(rows)))
    return run, rows, start


def act_one(program, kit, work):
    shots = [CONFIRM + 80, CONFIRM + 120]
    run, rows, start = stage(program, kit, work, 1, "act1", shots)
    for kind in ("O JACKORRA DOOR", "O JACKORRA BUTTON"):
        check(kind in spawned(rows, start), "%s did not spawn in act 1" % kind)
    # By day the front is lit like everything else: its facades show in
    # their colours darkened, each channel by the same share.
    seen = colour_counts(run / ("frame-%06d.png" % shots[-1]))
    facades = [rgb(fields_vellgrove.NEON_COLOURS[k]) for k in fields_vellgrove.FACADES]
    neon = sum(n for pixel, n in seen.items() if any(shaded(pixel, c) for c in facades))
    check(neon > 2000, "frame %d: the neon front's facades show in %d pixels" % (shots[-1], neon))
    print("act 1: 26-1 at %d, the neon facades on %d pixels of frame %d" % (start, neon, shots[-1]))


def items_of(act, number=None):
    return sorted({name for name, a, n, *_ in fields_vellgrove.ITEMS if a == act and number in (None, n)})


def doors(program, kit, work):
    shots = [CONFIRM + 120]
    run, rows, start = stage(program, kit, work, 2, "act2", shots)
    street = [name for name, _, _ in fields_vellgrove.GATES["VG02"]]
    for kind in street + items_of(2):
        check(kind in spawned(rows, start), "%s did not spawn in act 2" % kind)
    # The fittings in front of him, in their stand-in colours.
    seen = colour_counts(run / ("frame-%06d.png" % shots[0]))
    for name, colour in FITTING_COLOURS.items():
        n = sum(count for pixel, count in seen.items() if lit(pixel, rgb(colour)))
        check(n > 40, "frame %d: the %s shows in %d pixels" % (shots[0], name, n))
    print("act 2: 26-2 at %d, the street doors %s and the fittings %s spawned; the fittings show on frame %d"
          % (start, ", ".join(street), ", ".join(items_of(2)), shots[0]))


def gates(program, kit, work):
    _, rows, start = stage(program, kit, work, 3, "act3")
    check("O BARRICADDE" in spawned(rows, start), "the street barricade did not spawn in act 3")
    for kind in items_of(3, 0):
        check(kind in spawned(rows, start), "%s did not spawn in act 3" % kind)
    for act in (1, 5):
        run, rows, start = stage(program, kit, work, act, "items%d" % act, SIGN_SHOTS if act == 5 else ())
        for kind in items_of(act):
            check(kind in spawned(rows, start), "%s did not spawn in act %d" % (kind, act))
    signs_animate(run)
    _, rows, start = stage(program, kit, work, 4, "act4")
    # Zibex's story has no office barricade: it leaves as it spawns.
    for kind in ("O OFFICE DOOR", "O STATION BACK", "O OFFICE BARRICADE"):
        check(kind in spawned(rows, start), "%s did not spawn in act 4" % kind)
    print("gates: act 3's street barricade and act 4's office door, station wall and barricade spawned")


def sign_looks(path):
    """The animated signs on a saved frame: the box round the pixels of
    their pack's dark paper, how many there are, and where inside that box
    the white digits stand (each picture of the pack shows its number)."""
    dark = rgb565(textures.colours_of(fields_vellgrove.SIGN_PACK)[1])
    _, _, picture = read_png(path)
    paper = [(x, y) for y, row in enumerate(picture) for x, p in enumerate(row) if near(p, dark, 16)]
    if not paper:
        return None, 0, frozenset()
    box = (min(x for x, _ in paper), min(y for _, y in paper), max(x for x, _ in paper), max(y for _, y in paper))
    ink = frozenset((x, y) for y in range(box[1], box[3] + 1) for x in range(box[0], box[2] + 1)
                    if min(picture[y][x]) > 200)
    return box, len(paper), ink


def signs_animate(run):
    """The park's signs show their pack's pictures, and the pictures change
    while the view stands still (the box of their paper stays put)."""
    looks = [sign_looks(run / ("frame-%06d.png" % shot)) for shot in SIGN_SHOTS]
    for shot, (box, paper, _) in zip(SIGN_SHOTS, looks):
        check(paper > 150, "frame %d: the animated signs' pictures show in %d pixels" % (shot, paper))
    changes = [(a, b) for (a, b) in zip(looks, looks[1:])
               if all(abs(p - q) <= 2 for p, q in zip(a[0], b[0])) and len(a[2] ^ b[2]) > 12]
    check(changes, "the signs' pictures did not change between frames %s: digits %s"
          % (SIGN_SHOTS, [len(ink) for _, _, ink in looks]))
    print("act 5: the animated signs' pictures on %s pixels of frames %s, their digits on %s pixels"
          % ([paper for _, paper, _ in looks], SIGN_SHOTS, [len(ink) for _, _, ink in looks]))


def stick(frame, degrees):
    """Input lines that push pad 0's stick `degrees` clockwise from up (from
    the camera's forward toward its right), or back to its centre (None)."""
    if degrees is None:
        x = y = STICK_CENTRE
    else:
        a = math.radians(degrees)
        x, y = round(STICK_CENTRE * (1 + math.sin(a))), round(STICK_CENTRE * (1 - math.cos(a)))
    return ["%d pad 0 axis x %d" % (frame, x), "%d pad 0 axis y %d" % (frame, y)]


def carry_the_egg():
    """The walk: up and left into the real egg, which stops him; Z lifts it;
    the stick 64 degrees left of the camera's forward takes him, carrying it,
    to the stand's near edge; a short push turns him so that his hands face
    the stand; S puts the egg down on it."""
    lines = ["# into the egg, lift it, carry it to the stand, turn, put it down"]
    lines += ["%d key Up down" % WALK_TO_EGG[0], "%d key Left down" % WALK_TO_EGG[0],
              "%d key Up up" % WALK_TO_EGG[1], "%d key Left up" % WALK_TO_EGG[1]]
    press(lines, LIFT, "Z")
    lines += stick(CARRY[0], CARRY_STICK) + stick(CARRY[1], None)
    lines += stick(TURN[0], TURN_STICK) + stick(TURN[1], None)
    press(lines, PUT_DOWN, "S")
    return lines


def held_egg_pixels(path):
    return sum(n for pixel, n in colour_counts(path).items() if lit(pixel, rgb(REAL_EGG)))


def egg_rows(path):
    """The first and last rows of a frame on which the real egg shows."""
    _, _, picture = read_png(path)
    rows = [y for y, row in enumerate(picture) if sum(1 for pixel in row if lit(pixel, rgb(REAL_EGG))) >= 3]
    return (rows[0], rows[-1]) if rows else None


def egg(program, kit, work):
    run, rows = resume(program, kit, work, "egg", fields_vellgrove.SAVE_FOLDER, EGG_FRAMES,
                       EGG_SHOTS + RESTING_SHOTS, carry_the_egg())
    start = first_frame(rows, "stage", "26-0 entrance 2")
    check(start is not None, "the save did not resume Zibex at 26-0 entrance 2: %s" % stage_lines(rows))
    for kind in items_of(0):
        check(kind in spawned(rows, start), "%s did not spawn in act 0: %s" % (kind, sorted(spawned(rows, start))))
    lowering = first_field(rows, "stacked fence lowering", start)
    check(lowering is not None, "the stacked fence did not start down: %s" % field_lines(rows, start))
    # His own hands take the egg up and put it down on the stand.
    taken = first_field(rows, "egg taken up", start)
    check(taken is not None and LIFT <= taken < CARRY[0], "Z did not lift the egg: %s" % field_lines(rows, start))
    put = first_field(rows, "egg put down", taken)
    check(put is not None and put >= PUT_DOWN, "S did not put the egg down: %s" % field_lines(rows, start))
    placed = first_field(rows, "egg in its stand", lowering)
    check(placed is not None and put <= placed <= put + 2,
          "the egg he put down did not come to its stand: %s" % field_lines(rows, start))
    # Frames: the egg in his hands on the way, then in the stand.
    carrying = [held_egg_pixels(run / ("frame-%06d.png" % shot)) for shot in EGG_SHOTS if taken < shot < put]
    check(carrying and min(carrying) > 60, "the carried egg shows in %s pixels of frames %s" % (carrying, EGG_SHOTS))
    after = run / ("frame-%06d.png" % EGG_SHOTS[-1])
    seen = colour_counts(after)
    resting = [sum(n for pixel, n in seen.items() if lit(pixel, rgb(c))) for c in (REAL_EGG, EGG_STAND_TOP)]
    check(min(resting) > 300, "frame %d: the egg and the stand's top show in %s pixels" % (EGG_SHOTS[-1], resting))
    # In its stand the egg rests: on the same rows frame after frame.
    check(placed + 20 <= RESTING_SHOTS[0], "the egg came to its stand at %d, too late for the frames" % placed)
    resting_rows = [egg_rows(run / ("frame-%06d.png" % shot)) for shot in RESTING_SHOTS]
    check(resting_rows[0] is not None and len(set(resting_rows)) == 1,
          "the egg in its stand does not rest: rows %s on frames %s" % (resting_rows, RESTING_SHOTS))
    print("egg: rests on rows %s of frames %s" % (resting_rows[0], RESTING_SHOTS))
    print("egg: lifted at %d, carried (on %s pixels of the frames), put down at %d, in its stand at %d (egg and "
          "stand on %s pixels of frame %d)" % (taken, carrying, put, placed, resting, EGG_SHOTS[-1]))
    rising = first_field(rows, "stacked fence rising", placed)
    up = first_field(rows, "stacked fence up", placed)
    check(rising is not None and up is not None, "the stacked fence did not go back up: %s" % field_lines(rows, start))
    return start, lowering, placed, rising, up


def boat(program, kit, work):
    run, rows = resume(program, kit, work, "boat", fields_vellgrove.BOAT_SAVE_FOLDER, EGG_FRAMES, SAVE_SHOTS)
    start = first_frame(rows, "stage", "26-3 entrance 1")
    check(start is not None, "the save did not resume Zibex at 26-3 entrance 1: %s" % stage_lines(rows))
    check("O BOAT" in spawned(rows, start), "the boat did not spawn in act 3")
    boarded = first_field(rows, "boat boarded", start)
    check(boarded is not None, "standing on the boat did not board him: %s" % field_lines(rows, start))
    left = first_frame(rows, "stage", "29-0 entrance 7", boarded)
    check(left is not None, "the boat did not take him to 29-0 entrance 7: %s" % stage_lines(rows))
    return start, boarded, left


def rushvane(program, kit, work):
    run, rows = resume(program, kit, work, "rushvane", fields_vellgrove.RUSHVANE_SAVE_FOLDER, RUSHVANE_FRAMES)
    start = first_frame(rows, "stage", "26-4 entrance 3")
    check(start is not None, "the save did not resume Zibex at 26-4 entrance 3: %s" % stage_lines(rows))
    left = first_frame(rows, "stage", "4-0 entrance 0", start)
    check(left is not None, "the Rushvane cabin did not take him to Rushvane: %s" % stage_lines(rows))
    return start, left


def mission(program, kit, work):
    """Mission mode from the menus with the kit's mission save (Zibex's story
    cleared): the main menu's mission item (the trial's, closed, is passed
    over), Zibex's face and its first answer start his missions at 26-3
    entrance 0, on the mannequin's start card; the card starts mission 0
    (its banner's sound), whose mannequin and goal come into play; frames
    after it show the mannequin. He carries it to the goal and sets it
    down there: the mission is cleared (its music)."""
    presses = [(FILE, "X"), (LOAD, "X"), (MISSION_DOWN, "Down")] + [
        (frame, "X") for frame in (MISSION_ITEM, MISSION_CHOOSE, MISSION_ANSWER)]
    run, rows = resume(program, kit, work, "mission", fields_vellgrove.MISSION_SAVE_FOLDER, MISSION_FRAMES,
                       MISSION_SHOTS, bring_the_mannequin(), presses)
    check(any(text == "Mission" for _, text in modes(rows)), "mission mode did not start: %s" % modes(rows))
    start = first_frame(rows, "stage", "26-3 entrance 0")
    check(start is not None, "mission mode did not start 26-3 at entrance 0: %s" % stage_lines(rows))
    card = first_frame(rows, "spawn", "Mission_Start", start)
    check(card is not None, "the mission's start card did not spawn: %s" % sorted(spawned(rows, start)))
    banner = first_frame(rows, "sound", "start %d " % MISSION_BANNER_SOUND, card)
    check(banner is not None, "the start card did not start the mission (no banner sound)")
    # Once it runs, its goal and its own mannequin come (the act's own
    # mannequin stands there too).
    goal = first_frame(rows, "spawn", "Mission_End", card)
    mannequins = [frame for frame, topic, text in rows if topic == "spawn" and text == "O MANNEQUIN" and frame >= start]
    check(goal is not None and goal <= banner and len(mannequins) >= 2 and card <= mannequins[1] <= banner,
          "the running mission's goal (%s) and mannequin (%s) did not come by the banner at %d" % (goal, mannequins, banner))
    colour = rgb(shapes.element_colour(fields_vellgrove.MANNEQUIN_OBJECT))
    shown = [(shot, sum(n for pixel, n in colour_counts(run / ("frame-%06d.png" % shot)).items() if lit(pixel, colour)))
             for shot in MISSION_SHOTS if shot > banner]
    check(shown and max(n for _, n in shown) > 300, "the mannequin does not show on frames %s" % shown)
    # Set down at the goal, the mannequin clears the mission: its music.
    cleared = first_frame(rows, "music", "track %d " % MISSION_CLEAR_TRACK, MISSION_PUT_DOWN)
    check(cleared is not None, "the mannequin set down at the goal did not clear the mission")
    print("mission: 26-3 at %d, the start card at %d, the banner at %d; the mannequin on %s pixels of frames %s; "
          "brought to the goal, the mission cleared at %d" % (start, card, banner, [n for _, n in shown],
                                                              [f for f, _ in shown], cleared))


def bring_the_mannequin():
    """Z closes the briefing; up and left into the mission's mannequin, Z
    lifts it, up and left again carries it to the goal, S sets it down."""
    lines = ["# close the briefing, into the mannequin, lift, carry, set down"]
    press(lines, MISSION_DISMISS, "Z")
    for first, last in MISSION_WALKS:
        lines += ["%d key Up down" % first, "%d key Left down" % first, "%d key Up up" % last, "%d key Left up" % last]
    press(lines, MISSION_LIFT, "Z")
    press(lines, MISSION_PUT_DOWN, "S")
    return lines


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, _ = fresh_kit_run(work)
    station(program, kit, work)
    act_one(program, kit, work)
    doors(program, kit, work)
    gates(program, kit, work)
    start, lowering, placed, rising, up = egg(program, kit, work)
    print("egg: 26-0 at %d; the stacked fence starts down at %d, the real egg in its stand at %d, the fence rising at "
          "%d and up at %d" % (start, lowering, placed, rising, up))
    start, boarded, left = boat(program, kit, work)
    print("boat: 26-3 at %d, boarded at %d, 29-0 entrance 7 at %d" % (start, boarded, left))
    start, left = rushvane(program, kit, work)
    print("rushvane: 26-4 entrance 3 at %d, the cabin took him to 4-0 at %d" % (start, left))
    mission(program, kit, work)
    print("PASS: the city's train takes Zibex back to Orlumbra; act 1's neon front, the story gates, the fittings, "
          "the egg in its stand with the stacked fence, the boat to Skarnhold and the cabin to Rushvane are met")


if __name__ == "__main__":
    main(test)
