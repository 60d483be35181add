#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the Q701R fight (Down 48 times), turns the character to
Q-702 (Z five times) and plays it (X). The robot opens the fight (its name,
the orbit, the gauge) and circles the player; its models and motions come
from its model file "q701r_GC.nb". Each time it lunges (its "boss Q701R
state 6" trace line) Q-702 holds his attack (Z) late in the lunge, when its
guard is down, and lets go: his shot hurts it (state 9, the fourth state
10). Shots that come while it is guarded are thrown back. Between the
lunges Q-702 shoots down the volleys' homing missiles (turning to face the
robot first when he has stepped back from them) and steps aside of its
energy balls, whose domes would hurt a player who stands still. The fourth
hit beats it and the stage clears to the result screen.

The walk and the holds are segments ("KEY:FRAME:FRAMES", a key held from a
frame for so many frames) that q701r_answers.txt recorded. With
ZX_Q701R_SEARCH=1 (or no answers file) the run searches anew: each step
plays the segments found so far to where Q-702 fails; a lunge he has not
hit gets a hold a little later each try until it is hit; a beating gets,
before it, a hold where he stands or a step one way (then a tap to face the
robot and a hold), keeping the one that beats him latest (or hits the robot
more). ZX_Q701R_SEARCH=FILE goes on from the segments in FILE instead of
starting anew. It leaves what it found in the run folder as answers.txt,
to be copied over the recorded ones. The recorded segments came from these
steps going on from a start found by hand up to the third hit (the step
aside of the first ball, Up, and the step back from the last volley, Down,
then a tap to face the robot).

Passes when the trace shows the fight's stage (25-0) starting after the
choice with the robot's pack and the gauge's, the model file loaded and its
copies made, the fight's music (track 9), the boss's lines going from the
opening (0) to the hover (1), its points 3, 2, 1 taken only in lunges and
the fourth hit (state 10) at 0, with no restart, and a result screen
loaded after it; and saved frames show the robot in its pack's colours
with the gauge at the top right as it lunges, as it dashes (with its
afterimages) and as it fires its volley, and the result screen's back
picture.

Usage: q701r_run.py PROGRAM WORK_FOLDER
"""
import os
import sys
from collections import namedtuple
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, boss_lines, check, check_result_screen, check_stage_started,
                         decode_segments, encode_segments, first_frame, fresh_kit_run, main, pack_share, play_script,
                         prepare_run_folder, read_png, restarts_after, segments_script)

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko  # noqa: E402

ENTRY = 48  # the Q701R fight in the stage select's list
Q702_PRESSES = 5
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 40
OWN_PACK, GAUGE_PACK = "Q701R", bossmurko.GAUGE_PACK[0]
RESULT_BACK, RESULT_WAIT = "SCORE_BACK", 100  # the result's back picture, frames after its load
FIGHT_MUSIC = 9
HITS = 4
HOLD = 21             # frames the attack is held: the sweep marks the robot
RUN_TIMEOUT = 900
BOSS_PIXELS = 300
# While missiles live the camera stands 150 behind the player: the robot
# shows smaller on the volley's frame, and lit, so fewer of its pixels keep
# its pictures' own colours.
VOLLEY_PIXELS = 60
ANSWERS = Path(__file__).with_name("q701r_answers.txt")
# The search: frames after a lunge's start at which a hold is tried; a
# beaten player's restart comes some 90 frames after the blow, and the
# steps tried before it start so many frames before the blow.
OFFSETS = range(20, 64, 4)
RESTART_AFTER_BLOW = 92
HOLD_LEADS = (15, 25, 35, 45, 55, 65, 80)
STEP_LEADS = (30, 50, 70)
KEYS = ("Down", "Left", "Right", "Up")
STEP, FACE_TAP = 40, 3
FIRST_RUN = 2600
TRY_FRAMES = 400      # frames each try plays past its last segment
SEARCH_STEPS = 30
SEARCH_RUNS = 3       # tries played side by side, each in a run folder of its own
# From the fourth hit: the 780 passes to the clear, the result screen.
CLEAR_AFTER = 1100


def boss_states(rows):
    return boss_lines(rows, "Q701R")


def play(program, run, segments, frames, shots=()):
    return play_script(program, run, segments_script(ENTRY, Q702_PRESSES, segments), frames, shots,
                       RUN_TIMEOUT)


# The way to the fight a search plays: `play` (program, folder, segments,
# frames) -> trace; the fight's stage starts first after frame `confirm`;
# the first try plays to frame `first_run`.
Road = namedtuple("Road", "play confirm first_run")
STAGE_SELECT = Road(play, CONFIRM, FIRST_RUN)


def restarts(rows, confirm=CONFIRM):
    return restarts_after(rows, confirm)


def hits_before_restart(rows, confirm=CONFIRM):
    """Frames of the hits (states 9 and 10) Q-702 lands before his first
    restart, if any."""
    again = restarts(rows, confirm)
    end = again[0] if again else float("inf")
    return [frame for frame, state, _ in boss_states(rows) if state in (9, 10) and frame < end]


def score(rows, confirm=CONFIRM):
    """More hits first, then a later beating (none is the best)."""
    again = restarts(rows, confirm)
    return (len(hits_before_restart(rows, confirm)), again[0] if again else float("inf"))


def steps_before(blow):
    """A hold where Q-702 stands, or a step one way, a tap to face the robot
    (Up) and a hold, or a step alone, started before the blow."""
    for lead in HOLD_LEADS:
        yield [("Z", blow - lead, HOLD)]
    for lead in STEP_LEADS:
        for key in KEYS:
            t = blow - lead
            yield [(key, t, STEP), ("Up", t + STEP + 1, FACE_TAP), ("Z", t + STEP + FACE_TAP + 2, HOLD)]
            yield [(key, t, STEP + 20)]


def search(program, run, kit, start=None, road=STAGE_SELECT, prepare=prepare_run_folder):
    """Segments that win the fight, found one step at a time (see above)
    from those of the file `start` when it is given, on the way `road`;
    `prepare` (folder, kit) readies each try's run folder."""
    folders = [run.parent / ("try%d" % n) for n in range(SEARCH_RUNS)]
    for folder in folders:
        prepare(folder, kit)
    segments = decode_segments(start.read_text()) if start is not None and start.exists() else []
    horizon = max([road.first_run] + [t + frames + FIRST_RUN // 2 for _, t, frames in segments])
    rows = road.play(program, run, segments, horizon)
    for _ in range(SEARCH_STEPS):
        hits, again = hits_before_restart(rows, road.confirm), restarts(rows, road.confirm)
        if len(hits) >= HITS:
            (run / "answers.txt").write_text(encode_segments(segments))
            return segments
        after = hits[-1] if hits else 0
        lunges = [f for f, state, _ in boss_states(rows) if state == 6 and f > after and (not again or f < again[0])]
        tries = []
        if lunges and (not again or again[0] - lunges[0] > RESTART_AFTER_BLOW):
            tries = [[("Z", lunges[0] + offset, HOLD)] for offset in OFFSETS]
        if again:
            tries += list(steps_before(again[0] - RESTART_AFTER_BLOW))
        if not tries:
            horizon += 1500
            check(horizon < 30000, "the robot never lunged again: %s" % boss_states(rows))
            rows = road.play(program, run, segments, horizon)
            continue
        tried = [sorted(segments + steps, key=lambda s: s[1]) for steps in tries]

        def attempt(n):
            last = max(start + frames for _, start, frames in tried[n])
            return score(road.play(program, folders[n % SEARCH_RUNS], tried[n], last + TRY_FRAMES), road.confirm), n

        best = None
        for first in range(0, len(tried), SEARCH_RUNS):
            with ThreadPoolExecutor(SEARCH_RUNS) as pool:
                for got, n in pool.map(attempt, range(first, min(first + SEARCH_RUNS, len(tried)))):
                    if best is None or got > best[0]:
                        best = (got, tried[n])
        check(best[0] > score(rows, road.confirm), "no step after %s did better than %s: %s"
              % (encode_segments(segments).strip(), score(rows, road.confirm), boss_states(rows)))
        segments = best[1]
        horizon = max(start + frames for _, start, frames in segments) + FIRST_RUN // 2
        rows = road.play(program, run, segments, horizon)
    check(False, "the fight was not won with %s: %s" % (encode_segments(segments).strip(), boss_states(rows)))


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, run = fresh_kit_run(work)
    asked = os.environ.get("ZX_Q701R_SEARCH", "")
    searching = bool(asked) or not ANSWERS.exists()
    start = Path(asked) if asked not in ("", "1") else None
    segments = search(program, run, kit, start) if searching else decode_segments(ANSWERS.read_text())
    hint = "" if searching else " (the segments of %s; ZX_Q701R_SEARCH=1 finds new ones)" % ANSWERS.name
    last = max(start + frames for _, start, frames in segments)
    rows = play(program, run, segments, last + CLEAR_AFTER)
    states = boss_states(rows)
    hits = [frame for frame, state, _ in states if state in (9, 10)]
    check(len(hits) == HITS, "Q-702 hit the robot %d times, not %d%s: %s" % (len(hits), HITS, hint, states))
    stage = check_stage_started(rows, CONFIRM, "25-0", (OWN_PACK, GAUGE_PACK), [])
    starts = [frame for frame, topic, text in rows if topic == "stage" and CONFIRM < frame <= hits[-1]]
    check(len(starts) == 1, "the fight restarted (the player was beaten)%s: %s" % (hint, starts))
    loaded = [text for frame, topic, text in rows if topic == "load" and text.startswith("q701r_GC.nb ")]
    check(loaded and "refused" not in loaded[0], "Q701R's model file was not loaded: %s" % loaded)
    check(first_frame(rows, "music", "track %d " % FIGHT_MUSIC, stage - 10) is not None,
          "the fight's music %d was not asked for" % FIGHT_MUSIC)
    fought = [(f, st, p) for f, st, p in states if f <= hits[-1]]
    check(fought[0][1] == 0 and fought[1][1] == 1, "the boss did not open the fight: %s" % fought)
    for n, (frame, state, points) in enumerate(fought):
        if state in (9, 10):
            check(fought[n - 1][1] == 6, "a hit at %d did not come in a lunge: %s" % (frame, fought))
    points = [p for _, st, p in fought if st in (9, 10)]
    check(points == [3.0, 2.0, 1.0, 0.0] and fought[-1][1] == 10,
          "the hits did not take one point each, the fourth beating it: %s" % fought)
    result = first_frame(rows, "load", "SCORE_", hits[-1])
    check(result is not None, "no result screen after the fourth hit at %d" % hits[-1])
    dashes = [frame for frame, state, _ in fought if state == 2]
    volleys = [frame for frame, state, _ in fought if state == 5]

    aim, dash, volley, shown = hits[0] - 4, dashes[0] + 4, volleys[0] + 40, result + RESULT_WAIT
    play(program, run, segments, shown + 1, shots=(aim, dash, volley, shown))
    counts = {}
    for name, frame in (("lunge", aim), ("dash", dash), ("volley", volley)):
        picture = read_png(run / ("frame-%06d.png" % frame))[2]
        counts[name] = round(pack_share(picture, range(len(picture)), OWN_PACK) * len(picture) * len(picture[0]))
        least = VOLLEY_PIXELS if name == "volley" else BOSS_PIXELS
        check(counts[name] >= least, "frame %d: the robot (%s) is not shown in the colours of %s (%d pixels)"
              % (frame, name, OWN_PACK, counts[name]))
    picture = read_png(run / ("frame-%06d.png" % aim))[2]
    gauge_share = pack_share(picture, range(48, 80), GAUGE_PACK, range(600 - 4 * 32 - 24, 600))
    check(gauge_share > 0.2, "frame %d: the life gauge is not shown (%.2f)" % (aim, gauge_share))
    back = check_result_screen(run, shown, RESULT_BACK)
    print("PASS: the Q701R fight starts with its packs, %s and track %d; Q-702's segments%s hit it in its lunges at "
          "%s (the fourth beats it) and keep him alive; the result loads at %d; the gauge (%.2f) and the robot show "
          "at frames %d, %d (its dash) and %d (its volley): %s; the result screen at %d (%.2f)"
          % (loaded[0], FIGHT_MUSIC, hint, hits, result, gauge_share, aim, dash, volley, counts, shown, back))


if __name__ == "__main__":
    main(test)
