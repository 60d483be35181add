#!/usr/bin/env python3
"""Boots the program on the data kit and plays the gambling hall.

First run: the stage select's first table (entry 28) with Zibex, holding
forward: the table's sound 252 and music 14, the ball runs off the table's
edge and drains three times (sound 249 each time, the counter going 2, 1, 0), and
with fewer than 100 rings the stage goes back to the lower area (act 1,
music 13). Second run: the hall (entry 26) holding forward: along the road
from the first entry point past its rings to the goal gem and the result.

Passes when the trace shows the table's music and start sound, a spawn of
every built kind its set file places, three lost balls in order and the
lower area after the third, the hall's music, a spawn
of every built kind the hall's set file places on the way and the result;
and when saved frames of the table (with its ball counter, in the table
pack's colours), the lower area and the hall are not black and differ.

Usage: jackorra_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import DATAKIT, check, first_frame, main, near, play_stage_select_entry, read_png

sys.path.insert(0, str(DATAKIT.parent))
import jackorra  # noqa: E402

HALL_ENTRY, TABLE_ENTRY = 26, 28
HOLD_AFTER = 150
RUN_TIMEOUT = 600
TABLE_FRAMES = 2600
HALL_FRAMES = 2400
RESULT_PACK = "SCORE_"
TABLE_SOUND, DRAIN_SOUND = "start 252 ", "start 249 "


def played(program, work, entry, frames, shots):
    return play_stage_select_entry(program, work, entry, frames, shots, hold_from=HOLD_AFTER, timeout=RUN_TIMEOUT)


def stage_lines(rows, prefix):
    return [(frame, text) for frame, topic, text in rows if topic == "stage" and text.startswith(prefix)]


def table_run(program, work, shots=()):
    run, rows, stage = played(program, work, TABLE_ENTRY, TABLE_FRAMES, shots)
    music = first_frame(rows, "music", "track 14 ", stage)
    check(music is not None, "the first table's music 14 did not start")
    check(first_frame(rows, "sound", TABLE_SOUND, stage) is not None, "the table's start sound 252 was not heard")
    lost = stage_lines(rows, "jackorra ball lost")
    check([text for _, text in lost] == ["jackorra ball lost, %d left" % n for n in (2, 1, 0)],
          "the balls lost were not three in order: %s" % lost)
    drains = [first_frame(rows, "sound", DRAIN_SOUND, frame) for frame, _ in lost]
    check(all(d is not None and d <= frame + 1 for d, (frame, _) in zip(drains, lost)),
          "a lost ball was not heard (sound 249): %s" % drains)
    back = stage_lines(rows, "jackorra act 2 to 1")
    check(len(back) == 1 and back[0][0] == lost[-1][0], "the third lost ball did not lead to the lower area: %s"
          % stage_lines(rows, "jackorra act"))
    lower = first_frame(rows, "music", "track 13 ", back[0][0])
    check(lower is not None, "the lower area's music 13 did not start after the third ball")
    placed = {jackorra.KINDS[r[0]].rstrip() for r in jackorra.act2_records()} & set(jackorra.BUILT)
    spawned = {text.rstrip() for frame, topic, text in rows if topic == "spawn" and stage <= frame <= back[0][0]}
    check(placed <= spawned, "the first table's set file places kinds that never spawned: %s"
          % sorted(placed - spawned))
    return run, stage, music, [frame for frame, _ in lost], lower


def hall_run(program, work, shots=()):
    run, rows, stage = played(program, work, HALL_ENTRY, HALL_FRAMES, shots)
    music = first_frame(rows, "music", "track 12 ", stage)
    check(music is not None, "the hall's music 12 did not start")
    done = first_frame(rows, "load", RESULT_PACK, stage)
    check(done is not None, "the hall's result screen was not loaded")
    placed = {jackorra.KINDS[r[0]].rstrip() for r in jackorra.act0_records()} & set(jackorra.BUILT)
    spawned = {text.rstrip() for frame, topic, text in rows if topic == "spawn" and stage <= frame <= done}
    check(placed <= spawned, "the hall's set file places kinds that never spawned: %s" % sorted(placed - spawned))
    return run, stage, music, done


def brightness(picture):
    pixels = [p for row in picture for p in row]
    return sum(sum(p) for p in pixels) / (3.0 * len(pixels))


def difference(a, b):
    pixels = [(p, q) for ra, rb in zip(a, b) for p, q in zip(ra, rb)]
    return sum(1 for p, q in pixels if not near(p, q, 24)) / len(pixels)


# Frames saved every SHOT_STEP from the stage's start: the checks take the
# first saved after each event, so one run serves trace and pictures.
SHOT_STEP = 40


def shot_after(shots, frame):
    return next(shot for shot in shots if shot >= frame)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    table_shots = list(range(1100, TABLE_FRAMES, SHOT_STEP))
    run, stage, music, lost, lower = table_run(program, work / "table", table_shots)
    hall_shots = list(range(1000, HALL_FRAMES, SHOT_STEP))
    run2, hall, hall_music, done = hall_run(program, work / "hall", hall_shots)
    table = shot_after(table_shots, lost[0] - 40)
    # Forward is still held: the first frame after the arrival, before he runs off.
    lower_area = shot_after(table_shots, lower)
    hall_frame = shot_after(hall_shots, hall + 200)
    result = shot_after(hall_shots, done + 200)
    pictures = {table: read_png(run / ("frame-%06d.png" % table))[2],
                lower_area: read_png(run / ("frame-%06d.png" % lower_area))[2],
                hall_frame: read_png(run2 / ("frame-%06d.png" % hall_frame))[2],
                result: read_png(run2 / ("frame-%06d.png" % result))[2]}
    for shot, picture in pictures.items():
        check(brightness(picture) > 5, "frame %d is black" % shot)
    shots = [table, lower_area, hall_frame, result]
    for before, after in zip(shots, shots[1:]):
        changed = difference(pictures[before], pictures[after])
        check(changed > 0.2, "frame %d differs from frame %d in only %.2f of the screen" % (after, before, changed))
    print("PASS: the first table from frame %d (music at %d), balls lost at %s, the lower area's music at %d; "
          "the hall from %d to its result at %d; frames %s" % (stage, music, lost, lower, hall, done, shots))


if __name__ == "__main__":
    main(test)
