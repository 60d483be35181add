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

The letter puzzle, from a save at the interior's act 1 entrance 7, in the
middle of the puzzle: he walks onto a panel that does not show the first
symbol; a basin drops on him and the letters are dealt anew (the deal read
from the trace of a run that stops there); then he presses the panels in
the order the new deal asks, by the ways PANEL_WAYS recorded. Where those
no longer press the panels (or with ZX_PANELS_SEARCH=1), each way is played
out until one presses its panel, and the ways found are printed. Passes when the trace shows the miss, the basin, six right presses,
the puzzle solved (flag 40) and the villain's door of variant 3 opening, in
that order, and the basin shows in the frame saved while it falls only.
Each field walk also goes on into act 2, whose set file places the kinds
act 1 leaves out: passes when each of them spawns there.

The pool's water, one run from the stage select into the outside field's
act 5, whose act group loads the water pictures (the kit numbers each
picture): a few steps to the right turn the camera to the pool. Passes when
the pool's pictures show in three frames, the second four frames (one step
of its fourteen) after the first shows another number (the picture's ink
and ground change places in many pixels), and the third, a whole round of
fourteen steps after the first, the first's number again.

Usage: skarnhold_run.py PROGRAM WORK_FOLDER
"""
import math
import os
import sys
from pathlib import Path

from e2e_support import (DATAKIT, Failure, check, choose_stage_select_entry, colour_counts, first_frame, fresh_kit_run, main,
                         near, pixels_near, prepare_run_folder, read_png, read_trace, run_program)
import orlumbra_run

sys.path.insert(0, str(DATAKIT.parent))
import fields_skarnhold  # noqa: E402
import object_lists  # noqa: E402
import shapes  # noqa: E402
import textures  # noqa: E402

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
FRAMES = CONFIRM + 520
# Two frames in act 1, one in act 2.
SHOTS = [CONFIRM + 40, CONFIRM + 100, CONFIRM + 220]


def expected_kinds(stem, array):
    names = object_lists.kinds(fields_skarnhold.FIELD, array, folder="fields")
    _, records = fields_skarnhold.SET_FILES[stem]
    return sorted({names[r[0]].rstrip() for r in records()})


def act2_stem(stem):
    return stem[:-1] + "2"


def field_walk(program, kit, work, entry, level, stem, array, act2_pack):
    run = work / ("run-%d" % level)
    prepare_run_folder(run, kit)
    lines = []
    choose_stage_select_entry(lines, entry, CONFIRM)
    lines += ["%d key Up down" % WALK_FROM, "%d key Up up" % (FRAMES - 105)]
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
    # Act 2 places every kind of the list, those act 1 leaves out first.
    spawned2 = {text.rstrip() for frame, topic, text in rows if topic == "spawn" and frame >= act2[0]}
    missing = [k for k in expected_kinds(act2_stem(stem), array) if k not in spawned2]
    check(not missing, "%d-2: no spawn line for %s (spawned: %s)" % (level, missing, sorted(spawned2)))
    pictures = []
    for shot in SHOTS:
        _, _, picture = read_png(run / ("frame-%06d.png" % shot))
        colours = {p for row in picture[::8] for p in row[::8]}
        check(len(colours) > 4, "%d: frame %d is flat" % (level, shot))
        pictures.append(picture)
    print("%d-1 at frame %d, %d kinds spawned, act 2 at frame %d, %d kinds spawned"
          % (level, act1[0], len(spawned), act2[0], len(spawned2)))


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


# ---- the letter puzzle ----

# The panels' save resumes Zibex at 32-1 entrance 7, on the middle of the
# puzzle's base, where the camera stands still (south of it, above): a full
# stick walks him the same way all over the base (up toward -z, right toward
# +x). Walking at a panel, he stops on its near edge, STOP from its middle,
# and his weight presses it down; a timed walk that meets no panel ends
# WALKED(f) away for a stick held f frames.
PANELS = fields_skarnhold.PANEL_OFFSETS
SEQUENCE = [0, 1, 1, 2, 3, 4]
STOP, CLEAR = 9.24, 12.0
WALKED = [(0, 0.0), (10, 5.8), (15, 14.9), (20, 26.6), (22, 31.8), (25, 40.9), (28, 51.5), (30, 58.5)]
# Before each walk he turns on the spot to its way, the stick pushed a little
# (TURN of a full push) for TURN_FRAMES: a walk turning as it goes curves.
TURN, TURN_FRAMES = 0.37, 10
# A walk that starts on a pressed panel jumps out of its recess, and goes
# further for it.
CLIMB_FRAMES, JUMP_FRAMES = 6, 4
# Panels need 6 frames of contact and 15 of sinking: a press's leg goes on
# for PRESS_WAIT frames after the stick is let go.
PRESS_WAIT, SNAP_EXTRA = 30, 8
# The hubs, in the wide gaps between the panels: a panel that another one
# hides from where he stands is reached from the hub that sees it.
HUBS = [(0.0, 0.0), (34.64, 20.0), (-34.64, 20.0), (0.0, -28.0)]
INNER = (3, 4, 5)
DEALT = "letter panels dealt "
JUDGED = "letter panel "


def frames_for(distance):
    for (f0, d0), (f1, d1) in zip(WALKED, WALKED[1:]):
        if distance <= d1:
            return int(round(f0 + (f1 - f0) * (distance - d0) / (d1 - d0)))
    return WALKED[-1][0]


def stick(direction, push=1.0):
    """The pad's axis values for the stick pushed toward a world direction."""
    dx, dz = direction
    return int(round(32767 + 32767 * push * dx)), int(round(32767 + 32767 * push * dz))


def leg(lines, frame, start, end, hold, jump=False):
    """A turn on the spot toward `end`, then `hold` frames of a full push
    (with a jump out of a pressed panel's recess); the frame the push
    starts."""
    n = math.hypot(end[0] - start[0], end[1] - start[1])
    u = ((end[0] - start[0]) / n, (end[1] - start[1]) / n)
    walk = frame + TURN_FRAMES
    for at, (x, y) in ((frame, stick(u, TURN)), (walk, stick(u)), (walk + hold, (32767, 32767))):
        lines += ["%d pad 0 axis x %d" % (at, x), "%d pad 0 axis y %d" % (at, y)]
    if jump:
        lines += ["%d key X down" % walk, "%d key X up" % (walk + JUMP_FRAMES)]
    return walk


def timed(lines, frame, start, end, climb=0):
    """A walk of a set length; from a pressed panel it jumps out of the
    recess, `climb` frames fewer."""
    hold = frames_for(math.hypot(end[0] - start[0], end[1] - start[1])) - climb
    return leg(lines, frame, start, end, max(hold, 4), jump=climb != 0) + hold + 20


def press(lines, frame, start, k, jump=False):
    """Walks from `start` at panel k until he stands on its edge and it is
    down; (the next frame, where he stands)."""
    target = PANELS[k]
    d = math.hypot(target[0] - start[0], target[1] - start[1])
    hold = frames_for(d - STOP) + SNAP_EXTRA
    frame = leg(lines, frame, start, target, hold, jump)
    return frame + hold + PRESS_WAIT, (target[0] + (start[0] - target[0]) * STOP / d,
                                       target[1] + (start[1] - target[1]) * STOP / d)


def segment_distance(p, a, b):
    ax, az = b[0] - a[0], b[1] - a[1]
    length = ax * ax + az * az
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * ax + (p[1] - a[1]) * az) / length))
    return math.hypot(p[0] - a[0] - t * ax, p[1] - a[1] - t * az)


def clear_way(start, end, up):
    return all(segment_distance(PANELS[k], start, end) >= CLEAR for k in up)


def press_ways(k, frame, at, standing, up, sunk):
    """The ways to press panel k from `at` (on the edge of panel
    `standing`): straight at it when no other panel still up stands in the
    way, and by each hub that sees it; each (lines, next frame, where he
    then stands)."""
    others = [p for p in up if p not in (k, standing)]
    starts = []
    if k != standing and clear_way(at, PANELS[k], others):
        starts.append(([], frame, at, sunk))
    def way_round(h):
        return math.hypot(h[0] - at[0], h[1] - at[1]) + math.hypot(h[0] - PANELS[k][0], h[1] - PANELS[k][1])
    for hub in sorted(HUBS, key=way_round):
        far = math.hypot(hub[0] - at[0], hub[1] - at[1]) > WALKED[2][1]
        if far and clear_way(at, hub, others) and clear_way(hub, PANELS[k], others):
            for climb in ((CLIMB_FRAMES, CLIMB_FRAMES - 3, CLIMB_FRAMES + 3) if sunk else (0, 3)):
                lines = []
                starts.append((lines, timed(lines, frame, at, hub, climb), hub, False))
    ways = []
    for lines, start_frame, start, jump in starts:
        lines = list(lines)
        next_frame, end = press(lines, start_frame, start, k, jump)
        ways.append((lines, next_frame, end))
    return ways


def judged_after(rows, after):
    return [text for f, topic, text in rows if topic == "field" and text.startswith(JUDGED) and f > after]


def find_presses(program, kit, work, script, order, frame, at, standing, redealt, recorded=None):
    """Presses the panels of `order` one after another, each by the first of
    its ways that a run shows pressing it, and nothing else, after the ones
    before it: the walk is the program's, so each step is played out. With
    `recorded` (a way's index per press) the ways are taken as they are,
    unplayed. (lines, the frame after the last press, where he stands, the
    index of each way taken)."""
    lines, up, sunk, taken = [], list(range(len(PANELS))), False, []
    for i, k in enumerate(order):
        ways = press_ways(k, frame, at, standing, up, sunk)
        if recorded is not None:
            check(recorded[i] < len(ways), "panel %d has no way %d" % (k, recorded[i]))
            choice = recorded[i]
        else:
            choice = next((w for w, (way, next_frame, _) in enumerate(ways)
                           if pressed_by(resume_saved(program, kit, work, "panels-try", next_frame + 5, [],
                                                      script + lines + way,
                                                      folder=fields_skarnhold.PANELS_SAVE_FOLDER)[1],
                                         redealt, i, k)), None)
            check(choice is not None, "no way found to press panel %d (%d of %s)" % (k, i, order))
        way, next_frame, end = ways[choice]
        taken.append(choice)
        lines += way
        frame, at, standing, sunk = next_frame, end, k, True
        up.remove(k)
    return lines, frame, at, taken


def pressed_by(rows, redealt, i, k):
    """Whether the run's presses after the deal are i + 1, the last on panel k."""
    judged = judged_after(rows, redealt)
    return len(judged) == i + 1 and judged[-1].startswith("%s%d shows" % (JUDGED, k))


def right_order(symbols):
    """The panels in the order the sequence asks, the two 1s either way."""
    ones = [k for k, s in enumerate(symbols) if s == 1]
    first = [symbols.index(0)]
    rest = [symbols.index(s) for s in (2, 3, 4)]
    return [first + ones + rest, first + ones[::-1] + rest]


def deals(rows, after):
    return [(f, [int(w) for w in text[len(DEALT):].split()]) for f, topic, text in rows
            if topic == "field" and text.startswith(DEALT) and f >= after]


# The way (an index into press_ways) each of the six right presses took
# when last searched (ZX_PANELS_SEARCH=1 searches anew, playing each way out).
PANEL_WAYS = [0, 1, 2, 2, 1, 5]


def solving_run(program, kit, work, field, miss, after_miss, at, wrong, redealt, order, recorded):
    """The run of the miss, the right presses and a few steps toward the
    door beside the puzzle, its frames saved; (run, rows, the frames saved:
    the puzzle's start, the basin falling and the door, the ways taken)."""
    presses = ["# the right order"]
    more, solved_by, end, taken = find_presses(program, kit, work, miss, order, redealt + 25, at, wrong, redealt,
                                               recorded)
    presses += more
    door = fields_skarnhold.PUZZLE_DOOR_LOCAL
    to_door = (door[0] - end[0], door[1] - end[1])
    walk = ["# toward the door"]
    leg(walk, solved_by, end, (door[0] * 0.5, door[1] * 0.5), frames_for(math.hypot(to_door[0], to_door[1]) * 0.5))
    shots = [field + 28, (after_miss + redealt) // 2, solved_by + 60]
    run, rows = resume_saved(program, kit, work, "panels", solved_by + 70, shots, miss + presses + walk,
                             folder=fields_skarnhold.PANELS_SAVE_FOLDER)
    return run, rows, shots, taken


def panels_run(program, kit, work):
    # The deal the puzzle makes as it appears, and a miss: a panel that
    # shows something else than the first symbol.
    _, rows = resume_saved(program, kit, work, "panels-deal", FIELD + 40, [], [],
                           folder=fields_skarnhold.PANELS_SAVE_FOLDER)
    field = first_frame(rows, "stage", "32-1 entrance 7")
    check(field is not None, "the panels' save did not resume in 32-1 at entrance 7: %s" % stage_lines(rows))
    dealt = deals(rows, field)
    check(dealt, "the puzzle dealt no letters: %s" % field_events(rows, field))
    first = dealt[0][1]
    wrong = next(k for k in INNER if first[k] != SEQUENCE[0])
    miss = ["# a wrong panel"]
    after_miss, at = press(miss, field + 20, (0.0, 0.0), wrong)
    _, rows = resume_saved(program, kit, work, "panels-miss", after_miss + 200, [], miss,
                           folder=fields_skarnhold.PANELS_SAVE_FOLDER)
    again = deals(rows, after_miss - PRESS_WAIT)
    check(len(again) == 1, "no second deal after the miss: %s" % field_events(rows, field))
    redealt, symbols = again[0]
    # Once the panels are up again, the right order.
    order = right_order(symbols)[0]
    run = None
    if not os.environ.get("ZX_PANELS_SEARCH"):
        try:
            run, rows, shots, taken = solving_run(program, kit, work, field, miss, after_miss, at, wrong, redealt,
                                                  order, PANEL_WAYS)
        except Failure:
            run = None
    if run is None or not pressed_by(rows, redealt, len(order) - 1, order[-1]):
        # Asked to, or the walk changed since the ways were recorded: each
        # way is played out until one presses its panel.
        run, rows, shots, taken = solving_run(program, kit, work, field, miss, after_miss, at, wrong, redealt,
                                              order, None)
        print("note: the search found PANEL_WAYS = %s (recorded: %s)" % (taken, PANEL_WAYS))
    basin_shot = shots[1]
    events = field_events(rows, field)
    judged = [text for _, text in events if text.startswith(JUDGED)]
    want_first = "letter panel %d shows %d, %d wanted" % (wrong, first[wrong], SEQUENCE[0])
    check(judged and judged[0] == want_first, "the first press: %s" % judged)
    check(deals(rows, field)[1] == (redealt, symbols), "the second deal differs from the miss's run: %s" % events)
    # Six right presses in a row: each panel showing, by the second deal,
    # the symbol the count wants.
    pressed = [int(t.split()[2]) for t in judged[1:]]
    want = ["letter panel %d shows %d, %d wanted" % (k, SEQUENCE[i], SEQUENCE[i]) for i, k in enumerate(pressed)]
    check(len(pressed) == 6 and judged[1:] == want and [symbols[k] for k in pressed] == SEQUENCE,
          "the presses after the deal %s: %s" % (symbols, judged[1:]))
    order = [text for _, text in events if text in ("washbasin drops", "washbasin done, letters dealt anew",
                                                   "letter panels solved", "villain's door of variant 3 opens")]
    check(order == ["washbasin drops", "washbasin done, letters dealt anew", "letter panels solved",
                    "villain's door of variant 3 opens"], "the puzzle's events: %s" % events)
    # The basin shows over him while it falls, and only then.
    basin = argb_rgb(shapes.element_colour(fields_skarnhold.BASIN_OBJECT))
    seen = [pixels_near(colour_counts(run / ("frame-%06d.png" % shot)), basin, 12) for shot in shots]
    check(seen[1] > 200 and seen[0] < 20 and seen[2] < 20, "the basin's pixels in frames %s: %s" % (shots, seen))
    print("32-1 at %d: panel %d missed, the basin dropped (%d pixels of frame %d), letters dealt anew %s at %d; "
          "presses %s; events %s" % (field, wrong, seen[1], basin_shot, symbols, redealt, judged[1:], order))


# The pool (act 5): stage-select entry 60; "right" held from POOL_WALK for
# POOL_STEPS frames; frames a step of four apart and a round of 56 apart.
POOL_ENTRY, POOL_WALK, POOL_STEPS = 60, CONFIRM + 50, 30
POOL_SHOTS = [CONFIRM + 180, CONFIRM + 184, CONFIRM + 180 + 56]
WATER_INK = (255, 255, 255)


def pool_run(program, kit, work):
    run = work / "pool"
    prepare_run_folder(run, kit)
    lines = []
    choose_stage_select_entry(lines, POOL_ENTRY, CONFIRM)
    lines += ["%d key Right down" % POOL_WALK, "%d key Right up" % (POOL_WALK + POOL_STEPS)]
    script = run / "input.txt"
    script.write_text("\n".join(lines) + "\n")
    run_program(program, run, POOL_SHOTS[-1] + 2, POOL_SHOTS, script, timeout=600)
    rows = read_trace(run)
    check(first_frame(rows, "load", "SK_WATER") is not None, "act 5 did not load the water pictures")
    check(first_frame(rows, "spawn", "O POOLWATER") is not None, "act 5 did not spawn the pool's water")
    _, dark = textures.colours_of("SK_WATER")
    ground = ((dark >> 11) * 255 // 31, ((dark >> 5) & 63) * 255 // 63, (dark & 31) * 255 // 31)

    def kinds(shot):
        _, _, picture = read_png(run / ("frame-%06d.png" % shot))
        return [[1 if near(p, ground, 16) else 2 if near(p, WATER_INK, 16) else 0 for p in row] for row in picture]
    first, step, round_ = (kinds(shot) for shot in POOL_SHOTS)
    for shot, k in zip(POOL_SHOTS, (first, step, round_)):
        shown = sum(row.count(1) for row in k)
        check(shown > 2000, "frame %d: the pool's pictures show in %d pixels" % (shot, shown))

    def swaps(a, b):
        return sum(1 for ra, rb in zip(a, b) for x, y in zip(ra, rb) if x and y and x != y)
    stepped, back = swaps(first, step), swaps(first, round_)
    check(stepped > 300, "frames %d and %d: the pool's picture did not change (%d pixels)" % (
        POOL_SHOTS[0], POOL_SHOTS[1], stepped))
    check(back * 4 < stepped, "frame %d: not the picture of frame %d after a round of fourteen (%d pixels against %d)"
          % (POOL_SHOTS[2], POOL_SHOTS[0], back, stepped))
    print("the pool's water in frames %s: %d pixels changed by one step, %d after a whole round"
          % (POOL_SHOTS, stepped, back))


def test(args):
    """Three parts, each a ctest entry of its own, side by side: "ways" (the
    pool, the train and lift, the cannon and the pier), "panels" (the letter
    puzzle, whose presses are found by playing them out) and "walks" (the
    two fields' roads to act 2); no argument runs all three."""
    program, work = Path(args[0]), Path(args[1])
    part = args[2] if len(args) > 2 else "all"
    check(part in ("ways", "panels", "walks", "all"), "no part %s" % part)
    kit, _ = fresh_kit_run(work)
    if part in ("ways", "all"):
        pool_run(program, kit, work)
        train_run(program, kit, work)
        cannon_run(program, kit, work)
        pier_run(program, kit, work)
        pier_back_run(program, kit, work)
        print("PASS: the pillar calls the train, which takes Zibex from the deck to the interior, where the lift "
              "carries him up; the cannon launches him along its aim; the pier fades him down to the boat, which "
              "leaves for Vellgrove, and back up; the pool's water steps through its pictures")
    if part in ("panels", "all"):
        panels_run(program, kit, work)
        print("PASS: a wrong letter panel drops a basin and the right order opens the villain's door")
    if part in ("walks", "all"):
        for entry, level, stem, array, pack in RUNS:
            field_walk(program, kit, work, entry, level, stem, array, pack)
        print("PASS: both castle fields spawn every kind of their act-1 set files beside the road, the storm "
              "strikes, and the walk along each road reaches the scene change to act 2")


if __name__ == "__main__":
    main(test)
