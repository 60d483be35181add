#!/usr/bin/env python3
"""Boots the program on the data kit and plays the gambling hall.

First run: the stage select's first table (entry 28) with Zibex, holding
forward and pressing the jump button every 20 frames (it raises the
flippers and stops the slot's reels): the table's sound 252 and music 14;
forward rolls the ball onto the launcher (sound 248), which shoots it up
the lane into the slot machine's hole; the slot view, three presses stop
the reels and the result line is traced; a win shows its bonus letters;
the ball thrown out meets the bumper beyond the hole (sound 245), runs off
the table's edge and drains three times (sound 249 each time, the counter
going 2, 1, 0), and with fewer than 100 rings the stage goes back to the
lower area (act 1, music 13). Second run: the hall (entry 26) holding forward: along the road
from the first entry point past its rings to the goal gem and the result.
Third run: the second table (entry 29) holding the stick toward its drain:
music 15, the ball rolls through the ring heaps to 100 rings and drains
three times, and with 100 rings the stage goes back to the hall at the
table's return point (238, -70, -101), music 12; he walks along the way
over switch 1 and a heap of 300 rings to the ring hand, which holds him and
banks his 400 rings as gold; the barrier past it goes as the gold reaches
400, and he walks on to the gem at the way's end and the result.

Passes when the trace shows the table's music and start sound, a spawn of
every built kind its set file places, three lost balls in order and the
lower area after the third, the hall's music, a spawn
of every built kind the hall's set file places on the way and the result;
and when saved frames of the table (with its ball counter, in the table
pack's colours), the lower area and the hall are not black and differ; the
second table's run passes with the hand's banking to 400, the barrier's
going and the result screen after the gem.

Usage: jackorra_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, check_result_screen, choose_stage_select_entry,
                          colour_counts, first_frame,
                          fresh_kit_run, main, modes, near, pixels_near, play_stage_select_entry, read_png, read_trace,
                          run_program)

sys.path.insert(0, str(DATAKIT.parent))
import jackorra  # noqa: E402

HALL_ENTRY, TABLE_ENTRY, SECOND_TABLE_ENTRY = 26, 28, 29
SECOND_TABLE_FRAMES = 2140
GOLD_TO_OPEN = 400
# Let go by the hand, through where the barrier stood to the gem at the way's end.
GEM_WALK_FROM = 864
GEM_WALK = (("Up", "Left"), ("Up", "Right"), ("Up",), ("Up",), ("Up", "Left"))
# Back in the hall at the table's return point: the stick, 30 frames a step,
# along the way toward the hand (found by trying each direction a step).
HALL_WALK_FROM, HALL_WALK_STEP = 484, 30
HALL_WALK = (("Up", "Right"), ("Up",), ("Down",), ("Up",), ("Up", "Right"), ("Up", "Left"), ("Up",))
HAND_HOLDS = "jackorra hand holds the player"
RINGS_TO_THE_HALL = 100
HALL_FROM_TABLE = (238.0, -70.0, -101.0)
HOLD_AFTER = 150
RUN_TIMEOUT = 600
TABLE_FRAMES = 2600
HALL_FRAMES = 2400
RESULT_PACK = "SCORE_"
RESULT_BACK = "SCORE_BACK"
TABLE_SOUND, DRAIN_SOUND = "start 252 ", "start 249 "
LAUNCH_SOUND, FLIPPER_SOUND, BUMPER_SOUND = "start 248 ", "start 246 ", "start 245 "
# The table run's presses: the jump button every 20 frames from the time the
# ball sits in the slot's hole, and the right trigger held over the first
# saved frame to show the right flippers up (a frame before it shows them
# down).
PRESS_FROM, PRESS_EVERY = 218, 20
FLIPPERS_UP = (160, 182)
FLIPPERS_DOWN_SHOT, FLIPPERS_UP_SHOT = 1072, 1100
RIGHT_FLIPPER_COLOUR = (240, 80, 48)
SLOT_TURN, SLOT_RESULT = "jackorra slot turn", ("jackorra slot line ", "jackorra slot no win")
LETTER_COLOUR = (240, 192, 48)


def played(program, work, entry, frames, shots):
    return play_stage_select_entry(program, work, entry, frames, shots, hold_from=HOLD_AFTER, timeout=RUN_TIMEOUT)


def stage_lines(rows, prefix):
    return [(frame, text) for frame, topic, text in rows if topic == "stage" and text.startswith(prefix)]


def table_script():
    lines = []
    confirm = STAGE_SELECT_READY + 4 * TABLE_ENTRY + 10
    choose_stage_select_entry(lines, TABLE_ENTRY, confirm)
    lines += ["%d key Up down" % (confirm + HOLD_AFTER)]
    lines += ["%d key W down" % (confirm + FLIPPERS_UP[0]), "%d key W up" % (confirm + FLIPPERS_UP[1])]
    for frame in range(confirm + PRESS_FROM, confirm + TABLE_FRAMES, PRESS_EVERY):
        lines += ["%d key X down" % frame, "%d key X up" % (frame + 2)]
    lines.sort(key=lambda e: int(e.split()[0]) if e[0].isdigit() else -1)
    return confirm, "\n".join(lines) + "\n"


def check_slot_turn(rows, stage, first_loss):
    """The launcher shoots the ball into the slot's hole; presses stop the
    reels and the result is traced; returns (turn frame, result frame,
    whether it was a win)."""
    launched = first_frame(rows, "sound", LAUNCH_SOUND, stage)
    check(launched is not None and launched < first_loss, "the launcher (sound 248) never shot the ball")
    turn = first_frame(rows, "stage", SLOT_TURN, launched)
    check(turn is not None and turn < first_loss, "the launched ball never went into the slot's hole")
    results = [(frame, text) for frame, topic, text in rows
               if topic == "stage" and text.startswith(SLOT_RESULT) and frame > turn]
    check(results and results[0][0] < first_loss, "the slot's reels were never stopped to a result")
    presses = [frame for frame, topic, text in rows if topic == "sound" and text.startswith(FLIPPER_SOUND)
               and turn < frame <= results[0][0]]
    check(presses, "no press was heard (sound 246 of the flippers) between the turn and its result")
    return turn, results[0][0], results[0][1].startswith(SLOT_RESULT[0])


def table_run(program, work, shots=()):
    _, run = fresh_kit_run(work)
    confirm, text = table_script()
    (run / "input.txt").write_text(text)
    run_program(program, run, TABLE_FRAMES, list(shots), run / "input.txt", timeout=RUN_TIMEOUT)
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > confirm, "no stage started: %s" % modes(rows))
    stage = entered["StoryStage"]
    music = first_frame(rows, "music", "track 14 ", stage)
    check(music is not None, "the first table's music 14 did not start")
    check(first_frame(rows, "sound", TABLE_SOUND, stage) is not None, "the table's start sound 252 was not heard")
    lost = check_three_drains(rows, stage)
    back = stage_lines(rows, "jackorra act 2 to 1")
    check(len(back) == 1 and back[0][0] == lost[-1], "the third lost ball did not lead to the lower area: %s"
          % stage_lines(rows, "jackorra act"))
    lower = first_frame(rows, "music", "track 13 ", back[0][0])
    check(lower is not None, "the lower area's music 13 did not start after the third ball")
    placed = {jackorra.KINDS[r[0]].rstrip() for r in jackorra.act2_records()} & set(jackorra.BUILT)
    spawned = {text.rstrip() for frame, topic, text in rows if topic == "spawn" and stage <= frame <= back[0][0]}
    check(placed <= spawned, "the first table's set file places kinds that never spawned: %s"
          % sorted(placed - spawned))
    slot = check_slot_turn(rows, stage, lost[0])
    flippers = first_frame(rows, "sound", FLIPPER_SOUND, stage)
    check(flippers is not None and flippers < confirm + FLIPPERS_UP[1], "the trigger did not raise the flippers")
    bumper = first_frame(rows, "sound", BUMPER_SOUND, slot[1])
    check(bumper is not None and bumper < back[0][0], "the ball never met a bumper (sound 245)")
    return run, stage, music, lost, lower, slot


def rings_seen(rows, act, before):
    """The ring counts of the "jackorra act N walks at x y z rings R" lines
    before a frame."""
    prefix = "jackorra act %d walks at " % act
    return [int(text.split()[-1]) for frame, topic, text in rows
            if topic == "stage" and text.startswith(prefix) and frame < before]


def check_three_drains(rows, stage):
    lost = stage_lines(rows, "jackorra ball lost")
    check([text for _, text in lost] == ["jackorra ball lost, %d left" % n for n in (2, 1, 0)],
          "the balls lost were not three in order: %s" % lost)
    drains = [first_frame(rows, "sound", DRAIN_SOUND, frame) for frame, _ in lost]
    check(all(d is not None and d <= frame + 1 for d, (frame, _) in zip(drains, lost)),
          "a lost ball was not heard (sound 249): %s" % drains)
    return [frame for frame, _ in lost]


def second_table_run(program, work, shots=()):
    _, run = fresh_kit_run(work)
    lines = []
    confirm = STAGE_SELECT_READY + 4 * SECOND_TABLE_ENTRY + 10
    choose_stage_select_entry(lines, SECOND_TABLE_ENTRY, confirm)
    lines += ["%d key Down down" % (confirm + HOLD_AFTER), "%d key Down up" % (confirm + HALL_WALK_FROM - 4)]
    for first, walk in ((HALL_WALK_FROM, HALL_WALK), (GEM_WALK_FROM, GEM_WALK)):
        for step, keys in enumerate(walk):
            start = confirm + first + HALL_WALK_STEP * step
            for key in keys:
                lines += ["%d key %s down" % (start, key), "%d key %s up" % (start + HALL_WALK_STEP, key)]
    lines.sort(key=lambda e: int(e.split()[0]) if e[0].isdigit() else -1)
    (run / "input.txt").write_text("\n".join(lines) + "\n")
    run_program(program, run, SECOND_TABLE_FRAMES, list(shots), run / "input.txt", timeout=RUN_TIMEOUT)
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > confirm, "no stage started: %s" % modes(rows))
    stage = entered["StoryStage"]
    check(first_frame(rows, "music", "track 15 ", stage) is not None, "the second table's music 15 did not start")
    lost = check_three_drains(rows, stage)
    rings = rings_seen(rows, 3, lost[-1])
    check(rings and max(rings) >= RINGS_TO_THE_HALL, "the ball took %s rings, not %d" % (rings[-1:], RINGS_TO_THE_HALL))
    back = stage_lines(rows, "jackorra act 3 to 0")
    check(len(back) == 1 and back[0][0] == lost[-1], "the third lost ball did not lead to the hall: %s"
          % stage_lines(rows, "jackorra act"))
    starts = stage_lines(rows, "jackorra act 0 starts walks at ")
    check(len(starts) == 1, "the hall did not start once: %s" % starts)
    at = tuple(float(v) for v in starts[0][1].split()[-3:])
    check(all(abs(a - b) < 0.01 for a, b in zip(at, HALL_FROM_TABLE)),
          "the hall started him at %s, not at the table's return point %s" % (at, HALL_FROM_TABLE))
    hall = first_frame(rows, "music", "track 12 ", back[0][0])
    check(hall is not None, "the hall's music 12 did not start after the third ball")
    # The tank and its flies stand off the ball's way, beyond their spawn range.
    away = {jackorra.KINDS[r[0]].rstrip() for r in jackorra.swarm_records(*jackorra.SWARMS_ELSEWHERE[3])}
    placed = {jackorra.KINDS[r[0]].rstrip() for r in jackorra.act3_records()} & set(jackorra.BUILT) - away
    spawned = {text.rstrip() for frame, topic, text in rows if topic == "spawn" and stage <= frame <= back[0][0]}
    check(placed <= spawned, "the second table's set file places kinds that never spawned: %s"
          % sorted(placed - spawned))
    held, gold = check_hand_banks(rows, starts[0][0])
    opened = first_frame(rows, "stage", "jackorra hand barrier opens", held)
    done = first_frame(rows, "load", RESULT_PACK, opened)
    check(done is not None, "the gem past the barrier was not reached: no result screen")
    return run, stage, lost, max(rings), hall, (held, gold, done)


def check_hand_banks(rows, hall):
    """The hand by the way holds him and banks every ring he brought as gold."""
    held = first_frame(rows, "stage", HAND_HOLDS, hall)
    check(held is not None, "the hand never held him on the way from the table")
    brought = rings_seen(rows, 0, held)
    banks = [text for frame, topic, text in rows if topic == "stage" and text.startswith("jackorra hand banks ")]
    check(banks, "the hand banked no rings")
    gold = int(banks[-1].split()[-1])
    check(brought and gold == brought[-1], "the hand banked %d gold of his %s rings" % (gold, brought[-1:]))
    after = [frame for frame, topic, text in rows if topic == "stage" and text.startswith("jackorra act 0 walks at ")
             and text.endswith(" rings 0") and frame > held]
    check(after, "his rings did not go to 0 once banked")
    # The barrier past the hand goes in the frame the gold reaches 400.
    reached = [frame for frame, topic, text in rows if topic == "stage" and text.startswith("jackorra hand banks ")
               and int(text.split()[-1]) >= GOLD_TO_OPEN]
    opens = first_frame(rows, "stage", "jackorra hand barrier opens", held)
    check(reached and opens == reached[0], "the barrier did not go as the gold reached %d (%s, %s)"
          % (GOLD_TO_OPEN, reached[:1], opens))
    return held, gold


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
    table_shots = [FLIPPERS_DOWN_SHOT] + list(range(FLIPPERS_UP_SHOT, TABLE_FRAMES, SHOT_STEP))
    run, stage, music, lost, lower, (turn, result_at, won) = table_run(program, work / "table", table_shots)
    hall_shots = list(range(1000, HALL_FRAMES, SHOT_STEP))
    run2, hall, hall_music, done = hall_run(program, work / "hall", hall_shots)
    # The normal view, the trigger holding the right flippers up: turned
    # across the table they cover more of it than at rest.
    table = FLIPPERS_UP_SHOT
    down, up = (pixels_near(colour_counts(run / ("frame-%06d.png" % shot)), RIGHT_FLIPPER_COLOUR, 30)
                for shot in (FLIPPERS_DOWN_SHOT, FLIPPERS_UP_SHOT))
    check(down > 0 and up > 1.5 * down, "the right flippers (%d pixels at rest) were not seen raised (%d)" % (down, up))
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
    # The slot view looks down the table from above its middle; a win's
    # bonus letters stand in a row across it after the result.
    slot_view = shot_after(table_shots, turn + 20)
    seen = read_png(run / ("frame-%06d.png" % slot_view))[2]
    changed = difference(pictures[table], seen)
    check(changed > 0.2, "the slot view (frame %d) differs from the table's in only %.2f" % (slot_view, changed))
    letters = None
    if won:
        letters = shot_after(table_shots, result_at + 40)
        lit = pixels_near(colour_counts(run / ("frame-%06d.png" % letters)), LETTER_COLOUR, 12)
        check(lit > 2000, "frame %d shows no bonus letters (%d pixels of their colour)" % (letters, lit))
    # The second table: the ball among the ring heaps, then the hall where
    # the table sends a ball with 100 rings.
    table_b_shots = [1130, 1440, 2130]
    run3, table_b, lost_b, rings_b, hall_b, (held, gold, done_b) = second_table_run(program, work / "second-table",
                                                                                    table_b_shots)
    seen_b = [read_png(run3 / ("frame-%06d.png" % shot))[2] for shot in table_b_shots]
    for shot, picture in zip(table_b_shots, seen_b):
        check(brightness(picture) > 5, "frame %d of the second table's run is black" % shot)
    for before, after in zip(table_b_shots, table_b_shots[1:]):
        changed = difference(seen_b[table_b_shots.index(before)], seen_b[table_b_shots.index(after)])
        check(changed > 0.2, "frame %d of the second table's run differs from frame %d in only %.2f"
              % (after, before, changed))
    check(done_b + 200 <= table_b_shots[-1], "the result came too late for the last frame saved")
    check_result_screen(run3, table_b_shots[-1], RESULT_BACK)
    print("PASS: the second table from frame %d, %d rings, balls lost at %s, the hall's music at %d; the hand held"
          " him at %d and banked %d gold; the barrier went; the gem's result at %d"
          % (table_b, rings_b, lost_b, hall_b, held, gold, done_b))
    print("PASS: the first table from frame %d (music at %d), the slot turned at %d, its result at %d (%s), "
          "balls lost at %s, the lower area's music at %d; the hall from %d to its result at %d; frames %s, "
          "slot view %d, letters %s" % (stage, music, turn, result_at, "a win" if won else "no win", lost, lower,
                                        hall, done, shots, slot_view, letters))


if __name__ == "__main__":
    main(test)
