#!/usr/bin/env python3
"""The first garden's creatures on the data kit, on the road in with a
player's files (the stage select plays without a save file, so its garden
never reads the kit's): the kit's save resumes Zibex in Vellgrove's act 4 on
the hotel cabin's spot, the cabin takes him up to the first garden, which
reads the kit's garden file.

1. The trace has one "garden creature SLOT TYPE" line, as the garden is
   built, for each record of the file that lives in the first garden (a
   child, a child halfway to the hero side, a normal, a hero and a dark
   adult; the eggs hatch in a later step), with the record's type.
2. He walks a few steps toward one of them; a frame shows each body in its
   own colour (the colours differ from one another and from the floor),
   and the frames that follow show their eyes and mouths from the kit's
   numbered face packs and the balls over their heads from its numbered
   symbol pack.
3. 1600 frames on, every creature has idled and chosen ("garden behaviour
   SLOT ROUTINE" lines), and a second frame shows them posed anew.
4. He walks out of the garden's far end: the garden writes its file, and
   each creature's record in it has lived on (its age counter, record byte
   164, advanced).
5. A hungry creature (the dark adult's hunger is high) chooses to go for a
   fruit it sees and eats it: "garden eat SLOT KIND BITES" lines of one
   creature count the bites down to 0, after its "AL_BehaviorGoEatFruit"
   choice, and the written file holds one fruit of that kind fewer.
6. The file's small animals of the first garden come to life as it is built,
   one "garden animal KIND" line each, with the kinds of the file's entries.

Usage: garden_creatures_run.py PROGRAM WORK_FOLDER
"""
import shutil
import struct
import sys
from pathlib import Path

from e2e_support import DATAKIT, check, fresh_kit_run, main, pack_share, read_png, read_trace, run_program
import fields_run

sys.path.insert(0, str(DATAKIT.parent))
import garden  # noqa: E402

# The garden camera trails him: W swings it a little so that Up walks him
# north-north-west, toward the creature standing west of the middle (the
# creatures start on points of the garden chosen at random as it is built,
# and then walk about); Q swings the camera round past him, so that he
# stands aside of what lies ahead. W swings it back, and Down later walks
# him out past z 160.
WALK = [(1600, 1603, "W"), (1640, 1668, "Up"), (1700, 1704, "Q"), (3300, 3304, "W"), (3340, 3560, "Down")]
FIRST_SHOT, SECOND_SHOT = 1729, 3329
# Between the two, a frame every 20: the creatures turn about and walk as
# they choose, so a face shows only now and then.
FACE_SHOTS = list(range(FIRST_SHOT, SECOND_SHOT + 1, 20))
FRAMES = 3600
# The ground before him, where the creatures stand (he stands still until
# the walk out): the rows below the garden's board, less his own figure.
REGION_ROWS, REGION_COLUMNS = range(125, 250), range(0, 640)
PLAYER_ROWS, PLAYER_COLUMNS = range(180, 321), range(270, 361)
FLOOR, SKY = (77, 140, 61), (0, 0, 0)
AGE_FRAMES_AT = 164


def placed_records(image):
    """(index, type) of the file's records that become creatures of the
    first garden: type 2 or more, at home (away byte -1)."""
    out = []
    for i in range(24):
        at = garden.RECORDS_AT + garden.RECORD_SIZE * i
        kind, home, away = image[at + 128], image[at + 129], image[at + 132]
        if kind >= 2 and home == 4 and away == 0xFF:
            out.append((i, kind))
    return out


def placed_animals(image):
    """The kinds of the file's animal entries that lie in the first garden."""
    out = []
    for i in range(10):
        kind, home = struct.unpack_from("<hh", image, garden.ANIMALS_AT + 20 * i)
        if kind >= 0 and home == 4:
            out.append(kind)
    return sorted(out)


def fruit_of_kind(image, kind):
    """The first garden's fruit entries of a kind."""
    n = 0
    for i in range(40):
        k, home = struct.unpack_from("<hh", image, garden.FRUIT_AT + 20 * i)
        n += k == kind and home == 4
    return n


def check_meal(rows, chosen, image):
    """A creature that chose to go for a fruit eats one to the end; its kind
    and how many whole fruit of that kind the file held."""
    eats = [(f, [int(x) for x in t.split()[1:]]) for f, topic, t in rows
            if topic == "garden" and t.startswith("eat ")]
    check(eats, "no creature ate a fruit")
    slot, kind = eats[0][1][0], eats[0][1][1]
    went = [f for f, s, r in chosen if s == slot and r == "AL_BehaviorGoEatFruit"]
    check(went and went[0] < eats[0][0], "creature %d ate without choosing to go for a fruit: %s" % (slot, eats))
    bites = [b for _, (s, k, b) in eats if s == slot and k == kind]
    check(bites[:4] == [3, 2, 1, 0], "creature %d's bites of fruit %d: %s" % (slot, kind, bites))
    print("creature %d went for a fruit at %d and ate fruit %d: bites %s" % (slot, went[0], kind, bites))
    return kind, fruit_of_kind(image, kind)


def garden_words(rows, first):
    out = []
    for frame, topic, text in rows:
        words = text.split()
        if topic == "garden" and len(words) == 3 and words[0] == first:
            out.append((frame, int(words[1]), words[2]))
    return out


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, run = fresh_kit_run(work)
    saves = run / "SAVEDATA"
    for f in (kit.resolve().parent / garden.HOTEL_SAVE_FOLDER).iterdir():
        shutil.copyfile(f, saves / f.name)
    before = (saves / garden.SAVE_NAME).read_bytes()
    placed = placed_records(before)
    check(len(placed) == 5, "the kit's file places %d creatures in the first garden, not 5" % len(placed))

    lines = fields_run.saved_story_lines()
    for start, end, key in WALK:
        lines += ["%d key %s down" % (start, key), "%d key %s up" % (end, key)]
    (run / "input.txt").write_text("\n".join(lines) + "\n")
    run_program(program, run, FRAMES, sorted(set(FACE_SHOTS + [SECOND_SHOT])), run / "input.txt", timeout=900)
    rows = read_trace(run)
    texts = [(f, text) for f, topic, text in rows if topic == "garden"]
    built = next((f for f, text in texts if text == "stage built 4"), None)
    check(built is not None and any(t == "file read" for _, t in texts), "the garden did not read its file: %s" % texts)

    made = garden_words(rows, "creature")
    check(sorted(int(t) for _, _, t in made) == sorted(t for _, t in placed),
          "creatures made %s, the file places (record, type) %s" % (made, placed))
    check(all(abs(f - built) <= 2 for f, _, _ in made), "creatures made away from the build (%d): %s" % (built, made))
    slots = {s for _, s, _ in made}
    check(len(slots) == len(made), "two creatures share a slot: %s" % made)
    animals = sorted(int(t.split()[1]) for f, t in texts if t.startswith("animal ") and abs(f - built) <= 2)
    check(animals == placed_animals(before), "animals made %s, the file keeps %s" % (animals, placed_animals(before)))
    chosen = garden_words(rows, "behaviour")
    late = {s for f, s, _ in chosen if FIRST_SHOT <= f <= SECOND_SHOT}
    check(late == slots, "not every creature chose between the frames: %s of %s" % (sorted(late), sorted(slots)))
    eaten = check_meal(rows, chosen, before)
    print("%d creatures made at %d; %d choices: %s" % (len(made), built, len(chosen), sorted({r for _, _, r in chosen})))

    frames(run)
    check(any(t == "leave for level 26 act 4" for _, t in texts) and any(t == "file written" for _, t in texts),
          "he did not walk out and the garden did not write its file: %s" % texts)
    after = (saves / garden.SAVE_NAME).read_bytes()
    check(garden.check_holds(after), "the written file's check does not hold")
    kind, whole = eaten
    check(fruit_of_kind(after, kind) == whole - 1, "the file holds %d fruit of kind %d after the meal, not %d"
          % (fruit_of_kind(after, kind), kind, whole - 1))
    for i, _ in placed:
        at = garden.RECORDS_AT + garden.RECORD_SIZE * i + AGE_FRAMES_AT
        old, new = struct.unpack_from("<I", before, at)[0], struct.unpack_from("<I", after, at)[0]
        check(new > old, "record %d's age counter did not advance: %d -> %d" % (i, old, new))
    print("PASS: the first garden's creatures are made from its file, drawn, choose, and live on in it")


def far(a, b):
    return sum(abs(x - y) for x, y in zip(a, b)) > 60


def frames(run):
    first = read_png(run / ("frame-%06d.png" % FIRST_SHOT))[2]
    second = read_png(run / ("frame-%06d.png" % SECOND_SHOT))[2]
    counts = {}
    for y in REGION_ROWS:
        for x in REGION_COLUMNS:
            if y in PLAYER_ROWS and x in PLAYER_COLUMNS:
                continue
            p = first[y][x]
            if far(p, FLOOR) and far(p, SKY):
                counts[p] = counts.get(p, 0) + 1
    bodies = []
    for colour, n in sorted(counts.items(), key=lambda kv: -kv[1]):
        if n >= 40 and all(far(colour, b) for b in bodies):
            bodies.append(colour)
    check(len(bodies) >= 3, "fewer than three creature colours in the frame: %s" % sorted(counts.items(),
                                                                                       key=lambda kv: -kv[1])[:8])
    area = len(REGION_ROWS) * len(REGION_COLUMNS)
    # They turn about as they choose: a face turned away in one frame shows
    # in another, so each pack counts in the frame that shows it most.
    # The ball and symbol are drawn in the creature's own colour over the
    # pack's picture, so their pixels are the pack's colours shaded.
    tolerance = {"AL_EYE": 12, "AL_MOUTH": 12, "AL_ICON": 30}
    shown = [first, second] + [read_png(run / ("frame-%06d.png" % f))[2] for f in FACE_SHOTS if f != FIRST_SHOT]
    faces = {pack: max(pack_share(frame, REGION_ROWS, pack, columns=REGION_COLUMNS, tolerance=tolerance[pack]) * area
                       for frame in shown)
             for pack in ("AL_EYE", "AL_MOUTH", "AL_ICON")}
    print("bodies %s; pixels of the face and symbol packs %s" % (bodies, faces))
    check(faces["AL_EYE"] >= 8, "no eyes are seen: %s" % faces)
    check(faces["AL_MOUTH"] >= 1, "no mouth is seen: %s" % faces)
    check(faces["AL_ICON"] >= 8, "no ball over a head is seen: %s" % faces)
    changed = sum(1 for y in REGION_ROWS for x in REGION_COLUMNS if first[y][x] != second[y][x])
    check(changed >= 20, "the creatures were not posed anew between the frames: %d pixels" % changed)


if __name__ == "__main__":
    main(test)
