#!/usr/bin/env python3
"""The garden's entrance hall on the data kit, on the road in with a
player's files (as the garden's creature run: the hotel cabin takes Zibex up
to the first garden, which reads the kit's garden file).

1. He walks north out of the first garden (level 39, act 0) past z -160:
   the garden changes to the entrance (stage 2), which starts music 115 and
   the camera's dolly through the hall: the gate widens in the picture from
   a frame past the screen's fade-in to the dolly's end, and stays as wide
   once the dolly has stopped (the card's frame).
2. The race-group list: group 0 (the kit's file opens groups 0 and 2, of
   which the list shows 0), accepted.
3. The creature choice: the kit's child stands first in the first garden's
   grid and is taken; a frame shows the card with it and the grid of the
   garden's creatures, and the course list's best-time card shows its name.
4. The course list: course 0, accepted; the gate opens, the race entrants
   are set up, and a confirm past the gate's wait starts the race stage
   (stage 1).
5. The race on course 0 (its record read as it starts), with its music
   19: its states 0, 2, 3, 4, 5, 6 and 8 in order, the start's sounds 690
   and 1378, the goal's 1379, the kit's child first past the goal ("garden
   race result 0 1 TIME"), then the leave and the entrance built again.
   Frames: the race running (the clock and the ranking strip in the race
   pack's numbered pictures), the result sign as the results begin, and
   the results.

6. Back at the entrance he leaves its list (Z twice: the cursor to the
   list's back entry, then taken) for the first garden and walks south out
   of it: the garden writes its file on leaving.
7. The game starts again from the files as a player has them, the garden
   file the one the last run wrote: the same road and keys to the course
   list, whose panel shows the child's best time as the race stored it, and
   the race's clock holds the course record read back from the file.

A first run finds the frame the entrance is built on; the second presses
the menus' keys at fixed offsets from it; the third plays the same and goes
on from the frame the second built the entrance again; the fourth starts
from the third's garden file.

Usage: garden_race_run.py PROGRAM WORK_FOLDER
"""
import shutil
import sys
from pathlib import Path

from e2e_support import DATAKIT, check, fresh_kit_run, main, near, pack_share, read_png, read_trace, run_program
import fields_run

sys.path.insert(0, str(DATAKIT.parent))
import garden  # noqa: E402
import garden_race  # noqa: E402

# Up walks him north from his arrival (z 120) past the garden's end at -160.
WALK = [(1640, 2400, "Up")]
FIRST_RUN_FRAMES = 2500
# Offsets from the entrance's build: the group list is in by then, the
# choice, the course list, the gate's wait.
GROUP, CHOICE, CARD_SHOT, COURSE, GATE = 200, 500, 400, 800, 1000
# The dolly runs from z 5 to -11 at 0.05 a frame: frames of the hall past
# the screen's fade-in (the dolly at 2) and where it stops (from the
# entrance's build).
DOLLY_SHOTS = (60, 330)
# The gate's wings (their colour in garden/objects/entrance.cpp) at z -80,
# 82 and then 69 from the camera: they show wider at the dolly's end, at
# least this much.
GATE_COLOUR, GATE_GROWTH = (0xB0, 0x80, 0x40), 1.08


def gate_width(run, frame):
    """How wide the gate's wings show in a saved frame, in pixels (0 when
    they do not show)."""
    picture = read_png(run / ("frame-%06d.png" % frame))[2]
    xs = [x for row in picture for x, p in enumerate(row) if near(p, GATE_COLOUR, 3)]
    return max(xs) - min(xs) + 1 if xs else 0
RACE_FRAMES = 2700  # from the gate's confirm: intro, about 1100 running, finish, results, leave
SHOT_STEP = 100
# Frames closer together where the results begin (from the gate's confirm):
# the result sign shows in the middle of the screen for about 40 frames.
SIGN_SHOTS, SIGN_SHOT_STEP = (900, 1300), 10


def garden_texts(rows):
    return [(f, text) for f, topic, text in rows if topic == "garden"]


def first(texts, wanted, after=0):
    return next((f for f, t in texts if t == wanted and f >= after), None)


def inputs(extra, walk_end=None):
    lines = fields_run.saved_story_lines()
    for start, end, key in WALK:
        lines += ["%d key %s down" % (start, key), "%d key %s up" % (walk_end or end, key)]
    for frame, key in extra:
        lines += ["%d key %s down" % (frame, key), "%d key %s up" % (frame + 2, key)]
    return "\n".join(lines) + "\n"


def copy_hotel(kit, run):
    saves = run / "SAVEDATA"
    for f in (kit.resolve().parent / garden.HOTEL_SAVE_FOLDER).iterdir():
        shutil.copyfile(f, saves / f.name)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, run = fresh_kit_run(work / "find")
    copy_hotel(kit, run)
    (run / "input.txt").write_text(inputs([]))
    run_program(program, run, FIRST_RUN_FRAMES, [], run / "input.txt", timeout=900)
    texts = garden_texts(read_trace(run))
    built = first(texts, "stage built 2")
    check(built is not None, "he never reached the entrance: %s" % texts[-12:])
    print("the entrance is built at frame %d" % built)

    kit, run = fresh_kit_run(work / "race")
    copy_hotel(kit, run)
    keys = [(built + GROUP, "X"), (built + CHOICE, "X"), (built + COURSE, "X"), (built + GATE, "X")]
    # He stops walking as the entrance is built: a held Up would move its cursor.
    (run / "input.txt").write_text(inputs(keys, walk_end=built - 5))
    card = built + CARD_SHOT
    dolly = [built + d for d in DOLLY_SHOTS]
    race_shots = sorted(set(range(built + GATE + 500, built + GATE + RACE_FRAMES, SHOT_STEP)) |
                        set(range(built + GATE + SIGN_SHOTS[0], built + GATE + SIGN_SHOTS[1], SIGN_SHOT_STEP)))
    run_program(program, run, built + GATE + RACE_FRAMES, dolly + [card] + race_shots, run / "input.txt",
                timeout=2400)
    rows = read_trace(run)
    texts = garden_texts(rows)
    check(first(texts, "stage built 2") == built, "the second run built the entrance elsewhere: %s" % texts[-12:])
    garden_at = [f for f, topic, text in rows if topic == "stage" and text.startswith("39-0 ") and f < built]
    check(garden_at, "he did not come to the entrance from the first garden, 39-0")
    gate = [gate_width(run, f) for f in dolly + [card]]
    print("the hall's gate: %d pixels wide at frame %d, %d at %d, %d at %d" % (gate[0], dolly[0], gate[1], dolly[1],
                                                                              gate[2], card))
    check(gate[0] > 0 and gate[1] >= gate[0] * GATE_GROWTH, "the camera did not dolly into the hall")
    check(gate[2] == gate[1], "the camera did not stop at the dolly's end")
    music = [f for f, topic, text in rows if topic == "music" and "115" in text and f >= built - 5]
    check(music, "no music 115 at the entrance")
    states = [t for f, t in texts if t.startswith("entrance state")]
    print("entrance states: %s" % states)
    for state in (3, 12, 18, 22):
        check("entrance state %d" % state in states, "the entrance never reached state %d: %s" % (state, states))
    check(first(texts, "race entrants set up, mode 0") is not None, "the race entrants were not set up in mode 0")
    names = [t for f, t in texts if t.startswith("entrance card name ")]
    child = " ".join(str(c) for c in garden.name_bytes(garden.CHILD_NAME)[:7])
    check(names and names[0] == "entrance card name " + child, "the card does not show the kit's child: %s" % names)
    check(first(texts, "entrance gate opens") is not None, "the gate did not open")
    check(first(texts, "stage change 2 -> 1") is not None, "the race stage was not asked for: %s" % texts[-8:])

    won = race(run, rows, texts, built, race_shots)
    read_back(program, work, keys, built, texts, won)

    picture = read_png(run / ("frame-%06d.png" % card))[2]
    height, width = len(picture), len(picture[0])
    right = range(width // 2, width)
    # The entrance pack of the run's text language (the kit's is Japanese).
    card_share = max(pack_share(picture, range(height // 3, 2 * height // 3), pack, columns=right)
                     for pack in ("AL_TEX_ENT_COMMON_JP", "AL_TEX_ENT_COMMON_EN"))
    print("frame %d: the card's share of the entrance pack's colours %.3f" % (card, card_share))
    check(card_share > 0.02, "the creature card does not show in frame %d" % card)
    print("PASS: through the entrance to the race: group 0, the kit's child, course 0, the gate; the race won "
          "and back at the entrance")


def race(run, rows, texts, built, shots):
    states = [(f, int(t.split()[1])) for f, t in texts if t.startswith("race ") and t.split()[1].isdigit()]
    order = [s for _, s in states]
    print("race states: %s" % states)
    check(order[:7] == [0, 2, 3, 4, 5, 6, 8], "the race's states ran %s" % order)
    results = [t.split()[2:] for f, t in texts if t.startswith("race result ")]
    check(results and results[0][:2] == ["0", "1"], "the kit's child did not win: %s" % results)
    won = int(results[0][2])
    left = first(texts, "race leave")
    check(left is not None, "the race never left")
    results_begin = next(f for f, s in states if s == 5)
    race_start = states[0][0]
    course = next((f for f, t in texts if t.startswith("race record ") and f >= race_start), None)
    check(course == race_start and first(texts, "race record 0 0", after=race_start) == race_start,
          "the race is not on course 0 (with no record yet)")
    track = [f for f, topic, text in rows if topic == "music" and text.startswith("track 19 ") and "playing" in text]
    check(track and race_start - 5 <= track[0] <= race_start + 5, "the race stage's music 19 did not start")
    started = {text.split()[1] for f, topic, text in rows if topic == "sound" and text.startswith("start ")}
    print("race sounds heard: %s" % sorted(n for n in started if n in ("605", "690", "1378", "1379", "1380", "1381")))
    for sound, what in (("690", "the start's sound"), ("1378", "the start's call"), ("1379", "the goal's call")):
        check(sound in started, "%s %s was not heard" % (what, sound))
    reached = next(f for f, s in states if s == 4)
    music = [f for f, topic, text in rows if topic == "music" and "17" in text.replace(",", " ").split()
             and reached <= f < left]
    check(music, "no music 17 at the results")
    # The winner is the kit's child: every cracker fires streamers and confetti
    # from the results on. Nothing switches them off: they go on firing until
    # the race stage's tasks are freed, which may be a few frames past the
    # leave, but never once the entrance is built again.
    fires = [(f, t.split()) for f, t in texts if t.startswith("cracker fire ")]
    rebuilt = first(texts, "stage built 2", after=left)
    print("cracker fires: %d, the first at frame %s, the last at %s (leave %d, entrance again %s); "
          "confetti after each: %s" % (len(fires), fires[0][0] if fires else None, fires[-1][0] if fires else None,
                                       left, rebuilt, [w[4] for _, w in fires[:8]]))
    check(rebuilt is not None, "the entrance was not built again after the race")
    # The garden was entered at its first level, whose list places nothing:
    # the race still brings its course's placements up (the kit's set file
    # along course 0), the toys only once (course 0 has no lanes for them),
    # and none of them once the entrance is built again.
    spawns = [(f, t) for f, topic, t in rows if topic == "spawn" and f >= race_start]
    during_race = {t for f, t in spawns if f < rebuilt}
    names = [name.rstrip() for name in garden_race.KINDS]
    toys = {n: len([1 for f, t in spawns if t == n]) for n in ("WATERING CAN", "BUGLE", "SCOOP")}
    print("course kinds spawned in the race: %d of %d; toys made %s; spawns after the entrance again: %s"
          % (len(during_race & set(names)), len(names), toys, [t for f, t in spawns if f >= rebuilt][:6]))
    missing = [n for n in ("PALM", "FLAG", "START MARK", "CHEER MOPI", "BOW MOPI", "ISLET") if n not in during_race]
    check(not missing, "course kinds never spawned in the race entered from the garden: %s" % missing)
    check(all(n <= 1 for n in toys.values()), "a toy was made again and again: %s" % toys)
    check(not [f for f, t in spawns if f >= rebuilt], "course objects spawned at the entrance after the race")
    check(len([f for f, _ in fires if f < left]) >= 4, "the crackers did not fire at the results")
    check(all(results_begin <= f < rebuilt for f, _ in fires),
          "a cracker fired before the results (%d) or after the race stage was gone (%d): %s"
          % (results_begin, rebuilt, [f for f, _ in fires]))
    check(all(w[2] == "2" for _, w in fires), "a won race fires streamers and confetti: %s" % fires[:4])
    check(max(int(w[4]) for _, w in fires) >= 60, "the confetti pool never held four bursts")
    running = next(f for f, s in states if s == 3)
    finish = next(f for f, s in states if s == 4)
    results_at = next(f for f, s in states if s == 8)
    during = [f for f in shots if running + 300 <= f < finish]
    after = [f for f in shots if results_at + 50 <= f < left]
    check(during and after, "no saved frame in the race (%d-%d) or its results (%d-%d)" % (running, finish,
                                                                                          results_at, left))
    # The winner is the kit's child: the result sign (the race pack's picture
    # 22, 240 x 80 in the middle) shows as the results begin, for 80 logic
    # passes (two a frame).
    signs = [f for f in shots if results_begin + 5 <= f <= results_begin + 25]
    check(signs, "no saved frame as the results begin (%d)" % results_begin)
    picture = read_png(run / ("frame-%06d.png" % signs[0]))[2]
    height, width = len(picture), len(picture[0])
    sign = pack_share(picture, range(height // 2 - 30, height // 2 + 30), "OBJ_AL_RACE",
                      columns=range(width // 2 - 100, width // 2 + 100))
    print("frame %d (the results begin): the result sign's share %.3f" % (signs[0], sign))
    check(sign > 0.5, "the result sign does not show in frame %d" % signs[0])
    # Over it, in the top middle, the winner's name label: seven cells of the
    # name font in the common pack's pictures, never in the race pack's (a
    # font drawn from a list the race had not loaded came out as a bar of
    # whatever picture was bound last).
    label_rows, label_columns = range(LABEL_TOP, LABEL_TOP + 16), range(width // 2 - 52, width // 2 + 52)
    label = pack_share(picture, label_rows, "AL_TEX_COMMON", columns=label_columns)
    stray = pack_share(picture, label_rows, "OBJ_AL_RACE", columns=label_columns)
    print("frame %d: the name label's share %.3f in the common pack's colours, %.3f in the race pack's"
          % (signs[0], label, stray))
    check(label > 0.5 and stray < 0.1, "the winner's name label does not show in frame %d" % signs[0])
    check_race_frames(run, [(during[0], "the race running"), (after[0], "the results")])
    return won


# The name label's cells are 16 high from here (centred on y 80).
LABEL_TOP = 72


def check_race_frames(run, frames):
    """The ranking strip and the clock show in each saved frame."""
    for frame, what in frames:
        picture = read_png(run / ("frame-%06d.png" % frame))[2]
        height, width = len(picture), len(picture[0])
        strip = pack_share(picture, range(height // 5, 4 * height // 5), "OBJ_AL_RACE", columns=range(0, width // 5))
        clock = pack_share(picture, range(4 * height // 5, height), "OBJ_AL_RACE")
        print("frame %d (%s): the ranking strip's share %.3f, the clock's %.3f" % (frame, what, strip, clock))
        check(strip > 0.02 and clock > 0.01, "%s: the strip or the clock does not show in frame %d" % (what, frame))


# From the entrance built again after the race: Z twice on its list, then
# out of the first garden past its exit at z 160: he arrives at z -120 facing
# south with the garden camera trailing him, so Left steps him east and Up
# walks him on south.
BACK_AFTER, LEAVE_WALK_AFTER, SIDE_STEP_FRAMES, LEAVE_WALK_FRAMES, LEAVE_FRAMES = 200, 400, 12, 900, 2600
READ_BACK_FRAMES = 400  # past the gate's confirm: the race stage built


def time_text(value):
    """A time value (minutes x 3600 + seconds x 60 + frames) as the best-time
    panel writes it: minutes, seconds and hundredths."""
    return "%02d:%02d:%02d" % (value // 3600 % 100, value // 60 % 60, value % 60 * 100 // 60)


def read_back(program, work, keys, built, texts, won):
    left = first(texts, "race leave")
    again = first(texts, "stage built 2", after=left)
    kit, run = fresh_kit_run(work / "leave")
    copy_hotel(kit, run)
    out = keys + [(again + BACK_AFTER, "Z"), (again + BACK_AFTER + 30, "Z")]
    # A step aside first (east): something of the garden's stands just
    # south of his arrival point.
    at = again + LEAVE_WALK_AFTER
    walk = "%d key Left down\n%d key Left up\n%d key Up down\n%d key Up up\n" % (
        at, at + SIDE_STEP_FRAMES, at + SIDE_STEP_FRAMES + 2, at + SIDE_STEP_FRAMES + 2 + LEAVE_WALK_FRAMES)
    (run / "input.txt").write_text(inputs(out, walk_end=built - 5) + walk)
    run_program(program, run, again + LEAVE_FRAMES, [], run / "input.txt", timeout=2400)
    left_texts = garden_texts(read_trace(run))
    check(first(left_texts, "stage built 2", after=left) == again, "the third run came back to the entrance elsewhere")
    check(first(left_texts, "stage change 2 -> 4", after=again) is not None,
          "the entrance's list did not go back to the first garden: %s" % left_texts[-8:])
    check(first(left_texts, "leave for level 26 act 4", after=again) is not None,
          "he did not walk out of the first garden: %s" % left_texts[-8:])
    written = run / "SAVEDATA" / garden.SAVE_NAME
    check(garden.check_holds(written.read_bytes()), "the garden file written on leaving does not hold its check")

    kit, run = fresh_kit_run(work / "again")
    copy_hotel(kit, run)
    shutil.copyfile(written, run / "SAVEDATA" / garden.SAVE_NAME)
    (run / "input.txt").write_text(inputs(keys, walk_end=built - 5))
    run_program(program, run, built + GATE + READ_BACK_FRAMES, [], run / "input.txt", timeout=1200)
    texts = garden_texts(read_trace(run))
    best = [t for f, t in texts if t.startswith("entrance best time 0 ")]
    record = [t for f, t in texts if t.startswith("race record 0 ")]
    print("read back: %s, %s (the race's time %d)" % (best[:1], record[:1], won))
    check(best and best[0] == "entrance best time 0 " + time_text(won),
          "the child's best time was not read back as %s: %s" % (time_text(won), best))
    check(record and record[0] == "race record 0 %d" % won, "the course record was not read back as %d: %s" %
          (won, record))


if __name__ == "__main__":
    main(test)
