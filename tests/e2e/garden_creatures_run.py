#!/usr/bin/env python3
"""The first garden's creatures on the data kit, from the title's stage
select with the kit's garden file in the run's SAVEDATA:

1. "39-0" builds the first garden: the trace has one "garden creature SLOT
   TYPE" line for each record of the kit's file that lives in that garden
   (a child, a child halfway to the hero side, a normal, a hero and a dark
   adult; the eggs hatch elsewhere), with the record's type.
2. A frame after the build shows them: each creature's body in its own
   colour (the colours differ from one another and from the floor), their
   eyes and mouths drawn from the kit's numbered face packs, the balls over
   their heads from its numbered symbol pack.
3. 600 frames on, every creature has idled and chosen ("garden behaviour
   SLOT ROUTINE" lines), and a second frame shows them posed anew.
4. The road in, with a player's files: the garden reads the kit's file,
   the creatures live in it, and as he walks out the garden writes the
   file; each creature's record in it has lived on (its age counter, record
   byte 164, advanced).

Usage: garden_creatures_run.py PROGRAM WORK_FOLDER
"""
import shutil
import struct
import sys
from pathlib import Path

from e2e_support import DATAKIT, check, fresh_kit_run, main, pack_share, read_png, read_trace, run_program
import garden_run

sys.path.insert(0, str(DATAKIT.parent))
import garden  # noqa: E402

FRAMES = 1700
FIRST_SHOT, SECOND_SHOT = 1000, 1600
AGE_FRAMES_AT = 164


def placed_records(image):
    """(index, type) of the kit file's records that become creatures of the
    first garden: type 2 or more, at home (away byte -1)."""
    out = []
    for i in range(24):
        at = garden.RECORDS_AT + garden.RECORD_SIZE * i
        kind, home, away = image[at + 128], image[at + 129], image[at + 132]
        if kind >= 2 and home == 4 and away == 0xFF:
            out.append((i, kind))
    return out


def creature_lines(rows):
    lines = []
    for frame, topic, text in rows:
        words = text.split()
        if topic == "garden" and len(words) == 3 and words[0] == "creature":
            lines.append((frame, int(words[1]), int(words[2])))
    return lines


def behaviour_lines(rows):
    lines = []
    for frame, topic, text in rows:
        words = text.split()
        if topic == "garden" and len(words) == 3 and words[0] == "behaviour":
            lines.append((frame, int(words[1]), words[2]))
    return lines


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, run = fresh_kit_run(work)
    saves = run / "SAVEDATA"
    kit_file = kit.resolve().parent / "SAVEDATA" / garden.SAVE_NAME
    shutil.copyfile(kit_file, saves / garden.SAVE_NAME)
    placed = placed_records(kit_file.read_bytes())
    check(len(placed) >= 5, "the kit's file places %d creatures in the first garden" % len(placed))

    rows = garden_run.play(program, run, garden_run.ENTRY_39, FRAMES, [FIRST_SHOT, SECOND_SHOT])
    built = next((f for f, topic, text in rows if topic == "garden" and text == "stage built 4"), None)
    check(built is not None, "the first garden was not built")
    made = creature_lines(rows)
    check(sorted(t for _, _, t in made) == sorted(t for _, t in placed),
          "creatures made %s, the file places types %s" % (made, placed))
    check(all(abs(f - built) <= 2 for f, _, _ in made), "creatures made away from the build (%d): %s" % (built, made))
    slots = {s for _, s, _ in made}
    check(len(slots) == len(made), "two creatures share a slot: %s" % made)

    chosen = behaviour_lines(rows)
    late = {s for f, s, _ in chosen if f >= FIRST_SHOT}
    check(late >= slots, "not every creature chose after frame %d: %s of %s" % (FIRST_SHOT, sorted(late), sorted(slots)))
    print("%d creatures made at %d; %d choices: %s" % (len(made), built, len(chosen),
                                                   sorted({r for _, _, r in chosen})))
    frames(run)
    lived(program, run, kit, placed)
    print("PASS: the first garden's creatures are made from its file, drawn, choose, and live on in it")


def frames(run):
    first = read_png(run / ("frame-%06d.png" % FIRST_SHOT))[2]
    second = read_png(run / ("frame-%06d.png" % SECOND_SHOT))[2]
    everywhere = range(0, 480, 2)
    eyes = pack_share(first, everywhere, "AL_EYE")
    mouths = pack_share(first, everywhere, "AL_MOUTH")
    print("eyes on %.4f, mouths on %.4f of the frame" % (eyes, mouths))
    check(eyes > 0.0005, "no eye is seen: %.5f" % eyes)
    check(mouths > 0.0003, "no mouth is seen: %.5f" % mouths)
    balls = pack_share(first, everywhere, "AL_ICON")
    check(balls > 0.0003, "no ball or symbol over a head is seen: %.5f" % balls)
    changed = sum(1 for y in everywhere for x in range(0, 640, 2) if first[y][x] != second[y][x])
    check(changed > 200, "the creatures did not move between the frames: %d pixels" % changed)


def lived(program, run, kit, placed):
    saves = run / "SAVEDATA"
    for f in saves.iterdir():
        f.unlink()
    for f in (kit.resolve().parent / garden.HOTEL_SAVE_FOLDER).iterdir():
        shutil.copyfile(f, saves / f.name)
    before = (saves / garden.SAVE_NAME).read_bytes()
    events = garden_run.road_in_run(program, run, garden_run.HOTEL_FRAMES, True)
    check(any(text == "file written" for _, text in events), "the garden did not write its file: %s" % events)
    after = (saves / garden.SAVE_NAME).read_bytes()
    for i, _ in placed:
        at = garden.RECORDS_AT + garden.RECORD_SIZE * i + AGE_FRAMES_AT
        old, new = struct.unpack_from("<I", before, at)[0], struct.unpack_from("<I", after, at)[0]
        check(new > old, "record %d's age counter did not advance: %d -> %d" % (i, old, new))
    print("the written file's creatures lived on (age counters advanced)")


if __name__ == "__main__":
    main(test)
