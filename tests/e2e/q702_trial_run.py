#!/usr/bin/env python3
"""Plays Q-702's whole boss row of the trial: from the main menu as
q701_trial_run.py takes it (a save with his row open, the trial's sub-games,
his face, his row and its "yes") through the row's two fights. The first
Q-701 fight is won with the holds q701_trial_answers.txt recorded; its boss
result notes his time and leaves after its countdown, and the row goes on to
the Q701R fight, which he wins as in q701r_run.py: held shots late in its
lunges, steps aside of its balls and volleys. Those segments
("KEY:FRAME:FRAMES", frames of this run) are q702_trial_answers.txt's; the
robot draws its own numbers after the first fight, so they are not the
stage select's. With ZX_Q701R_SEARCH=1 (or none recorded) the run searches
anew as q701r_run.py does, ZX_Q701R_SEARCH=FILE going on from FILE.

Passes when the trace shows the trial starting the first Q-701 fight (24-0)
and the robot beaten; the boss result "SCORE_BOSS" noting that fight's time;
the row's second fight (25-0) starting after the result's countdown and no
other stage between; Q701R's points 3, 2, 1, 0 taken in its lunges with no
restart; "SCORE_BOSS" again noting the second time; each noted time Q-702's
countdown from 3:00 less no more than his fight lasted; the save's best time
of his boss row the total of the two as the result reckons it (whole seconds
of the frames, then the hundredths' remainder back in frames); the trial
ending back in the menus; and a frame of the total showing the result
screen with the row's captions.

Usage: q702_trial_run.py PROGRAM WORK_FOLDER
"""
import math
import os
import sys
from pathlib import Path

from e2e_support import (DATAKIT, boss_lines, check, check_result_screen, decode_segments, first_frame,
                         fresh_kit_run, main, modes, pack_share, prepare_run_folder, read_png, read_trace,
                         run_program)
from hover_robot_run import check_beaten, holds_of

import q701_trial_run as first_fight
import q701r_run as second_fight

sys.path.insert(0, str(DATAKIT.parent))
import menus  # noqa: E402

ANSWERS = Path(__file__).with_name("q702_trial_answers.txt")
RUN_TIMEOUT = 1500
# Q-702's stage timer counts down from 3:00.
COUNTDOWN = 3 * 60 * 60
# The save record: six boss-trial records of three times (minutes, seconds,
# frames), best first; Q-702's is the fifth.
TIME_RECORDS, Q702_RECORD = 522, 4
RESULT_BACK, RESULT_PACK = "SCORE_BACK", "SCORE_BOSS"
# Play runs two logic passes a frame; the stage timer and the result's
# waits count passes.
PASSES_PER_FRAME = 2
# The boss result: the countdown, the captions, a row for each fight and
# the total, in frames.
COUNTDOWN_FRAMES, CAPTIONS, ROW, TOTAL = (p // PASSES_PER_FRAME for p in (180, 60, 30, 60))
TOTAL_SHOWN = COUNTDOWN_FRAMES + CAPTIONS + 2 * ROW + TOTAL + 10
# The captions of the two rows and of the total: pictures of the result's
# pack, each some 24 pixels square at least.
CAPTION_PIXELS = 3 * 24 * 24
# From the total to the trial's end back in the menus.
LEAVE_AFTER = 700


def script_text(holds, segments):
    lines = [first_fight.script_text(holds)]
    lines += ["%d key %s down\n%d key %s up\n" % (start, key, start + frames, key) for key, start, frames in segments]
    return "".join(lines)


def prepare(folder, kit):
    prepare_run_folder(folder, kit)
    (folder / "SAVEDATA" / menus.PROGRESS_SAVE).write_bytes(first_fight.save_record())


def play(program, run, holds, segments, frames, shots=()):
    script = run / "input.txt"
    script.write_text(script_text(holds, segments))
    run_program(program, run, frames, list(shots), script, timeout=RUN_TIMEOUT,
                graphics=None if shots else "recording")
    return read_trace(run)


def noted_times(rows):
    """(frame, fight, frames of the time) of the boss result's notes."""
    out = []
    for frame, topic, text in rows:
        words = text.split()
        if topic == "result" and words[:2] == ["boss", "fight"]:
            m, s, f = (int(w) for w in words[4].split(":"))
            out.append((frame, int(words[2]), (m * 60 + s) * 60 + f))
    return out


def reckoned_record(times):
    """The best time the result keeps for the row: whole seconds of the
    frames' sum, then the hundredths' remainder back in frames."""
    frames = sum(times)
    hundredths = sum(math.trunc((t % 60) * 1.6666666) for t in times)
    return frames // 60 * 60 + math.ceil((hundredths % 100) * 0.6)


def stages_after(rows, frame):
    return [(f, text) for f, topic, text in rows if topic == "stage" and f > frame and "-" in text.split()[0]]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, run = fresh_kit_run(work)
    prepare(run, kit)
    holds, _ = holds_of(lambda h, frames: first_fight.play(program, run, h, frames), first_fight.ROBOT, run)
    # Where the row's second fight starts when the first is won.
    rows = play(program, run, holds, [], holds[-1] + 1500)
    defeat = check_beaten(first_fight.ROBOT, rows, holds, False)
    first_result = first_frame(rows, "load", RESULT_PACK, defeat[0])
    check(first_result is not None, "no %s after Q-701's defeat at %d" % (RESULT_PACK, defeat[0]))
    after = stages_after(rows, first_result)
    check(after and after[0][1].startswith("25-0"), "the row did not go on to the Q701R fight: %s" % after)
    second = after[0][0]
    check(second >= first_result + COUNTDOWN_FRAMES, "the second fight started at %d, within the result's countdown "
          "from %d" % (second, first_result))

    asked = os.environ.get("ZX_Q701R_SEARCH", "")
    searching = bool(asked) or not ANSWERS.exists()
    hint = "" if searching else " (the segments of %s; ZX_Q701R_SEARCH=1 finds new ones)" % ANSWERS.name
    if searching:
        road = second_fight.Road(lambda p, folder, segs, frames: play(p, folder, holds, segs, frames),
                                 second - 1, second + 1500)
        start = Path(asked) if asked not in ("", "1") else None
        segments = second_fight.search(program, run, kit, start, road, prepare)
    else:
        segments = decode_segments(ANSWERS.read_text())
    last = max(start + frames for _, start, frames in segments)
    rows = play(program, run, holds, segments, last + second_fight.CLEAR_AFTER + TOTAL_SHOWN + LEAVE_AFTER)

    trial = [frame for frame, name in modes(rows) if name == "Trial"]
    check(trial, "the trial never started: %s" % modes(rows))
    stages = stages_after(rows, trial[0])
    check([text.split()[0] for _, text in stages] == ["24-0", "25-0"],
          "the row did not play its two fights once each, in order%s: %s" % (hint, stages))
    (first_stage, _), (second_stage, _) = stages
    states = boss_lines(rows, "Q701R")
    hits = [(frame, points) for frame, state, points in states if state in (9, 10)]
    check([p for _, p in hits] == [3.0, 2.0, 1.0, 0.0] and states[-1][1] == 10,
          "Q701R's hits did not take its points 3 down to 0, the fourth beating it%s: %s" % (hint, states))
    for n, (frame, state, _) in enumerate(states):
        if state in (9, 10):
            check(states[n - 1][1] == 6, "a hit at %d did not come in a lunge: %s" % (frame, states))
    beaten = [frame for frame, state, _ in states if state == 10][0]
    q701_defeat = check_beaten(first_fight.ROBOT, rows, holds, False)[0]

    notes = noted_times(rows)
    check([fight for _, fight, _ in notes] == [0, 1], "the boss result did not note the two fights' times: %s" % notes)
    check(first_stage < q701_defeat < notes[0][0] < second_stage < beaten < notes[1][0],
          "the notes do not follow the fights: 24-0 at %d, Q-701 beaten at %d, 25-0 at %d, Q701R beaten at %d, "
          "notes %s" % (first_stage, q701_defeat, second_stage, beaten, notes))
    results = [frame for frame, topic, text in rows if topic == "load" and text.startswith(RESULT_PACK)]
    check(len(results) == 2, "%s loaded %d times, not once after each fight: %s" % (RESULT_PACK, len(results), results))
    for (_, fight, left), (start, end) in zip(notes, ((first_stage, q701_defeat), (second_stage, beaten))):
        lasted = (end - start) * PASSES_PER_FRAME
        check(COUNTDOWN - lasted <= left < COUNTDOWN, "fight %d's noted time %d is not Q-702's countdown from %d "
              "less no more than the %d passes it lasted" % (fight, left, COUNTDOWN, lasted))

    record = (run / "SAVEDATA" / menus.PROGRESS_SAVE).read_bytes()
    at = TIME_RECORDS + 9 * Q702_RECORD
    best = (record[at] * 60 + record[at + 1]) * 60 + record[at + 2]
    expected = reckoned_record([left for _, _, left in notes])
    check(best == expected, "the save keeps %d frames as the row's best, not the total %d of %s"
          % (best, expected, [left for _, _, left in notes]))
    back_to_menus = [(frame, name) for frame, name in modes(rows) if frame > notes[1][0]]
    check(back_to_menus and back_to_menus[0][1] != "Trial" and not stages_after(rows, notes[1][0]),
          "the trial did not end in the menus after the total: %s" % modes(rows)[-4:])

    shown = results[1] + TOTAL_SHOWN
    play(program, run, holds, segments, shown + 1, shots=(shown,))
    back = check_result_screen(run, shown, RESULT_BACK)
    picture = read_png(run / ("frame-%06d.png" % shown))[2]
    captions = round(pack_share(picture, range(len(picture)), RESULT_PACK) * len(picture) * len(picture[0]))
    check(captions >= CAPTION_PIXELS, "frame %d: the row's captions are not shown (%d pixels of %s's colours)"
          % (shown, captions, RESULT_PACK))
    print("PASS: Q-702's boss row started the first Q-701 fight at frame %d (beaten at %d) and, after its %s at %d, "
          "the Q701R fight at %d; his segments%s hit it at %s, beaten at %d; the result noted %s and %s loaded again "
          "at %d; the save keeps the total %d frames (%d:%02d:%02d); the total's frame %d shows the result (%.2f) "
          "and the captions (%d pixels)"
          % (first_stage, q701_defeat, RESULT_PACK, results[0], second_stage, hint, [f for f, _ in hits], beaten,
             notes, RESULT_PACK, results[1], best, best // 3600, best % 3600 // 60, best % 60, shown, back, captions))


if __name__ == "__main__":
    main(test)
