#!/usr/bin/env python3
"""The garden's places on the data kit, on the road in with a player's files
(the hotel cabin takes Zibex up to the first garden; the road in's save lets
him use the gardens and says he has seen all three).

1. The first garden is built with its pads open: "transporter to 6 open",
   "transporter to 5 open" in the trace.
2. The camera swings round behind him (Q) and he walks east along the
   garden's south side a short pace at a time, resting after each, until he
   stands on the pad to the second garden: the pad reports him
   ("transporter to 5 stood on") and, standing there, five rings rise and it asks for the second garden ("transporter to 5", then
   "stage change 4 -> 5" and "stage built 5").
3. The second garden's own pads open as it is built, and its arrival frame
   shows them in their colour.

Two runs alike: the second replays the first's keys and the trace's garden
lines are the same.

Usage: garden_full_run.py PROGRAM WORK_FOLDER
"""
import shutil
import sys
from pathlib import Path

from e2e_support import DATAKIT, check, fresh_kit_run, main, read_png, read_trace, run_program
import fields_run

sys.path.insert(0, str(DATAKIT.parent))
import garden  # noqa: E402

START = 1640          # the first garden is in by then (as the garden's other runs)
PACE, REST = 8, 60    # frames of a key held, then still: a pace of about 3.5
NORTH = 3             # paces north first: the tree by the pad to the second garden stays south
TURN = START + NORTH * (PACE + REST)
TURN_FRAMES = 16      # of Q: the camera swings round to his west, so Up walks east
PACES = 50
FIRST_PACE = TURN + TURN_FRAMES + 64
FRAMES = FIRST_PACE + PACES * (PACE + REST) + 300
PAD_COLOUR = (0x30, 0xC0, 0xC0)


def inputs():
    lines = fields_run.saved_story_lines()
    paces = [START + n * (PACE + REST) for n in range(NORTH)]
    paces += [FIRST_PACE + n * (PACE + REST) for n in range(PACES)]
    for down in paces:
        lines += ["%d key Up down" % down, "%d key Up up" % (down + PACE)]
    lines += ["%d key Q down" % TURN, "%d key Q up" % (TURN + TURN_FRAMES)]
    return "\n".join(lines) + "\n"


def copy_hotel(kit, run):
    saves = run / "SAVEDATA"
    for f in (kit.resolve().parent / garden.HOTEL_SAVE_FOLDER).iterdir():
        shutil.copyfile(f, saves / f.name)


def garden_texts(rows):
    return [(f, text) for f, topic, text in rows if topic == "garden"]


def first(texts, wanted, after=0):
    return next((f for f, t in texts if t == wanted and f >= after), None)


def share(picture, colour, tolerance=24):
    n = sum(1 for row in picture for px in row
            if all(abs(px[k] - colour[k]) <= tolerance for k in range(3)))
    return n / (len(picture) * len(picture[0]))


def one_run(program, work, shots):
    kit, run = fresh_kit_run(work)
    copy_hotel(kit, run)
    (run / "input.txt").write_text(inputs())
    run_program(program, run, FRAMES, shots, run / "input.txt", timeout=2400)
    return run, garden_texts(read_trace(run))


def test(args):
    program, work = Path(args[0]), Path(args[1])
    run, texts = one_run(program, work / "first", [])
    built = first(texts, "stage built 4")
    check(built is not None, "the first garden was never built: %s" % texts[-10:])
    for pad in ("transporter to 6 open", "transporter to 5 open"):
        check(first(texts, pad) is not None, "the first garden's pads are not open: %s" % texts[:20])
    stood = first(texts, "transporter to 5 stood on")
    check(stood is not None, "he never stood on the pad to the second garden: %s" % texts[-10:])
    went = first(texts, "transporter to 5", after=stood)
    # Two logic passes a frame: 50 passes stood, 2 to start, five rings 21 apart.
    passes = 50 + 2 + 5 * 21
    check(went is not None and passes - 2 <= 2 * (went - stood) <= passes + 6,
          "the pad did not carry him after its five rings: stood %s, went %s" % (stood, went))
    check(first(texts, "stage change 4 -> 5") is not None, "no change to the second garden: %s" % texts[-10:])
    arrived = first(texts, "stage built 5", after=went)
    check(arrived is not None, "the second garden was not built: %s" % texts[-10:])
    check(first(texts, "transporter to 4 open", after=arrived) is not None, "the second garden's pad home is closed")
    print("stood on the pad at %d, carried at %d, the second garden built at %d" % (stood, went, arrived))

    shot = arrived + 36  # the second garden's arrival: its pads in view before him
    run2, texts2 = one_run(program, work / "second", [shot])
    check(texts2 == texts, "the second run's garden lines differ from the first's")
    picture = read_png(run2 / ("frame-%06d.png" % shot))[2]
    pad = share(picture, PAD_COLOUR, tolerance=6)
    print("frame %d: the pads' colour %.4f" % (shot, pad))
    check(pad > 0.005, "the second garden's pads do not show in frame %d" % shot)
    print("PASS: the first garden's pads open with the road in's flags; standing on the pad to the second "
          "garden rings five times and carries him there; two runs alike")


if __name__ == "__main__":
    main(test)
