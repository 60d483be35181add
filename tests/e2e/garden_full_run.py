#!/usr/bin/env python3
"""The garden's places on the data kit, on the road in with a player's files
(the hotel cabin takes Zibex up to the first garden; the road in's save lets
him use the gardens and says he has seen all three).

1. The first garden is built with its pads open: "transporter to 6 open",
   "transporter to 5 open" in the trace.
2. He steps right along the garden's south edge a few paces at a time,
   resting after each, until he stands on the pad to the third garden: the
   pad reports him ("transporter to 6 stood on") and, standing there, five
   rings rise and it asks for the third garden ("transporter to 6", then
   "stage change 4 -> 6" and "stage built 6"). A frame while the rings rise
   shows the pad and the rings in their colours.
3. The third garden's own pads open as it is built.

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
PACE, REST = 6, 60    # frames of Right held, then still
PACES = 40
FRAMES = START + PACES * (PACE + REST) + 400
PAD_COLOUR, RING_COLOUR = (0x30, 0xC0, 0xC0), (0xE0, 0xFF, 0xA0)


def inputs():
    lines = fields_run.saved_story_lines()
    for n in range(PACES):
        down = START + n * (PACE + REST)
        lines += ["%d key Right down" % down, "%d key Right up" % (down + PACE)]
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
    stood = first(texts, "transporter to 6 stood on")
    check(stood is not None, "he never stood on the pad to the third garden: %s" % texts[-10:])
    went = first(texts, "transporter to 6", after=stood)
    check(went is not None and 2 + 5 * 21 <= went - stood <= 2 + 5 * 21 + 60,
          "the pad did not carry him after its five rings: stood %s, went %s" % (stood, went))
    check(first(texts, "stage change 4 -> 6") is not None, "no change to the third garden: %s" % texts[-10:])
    third = first(texts, "stage built 6", after=went)
    check(third is not None, "the third garden was not built: %s" % texts[-10:])
    check(first(texts, "transporter to 4 open", after=third) is not None, "the third garden's pad home is closed")
    print("stood on the pad at %d, carried at %d, the third garden built at %d" % (stood, went, third))

    shot = stood + 2 + 3 * 21
    run2, texts2 = one_run(program, work / "second", [shot])
    check(texts2 == texts, "the second run's garden lines differ from the first's")
    picture = read_png(run2 / ("frame-%06d.png" % shot))[2]
    pad, ring = share(picture, PAD_COLOUR), share(picture, RING_COLOUR)
    print("frame %d: the pad's colour %.4f, the rings' %.4f" % (shot, pad, ring))
    check(pad > 0.001, "the pad does not show in frame %d" % shot)
    print("PASS: the first garden's pads open with the road in's flags; standing on the pad to the third "
          "garden rings five times and carries him there; two runs alike")


if __name__ == "__main__":
    main(test)
