#!/usr/bin/env python3
"""The Coilrax fight from the stage select with Zibex, as coilrax_run.py
opens it, on to the result screen. At the first blast the head
rises beside the walkway and its cockpit comes out: Zibex turns toward the
pit, jumps and homes in on it (X, X) as in coilrax_run.py. After a point
the mouth stays open only a moment before the head swims out over the pit
to gather its energy: Zibex runs to the walkway's inner edge, jumps and
homes in on the cockpit out there, and its blow throws him back across the
pit to his walkway.

Where he stands when each cockpit comes out differs, so the turn differs:
the cockpit's trace line tells where it, Zibex and the camera stand
("boss Coilrax cockpit at X Y Z player X Y Z camera X Z"; the stick is
camera-relative), and a search holds the stick toward the cockpit for a few
lengths (or taps Left, or not at all) before the jump, keeping the first
that strikes the cockpit without costing Zibex his life. That takes runs
per strike, so a run plays what coilrax_answers.txt recorded (one line per
strike: the frame its cockpit comes out, the stick's x and y, from when
and how long it is held, when he jumps and when he steers back); with
ZX_COILRAX_SEARCH=1 (or no answers file) it searches anew and leaves what
it found in the run folder as answers.txt.

From the third phase on the fight opens each phase with a swim along the
pit whose spiked segments fire bolts at Zibex from the tops of their leaps;
by then he has no rings left to lose. A bolt aims where he will be ten
passes on (his position plus ten times his velocity) and lands fifteen
passes after it leaves, so a runner is five passes' way past its landing
and one who stands is struck. At each such swim ("boss Coilrax state 2")
he runs along his walkway through both leaps' volleys, one way and then
back, the stick also a little toward the pit: pushed sideways alone, the
camera's lag turns the run toward the walkway's outer edge and he falls.
A volley may still catch him when his run slows; the rings over the
walkway's panels give him back one to lose. The answers file keeps these
runs as "run FRAME X Y FRAMES" lines.

From the fourth phase's blast on, the cockpit shows only in the crawl:
the head climbs onto the walkway's far end, its pods drop beside it and it
crawls toward Zibex with the cockpit under its snout, sending the pods to
hover over him. He steps to the walkway's middle (the pods pass on both
sides of him there) and faces the head, lets the pods come back, and
jumps, the button held, as the cockpit reaches him, then homes in. A
strike in the crawl ends the phase: the fifth phase's circle breaks the
other walkway's panels (sound 502, their pieces falling into the sea), and
each later phase bursts up through his walkway and crawls again. At the
last point the head rolls over and its pods swing round it: he picks up
the ring over his panel before the last crawl so that their blow costs
him the ring, not his life. The answers file keeps these as "run" lines
(the stick) and "jump FRAME FRAMES" lines (the button held so long); a
search finds only the blasts' strikes.

Passes when the trace shows the cockpit struck once per blast, the
machine's points going down by one a strike from 7 to 3 (the fourth phase's
blast), with Zibex alive until past the last strike's throw; with the
crawls' answers, on through the three crawl strikes to 0 points, the
panels breaking (502) after the fourth strike, the defeat and the result
screen, Zibex alive to the end, and frames showing the falling pieces and
the result screen.

Usage: coilrax_strikes_run.py PROGRAM WORK_FOLDER
"""
import math
import os
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from e2e_support import (check, first_frame, fresh_kit_run, main, pack_share, play_script, prepare_run_folder, press,
                          read_png)

import coilrax_run as opening

ANSWERS = Path(__file__).with_name("coilrax_answers.txt")
CENTRE = 32767
LENGTHS = (14, 8, 22, 30)      # frames of the stick at the cockpit before the jump
EARLY = (14, 20, 26, 32)       # frames before the cockpit that the stick is pushed toward it
LATE = ((44, 70), (36, 62), (44, 60), (52, 78), (40, 66))  # frames of the stick, frame of the jump
BACKS = (-4, -12, -20, 6, 14)  # frames after the homing attack that the stick steers back (or on)
NEAR = ((30, 14), (25, 18))  # a later start and the frames of the stick, from near the edge
BACK = 40                      # frames of the stick back
TO_COCKPIT = 1000      # frames from a strike to past the next cockpit's coming out
AFTER_STRIKE = 330     # frames from a cockpit's coming out to past its strike and the knock-back
STRIKES = 4            # the blasts of the first four phases
DODGE_AFTER = 2        # the swims after this many strikes are run through
# A swim's volleys, from its start: (frames to the run, its frames, the stick).
# The second leap's volley comes a little sooner or later with where he
# stands on the walkway: the search keeps the first way back he outlives.
DODGES = ((41, 50, (0, 24000)), (153, 45, (2 * CENTRE, 24000)))
BACK_SOONER = (0, 8, 16)  # frames the run back may start before DODGES says
TOGETHER = 3
BREAK_SOUND, DEFEAT = 502, 10
TO_RESULT = 700        # frames from the last strike to past the result screen's load
RESULT_PACK, RESULT_WAIT = "SCORE_BACK", 100


def cockpits(rows, after=0):
    return [frame for frame, topic, text in rows
            if topic == "boss" and text.startswith("Coilrax cockpit state 5 ") and frame > after]


def strikes(rows, after=0):
    return [(frame, float(text.split()[-1])) for frame, topic, text in rows
            if topic == "boss" and text.startswith("Coilrax hit ") and frame > after]


def restarts(rows):
    return [frame for frame, topic, _ in rows if topic == "stage" and frame > opening.CONFIRM][1:]


def places(rows, after=0):
    """(frame, cockpit (x, z), player (x, z), camera (x, z)) of the cockpits'
    place lines."""
    out = []
    for frame, topic, text in rows:
        if topic == "boss" and text.startswith("Coilrax cockpit at ") and frame > after:
            w = [float(v) for v in text[len("Coilrax cockpit at "):].replace("player", "").replace(
                "camera", "").split()]
            out.append((frame, (w[0], w[2]), (w[3], w[5]), (w[6], w[7])))
    return out


def stick(player, camera, target):
    """The pad's stick that runs from `player` toward `target` with the
    camera at `camera` (up pushes away from the camera)."""
    fx, fz = player[0] - camera[0], player[1] - camera[1]
    n = math.hypot(fx, fz) or 1.0
    fx, fz = fx / n, fz / n
    dx, dz = target[0] - player[0], target[1] - player[1]
    d = math.hypot(dx, dz) or 1.0
    up, right = (dx * fx + dz * fz) / d, (dx * -fz + dz * fx) / d
    return round(CENTRE + CENTRE * right), round(CENTRE - CENTRE * up)


def stick_lines(frame, xy):
    return ["%d pad 0 axis x %d" % (frame, xy[0]), "%d pad 0 axis y %d" % (frame, xy[1])]


def script(turns, runs=(), jumps=()):
    """The opening's script, and at each cockpit the stick held toward it
    from `start` frames after it came out for `hold` frames, the jump at
    `jump` frames after it and the homing attack; each run holds the stick
    at (x, y) from `frame` for `length` frames."""
    lines = opening.script_text().splitlines()
    for frame, x, y, length in runs:
        lines += stick_lines(frame, (x, y)) + stick_lines(frame + length, (CENTRE, CENTRE))
    for frame, length in jumps:
        lines += ["%d key X down" % frame, "%d key X up" % (frame + length)]
    for cockpit, x, y, start, hold, jump, back in turns:
        lines += stick_lines(cockpit + start, (x, y)) + stick_lines(cockpit + start + hold, (CENTRE, CENTRE))
        press(lines, cockpit + jump, "X")
        press(lines, cockpit + jump + opening.HOMING_AFTER, "X")
        if back:
            # Knocked off the cockpit over the pit, he steers back to his
            # walkway (back > 0) or on across to the other (back < 0).
            at = cockpit + jump + opening.HOMING_AFTER + abs(back)
            way = (2 * CENTRE - x, 2 * CENTRE - y) if back > 0 else (x, y)
            lines += stick_lines(at, way) + stick_lines(at + BACK, (CENTRE, CENTRE))
    return "\n".join(sorted(lines, key=lambda e: int(e.split()[0]) if e[0].isdigit() else -1)) + "\n"


def swims(rows, after):
    return [frame for frame, topic, text in rows
            if topic == "boss" and text.startswith("Coilrax state 2 ") and frame > after]


def dodges(swim, sooner=0):
    return [(swim + at - (sooner if k else 0), xy[0], xy[1], length) for k, (at, length, xy) in enumerate(DODGES)]


def play(program, run, turns, frames, runs=(), jumps=(), shots=()):
    return play_script(program, run, script(turns, runs, jumps), frames, shots, 2 * opening.RUN_TIMEOUT)


def write_answers(path, turns, runs):
    path.write_text("".join("%d %d %d %d %d %d %d\n" % turn for turn in turns) +
                    "".join("run %d %d %d %d\n" % r for r in runs))


def read_answers(path):
    turns, runs, jumps = [], [], []
    for line in path.read_text().splitlines():
        words = line.split()
        if words[0] == "run":
            runs.append(tuple(int(v) for v in words[1:]))
        elif words[0] == "jump":
            jumps.append(tuple(int(v) for v in words[1:]))
        else:
            turns.append(tuple(int(v) for v in words))
    return turns, runs, jumps


def search(program, run):
    rows = play_script(program, run, opening.script_text(), opening.FRAMES, (), opening.RUN_TIMEOUT)
    found, runs, after = [], [], 0
    for k in range(STRIKES):
        if k > 0:
            rows = play(program, run, found, after + TO_COCKPIT, runs)
            swim = swims(rows, after)
            if k >= DODGE_AFTER and swim:
                # The swim that opens the phase comes before its blast.
                for sooner in BACK_SOONER:
                    rows = play(program, run, found, after + TO_COCKPIT, runs + dodges(swim[0], sooner))
                    if not restarts(rows):
                        break
                runs += dodges(swim[0], sooner)
        out = places(rows, after)
        check(out, "no cockpit came out after %d: %s" % (after, opening.head_lines(rows)[-6:]))
        cockpit, at, player, camera = out[0]
        x, y = stick(player, camera, at)
        after_out = opening.STRIKE_AFTER
        tries = [found + [(cockpit, 0, CENTRE, after_out, 14, after_out + 14, 0)]]
        # After the first point the mouth stays open only a moment before the
        # head swims off across the pit: Zibex runs to the walkway's inner
        # edge and jumps once it is over, steering on across the pit after
        # the strike (or back to his walkway), or is in the air as it comes
        # out. Landed near the inner edge he sets off later.
        tries += [found + [(cockpit, x, y, 5, hold, jump, back)] for hold, jump in LATE for back in BACKS]
        tries += [found + [(cockpit, x, y, start, hold, 70, -4)] for start, hold in NEAR]
        tries += [found + [(cockpit, x, y, after_out, hold, after_out + hold, 0)] for hold in LENGTHS]
        tries += [found + [(cockpit, x, y, -early, 12, -2, 0)] for early in EARLY]

        def one(i):
            folder = run.parent / ("try%d" % i)
            prepare_run_folder(folder, run / "SYSTEM")
            return play(program, folder, tries[i], cockpit + AFTER_STRIKE, runs)
        # Side by side, a few at a time, until one strikes.
        good = []
        with ThreadPoolExecutor(max_workers=TOGETHER) as pool:
            for first in range(0, len(tries), TOGETHER):
                batch = range(first, min(first + TOGETHER, len(tries)))
                for i, r in zip(batch, pool.map(one, batch)):
                    if len(strikes(r, cockpit)) == 1 and not restarts(r):
                        good.append((tries[i], r))
                if good:
                    break
        check(good, "no turn at the cockpit of %d struck it" % cockpit)
        found, rows = good[0]
        after = strikes(rows, cockpit)[0][0]
        write_answers(run / "answers.txt", found, runs)
    return found, runs


def crawl_end(rows, struck):
    """Checks the fight after the blasts: the panels' breaking, the defeat and
    the result screen; returns (first break, defeat, result)."""
    check(not restarts(rows), "Zibex lost a life: the stage began again at %s" % restarts(rows))
    breaks = [frame for frame, topic, text in rows
              if topic == "sound" and text.startswith("start %d " % BREAK_SOUND) and frame > struck[STRIKES - 1][0]]
    check(breaks, "no panel broke (sound %d) after the blasts" % BREAK_SOUND)
    defeat = first_frame(rows, "boss", "Coilrax state %d " % DEFEAT, struck[-1][0])
    check(defeat is not None, "the machine was not defeated after its last point")
    result = first_frame(rows, "load", RESULT_PACK, defeat)
    check(result is not None, "no result screen (%s) was loaded after the defeat at %d" % (RESULT_PACK, defeat))
    return breaks, defeat, result


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    searching = bool(os.environ.get("ZX_COILRAX_SEARCH")) or not ANSWERS.exists()
    turns, runs, jumps = (search(program, run) + ([],)) if searching else read_answers(ANSWERS)
    # Each crawl's strike is one held jump; the homing attack's press after it is short.
    crawls = sum(1 for _, length in jumps if length > 2)
    frames = (max(frame for frame, _ in jumps) if jumps else turns[-1][0]) + (TO_RESULT if jumps else AFTER_STRIKE)
    rows = play(program, run, turns, frames, runs, jumps)
    struck = strikes(rows)
    check([p for _, p in struck] == [6.0 - k for k in range(len(turns) + crawls)],
          "the cockpits were not struck once each (turns %s%s): %s" % (
              turns, "" if searching else " of %s; ZX_COILRAX_SEARCH=1 finds new ones" % ANSWERS.name, struck))
    check(not restarts(rows), "Zibex lost a life: the stage began again at %s" % restarts(rows))
    dodged = [frame for frame, topic, text in rows
              if topic == "boss" and text.startswith("Coilrax segment bolt ") and frame > struck[DODGE_AFTER - 1][0]]
    print("PASS: Zibex strikes the cockpit at %s (points %s), each blast's after it came out at %s; "
          "the swims' segment bolts fly at %s" % (
              [f for f, _ in struck], [p for _, p in struck], [turn[0] for turn in turns], dodged))
    if not crawls:
        return
    breaks, defeat, result = crawl_end(rows, struck)
    # The pieces of the first broken panels falling into the sea; the result.
    falling, after = breaks[0] + 8, result + RESULT_WAIT
    undrawn = opening.SCENE_UNDRAWN
    play(program, run, turns, after + 1, runs, jumps, (falling - undrawn, after - undrawn))
    falling, after = falling - undrawn, after - undrawn
    pieces = read_png(run / ("frame-%06d.png" % falling))[2]
    panels = pack_share(pieces, range(len(pieces)), opening.PANEL_PACK)
    check(panels > 0.02, "frame %d: no panel is shown (%.3f)" % (falling, panels))
    result_picture = read_png(run / ("frame-%06d.png" % after))[2]
    back = pack_share(result_picture, range(len(result_picture)), RESULT_PACK)
    check(back > 0.5, "frame %d: the result screen is not shown (%.2f of %s's colours)" % (after, back, RESULT_PACK))
    print("PASS: the crawls' strikes at %s take the machine to 0; panels break at %s (frame %d, %.3f of the "
          "panels' colours), the machine is defeated at %d and the result screen loads at %d (%.2f at %d), "
          "Zibex alive throughout" % ([f for f, _ in struck[len(turns):]], breaks[:8], falling, panels, defeat,
                                      result, back, after))


if __name__ == "__main__":
    main(test)
