#!/usr/bin/env python3
"""Boots the program on the data kit and walks the castle's two fields.

Two runs, each from start-up through the stage select as Zibex: Skarnhold
outside act 1 and the interior's act 1, each started at its entrance 0 on the
kit's course, with "up" held from the field's first frames: the player walks
along the road the kit's set file of the act lines with the field's kinds
(fields_skarnhold.py) into its scene-change trigger, on to act 2. Passes
when each run's trace shows a spawn line for every kind of the set file and
the load of act 2's pack after the stage line of act 1, outside the storm's
strikes (bolts of at most 50 segments), and the frames saved in act 1 are
drawn (not one flat colour).

Then the train, one run from start-up: the kit's fields save resumes Zibex
(his story's last scene still ahead, in Orlumbra, so no scene runs here)
at the outside field's act 0 entrance 1, where the kit stands the call
pillar with its button under him, through the file select and the
character select. He stands on the button until the pillar calls the train;
once it is in and its doors open, "up" held walks him into car 1, the doors
shut on him and the train takes him to the interior's act 1 at entrance 2.
Passes when the trace shows 29-0 entrance 1, the call, the train at the
platform, him boarded in car 1 and then 32-1 entrance 2, in that order, and
the frames saved show no car before the call and the car (its roof's and
doors' colours) about him once it is in. There "up" held on walks him from
the platform onto the ridable lift the kit stands on his way; let go there,
he stands on it and it carries him up: passes when the lift reports
reaching the top with him on it and the frame saved at the top shows its
plate under him.

The cannon, one run: the same save at act 0's entrance 2, on whose road the
kit stands the cannon; a few steps take Zibex into its mouth, it loads him
and fires. Passes when the trace shows one launch along the direction the
cannon's elevation and azimuth give, and his flight ending more than 150
away from the cannon along that direction's horizontal part.

The pier, one run: the same save at act 0's entrance 0, at the top of the
deck, where the kit lays the deck's two levels round the pier's cylinders
and stands the pier on their positive side; the camera turned a little
between two legs takes Zibex down into the upper cylinder, the pier fades
the screen out, moves him to the lower level and fades it in; a few steps
take him into the boat the pier set out there, which leaves. Passes when
the trace shows the fade out from the upper cylinder, then its end, a frame
between them black and one after lit, and then 26-3 entrance 6. A second
run takes the same way down and, the camera turned a little, walks into the
lower cylinder, which fades him back up: passes when the trace shows both
fades out and in, in that order, and the second black between them.

Usage: skarnhold_run.py PROGRAM WORK_FOLDER
"""
import math
import sys
from pathlib import Path

from e2e_support import (DATAKIT, check, choose_stage_select_entry, colour_counts, first_frame, fresh_kit_run, main,
                         pixels_near, prepare_run_folder, read_png, read_trace, run_program)
import orlumbra_run

sys.path.insert(0, str(DATAKIT.parent))
import fields_skarnhold  # noqa: E402
import object_lists  # noqa: E402

# Stage-select entries: 29-0 is 55, 32-0 is 61; act 1 follows each.
RUNS = [
    # (entry, level, set-file stem, the list the stem's kinds index, act 2's own pack)
    (56, 29, fields_skarnhold.SET_STEM, fields_skarnhold.LIST, "ADV_SK02"),
    (62, 32, fields_skarnhold.INSIDE_STEM, fields_skarnhold.INSIDE_LIST, "ADV_SK32"),
]
# The storm strikes while the walk passes it: a bolt of at most 50 segments.
STRIKE = "lightning strikes in "
MOST_SEGMENTS = 50
RUNS_WITH_STORM = [29]
CONFIRM = 1080
WALK_FROM = CONFIRM + 120
FRAMES = CONFIRM + 420
SHOTS = [CONFIRM + 40, CONFIRM + 100]


def expected_kinds(stem, array):
    names = object_lists.kinds(fields_skarnhold.FIELD, array, folder="fields")
    _, records = fields_skarnhold.SET_FILES[stem]
    return sorted({names[r[0]].rstrip() for r in records()})


def field_walk(program, kit, work, entry, level, stem, array, act2_pack):
    run = work / ("run-%d" % level)
    prepare_run_folder(run, kit)
    lines = []
    choose_stage_select_entry(lines, entry, CONFIRM)
    lines += ["%d key Up down" % WALK_FROM, "%d key Up up" % (FRAMES - 5)]
    script = run / "input.txt"
    script.write_text("\n".join(lines) + "\n")
    run_program(program, run, FRAMES, SHOTS, script, timeout=600)
    rows = read_trace(run)
    stages = [(frame, text) for frame, topic, text in rows if topic == "stage"]
    act1 = [f for f, text in stages if text.startswith("%d-1 " % level)]
    check(act1, "%d: act 1 never started: %s" % (level, stages))
    spawned = {text.rstrip() for frame, topic, text in rows if topic == "spawn" and frame >= act1[0]}
    missing = [k for k in expected_kinds(stem, array) if k not in spawned]
    check(not missing, "%d-1: no spawn line for %s (spawned: %s)" % (level, missing, sorted(spawned)))
    # An act change within the field loads the new act's pack.
    if level in RUNS_WITH_STORM:
        strikes = [int(text[len(STRIKE):].split()[0]) for frame, topic, text in rows
                   if topic == "field" and text.startswith(STRIKE) and frame >= act1[0]]
        check(strikes, "%d-1: the storm never struck" % level)
        check(all(0 < n <= MOST_SEGMENTS for n in strikes), "%d-1: bolts of %s segments" % (level, strikes))
    act2 = [f for f, topic, text in rows if topic == "load" and text == act2_pack and f > act1[0]]
    check(act2, "%d: the walk never reached the scene change to act 2 (no load of %s)" % (level, act2_pack))
    pictures = []
    for shot in SHOTS:
        _, _, picture = read_png(run / ("frame-%06d.png" % shot))
        colours = {p for row in picture[::8] for p in row[::8]}
        check(len(colours) > 4, "%d: frame %d is flat" % (level, shot))
        pictures.append(picture)
    print("%d-1 at frame %d, %d kinds spawned, act 2 at frame %d" % (level, act1[0], len(spawned), act2[0]))


def stage_lines(rows):
    return [(frame, text) for frame, topic, text in rows if topic == "stage"]


def resume_saved(program, kit, work, name, frames, shots, extra=(), folder=fields_skarnhold.SAVE_FOLDER):
    """Resumes the kit's fields save in `folder` through the menus (the same
    menus as Orlumbra's save) and plays `extra`; (the run's folder, the
    trace's rows)."""
    return orlumbra_run.resume_saved(program, kit, work, name, folder, frames, shots, extra)


def argb_rgb(colour):
    return ((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF)


# The field is up near FIELD; he stands on the button, then "up" is held
# from WALK on. The train pulls in some 150 frames after the call and opens
# 60 later; the ride leaves 120 frames after he boards and the interior is
# up from INSIDE, where "up" is let go at ON_LIFT, with him on the lift; it
# rises for 90 frames.
FIELD = 1490
WALK = FIELD + 200
INSIDE = 1813
ON_LIFT = INSIDE + 55
TOP_SHOT = ON_LIFT + 120
TRAIN_FRAMES = TOP_SHOT + 5


def field_events(rows, after):
    return [(frame, text) for frame, topic, text in rows if topic == "field" and frame >= after]


def train_run(program, kit, work):
    shots = list(range(FIELD + 30, INSIDE, 30)) + [TOP_SHOT]
    lines = ["# stand on the button, then walk into the train and on to the lift", "%d key Up down" % WALK,
             "%d key Up up" % ON_LIFT]
    run, rows = resume_saved(program, kit, work, "train", TRAIN_FRAMES, shots, lines)
    field = first_frame(rows, "stage", "29-0 entrance 1")
    check(field is not None, "the save did not resume in 29-0 at entrance 1: %s" % stage_lines(rows))
    events = field_events(rows, field)
    order = ["train called", "train at the platform", "train boarded in car 1", "lift at the top with its rider"]
    seen = [text for _, text in events if text in order]
    check(seen == order, "the train's events after the field's start: %s" % events)
    boarded = next(frame for frame, text in events if text == order[2])
    lifted = next(frame for frame, text in events if text == order[3])
    inside = first_frame(rows, "stage", "32-1 entrance 2", boarded)
    check(inside is not None, "the train did not take him to 32-1 entrance 2: %s" % stage_lines(rows))
    arrived = next(frame for frame, text in events if text == order[1])

    def car_pixels(shot):
        seen = colour_counts(run / ("frame-%06d.png" % shot))
        return sum(pixels_near(seen, argb_rgb(c), 12) for c in (fields_skarnhold.CAR_COLOUR, fields_skarnhold.DOOR_COLOUR))
    # No car about the platform before the call brings it; the car about
    # him once it is in.
    before = [s for s in shots if s < arrived - 100]
    after = [s for s in shots if arrived < s <= boarded + 20]
    check(before and after, "no frames saved round the arrival at %d" % arrived)
    for shot in before:
        check(car_pixels(shot) == 0, "frame %d: a car shows before the train was called in" % shot)
    seen = max(car_pixels(shot) for shot in after)
    check(seen > 5000, "frames %s: the car shows in no more than %d pixels" % (after, seen))
    check(inside < lifted < TOP_SHOT, "the lift reached the top at %d, not between 32-1's start at %d and frame %d"
          % (lifted, inside, TOP_SHOT))
    plate = pixels_near(colour_counts(run / ("frame-%06d.png" % TOP_SHOT)), argb_rgb(fields_skarnhold.LIFT_COLOUR), 12)
    check(plate > 2000, "frame %d: the lift's plate shows in %d pixels" % (TOP_SHOT, plate))
    print("29-0 at %d, %s, 32-1 at %d; the car in up to %d pixels of frames %s, the lift's plate in %d of frame %d"
          % (field, events, inside, seen, after, plate, TOP_SHOT))


# From the cannon's save "up" is held from CANNON_WALK for a few steps: the
# road takes him into the cannon's mouth; it loads him, aims and fires.
CANNON_WALK = FIELD + 20
CANNON_FRAMES = FIELD + 250
LAUNCH, LANDING = "cannon launches a player along ", "cannon flight ends at "


def cannon_direction():
    """The launch direction the cannon's record asks for: elevation e and
    azimuth a give (cos e sin(a + 32768), sin e, cos e cos(a + 32768))."""
    e = fields_skarnhold.CANNON_ELEVATION * 2 * math.pi / 65536
    a = (fields_skarnhold.CANNON_AZIMUTH + 32768) * 2 * math.pi / 65536
    return (math.cos(e) * math.sin(a), math.sin(e), math.cos(e) * math.cos(a))


def cannon_run(program, kit, work):
    lines = ["# a few steps into the cannon's mouth", "%d key Up down" % CANNON_WALK, "%d key Up up" % (CANNON_WALK + 80)]
    _, rows = resume_saved(program, kit, work, "cannon", CANNON_FRAMES, [], lines,
                           folder=fields_skarnhold.CANNON_SAVE_FOLDER)
    field = first_frame(rows, "stage", "29-0 entrance 2")
    check(field is not None, "the cannon's save did not resume in 29-0 at entrance 2: %s" % stage_lines(rows))
    events = field_events(rows, field)
    launches = [(f, [float(w) for w in text[len(LAUNCH):].split()]) for f, text in events if text.startswith(LAUNCH)]
    check(len(launches) == 1, "the cannon launched %d times: %s" % (len(launches), events))
    launched, d = launches[0]
    want = cannon_direction()
    check(all(abs(d[i] - want[i]) < 0.002 for i in range(3)), "launched along %s, not %s" % (d, want))
    landings = [(f, [float(w) for w in text[len(LANDING):].split()]) for f, text in events
                if text.startswith(LANDING) and f > launched]
    check(landings, "the flight never ended: %s" % events)
    landed, point = landings[0]
    # He flies along the launch's horizontal direction, far from the cannon.
    cx, _, cz = fields_skarnhold.cannon_place()
    dx, dz = point[0] - cx, point[2] - cz
    far = math.hypot(dx, dz)
    h = math.hypot(want[0], want[2])
    along = (dx * want[0] + dz * want[2]) / h
    check(far > 150 and along > 0.98 * far, "the flight ended at %s, %.0f from the cannon, %.0f along the launch"
          % (point, far, along))
    print("29-0 at %d: launched at %d along %s, landed at %d at %s, %.0f away" % (field, launched, d, landed, point, far))


# From the pier's save, act 0's entrance 0 at the top of the deck: the
# camera turned a little (Q) and back (W) between two legs walked toward it
# ("down") take Zibex past the people standing there, down onto the pier's
# level and into its upper cylinder; once the fade has brought him to the
# lower level, "up" walks him a few steps into the boat, where he stands.
PIER_STEPS = ["1500 key Q down", "1502 key Q up", "1560 key Down down", "1608 key Down up", "1630 key W down",
              "1632 key W up", "1680 key Down down", "1775 key Down up", "1822 key Up down", "1846 key Up up"]
PIER_FRAMES = 1960
# A frame in the black between the fades, one after the fade in.
BLACK_SHOT, LOWER_SHOT = 1787, 1830


def mean_level(path):
    _, _, picture = read_png(path)
    pixels = [p for row in picture[::4] for p in row[::4]]
    return sum(sum(p) for p in pixels) / (3.0 * len(pixels))


def pier_run(program, kit, work):
    run, rows = resume_saved(program, kit, work, "pier", PIER_FRAMES, [BLACK_SHOT, LOWER_SHOT],
                             ["# past the people, down to the pier's level and into its cylinder, then the boat"]
                             + PIER_STEPS, folder=fields_skarnhold.PIER_SAVE_FOLDER)
    field = first_frame(rows, "stage", "29-0 entrance 0")
    check(field is not None, "the pier's save did not resume in 29-0 at entrance 0: %s" % stage_lines(rows))
    events = field_events(rows, field)
    out = [f for f, text in events if text == "pier fades out from its upper cylinder"]
    back = [f for f, text in events if text == "pier fade in ends"]
    check(len(out) == 1 and len(back) == 1 and out[0] < back[0], "the pier's fades: %s" % events)
    check(out[0] < BLACK_SHOT < back[0] < LOWER_SHOT, "the fades ran from %d to %d, not round frames %d and %d"
          % (out[0], back[0], BLACK_SHOT, LOWER_SHOT))
    dark, lit = mean_level(run / ("frame-%06d.png" % BLACK_SHOT)), mean_level(run / ("frame-%06d.png" % LOWER_SHOT))
    check(dark < 8 and lit > 40, "frame %d (between the fades) at level %.1f, frame %d (after) at %.1f"
          % (BLACK_SHOT, dark, LOWER_SHOT, lit))
    boat = first_frame(rows, "stage", "26-3 entrance 6", back[0])
    check(boat is not None, "the boat did not leave for 26-3 entrance 6: %s" % stage_lines(rows))
    print("29-0 at %d: the pier faded out at %d (frame %d at level %.1f) and in by %d (frame %d at %.1f); "
          "the boat left for 26-3 entrance 6 at %d" % (field, out[0], BLACK_SHOT, dark, back[0], LOWER_SHOT, lit, boat))


# The way back up: the same way down, then, standing where the fade left
# him, the camera turned a little (W) and "down" walks him into the lower
# cylinder, which fades him back up to the upper level.
BACK_STEPS = PIER_STEPS[:8] + ["1825 key W down", "1830 key W up", "1860 key Down down", "1884 key Down up"]
BACK_FRAMES = 1980
BACK_BLACK_SHOT, UPPER_SHOT = 1918, 1960


def pier_back_run(program, kit, work):
    run, rows = resume_saved(program, kit, work, "pier-back", BACK_FRAMES, [BACK_BLACK_SHOT, UPPER_SHOT],
                             ["# down by the upper cylinder, back up by the lower one"] + BACK_STEPS,
                             folder=fields_skarnhold.PIER_SAVE_FOLDER)
    field = first_frame(rows, "stage", "29-0 entrance 0")
    check(field is not None, "the pier's save did not resume in 29-0 at entrance 0: %s" % stage_lines(rows))
    fades = [(f, text) for f, text in field_events(rows, field) if text.startswith("pier ")]
    want = ["pier fades out from its upper cylinder", "pier fade in ends", "pier fades out from its lower cylinder",
            "pier fade in ends"]
    check([text for _, text in fades] == want, "the pier's fades: %s" % fades)
    out, back = fades[2][0], fades[3][0]
    check(out < BACK_BLACK_SHOT < back < UPPER_SHOT, "the way back faded from %d to %d, not round frames %d and %d"
          % (out, back, BACK_BLACK_SHOT, UPPER_SHOT))
    dark = mean_level(run / ("frame-%06d.png" % BACK_BLACK_SHOT))
    lit = mean_level(run / ("frame-%06d.png" % UPPER_SHOT))
    check(dark < 8 and lit > 40, "frame %d (between the fades) at level %.1f, frame %d (after) at %.1f"
          % (BACK_BLACK_SHOT, dark, UPPER_SHOT, lit))
    print("29-0 at %d: down and back up by the pier: %s; frame %d at level %.1f, frame %d at %.1f"
          % (field, fades, BACK_BLACK_SHOT, dark, UPPER_SHOT, lit))


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, _ = fresh_kit_run(work)
    train_run(program, kit, work)
    cannon_run(program, kit, work)
    pier_run(program, kit, work)
    pier_back_run(program, kit, work)
    for entry, level, stem, array, pack in RUNS:
        field_walk(program, kit, work, entry, level, stem, array, pack)
    print("PASS: the pillar calls the train, which takes Zibex from the deck to the interior, where the lift "
          "carries him up; the cannon launches him along its aim; the pier fades him down to the boat, which "
          "leaves for Vellgrove, and back up; both castle fields spawn every kind of their act-1 set files beside the road, the storm "
          "strikes, and the walk along each road reaches the scene change to act 2")


if __name__ == "__main__":
    main(test)
