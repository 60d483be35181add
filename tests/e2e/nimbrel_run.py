#!/usr/bin/env python3
"""Boots the program on the data kit and plays both flights of the shooting
stage from the stage select (levels 36 and 37 are the entries seven and six
places up from the first): the first flight flies on untouched, the second
taps the fire button all the way, which brings the flagship down on the boss
rail. Passes when the trace shows each flight starting with its own texture
packs, its cues coming at the stage frames they are given for (the logic
runs two passes a frame), and the shooting result screen loading after the
clear (the first flight) and after the flagship's fall (the second), with
the aircraft never shot down.

Two saved frames show the stage's models in the kit's colours (each model
kind draws a solid colour of its own). Early in the first flight the stick
is held left a moment, which moves the reticle out of the way and the
aircraft to the edge of its window: the frame shows the aircraft where the
rail camera puts it, the sky dome over the top rows and the cloud sea over
the bottom ones. The trace shows the kinds the first flight's set file
places created, the pursuer as the flight starts. In the second flight's fight on the boss rail, before the
flagship first opens its hatch, the frame shows the flagship's hull ahead
and the life gauge of its six hits, whose pack the flight loads as it starts.

Usage: nimbrel_run.py PROGRAM WORK_FOLDER
"""
from pathlib import Path

import math
import sys

from e2e_support import (ROOT, STAGE_SELECT_READY, check, fresh_kit_run, main, modes, near, pack_share,
                         prepare_run_folder, press, read_png, read_trace, run_program, stage_select_road)

sys.path.insert(0, str(ROOT / "tools" / "datakit"))
import nimbrel as kit_nimbrel  # noqa: E402
import textures  # noqa: E402

CONFIRM = 850
FIRE_FROM, FIRE_EVERY = 1000, 16
PASSES_PER_FRAME = 2
SLACK = 2
# The level, its entry's distance up from the first, the frames to run, the
# packs it loads and the one it must not, its cues (voice, stage frame).
FLIGHTS = [
    (36, 10, 5900, ["SHOOTING0", "SHOOTING1"], "SHOOTING2", [(491, 8440), (492, 8500), (187, 8899)], False),
    (37, 9, 7100, ["SHOOTING0", "SHOOTING2", "MURKO_LIFEGAUGE"], "SHOOTING1",
     [(765, 5000), (766, 5190), (767, 5300), (2025, 5480)], True),
]
CLEAR_TO_RESULT = 900       # passes from the first flight's clear to its result
SHOT_DOWN_VOICES = {490, 529}

# The first flight holds the stick left over these frames, then flies on
# untouched; its frame is saved once the bank has died away (64 a pass from
# 0x1800, under 50 frames).
STEER_LEFT = (1000, 1030)
SHOTS = {36: 1200, 37: 6476}
# Passes from the second flight's last cue (voice 2025 at stage frame 5480)
# to the boss rail: on to 5500, the change's 700, one pass of the change, the
# second form from 5500 to the rail's end (10400 - 5); then the flagship
# waits 120 passes and keeps its hatch shut 120 more.
CUE_TO_BOSS_RAIL = (5500 - 5480) + 700 + 1 + (10400 - 5 - 5500)
HATCH_SHUT = 240
# Held left, the stick moves the aircraft left on the screen (its offset in
# the rail's frame runs against the stick's sign) as far as the window lets
# it: its pixels lie left of the centre, at the rail's height.
AIRCRAFT_LEFT = (20, 200)
# The flagship's hull at the half size of its fight: its nose and its height,
# seen from the boss rail's point 5 (10 behind the aircraft's 15) at 70
# degrees; the hull's front stands above the rail's height.
FIGHT_VIEW = 12743
HULL_NOSE_Z, HULL_LOW_Y, HULL_TOP_Y = -1800.0, -295.0, 55.0
BOSS_RAIL = (-4900.0, -4000.0, 30, -324.0)
# The gauge of the flagship's six hits: its frame right of x 600 - 6 x 32 - 24,
# 32 high from y 48.
GAUGE_PACK = "MURKO_LIFEGAUGE"
GAUGE_ROWS, GAUGE_COLUMNS = (48, 80), (600 - 6 * 32 - 24, 600)
TOLERANCE = 12


def script_text(up, fire, steer):
    lines = []
    stage_select_road(lines)
    for i in range(up):
        press(lines, STAGE_SELECT_READY + 4 * i, "Up")
    press(lines, CONFIRM, "X")
    if steer:
        lines += ["%d key Left down" % steer[0], "%d key Left up" % steer[1]]
    if fire:
        for frame in range(FIRE_FROM, 20000, FIRE_EVERY):
            press(lines, frame, "X")
    return "\n".join(lines) + "\n"


def kit_colour(rgb):
    """A kit colour as it comes back from its 16-bit texture."""
    c = textures.rgb565(*rgb)
    return ((c >> 11) << 3, ((c >> 5) & 0x3F) << 2, (c & 0x1F) << 3)


def pixels_of(picture, rgb, rows=None):
    """(x, y) of the pixels near the kit colour, in the given rows or all."""
    colour = kit_colour(rgb)
    ys = rows if rows is not None else range(len(picture))
    return [(x, y) for y in ys for x, p in enumerate(picture[y]) if near(p, colour, TOLERANCE)]


def share(picture, rgb, rows):
    return len(pixels_of(picture, rgb, rows)) / (len(rows) * len(picture[0]))


def focal(width, angle):
    return width / 2 / math.tan(angle / 65536 * math.pi)


def check_first_flight_frame(run, level):
    width, height, picture = read_png(run / ("frame-%06d.png" % SHOTS[level]))
    top, bottom = range(0, height // 8), range(height - height // 8, height)
    sky = share(picture, kit_nimbrel.SKY_COLOURS[level], top)
    sea = share(picture, kit_nimbrel.CLOUD_SEA_COLOURS[level], bottom)
    check(sky > 0.5, "level %d frame %d: %.2f of the top rows in the sky's colour" % (level, SHOTS[level], sky))
    check(sea > 0.5, "level %d frame %d: %.2f of the bottom rows in the cloud sea's colour" % (level, SHOTS[level], sea))
    plane = pixels_of(picture, kit_nimbrel.AIRCRAFT_COLOURS[level])
    check(len(plane) >= 100, "level %d frame %d: %d pixels of the aircraft" % (level, SHOTS[level], len(plane)))
    cx = sum(x for x, _ in plane) / len(plane)
    cy = sum(y for _, y in plane) / len(plane)
    left = width / 2 - cx
    check(AIRCRAFT_LEFT[0] <= left <= AIRCRAFT_LEFT[1] and abs(cy - height / 2) <= 20,
          "level %d frame %d: the aircraft at (%.0f, %.0f), not left of the centre of %dx%d" %
          (level, SHOTS[level], cx, cy, width, height))
    return "aircraft %d pixels at (%.0f, %.0f), sky %.2f, cloud sea %.2f" % (len(plane), cx, cy, sky, sea)


def check_fight_frame(run, level):
    width, height, picture = read_png(run / ("frame-%06d.png" % SHOTS[level]))
    first, last, points, rail_y = BOSS_RAIL
    camera_z = first + (last - first) * 5 / (points - 1)
    depth = HULL_NOSE_Z - camera_z
    f = focal(width, FIGHT_VIEW)
    low, high = height / 2 - f * (HULL_LOW_Y - rail_y) / depth, height / 2 - f * (HULL_TOP_Y - rail_y) / depth
    hull = pixels_of(picture, kit_nimbrel.HULL_COLOUR)
    check(len(hull) >= 300, "level %d frame %d: %d pixels of the flagship's hull" % (level, SHOTS[level], len(hull)))
    cx = sum(x for x, _ in hull) / len(hull)
    inside = [1 for _, y in hull if high - 2 <= y <= low + 2]
    check(abs(cx - width / 2) <= 10 and len(inside) >= 0.6 * len(hull),
          "level %d frame %d: the hull's pixels about x %.0f, %d of %d between rows %.0f and %.0f" %
          (level, SHOTS[level], cx, len(inside), len(hull), high, low))
    # The boss life gauge at the top right, filling since the fight began.
    gauge = pack_share(picture, range(GAUGE_ROWS[0], GAUGE_ROWS[1]), GAUGE_PACK, range(GAUGE_COLUMNS[0], GAUGE_COLUMNS[1]))
    check(gauge > 0.2, "level %d frame %d: the flagship's life gauge is not shown (%.2f of %s's colours)"
          % (level, SHOTS[level], gauge, GAUGE_PACK))
    return "hull %d pixels about x %.0f, rows %.0f-%.0f, gauge %.2f" % (len(hull), cx, high, low, gauge)


def fly(program, work, kit, level, up, frames, packs, absent, cues, fire):
    run = work / ("run%d" % level)
    prepare_run_folder(run, kit)
    script = run / "input.txt"
    script.write_text(script_text(up, fire, STEER_LEFT if level == 36 else None))
    run_program(program, run, frames, [SHOTS[level]], script, timeout=1200)
    rows = read_trace(run)
    started = [frame for frame, name in modes(rows) if name == "StoryStage"]
    check(started, "level %d: the stage never started: %s" % (level, modes(rows)))
    start = started[0]
    loads = [text for frame, topic, text in rows if topic == "load" and start <= frame <= start + 10]
    for pack in packs:
        check(pack in loads, "level %d: the start did not load %s: %s" % (level, pack, loads))
    check(absent not in loads, "level %d: the start loaded the other flight's %s" % (level, absent))

    # The set file's objects are created, its pursuer as the flight starts.
    stem = kit_nimbrel.LEVEL_STEMS[level]
    spawned = [(frame, text) for frame, topic, text in rows if topic == "spawn" and frame >= start]
    pursuer = [frame for frame, text in spawned if text == kit_nimbrel.PURSUER]
    if stem in kit_nimbrel.PURSUER_STEMS:
        check(pursuer and pursuer[0] <= start + 10,
              "level %d: the pursuer was created at frames %s, not as the flight started at %d" % (level, pursuer, start))
    placed = kit_nimbrel.PLACED_BY_STEM[stem]
    missing = sorted({name.rstrip() for name in placed} - {text for _, text in spawned})
    check(not missing, "level %d: placed kinds never created: %s" % (level, missing))

    voices = [(frame, int(text.split()[0])) for frame, topic, text in rows if topic == "voice" and frame > start]
    heard = [v for _, v in voices]
    check(not SHOT_DOWN_VOICES & set(heard), "level %d: the aircraft was shot down: %s" % (level, voices))
    first = None
    for voice, stage_frame in cues:
        at = [f for f, v in voices if v == voice]
        check(len(at) == 1, "level %d: voice %d given %d times: %s" % (level, voice, len(at), voices))
        if first is None:
            first = (at[0], stage_frame)
            continue
        want = first[0] + (stage_frame - first[1]) / PASSES_PER_FRAME
        check(abs(at[0] - want) <= SLACK, "level %d: voice %d at frame %d, not about %d" % (level, voice, at[0], want))

    results = [frame for frame, topic, text in rows if topic == "load" and text == "SCORE_SHOOT"]
    check(results, "level %d: no shooting result screen in %d frames" % (level, frames))
    if level == 36:
        clear = [f for f, v in voices if v == 187][0]
        want = clear + CLEAR_TO_RESULT / PASSES_PER_FRAME
        check(abs(results[0] - want) <= SLACK, "level 36: the result at frame %d, not about %d" % (results[0], want))
        check(start < STEER_LEFT[0] and STEER_LEFT[1] + 50 < SHOTS[level] < clear,
              "level 36: frame %d is not in the flight (%d to %d)" % (SHOTS[level], start, clear))
        seen = check_first_flight_frame(run, level)
    else:
        boss = [f for f, v in voices if v == 2025][0]
        check(results[0] > boss, "level 37: the result came before the boss rail")
        rail = boss + CUE_TO_BOSS_RAIL / PASSES_PER_FRAME
        check(rail + SLACK < SHOTS[level] < rail + HATCH_SHUT / PASSES_PER_FRAME - SLACK,
              "level 37: frame %d is not in the fight before the hatch opens (the boss rail from %d)" %
              (SHOTS[level], rail))
        seen = check_fight_frame(run, level)
    return results[0], seen


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, _ = fresh_kit_run(work)
    shown = [fly(program, work, kit, *flight) for flight in FLIGHTS]
    print("PASS: both flights reached the shooting result screen (frames %s); %s" %
          ([frame for frame, _ in shown], "; ".join(seen for _, seen in shown)))


if __name__ == "__main__":
    main(test)
