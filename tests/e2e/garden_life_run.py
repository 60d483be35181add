#!/usr/bin/env python3
"""A day in the first garden on the data kit, on the road in with a
player's files (the kit's save resumes Zibex on the hotel cabin's spot and
the cabin takes him up to the first garden, which reads the kit's garden
file; the stage select plays without a save file, so its garden would
never write one).

1. The kit's hungry child (HUNGER 9000) goes for a fruit and eats it: its
   "garden eat SLOT KIND BITES" lines count down to 0; it looks at the
   fruit (sound 935) and bites (1175 or 1176).
1a. He walks a few steps into the garden and, once it has eaten, calls (S):
   the child is fond of him (the kit's affection 80), so it comes ("garden
   come SLOT") and follows him up, wherever it ate. Beside him it goes for
   the fruit by his arrival; he turns to it and lifts it (Z; "garden held
   SLOT", a frame of it in his hands with its skill gauge, "garden gauge
   SLOT", on the left of the screen), runs a few steps and throws it (S;
   "garden thrown SLOT").
2. An egg of the file hatches by its time ("garden hatch RECORD", its
   6000 to 11340 passes lying still, two passes a drawn frame); a second
   play traces the same hatch. (The eggs lie at creature start points out
   of the player's view from where he arrives, so no frame shows it.)
3. He walks out: the garden writes its file, which holds the hatched
   record as a child (type 2) at home, and one fruit of the eaten kind
   fewer.
4. The files as the game left them start the game again: the garden reads
   back the file it wrote and makes a creature of the hatched record.

Usage: garden_life_run.py PROGRAM WORK_FOLDER
"""
import shutil
import sys
from pathlib import Path

from e2e_support import DATAKIT, check, fresh_kit_run, main, read_png, read_trace, run_program
import fields_run
from garden_creatures_run import fruit_of_kind

sys.path.insert(0, str(DATAKIT.parent))
import garden  # noqa: E402

FRAMES = 13400
# Into the garden (Up), the call, the turn to the child beside him (Up and
# Left a moment), the lift (Z), the run and the throw (S).
CARRY = [(1650, 1700, ("Up",)), (3150, 3154, ("S",)), (3560, 3563, ("Up", "Left")), (3566, 3580, ("Z",)),
         (3620, 3670, ("Up",)), (3650, 3654, ("S",))]
CARRIED_SHOT = 3600
# The gauge stands on the left of the picture, about (120, 216): its five
# rows open with their labels, swim, fly, run, power and stamina, each a
# 20 by 16 patch of its own colour that nothing else in the garden has (the
# floor about him fills the rest of the left side).
GAUGE_ROWS, GAUGE_COLUMNS = range(40, 440), range(0, 320)
GAUGE_LABELS = [(0x40, 0xA0, 0xF0), (0xF0, 0xE0, 0x40), (0xF0, 0x60, 0x60), (0x60, 0xE0, 0x60), (0xE0, 0x80, 0xE0)]
WALK_OUT = (13000, 13300)
AGAIN_FRAMES = 1800
HATCH_EARLIEST, HATCH_LATEST = 6000, 11340


def gauge_labels(picture):
    """Pixels of each gauge label's colour on the left of the picture."""
    band = [picture[y][x] for y in GAUGE_ROWS for x in GAUGE_COLUMNS]
    return [sum(1 for px in band if all(abs(px[k] - label[k]) <= 12 for k in range(3))) for label in GAUGE_LABELS]


def garden_lines(rows):
    return [(frame, text) for frame, topic, text in rows if topic == "garden"]


def play(program, run, frames, shots, walk=True, carry=True):
    lines = fields_run.saved_story_lines()
    if carry:
        for start, end, keys in CARRY:
            lines += ["%d key %s down" % (start, k) for k in keys] + ["%d key %s up" % (end, k) for k in keys]
    if walk:
        lines += ["%d key Down down" % WALK_OUT[0], "%d key Down up" % WALK_OUT[1]]
    (run / "input.txt").write_text("\n".join(lines) + "\n")
    if (run / "trace.txt").exists():
        (run / "trace.txt").unlink()
    run_program(program, run, frames, shots, run / "input.txt", timeout=1200)
    return read_trace(run)


def record(image, i):
    at = garden.RECORDS_AT + garden.RECORD_SIZE * i
    return image[at + 128], image[at + 129], image[at + 132]


def child_slot(events):
    """The slot of the kit's hungry child: the first creature made, a child
    (the file's first creature record)."""
    made = [(int(t.split()[1]), int(t.split()[2])) for _, t in events if t.startswith("creature ")]
    check(made and made[0][1] == 2, "the first creature made is not the kit's child: %s" % made)
    return made[0][0]


def check_meal(rows, events):
    slot = child_slot(events)
    eats = [(f, [int(x) for x in t.split()[1:]]) for f, t in events if t.startswith("eat ")]
    mine = [(f, k, b) for f, (s, k, b) in eats if s == slot]
    check(mine, "the hungry child (slot %d) ate nothing: %s" % (slot, eats))
    kind = mine[0][1]
    bites = [b for _, k, b in mine if k == kind]
    check(bites[:4] == [3, 2, 1, 0], "the child's bites of fruit %d: %s" % (kind, bites))
    first, last = mine[0][0], [f for f, k, b in mine if k == kind and b == 0][0]
    sounds = [(f, t.split()[1]) for f, topic, t in rows if topic == "sound" and t.startswith("start ")]
    said = [f for f, n in sounds if n == "935" and first - 400 <= f <= last]
    bit = [f for f, n in sounds if n in ("1175", "1176") and first - 400 <= f <= last]
    check(said and bit, "no sound 935 (%s) or 1175/1176 (%s) over the meal %d-%d" % (said, bit, first, last))
    print("the child (slot %d) ate fruit %d: bites %s from %d to %d; sounds 935 at %s, bites at %s"
          % (slot, kind, bites, first, last, said[:2], bit[:3]))
    return kind, last


def check_carry(events, slot, meal_end):
    """The called child comes, is lifted after its meal and thrown."""
    def at(word):
        return [f for f, t in events if t == "%s %d" % (word, slot)]
    come, held, thrown = at("come"), at("held"), at("thrown")
    check(come and come[0] > meal_end, "the child did not come when he called after its meal: %s" % come)
    check(held and held[0] > come[0], "he did not lift the child after calling it: %s" % held)
    check(thrown and thrown[0] > held[0], "he did not throw the child he held: %s" % thrown)
    print("the child came at %d, was lifted at %d and thrown at %d" % (come[0], held[0], thrown[0]))
    return held[0]


def hatches(events, built):
    out = [(f, int(t.split()[1])) for f, t in events if t.startswith("hatch ")]
    check(out, "no egg hatched by frame %d (the garden built at %d)" % (FRAMES, built))
    for f, r in out:
        check(HATCH_EARLIEST // 2 <= f - built <= HATCH_LATEST // 2 + 2, "record %d hatched %d frames in" % (r, f - built))
    return out


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, run = fresh_kit_run(work)
    saves = run / "SAVEDATA"
    hotel = kit.resolve().parent / garden.HOTEL_SAVE_FOLDER

    def fresh_files():
        for f in saves.iterdir():
            f.unlink()
        for f in hotel.iterdir():
            shutil.copyfile(f, saves / f.name)

    fresh_files()
    before = (saves / garden.SAVE_NAME).read_bytes()
    rows = play(program, run, FRAMES, [CARRIED_SHOT], walk=False)
    events = garden_lines(rows)
    built = next((f for f, t in events if t == "stage built 4"), None)
    check(built is not None and any(t == "file read" for _, t in events), "the garden did not read its file")
    kind, meal_end = check_meal(rows, events)
    lifted = check_carry(events, child_slot(events), meal_end)
    check(lifted < CARRIED_SHOT < lifted + 90, "frame %d is not while he carries the child (%d)" % (CARRIED_SHOT, lifted))
    check((lifted, "gauge %d" % child_slot(events)) in events, "no skill gauge opened for the child as he lifted it")
    picture = read_png(run / ("frame-%06d.png" % CARRIED_SHOT))[2]
    labels = gauge_labels(picture)
    check(min(labels) >= 150, "the skill gauge's rows are not on the screen while he carries the child: %s pixels"
          % labels)
    print("frame %d: %s pixels of the gauge's five row labels" % (CARRIED_SHOT, labels))
    hatched = hatches(events, built)
    hatch_frame, hatched_record = hatched[0]
    check(record(before, hatched_record)[:2] == (1, 4), "record %d was not an egg of the first garden: %s"
          % (hatched_record, record(before, hatched_record)))
    print("record %d hatched at %d (%d frames in)" % (hatched_record, hatch_frame, hatch_frame - built))

    # The same day again without the call, and out of the garden at the end
    # (the egg keeps its time).
    fresh_files()
    rows = play(program, run, FRAMES, [], carry=False)
    events = garden_lines(rows)
    check(hatches(events, built)[0] == (hatch_frame, hatched_record), "the second play hatched otherwise: %s"
          % hatches(events, built))
    texts = [t for _, t in events]
    check("leave for level 26 act 4" in texts and "file written" in texts,
          "he did not walk out and the garden did not write its file: %s" % events[-8:])
    after = (saves / garden.SAVE_NAME).read_bytes()
    check(garden.check_holds(after), "the written file's check does not hold")
    check(record(after, hatched_record) == (2, 4, 0xFF), "the hatched record is written as %s, not a child at home"
          % (record(after, hatched_record),))
    whole = fruit_of_kind(before, kind)
    check(fruit_of_kind(after, kind) == whole - 1, "the file holds %d fruit of kind %d after the meal, not %d"
          % (fruit_of_kind(after, kind), kind, whole - 1))

    # 4. The files as the game left them.
    rows = play(program, run, AGAIN_FRAMES, [], walk=False, carry=False)
    events = garden_lines(rows)
    check(any(t == "file read" for _, t in events), "the second start did not read the garden file")
    made = [int(t.split()[2]) for _, t in events if t.startswith("creature ")]
    placed = sum(1 for i in range(24) if record(after, i)[0] >= 2 and record(after, i)[1] == 4
                 and record(after, i)[2] == 0xFF)
    children = 2 + len(hatched)
    check(len(made) == placed and made.count(2) == children, "creatures made %s, the written file places %d (%d "
          "children with the hatched)" % (made, placed, children))
    print("PASS: the hungry child eats, an egg hatches and the file keeps the new child "
          "and the eaten fruit; the next start reads them back")


if __name__ == "__main__":
    main(test)
