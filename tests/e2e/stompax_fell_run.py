#!/usr/bin/env python3
"""The Stompax fight from the stage select with Torvy, as stompax_run.py
opens it: Torvy runs up to the machine (Up held) until it stamps a leg; his
run carries him under the body to its far side. Then he goes round to the
stamped foot with the pad's stick and rolls into it (Z at speed): the foot
breaks and the machine falls, its cockpit lying open. While it lies, he runs
back at the cockpit with the stick and jumps against it (X): the cockpit
takes its first hit and the machine, getting up, jumps away.

The machine's trace tells where it, the stamped foot and player 0 stand and
where the camera looks from ("boss Stompax foot at X Y Z player X Y Z camera
X Z"). The stick is camera-relative: up pushes Torvy away from the camera,
right turns that a quarter to his right. From these places the search aims
the stick, first to a point beside the foot on the side away from the body,
level with Torvy less 38, then straight at the foot, and finds by playing
how long the first leg lasts and on which frame the roll starts; then, with
the stick nearly straight up (a little to one side, tried in turn), on which
frame the jump reaches the cockpit. That search takes many runs, so a run
plays what stompax_answers.txt recorded; with ZX_STOMPAX_SEARCH=1 (or no
answers file) it searches anew and leaves what it found in the run folder
as answers.txt.

Passes when the trace shows the stamped leg broken after its stamp (the
"Stompax broken" line names the stamped leg), then the fall and the cockpit
lying, with the machine's points still 5 up to the jump (a fall costs a
point only when the cockpit is hit), then one cockpit hit to 4 points while
it lies and the jump (action 4) after it; and the frame just after the hit
shows the fallen machine in its pack's colours on the arena's floor.

Usage: stompax_fell_run.py PROGRAM WORK_FOLDER
Usage: stompax_fell_run.py PROGRAM WORK_FOLDER
"""
import math
import os
from pathlib import Path

from e2e_support import check, fresh_kit_run, main, pack_share, play_script, read_png

import stompax_run as opening

ANSWERS = Path(__file__).with_name("stompax_answers.txt")
CENTRE = 32767
BESIDE, LEVEL = 35.0, 38.0    # the point beside the foot: out from the body, short of Torvy
FIRST_LEGS = (33, 25, 41)      # frames on the way to the point beside the foot, tried in turn
TO_FOOT = 45                   # frames of the stick held at the foot
ROLL_STEP = 6
AFTER_FALL = 120
# At the lying cockpit: the stick nearly straight up, its x tried in turn,
# held from the pass after the foot's last stick until the jump is done;
# the jump tried every JUMP_STEP frames after the machine comes to rest.
COCKPIT_STICK_X, COCKPIT_STICK_Y = (24000, 27000, 21000), 500
JUMPS_AFTER_LYING = range(30, 70, 3)
JUMP_HELD, STICK_AFTER_JUMP = 2, 30
AFTER_HIT = 120
JUMP = 4
OWN_PACK, ARENA_PACK = opening.OWN_PACK, opening.ARENA_PACK


def places(rows, what):
    """(frame, (x, z) of the point, (x, z) of player 0, (x, z) of the camera)
    of the machine's place lines for `what`."""
    out = []
    prefix = "Stompax %s at " % what
    for frame, topic, text in rows:
        if topic == "boss" and text.startswith(prefix):
            w = text[len(prefix):].split()
            out.append((frame, (float(w[0]), float(w[2])), (float(w[4]), float(w[6])), (float(w[8]), float(w[9]))))
    return out


def stick(player, camera, target):
    """The pad's stick (x, y) that runs from `player` toward `target` with the
    camera at `camera`."""
    fx, fz = player[0] - camera[0], player[1] - camera[1]
    n = math.hypot(fx, fz)
    fx, fz = fx / n, fz / n
    rx, rz = -fz, fx
    dx, dz = target[0] - player[0], target[1] - player[1]
    d = math.hypot(dx, dz)
    up, right = (dx * fx + dz * fz) / d, (dx * rx + dz * rz) / d
    return round(CENTRE + CENTRE * right), round(CENTRE - CENTRE * up)


def script(answers):
    """The opening's run up, then from `pad_from` the stick toward the point
    beside the foot for n1 frames and at the foot for n2, and Z at `roll`;
    with the cockpit's answers, the stick (x, up) from the pass after and X
    at `jump`."""
    up_from, up_frames, pad_from, x1, y1, n1, x2, y2, n2, roll = answers[:10]
    events = ["%d key Z down" % roll, "%d key Z up" % (roll + 2)]
    centred = pad_from + n1 + n2
    sticks = [(pad_from, x1, y1), (pad_from + n1, x2, y2), (centred, CENTRE, CENTRE)]
    if len(answers) > 10:
        x3, jump = answers[10:12]
        sticks += [(centred + 1, x3, COCKPIT_STICK_Y), (jump + STICK_AFTER_JUMP, CENTRE, CENTRE)]
        events += ["%d key X down" % jump, "%d key X up" % (jump + JUMP_HELD)]
    for frame, x, y in sticks:
        events += ["%d pad 0 axis x %d" % (frame, x), "%d pad 0 axis y %d" % (frame, y)]
    events.sort(key=lambda e: int(e.split()[0]))
    return opening.script_text(up_from, up_frames) + "\n".join(events) + "\n"


def play(program, run, answers, frames, shots=()):
    return play_script(program, run, script(answers), frames, shots, opening.RUN_TIMEOUT)


def broken(rows):
    return opening.machine_lines(rows, "Stompax broken")


def search(program, run):
    rows = opening.play(program, run, opening.FIRST_RUN)
    states = opening.machine_lines(rows)
    check([s for _, s, _ in states][:2] == [opening.OPENING, opening.WALK], "the machine did not open: %s" % states)
    up_from = states[1][0] + 1
    rows = opening.play(program, run, up_from + 900, up_from, 900)
    stamps = [frame for frame, state, _ in opening.machine_lines(rows) if state == opening.STAMP]
    check(stamps, "Torvy running up did not draw a stamp: %s" % opening.machine_lines(rows))
    up_frames = stamps[0] - up_from
    rows = opening.play(program, run, stamps[0] + 120, up_from, up_frames)
    feet, bodies = places(rows, "foot"), places(rows, "body")
    check(feet, "no stamped foot's place in the trace")
    frame, foot, player, camera = feet[0]
    body = [b for b in bodies if b[0] <= frame][-1][1]
    side = 1.0 if foot[0] >= body[0] else -1.0
    beside = (foot[0] + side * BESIDE, player[1] - LEVEL)
    x1, y1 = stick(player, camera, beside)
    x2, y2 = stick(beside, camera, foot)
    for first in FIRST_LEGS:
        for roll in range(frame + 1 + first + ROLL_STEP, frame + 1 + first + TO_FOOT + 1, ROLL_STEP):
            answers = [up_from, up_frames, frame + 1, x1, y1, first, x2, y2, TO_FOOT, roll]
            if broken(play(program, run, answers, roll + 30)):
                return search_cockpit(program, run, answers)
    check(False, "no roll from the point beside the foot broke it")


def cockpit_hits(rows):
    return opening.machine_lines(rows, "Stompax cockpit hit")


def search_cockpit(program, run, answers):
    """The stick and jump frame that reach the lying cockpit after the
    foot's answers."""
    rows = play(program, run, answers, answers[-1] + AFTER_FALL)
    lying = places(rows, "lying cockpit")
    check(lying, "the machine did not come to rest after the broken foot")
    for x in COCKPIT_STICK_X:
        for after in JUMPS_AFTER_LYING:
            full = answers + [x, lying[0][0] + after]
            if cockpit_hits(play(program, run, full, full[-1] + 10)):
                (run / "answers.txt").write_text(" ".join(str(a) for a in full) + "\n")
                return full
    check(False, "no jump at the lying cockpit hit it")


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    searching = bool(os.environ.get("ZX_STOMPAX_SEARCH")) or not ANSWERS.exists()
    answers = search(program, run) if searching else [int(w) for w in ANSWERS.read_text().split()]
    rows = play(program, run, answers, answers[-1] + AFTER_HIT)
    stamps = opening.machine_lines(rows, "Stompax stamp")
    breaks, falls = broken(rows), opening.machine_lines(rows, "Stompax fall")
    lying = places(rows, "lying cockpit")
    hint = "" if searching else " of %s; ZX_STOMPAX_SEARCH=1 finds new ones" % ANSWERS.name
    check(stamps and breaks, "the stamped foot was not broken (answers %s%s): stamps %s, breaks %s" % (
        answers, hint, stamps, breaks))
    check(breaks[0][0] > stamps[0][0] and breaks[0][1] == stamps[0][1],
          "the broken leg %s is not the stamped one %s" % (breaks[0], stamps[0]))
    check(falls and falls[0][0] >= breaks[0][0] and lying and lying[0][0] > falls[0][0],
          "the broken leg did not fell the machine: falls %s, lying %s" % (falls, lying))
    hits = cockpit_hits(rows)
    check(len(hits) == 1 and hits[0][0] > lying[0][0] and hits[0][2] == 4.0,
          "one jump at the lying cockpit did not cost the machine one point (answers %s%s): %s" % (answers, hint, hits))
    states = opening.machine_lines(rows)
    before = [p for frame, _, p in states + breaks + falls if frame < hits[0][0]]
    check(all(p == 5.0 for p in before), "the machine lost points with its cockpit untouched: %s" % before)
    after = [(frame, state) for frame, state, _ in states if frame > hits[0][0]]
    check(after and after[0][1] == JUMP, "the machine did not jump away after the hit: %s" % after)
    # The fallen machine just after the hit, on the floor, in its own colours.
    shot = hits[0][0] + 1
    play(program, run, answers, shot + 1, shots=(shot,))
    picture = read_png(run / ("frame-%06d.png" % shot))[2]
    machine = round(pack_share(picture, range(len(picture)), OWN_PACK) * len(picture) * len(picture[0]))
    floor = pack_share(picture, range(len(picture) // 2, len(picture)), ARENA_PACK)
    check(machine >= opening.MACHINE_PIXELS, "frame %d: the fallen machine is not shown in the colours of %s (%d "
          "pixels)" % (shot, OWN_PACK, machine))
    check(floor > 0.2, "frame %d: the floor is not shown under the fallen machine (%.2f)" % (shot, floor))
    print("PASS: Torvy rolls into the stamped foot of leg %d at %d (answers %s); it breaks at %d, the machine falls "
          "at %d and lies at %d with 5 points; his jump hits the cockpit at %d (4 points) and it jumps away at %d; "
          "frame %d shows the machine (%d pixels) on the floor (%.2f)" % (
              stamps[0][1], answers[9], answers, breaks[0][0], falls[0][0], lying[0][0], hits[0][0], after[0][0],
              shot, machine, floor))


if __name__ == "__main__":
    main(test)
