#!/usr/bin/env python3
"""Boots the program on the data kit twice and plays the volcano.

First run: the stage select's act 0 of the volcano (entry 13) with Zibex;
forward from the top of the climb past the rock piles to the pulley at the
cliff's edge, down its cable to the floor and along it to the spot that
leads on to act 1, in the same stage mode;
forward on along act 1's road, through a "MagmaCnt" that raises the lava
sea, to the clear marker and the result screen. Second run: entry 15 (act
2), forward along the volcano's floor to the clear marker and the result.

Passes when the trace shows the pulley grabbed on the top road and let go
low over the floor's road, the volcano's object and lava packs, act 0's
land pack and music 73; act 1's land pack and music 74 after act 0 began;
the rising lava's sound 130 and the result screen's packs after act 1
began; in act 2 its land pack, music 73 and the result screen; a spawn of
every kind each act's set file places; and when saved frames show act 0's
sky and lava in their packs' colours, act 1's land and the result screens.
Act 1's ambient loop (968) plays after act 1 began and act 2's updraft
hum (970) after act 2 began.

Usage: cindrel_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, choose_stage_select_entry, first_frame, fresh_kit_run,
                          main, modes, near, read_png, read_trace, run_program)

sys.path.insert(0, str(DATAKIT.parent))
import cindrel  # noqa: E402
import textures  # noqa: E402

ACT0_ENTRY, ACT2_ENTRY = 1 + 4 * 3, 1 + 4 * 3 + 2
# Run 1: forward from act 0's start (the stage starts about frame 880)
# along the top of the climb to the pulley before the cliff's edge (grabbed
# about frame 1330), down its cable to the floor (let go about frame 1430),
# on along the floor to the spot (about frame 1800) and along act 1's road,
# which continues the line, to its clear marker (the result about 2235).
ACT0_RUN = (1000, 2280)
FRAMES_1 = 2350
RIDE_SHOT = 1400
# He passes a lava pool beside the floor's road about frame 1700: a strip at
# the road's edge, low in the view (nothing else shows the lava's colours).
SKY_SHOT, ACT1_SHOT, RESULT_SHOT_1 = 1640, 1950, 2300
LAVA_SHOTS = (1680, 1720)
LAVA_PIXELS = 600
# Run 2: forward along act 2's floor to its clear marker (about frame 1125).
ACT2_RUN = (1000, 1200)
FRAMES_2 = 1300
ACT2_SHOT, RESULT_SHOT_2 = 1080, 1250
RUN_TIMEOUT = 480
MUSIC = {0: 73, 1: 74, 2: 73}
LAVA_SOUND = 130
ACT1_AMBIENT, UPDRAFT_SOUND = 968, 970
RESULT_PACK = "SCORE_"   # the act's or the round's result screen
TOLERANCE = 12


def script_text(entry, runs):
    lines = []
    confirm = STAGE_SELECT_READY + 4 * entry + 10
    choose_stage_select_entry(lines, entry, confirm)
    for start, end in runs:
        lines += ["%d key Up down" % start, "%d key Up up" % end]
    return "\n".join(lines) + "\n", confirm


def rgb(colour565):
    return ((colour565 >> 11) << 3, ((colour565 >> 5) & 0x3F) << 2, (colour565 & 0x1F) << 3)


def share(picture, colours, rows=range(480)):
    pixels = [p for y in rows for p in picture[y]]
    return sum(1 for p in pixels if any(near(p, c, TOLERANCE) for c in colours)) / len(pixels)


def pack_colours(pack):
    return [rgb(c) for c in textures.colours_of(pack)]


def lava_colours():
    return [rgb(textures.rgb565(*cindrel.lava_colour(k))) for k in range(cindrel.LAVA_TEXTURES)]


def play(program, work, entry, runs, frames, shots):
    _, run = fresh_kit_run(work)
    text, confirm = script_text(entry, runs)
    (run / "input.txt").write_text(text)
    run_program(program, run, frames, shots, run / "input.txt", timeout=RUN_TIMEOUT)
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > confirm,
          "no stage started after the choice: %s" % modes(rows))
    pictures = {shot: read_png(run / ("frame-%06d.png" % shot))[2] for shot in shots}
    return rows, entered["StoryStage"], pictures


def difference(a, b, rows=range(480)):
    """The share of the pixels of these rows that differ between two frames."""
    pixels = [(p, q) for y in rows for p, q in zip(a[y], b[y])]
    return sum(1 for p, q in pixels if not near(p, q, 24)) / len(pixels)


def land_start(rows, act, after):
    pack = list(cindrel.LAND_PACKS)[act]
    loaded = [frame for frame, topic, text in rows if topic == "load" and text == pack and frame >= after]
    check(loaded, "act %d's land pack %s was never loaded after frame %d" % (act, pack, after))
    return loaded[0]


def spawned_kinds(rows, start, end):
    return {text for frame, topic, text in rows if topic == "spawn" and start <= frame < end}


def placed_kinds(records):
    return {cindrel.KINDS[r[0]].rstrip() for r in records}


def ride_points(rows, start, end):
    """(frame, what, (x, y, z)) of every pulley grab and let-go in [start, end)."""
    out = []
    for frame, topic, text in rows:
        if topic == "path" and text.startswith("pulley ") and start <= frame < end:
            what, at = text[len("pulley "):].split(" at ")
            out.append((frame, what, tuple(float(v) for v in at.split())))
    return out


def off_road(act, index, point):
    """How far the point lies, across and beyond the ends, from the middle
    line of the act's index-th road piece (0 on it)."""
    _, a, b, width = road(act, index)
    dx, dz = b[0] - a[0], b[2] - a[2]
    length = (dx * dx + dz * dz) ** 0.5
    t = ((point[0] - a[0]) * dx + (point[2] - a[2]) * dz) / length
    across = abs((point[0] - a[0]) * dz - (point[2] - a[2]) * dx) / length
    return max(0.0, across - width / 2), max(0.0, -t, t - length)


def road(act, index):
    return cindrel.road(act, index)


def test(args):
    program, work = Path(args[0]), Path(args[1])

    # ---- act 0, then act 1 ----
    shots = [RIDE_SHOT, SKY_SHOT, *LAVA_SHOTS, ACT1_SHOT, RESULT_SHOT_1]
    rows, stage, pictures = play(program, work / "acts01", ACT0_ENTRY, [ACT0_RUN], FRAMES_1, shots)
    loads = [text for frame, topic, text in rows if topic == "load" and frame >= stage]
    for pack in (cindrel.OBJECT_PACK, cindrel.LAVA_PACK):
        check(pack in loads, "the stage did not load %s: %s" % (pack, loads))
    act0 = land_start(rows, 0, stage)
    act1 = land_start(rows, 1, act0)
    check(ACT0_RUN[0] < act1 < ACT1_SHOT, "act 1 began at %d, not during the run before frame %d" % (act1, ACT1_SHOT))
    check([name for frame, name in modes(rows) if frame > stage] == [],
          "the game mode changed during the stage: %s" % modes(rows))
    for act, begun in ((0, act0), (1, act1)):
        music = first_frame(rows, "music", "track %d " % MUSIC[act], begun)
        check(music is not None, "act %d's music %d did not start after frame %d" % (act, MUSIC[act], begun))
    # Holding forward along the top of the climb he meets the pulley on the
    # road before the cliff's edge, rides its cable down and lets go above
    # the floor's road, on which he runs on.
    ride = ride_points(rows, act0, act1)
    check([what for _, what, _ in ride] == ["grabbed", "let go"], "act 0's run did not ride the pulley: %s" % ride)
    (grabbed, _, top), (released, _, foot) = ride
    top_road, floor_road = road(0, 0), road(0, 1)
    check(off_road(0, 0, top) == (0.0, 0.0) and top_road[1][1] <= top[1] <= top_road[1][1] + 20,
          "the pulley was grabbed off the top road: %s" % (top,))
    check(off_road(0, 1, foot) == (0.0, 0.0) and floor_road[1][1] < foot[1] < floor_road[1][1] + 100,
          "he let go off the floor's road or high above it: %s" % (foot,))
    check(grabbed < RIDE_SHOT < released, "frame %d is not during the ride (%d-%d)" % (RIDE_SHOT, grabbed, released))
    check(first_frame(rows, "sound", "start %d " % LAVA_SOUND, act1) is not None, "the rising lava was not heard")
    check(first_frame(rows, "sound", "start %d " % ACT1_AMBIENT, act1) is not None,
          "act 1's ambient loop %d was not heard" % ACT1_AMBIENT)
    cleared = first_frame(rows, "load", RESULT_PACK, act1)
    check(cleared is not None and ACT1_SHOT < cleared < RESULT_SHOT_1,
          "the result screen's %s was not loaded after act 1's run began: %s" % (RESULT_PACK, cleared))
    for act, (start, end), records in ((0, (act0, act1), cindrel.act0_records()),
                                        (1, (act1, cleared), cindrel.act1_records())):
        missing = placed_kinds(records) - spawned_kinds(rows, start, end)
        check(not missing, "act %d's set file places kinds that never spawned: %s" % (act, sorted(missing)))
    # Act 0, on the floor: the sky beyond the road in the object pack's
    # colours, the lava pools beside the road in the lava's.
    sky = share(pictures[SKY_SHOT], pack_colours(cindrel.OBJECT_PACK), range(0, 120))
    check(sky > 0.3, "frame %d: %.2f of the top rows in the sky's %s colours" % (SKY_SHOT, sky, cindrel.OBJECT_PACK))
    lava = {shot: share(pictures[shot], lava_colours()) for shot in LAVA_SHOTS}
    check(max(lava.values()) * 640 * 480 > LAVA_PIXELS,
          "the lava's colours cover too little of frames %s: %s" % (LAVA_SHOTS, lava))
    # Act 1's road under him and the result screen are other pictures than act 0's floor.
    for shot in (ACT1_SHOT, RESULT_SHOT_1):
        changed = difference(pictures[SKY_SHOT], pictures[shot])
        check(changed > 0.3, "frame %d: only %.2f of the screen differs from act 0's frame %d" % (shot, changed, SKY_SHOT))

    # ---- act 2 ----
    shots2 = [ACT2_SHOT, RESULT_SHOT_2]
    rows, stage, pictures2 = play(program, work / "act2", ACT2_ENTRY, [ACT2_RUN], FRAMES_2, shots2)
    act2 = land_start(rows, 2, stage)
    check(first_frame(rows, "music", "track %d " % MUSIC[2], act2) is not None, "act 2's music did not start")
    check(first_frame(rows, "sound", "start %d " % UPDRAFT_SOUND, act2) is not None,
          "act 2's updraft %d was not heard" % UPDRAFT_SOUND)
    cleared2 = first_frame(rows, "load", RESULT_PACK, act2)
    check(cleared2 is not None and ACT2_RUN[0] < cleared2 < RESULT_SHOT_2,
          "the result screen's %s was not loaded after act 2's run began: %s" % (RESULT_PACK, cleared2))
    missing = placed_kinds(cindrel.act2_records()) - spawned_kinds(rows, act2, cleared2)
    check(not missing, "act 2's set file places kinds that never spawned: %s" % sorted(missing))
    changed = difference(pictures2[ACT2_SHOT], pictures2[RESULT_SHOT_2])
    check(changed > 0.3, "frame %d (the result) differs from act 2's frame %d in only %.2f of the screen"
          % (RESULT_SHOT_2, ACT2_SHOT, changed))
    print("PASS: the volcano played through: act 0 from frame %d, act 1 at %d, its clear at %d; act 2 cleared at %d"
          % (act0, act1, cleared, cleared2))


if __name__ == "__main__":
    main(test)
