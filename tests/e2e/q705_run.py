#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks Steamvault's act 2 (Down 35 times), turns the character
to Q-702 (Z five times) and plays it (X). Q-702 starts on the act's arena
before the turret Q-705 (placed by "set1202Q.bin" through the act's object
list as "E Q705", with rings where he starts and round the machine);
standing near it on the ground he starts its opening (its title, the orbit,
the gauge, track 11). Its cannons slide their missiles out and fire; Q-702
walks round the machine and, wherever he stands, holds his attack (Z): his
sweep locks the cannons that point at him and his volley destroys them,
half a point each (a "q705 cannon K down" line). The eighth cannon ends the
fight: the machine burns under the circling camera, its top flies off, its
creature comes out and the result screen follows.

The walk and the holds are segments ("KEY:FRAME:FRAMES", a key held from a
frame for so many frames) that q705_answers.txt recorded. With
ZX_Q705_SEARCH=1 (or no answers file) the run searches anew: from the
segments found so far each step tries a hold where Q-702 stands, or a walk
one way (then a tap to face another way) and a hold, keeps the one that
destroys the most cannons with Q-702 still in his first try (the shortest
among equals), and leaves what it found in the run folder as answers.txt,
to be copied over the recorded ones. One walk reaches the cannons on the
near sides only: the recorded segments came from these steps with the walk
round to the far side (Up, Right, Up, then a tap to face the machine) set
by hand.

Passes when the trace shows the act (12-2) starting after the choice with
the turret spawned and its pack loaded, the fight's music (track 11), the
boss's lines going from the opening to the fight (state 1, 4 points), each
of the eight cannons destroyed once in the one try, half a point each, the
defeat (state 2, 0 points) at the eighth, the creature let go and the
result screen loaded after it; saved frames show the turret in its pack's
colours, then the turret with the life gauge at the top right before its
last cannon falls, the top flying off above
where it stood, and the result screen's back picture.

Usage: q705_run.py PROGRAM WORK_FOLDER
"""
import os
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, boss_lines, check, check_result_screen, check_stage_started,
                         decode_segments, encode_segments, first_frame, fresh_kit_run, main, pack_share, play_script,
                         read_png, restarts_after, segments_script)

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko  # noqa: E402


ENTRY = 35  # Steamvault's act 2 in the stage select's list
Q702_PRESSES = 5
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 40
OWN_PACK, GAUGE_PACK = "Q705", bossmurko.GAUGE_PACK[0]
RESULT_BACK, RESULT_WAIT = "SCORE_BACK", 100  # the result's back picture, frames after its load
FIGHT_POINTS = 4
FIGHT_MUSIC = 11
CANNONS = 8
HOLD = 21
RUN_TIMEOUT = 600
TURRET_PIXELS = 300
ANSWERS = Path(__file__).with_name("q705_answers.txt")
# The search's steps: the walks it tries, the frames it plays past a hold
# (the volley's flight) and how many steps it takes at the most.
KEYS = ("Up", "Down", "Left", "Right")
WALKS = (12, 30, 45, 90)
FACE_TAP = 3
SETTLE = 80
SEARCH_STEPS = 24
# From the eighth cannon: the burning (150 passes, then the camera's 480)
# and the top's flight, the 200 passes to the clear and the result screen.
CLEAR_AFTER = 900


def play(program, run, segments, frames, shots=()):
    return play_script(program, run, segments_script(ENTRY, Q702_PRESSES, segments), frames, shots,
                       RUN_TIMEOUT)


def cannons_down(rows):
    """(frame, cannon) of every "q705 cannon K down" line."""
    return [(frame, int(text.split()[1])) for frame, topic, text in rows
            if topic == "q705" and text.startswith("cannon ")]


def restarts(rows):
    return restarts_after(rows, CONFIRM)


def candidates(t):
    """A hold where Q-702 stands, or a walk one way, a tap to face another
    way (or none) and a hold."""
    yield [("Z", t, HOLD)]
    for key in KEYS:
        for walk in WALKS:
            for face in (None,) + KEYS:
                steps, at = [(key, t, walk)], t + walk
                if face is not None:
                    steps.append((face, at, FACE_TAP))
                    at += FACE_TAP + 1
                yield steps + [("Z", at, HOLD)]


def search(program, run, fight):
    segments, t = [], fight + 7
    for _ in range(SEARCH_STEPS):
        best = None
        for steps in candidates(t):
            end = steps[-1][1] + HOLD + SETTLE
            rows = play(program, run, segments + steps, end)
            if restarts(rows):
                continue
            score = (len({k for _, k in cannons_down(rows)}), -end)
            if best is None or score > best[0]:
                best = (score, steps)
        check(best is not None, "every step after %s ended Q-702's try" % encode_segments(segments).strip())
        segments += best[1]
        t = best[1][-1][1] + HOLD + 6
        if best[0][0] == CANNONS:
            break
    (run / "answers.txt").write_text(encode_segments(segments))
    return segments


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    searching = bool(os.environ.get("ZX_Q705_SEARCH")) or not ANSWERS.exists()
    if searching:
        rows = play(program, run, [], CONFIRM + 600)
        opened = [frame for frame, state, _ in boss_lines(rows, "Q705") if state == 1]
        check(opened, "the turret never opened its fight: %s" % boss_lines(rows, "Q705"))
        segments = search(program, run, opened[0])
    else:
        segments = decode_segments(ANSWERS.read_text())
    rows = play(program, run, segments, segments[-1][1] + CLEAR_AFTER)
    down = cannons_down(rows)
    states = boss_lines(rows, "Q705")
    hint = "" if searching else " (the segments of %s; ZX_Q705_SEARCH=1 finds new ones)" % ANSWERS.name
    check(sorted(k for _, k in down) == list(range(CANNONS)),
          "the cannons destroyed were %s, not each of the eight once%s" % (down, hint))
    stage = check_stage_started(rows, CONFIRM, "12-2", (OWN_PACK,), ["E Q705"])
    check(first_frame(rows, "music", "track %d " % FIGHT_MUSIC, stage) is not None,
          "the fight's music %d was not asked for" % FIGHT_MUSIC)
    last = down[-1][0]
    again = [frame for frame in restarts(rows) if frame <= last]
    check(not again, "the act restarted at %s before the eighth cannon fell" % again)
    check(states[0][1] == 1 and states[0][2] == FIGHT_POINTS, "the fight did not open at 4 points: %s" % states)
    points = [p for _, state, p in states if state == 1]
    check(points == [FIGHT_POINTS - 0.5 * n for n in range(CANNONS + 1)],
          "the cannons did not take half a point each: %s" % states)
    defeat = [frame for frame, state, p in states if state == 2 and p == 0.0]
    check(defeat and defeat[0] == last, "the defeat did not start at the eighth cannon (%d): %s" % (last, states))
    released = first_frame(rows, "creature", "Q705 released", last)
    check(released is not None, "the turret let no creature go after its defeat at %d" % last)
    clear = first_frame(rows, "load", "SCORE_", released)
    check(clear is not None, "no result screen after the creature came out at %d" % released)

    # The opening's orbit shows the machine whole; once the fight is on the
    # gauge stands at the top right. The top leaves the machine as the
    # creature comes out and flies up out of the circling camera's view.
    opened = states[0][0]
    shot, fought, before, flying, result = (opened - 50, last - 20, released - 2, released + 12,
                                            clear + RESULT_WAIT)
    play(program, run, segments, result + 1, shots=(shot, fought, before, flying, result))
    picture = read_png(run / ("frame-%06d.png" % shot))[2]
    turret = round(pack_share(picture, range(len(picture)), OWN_PACK) * len(picture) * len(picture[0]))
    check(turret >= TURRET_PIXELS, "frame %d: the turret is not shown in the colours of %s (%d pixels)"
          % (shot, OWN_PACK, turret))
    gauge_before = pack_share(picture, range(48, 80), GAUGE_PACK, range(600 - FIGHT_POINTS * 32 - 24, 600))
    picture = read_png(run / ("frame-%06d.png" % fought))[2]
    gauge = pack_share(picture, range(48, 80), GAUGE_PACK, range(600 - FIGHT_POINTS * 32 - 24, 600))
    check(gauge_before < 0.05 and gauge > 0.2, "frame %d: the life gauge is not shown (%.2f; %.2f before the fight)"
          % (fought, gauge, gauge_before))
    fighting = round(pack_share(picture, range(len(picture)), OWN_PACK) * len(picture) * len(picture[0]))
    check(fighting >= TURRET_PIXELS, "frame %d: the turret is not shown with the gauge (%d pixels)" % (fought, fighting))
    tops = [top_row(read_png(run / ("frame-%06d.png" % frame))[2]) for frame in (before, flying)]
    check(None not in tops and tops[1] < tops[0] - TOP_RISE,
          "frames %d and %d: nothing of the turret rose over it (its highest rows %s)" % (before, flying, tops))
    back = check_result_screen(run, result, RESULT_BACK)
    print("PASS: Steamvault's act 2 starts with the turret and %s, track %d; its fight opens at %d; Q-702's walk and "
          "holds %s destroy the cannons %s in one try; the defeat starts at %d, the creature comes out at %d and the "
          "result loads at %d; the turret (%d pixels) shows at %d, with the gauge (%.2f) and its missiles before the last cannon falls (%d pixels) at %d, the top flies from row %d "
          "to row %d between %d and %d, the result (%.2f) at %d"
          % (OWN_PACK, FIGHT_MUSIC, opened, encode_segments(segments).strip(), down, last, released, clear, turret, shot,
             gauge, fighting, fought, tops[0], tops[1], before, flying, back, result))


# The top is seen to fly when the highest row of the turret's colours rises
# by this many rows.
TOP_RISE = 20


def top_row(picture):
    """The highest row of a frame with a run of the turret's colours in it."""
    for y in range(len(picture)):
        if pack_share(picture, (y,), OWN_PACK) * len(picture[0]) >= 4:
            return y
    return None


if __name__ == "__main__":
    main(test)
