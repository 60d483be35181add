#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the Q701R fight (Down 48 times), turns the character to
Q-702 (Z five times) and plays it (X). The robot opens the fight (its name,
the orbit, the gauge) and circles the player; its models and motions come
from its model file "q701r_GC.nb". Each time it lunges (its "boss Q701R
state 6" trace line) Q-702 holds his attack (Z) late in the lunge, when its
guard is down, and lets go: his shot hurts it (state 9). Shots that come
while it is guarded are thrown back. The run plays two hits: at fewer
points the robot throws balls whose domes a player standing still cannot
escape.

The volleys' homing missiles would beat the player: Q-702 holds his attack
while they home, and his shots bring them down.

The holds are found by playing: each further run tries the next lunge (or
the volley that beat the player) with a hold a little later each time until
the hit (or the player's survival) shows in the trace, so the script does
not hang on the frame the stage happens to start on.

Passes when the trace shows the fight's stage (25-0) starting after the
choice with the robot's pack and the gauge's, the model file loaded and its
copies made, the fight's music (track 9), the boss's lines going from the
opening (0) to the hover (1) and its points 4, 3, 2 taken only in lunges,
with no restart; and saved frames show the robot in its pack's colours with
the gauge at the top right as it lunges, as it dashes (with its
afterimages) and as it fires its volley.

Usage: q701r_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, boss_lines, check, check_stage_started, first_frame,
                          fresh_kit_run, lock_on_script, main, pack_share, play_script, read_png)

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko  # noqa: E402

ENTRY = 48  # the Q701R fight in the stage select's list
Q702_PRESSES = 5
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 40
OWN_PACK, GAUGE_PACK = "Q701R", bossmurko.GAUGE_PACK[0]
FIGHT_MUSIC = 9
HOLD = 21             # frames the attack is held: the sweep marks the robot
OFFSETS = range(24, 64, 4)  # frames after a lunge's start at which a hold is tried
MISSILE_OFFSETS = range(60, 200, 10)  # frames after a volley's start
FIRST_RUN = 2600
TRY_FRAMES = 260      # frames each try plays past its hold
RUN_TIMEOUT = 900
BOSS_PIXELS = 300
# The hits the run plays to: at one point the robot throws seven balls whose
# domes a player standing still cannot escape (the unit tests play the
# fight to its clear).
TARGET_HITS = 2
# While missiles live the camera stands 150 behind the player: the robot
# shows smaller on the volley's frame.
VOLLEY_PIXELS = 150


def boss_states(rows):
    return boss_lines(rows, "Q701R")


def play(program, run, holds, frames, shots=()):
    return play_script(program, run, lock_on_script(ENTRY, Q702_PRESSES, holds, HOLD), frames, shots, RUN_TIMEOUT)


def restarts(rows):
    return [frame for frame, topic, text in rows if topic == "stage" and frame > CONFIRM][1:]


def try_holds(program, run, holds, extra, horizon):
    tried = sorted(holds + [extra])
    return tried, play(program, run, tried, horizon)


def find_holds(program, run):
    """Holds that hit the robot in four lunges and shoot down the volleys'
    missiles before they reach the player, found one at a time: a lunge
    not hit yet gets holds a little later each try until it is hit; a
    player beaten after a volley gets a hold a little later each try until
    the missiles are shot down."""
    holds, horizon = [], FIRST_RUN
    rows = play(program, run, holds, horizon)
    for _ in range(24):
        states = boss_states(rows)
        again = restarts(rows)
        hits = [frame for frame, state, _ in states if state in (9, 10)]
        if len(hits) >= TARGET_HITS and not [f for f in again if f < hits[TARGET_HITS - 1]]:
            return holds
        lunges = [frame for frame, state, _ in states if state == 6 and frame > (hits[-1] if hits else 0)]
        if again and not (lunges and lunges[0] < again[0]):
            volleys = [frame for frame, state, _ in states if state == 5 and again[0] - 400 < frame < again[0]]
            check(volleys, "the player was beaten at %d, not by a volley: %s" % (again[0], states))
            for offset in MISSILE_OFFSETS:
                tried, rows = try_holds(program, run, holds, volleys[-1] + offset, again[0] + 200)
                if not restarts(rows):
                    holds = tried
                    break
            check(not restarts(rows), "no hold shot down the volley at %d: %s" % (volleys[-1], boss_states(rows)))
        else:
            if not lunges:
                horizon += 1500
                check(horizon < 30000, "the robot never lunged again: %s" % states)
            else:
                for offset in OFFSETS:
                    tried, rows = try_holds(program, run, holds, lunges[0] + offset, lunges[0] + offset + TRY_FRAMES)
                    if any(state in (9, 10) and frame > lunges[0] for frame, state, _ in boss_states(rows)):
                        holds = tried
                        break
                else:
                    check(False, "no hold hit the lunge at %d: %s" % (lunges[0], boss_states(rows)))
                horizon = max(horizon, holds[-1] + 2500)
        rows = play(program, run, holds, horizon)
    check(False, "the fight was not won with the holds %s: %s" % (holds, boss_states(rows)))


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    holds = find_holds(program, run)
    rows = play(program, run, holds, holds[-1] + 300)
    states = boss_states(rows)
    hits = [frame for frame, state, _ in states if state in (9, 10)][:TARGET_HITS]
    stage = check_stage_started(rows, CONFIRM, "25-0", (OWN_PACK, GAUGE_PACK), [])
    starts = [frame for frame, topic, text in rows if topic == "stage" and CONFIRM < frame <= hits[-1]]
    check(len(starts) == 1, "the fight restarted (the player was beaten): %s" % starts)
    loaded = [text for frame, topic, text in rows if topic == "load" and text.startswith("q701r_GC.nb ")]
    check(loaded and "refused" not in loaded[0], "Q701R's model file was not loaded: %s" % loaded)
    check(first_frame(rows, "music", "track %d " % FIGHT_MUSIC, stage - 10) is not None,
          "the fight's music %d was not asked for" % FIGHT_MUSIC)
    fought = [(f, st, p) for f, st, p in states if f <= hits[-1]]
    check(fought[0][1] == 0 and fought[1][1] == 1, "the boss did not open the fight: %s" % fought)
    for n, (frame, state, points) in enumerate(fought):
        if state == 9:
            check(fought[n - 1][1] == 6, "a hit at %d did not come in a lunge: %s" % (frame, fought))
    points = [p for _, st, p in fought if st == 9]
    check(points == [3.0, 2.0][:TARGET_HITS], "the hits did not take one point each: %s" % fought)
    dashes = [frame for frame, state, _ in fought if state == 2]
    volleys = [frame for frame, state, _ in fought if state == 5]

    aim, dash, volley = hits[0] - 4, dashes[0] + 4, volleys[0] + 40
    play(program, run, holds, hits[-1] + 1, shots=(aim, dash, volley))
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
    print("PASS: the Q701R fight starts with its packs, %s and track %d; the holds %s hit it in its lunges at %s "
          "(and shoot down the volleys that would beat the player); the gauge (%.2f) and the robot show at frames %d, %d (its dash) and %d (its "
          "volley): %s" % (loaded[0], FIGHT_MUSIC, holds, hits, gauge_share, aim, dash, volley, counts))


if __name__ == "__main__":
    main(test)
