#!/usr/bin/env python3
"""The Stingrax fight from the stage select with Torvy, as stingrax_run.py
opens it, played to the clear: each time the machine dives, Torvy runs out
from under it; when it lies crashed in the floor he runs back at it and
jumps (X): the jump's ball strikes the hull, the one sphere of the crashed
machine that a blow can dent. Three strikes beat it: it plays its last
motion, smokes, breaks into its parts, and once they have fallen and Torvy
stands the stage is cleared and the result screen follows.

Each missile of a burst lands where Torvy stood when it was aimed, so he
keeps running while a burst flies; a dive from close by lands before he is
out from under it, so then he backs away from the hovering machine first.
The machine's trace tells where it fires from, dives to and lies, with
player 0's and the camera's places ("boss Stingrax dives to X Y Z player X
Y Z camera X Z", "... fires from ...", "... crashed at ..."). The stick is
camera-relative (up pushes Torvy away from the camera). From these places
the search aims the stick: toward the floor's middle while a burst flies,
away from the dive's end for a while, then at the crashed machine, jumping
every few frames until the trace shows the hit; a way that costs Torvy his
rings (his hurt sound) or takes him off the floor's edge is not taken.
That takes runs per burst, dive and crash, so a run plays what
stingrax_answers.txt recorded (the input lines after the opening); with
ZX_STINGRAX_SEARCH=1 (or no answers file) it searches anew and leaves what
it found in the run folder as answers.txt (ZX_STINGRAX_FROM=FILE goes on
from the lines of a search that stopped part of the way).

Passes when the trace shows three hits taking the machine from 3 points to
0, each while it lies crashed, then the defeat (state 3), the clear (state
4) and the result screen's packs loaded after it; frames show the crashed
machine with the gauge, the wreck, and the result screen.

Usage: stingrax_hits_run.py PROGRAM WORK_FOLDER
"""
import math
import os
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from e2e_support import (DATAKIT, check, first_frame, fresh_kit_run, main, pack_share, play_script,
                          prepare_run_folder, read_png)

import stingrax_run as opening

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko  # noqa: E402

ANSWERS = Path(__file__).with_name("stingrax_answers.txt")
CENTRE = 32767
DODGES = (40, 28, 55)          # frames Torvy runs out from under the dive, tried in turn
PRE_MOVES = (None, (90, 30), (130, 45), (90, 55))  # (frames before the dive, frames) of backing away
MISSILES = 100                 # frames from a burst's first missile to past its last one's landing
HURT_SOUND = 1249
TOGETHER = 3                   # runs of a search played side by side
PULLS = (0.7, 0.85, 1.0)       # how far the stick is pushed while a burst flies
FLOOR_MIDDLE = (850.0, 1000.0)
FALL = 160                     # frames in which a fall off the floor's edge begins the stage again
JUMP_EVERY = 12                # frames between the jumps at the crashed machine
APPROACH = 150                 # frames of running and jumping at it
TO_DIVE = 1200                 # frames from one hit (or the opening) to past the next dive
AFTER_HIT = 2
TO_RESULT = 1500               # frames from the last hit to past the result screen's load
RESULT_PACK, RESULT_BACK, RESULT_WAIT = "SCORE_", "SCORE_BACK", 100  # the result's packs; its back picture
DEFEATED, CLEARED = 3, 4
GAUGE_PACK = bossmurko.GAUGE_PACK[0]


def places(rows, what, after=0):
    """(frame, (x, y, z) of the point, (x, z) of player 0, (x, z) of the
    camera) of the machine's place lines for `what`, from `after` on."""
    out = []
    prefix = "Stingrax %s at " % what
    for frame, topic, text in rows:
        if topic == "boss" and text.startswith(prefix) and frame >= after:
            w = [float(v) for v in text[len(prefix):].replace("player", "").replace("camera", "").split()]
            out.append((frame, (w[0], w[1], w[2]), (w[3], w[5]), (w[6], w[7])))
    return out


def stick(player, camera, target, away=False):
    """The pad's stick (x, y) that runs from `player` toward `target` (or
    away from it) with the camera at `camera`."""
    fx, fz = player[0] - camera[0], player[1] - camera[1]
    n = math.hypot(fx, fz) or 1.0
    fx, fz = fx / n, fz / n
    rx, rz = -fz, fx
    dx, dz = target[0] - player[0], target[1] - player[1]
    if away:
        dx, dz = -dx, -dz
    d = math.hypot(dx, dz) or 1.0
    up, right = (dx * fx + dz * fz) / d, (dx * rx + dz * rz) / d
    return round(CENTRE + CENTRE * right), round(CENTRE - CENTRE * up)


def scaled(xy, share):
    """The stick `xy` pushed only `share` of the way from the centre."""
    return tuple(min(2 * CENTRE, max(0, round(CENTRE + (v - CENTRE) * share))) for v in xy)


def until_frame(lines, frame):
    """The lines up to `frame`: a stick let go later, by a run that was still
    going on when this attack came, is dropped (key releases stay)."""
    return [e for e in lines if int(e.split()[0]) <= frame or e.endswith(" up")]


def stick_lines(frame, xy):
    return ["%d pad 0 axis x %d" % (frame, xy[0]), "%d pad 0 axis y %d" % (frame, xy[1])]


def script(lines):
    return opening.script_text() + "\n".join(sorted(lines, key=lambda e: int(e.split()[0]))) + "\n"


def play(program, run, lines, frames, shots=()):
    return play_script(program, run, script(lines), frames, shots, opening.RUN_TIMEOUT)


def hits(rows, after=0):
    return [(f, p) for f, _, p in opening.machine_lines(rows, "Stingrax hit") if f >= after]


def hurt(rows, after, until):
    return [f for f, topic, text in rows if topic == "sound" and text.startswith("start %d " % HURT_SOUND)
            and after <= f < until]


def play_all(program, run, tries, frames):
    """Plays each list of lines of `tries` for `frames` frames, side by side in
    run folders of their own beside `run`; returns their traces in order."""
    def one(k):
        folder = run.parent / ("try%d" % k)
        prepare_run_folder(folder, run / "SYSTEM")
        return play(program, folder, tries[k], frames)
    with ThreadPoolExecutor(max_workers=TOGETHER) as pool:
        return list(pool.map(one, range(len(tries))))


def dodge_burst(program, run, lines, burst):
    """Lines that keep Torvy running while the burst flies, so that each
    missile lands where he was when it was aimed: the stick part of the way
    toward the floor's middle (slowly enough to stay on the floor), else back
    or to either side; the first way that neither costs him his rings nor
    takes him off the floor's edge."""
    frame, boss, player, camera = burst
    lines = until_frame(lines, frame)
    ways = [scaled(stick(player, camera, FLOOR_MIDDLE), pull) for pull in PULLS]
    ways += [(CENTRE, round(CENTRE * (1 + PULLS[0])))] + [
        (round(CENTRE * (1 + side * PULLS[0])), CENTRE) for side in (-1, 1)]
    tries = [lines + stick_lines(frame + 1, way) + stick_lines(frame + 1 + MISSILES, (CENTRE, CENTRE))
             for way in ways]
    landed, until = frame + MISSILES + 40, frame + MISSILES + FALL
    for out, rows in zip(tries, play_all(program, run, tries, until)):
        # A fall off the edge begins the stage again without a hurt; a later
        # attack's hurt is not this burst's.
        again = [f for f, _, _ in opening.machine_lines(rows) if f > frame]
        if not hurt(rows, frame, landed) and (not again or hurt(rows, landed, again[0])):
            return out
    check(False, "no way round the burst at %d spared Torvy" % frame)


def strike_dive(program, run, lines, dive):
    """Lines that take Torvy out from under the dive and jump him at the
    crashed machine until it is hit; (lines, hit frame). A dive from close
    by lands before he is out from under it: then he first backs away from
    the hovering machine for a while before it dives."""
    for pre in PRE_MOVES:
        base, at = lines, dive
        if pre:
            start, hold = dive[0] - pre[0], pre[1]
            base = until_frame(lines, start) + stick_lines(start, (CENTRE, 2 * CENTRE))
            base += stick_lines(start + hold, (CENTRE, CENTRE))
            rows = play(program, run, base, dive[0] + 300)
            dives = places(rows, "dives to", start)
            if not dives or hurt(rows, start, dives[0][0]) or opening.machine_lines(rows)[-1][0] > start:
                continue
            at = dives[0]
        struck = dodge_and_strike(program, run, base, at)
        if struck:
            return struck
    check(False, "no dodge and jump after the dive at %d struck the machine" % dive[0])


def dodge_and_strike(program, run, lines, dive):
    """Out from under the dive, then at the crashed machine, jumping; the
    camera swings round while he runs, so besides the stick aimed at the
    machine from where the camera stood at the crash, the eight ways of the
    stick are tried. (lines, hit frame), or None."""
    frame, end, player, camera = dive
    lines = until_frame(lines, frame)
    away = stick(player, camera, (end[0], end[2]), away=True)
    inward = stick(player, camera, FLOOR_MIDDLE)
    between = scaled(((away[0] + inward[0]) // 2, (away[1] + inward[1]) // 2), 1.4)
    aside = [(0, CENTRE), (2 * CENTRE, CENTRE)]  # across the dive's way in, the camera behind him
    dodges = [(d, away) for d in DODGES] + [(d, w) for w in aside + [between, inward] for d in DODGES[:2]]
    outs = [lines + stick_lines(frame + 1, way) + stick_lines(frame + 1 + dodge, (CENTRE, CENTRE))
            for dodge, way in dodges]
    for out, rows in zip(outs, play_all(program, run, outs, frame + 200)):
        crashes = places(rows, "crashed", frame)
        if not crashes or hurt(rows, frame, frame + 200) or opening.machine_lines(rows)[-1][0] > frame:
            continue  # no crash, or Torvy was caught under the dive
        crash, boss, player2, camera2 = crashes[0]
        ways = [stick(player2, camera2, (boss[0], boss[2]))] + [
            (round(CENTRE + CENTRE * math.sin(a * math.pi / 4)), round(CENTRE - CENTRE * math.cos(a * math.pi / 4)))
            for a in range(8)]
        tries = []
        for way in ways:
            approach = stick_lines(crash + 1, way)
            for k in range(crash + 4, crash + APPROACH, JUMP_EVERY):
                approach += ["%d key X down" % k, "%d key X up" % (k + 2)]
            tries.append(approach)
        found = []
        for approach, rows in zip(tries, play_all(program, run, [out + a for a in tries], crash + APPROACH + 20)):
            struck = hits(rows, crash)
            if struck and not hurt(rows, crash, struck[0][0] + 1):
                found.append((struck[0][0], approach))
        if not found:
            continue
        at, approach = min(found, key=lambda f: f[0])
        # What came after the hit is dropped: the stick lets go with it.
        stop = at + AFTER_HIT
        kept = [e for e in approach if int(e.split()[0]) < stop or e.endswith(" up")]
        return out + kept + stick_lines(stop, (CENTRE, CENTRE)), at
    return None


def search(program, run):
    rows = opening.play(program, run, opening.FRAMES)
    states = opening.machine_lines(rows)
    check([s for _, s, _ in states][:2] == [opening.OPENING, opening.FIGHT], "the machine did not open: %s" % states)
    lines, after, struck = [], states[1][0], 0
    if os.environ.get("ZX_STINGRAX_FROM"):
        # Go on from the lines of a search that stopped part of the way.
        lines = Path(os.environ["ZX_STINGRAX_FROM"]).read_text().splitlines()
        after = max(int(e.split()[0]) for e in lines)
        struck = len(hits(play(program, run, lines, after + 1)))
    while struck < 3:
        rows = play(program, run, lines, after + TO_DIVE)
        events = sorted(places(rows, "fires from", after) + places(rows, "dives to", after))
        check(events, "the machine neither fired nor dived after frame %d" % after)
        if events[0] in places(rows, "dives to", after):
            lines, after = strike_dive(program, run, lines, events[0])
            struck += 1
        else:
            lines = dodge_burst(program, run, lines, events[0])
            after = events[0][0] + 1
        (run / "answers.txt").write_text("\n".join(lines) + "\n")
    return lines


def recorded_or_found(program, run, answers, search_variable):
    """Plays the lines `answers` recorded past the result, or those a search
    finds when `search_variable` is set or nothing is recorded; (whether it
    searched, the lines, the trace)."""
    searching = bool(os.environ.get(search_variable)) or not answers.exists()
    lines = search(program, run) if searching else answers.read_text().splitlines()
    last = max(int(e.split()[0]) for e in lines)
    return searching, lines, play(program, run, lines, last + TO_RESULT)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    searching, lines, rows = recorded_or_found(program, run, ANSWERS, "ZX_STINGRAX_SEARCH")
    struck = hits(rows)
    crashes = [f for f, _, _, _ in places(rows, "crashed")]
    check([p for _, p in struck] == [2.0, 1.0, 0.0], "three hits did not take the machine to 0 (answers%s): %s" % (
        "" if searching else " of %s; ZX_STINGRAX_SEARCH=1 finds new ones" % ANSWERS.name, struck))
    check(all(any(c <= f <= c + 180 for c in crashes) for f, _ in struck),
          "a hit did not come while the machine lay crashed: hits %s, crashes %s" % (struck, crashes))
    states = opening.machine_lines(rows)
    defeat = first_frame(rows, "boss", "Stingrax state %d " % DEFEATED, struck[-1][0])
    clear = first_frame(rows, "boss", "Stingrax state %d " % CLEARED, struck[-1][0])
    check(defeat is not None and clear is not None and clear > defeat,
          "the machine was not defeated and cleared after its last hit: %s" % states[-6:])
    result = first_frame(rows, "load", RESULT_PACK, clear)
    check(result is not None, "no result screen (%s...) was loaded after the clear at %d" % (RESULT_PACK, clear))

    down, wreck, after = struck[0][0] - 2, clear - 30, result + RESULT_WAIT
    play(program, run, lines, after + 1, shots=(down, wreck, after))
    picture = read_png(run / ("frame-%06d.png" % down))[2]
    gauge = pack_share(picture, range(16, 80), GAUGE_PACK, range(480, 600))
    machine = round(pack_share(picture, range(len(picture)), opening.OWN_PACK) * len(picture) * len(picture[0]))
    check(gauge > 0.1, "frame %d: the life gauge is not shown (%.2f)" % (down, gauge))
    check(machine >= opening.MACHINE_PIXELS, "frame %d: the crashed machine is not shown (%d pixels)" % (down, machine))
    picture = read_png(run / ("frame-%06d.png" % wreck))[2]
    wrecked = round(pack_share(picture, range(len(picture)), opening.OWN_PACK) * len(picture) * len(picture[0]))
    check(wrecked >= opening.MACHINE_PIXELS, "frame %d: the wreck is not shown (%d pixels)" % (wreck, wrecked))
    picture = read_png(run / ("frame-%06d.png" % after))[2]
    back = pack_share(picture, range(len(picture)), RESULT_BACK)
    check(back > 0.5, "frame %d: the result screen is not shown (%.2f of %s's colours)" % (after, back, RESULT_BACK))
    print("PASS: Torvy strikes the crashed machine at %s (points %s); it is defeated at %d, the stage clears at %d "
          "and %s... loads at %d; the gauge (%.2f) and the machine (%d pixels) at %d, the wreck (%d pixels) at %d, "
          "the result (%.2f) at %d" % ([f for f, _ in struck], [p for _, p in struck], defeat, clear, RESULT_PACK,
                                       result, gauge, machine, down, wrecked, wreck, back, after))


if __name__ == "__main__":
    main(test)
