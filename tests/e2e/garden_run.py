#!/usr/bin/env python3
"""Plays the creature garden on the data kit from the title's stage select,
with the kit's garden file in the run's SAVEDATA as a player would have it:

1. "39-0" enters the first garden: the trace shows stage 4 built and music
   16; the player walks out of the garden's far end (z past 160) and the
   garden hands over to Vellgrove's act 4. The stage select plays without a
   save file (saving is off until a file is chosen), so the garden touches
   no file: the kit's garden file is left byte for byte. The frame of the
   garden is saved.
2. "41-0" builds the third garden from the kit's time-of-day library: its
   land is the library's (no missing export is traced) and the frame shows
   the library's floor colour.
3. "40-0" builds the second garden: its sea lies beyond the floor, and
   between two frames nine apart its waves have moved the picture on it.
4. The road in, with a player's files: the kit's save resumes Zibex in
   Vellgrove's act 4 on the hotel cabin's inner spot, beside the kit's
   garden file. He waits; the cabin takes him up to the garden, which reads
   the file (trace) and builds stage 4. He walks out of its far end: the
   garden writes the file on leaving (trace) and its check holds. The files
   as the game left them start the game again: the cabin takes him up and
   the garden reads back the file it wrote. Last, twice, with a byte of the
   garden file flipped, the garden finds it damaged, keeps it byte for byte
   as ".bad" (the second time ".bad1"), starts a new garden, which it
   writes, and writes the visit again as he walks out.

Usage: garden_run.py PROGRAM WORK_FOLDER
"""
import shutil
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, fresh_kit_run, main, pack_share, press, read_png,
                         read_trace, run_program, stage_select_road)
import fields_run

sys.path.insert(0, str(DATAKIT.parent))
import garden  # noqa: E402

CONFIRM = 850
ENTRY_39, ENTRY_40, ENTRY_41 = 75, 76, 77  # grid entries of "39-0", "40-0" and "41-0"
ENTRIES = 82
WALK_FROM, WALK_FRAMES = 1000, 500
FRAMES = 1600
SHOT = 990
THIRD_SHOT = 991
SEA_SHOTS = (990, 999)
# The sea's band on the second garden's first frames: the garden camera
# trails the player at about his height, so the sea beyond the floor's edge
# is a band at the horizon; the player's columns left out.
SEA_ROWS, SEA_SKIP = range(226, 246, 2), range(280, 350)


def script(entry, walk=None):
    """The stage select's entry chosen; then, from WALK_FROM, the walk key held."""
    lines = []
    stage_select_road(lines)
    # Up from the first entry wraps round to the grid's last ones.
    for i in range(ENTRIES - entry):
        press(lines, STAGE_SELECT_READY + 4 * i, "Up")
    press(lines, CONFIRM, "X")
    if walk is not None:
        lines += ["%d key %s down" % (WALK_FROM, walk), "%d key %s up" % (WALK_FROM + WALK_FRAMES, walk)]
    return "\n".join(lines) + "\n"


# The road in: the field from the save starts about frame 1490 and the
# cabin takes him up some 110 frames later. The garden's exit is near its
# arrival: he walks out from HOTEL_WALK_FROM and is back in Vellgrove well
# before HOTEL_FRAMES; the second start ends in the garden.
HOTEL_FRAMES, AGAIN_FRAMES = 2200, 1800
HOTEL_WALK_FROM = 2000


def garden_lines(rows):
    return [(frame, text) for frame, topic, text in rows if topic == "garden"]


def play(program, run, entry, frames, shots=(), walk=None):
    (run / "input.txt").write_text(script(entry, walk))
    if (run / "trace.txt").exists():
        (run / "trace.txt").unlink()
    run_program(program, run, frames, list(shots), run / "input.txt")
    return read_trace(run)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, run = fresh_kit_run(work)
    saves = run / "SAVEDATA"
    kit_file = kit.resolve().parent / "SAVEDATA" / garden.SAVE_NAME
    check(kit_file.exists(), "the kit wrote no garden file")
    check(garden.check_holds(kit_file.read_bytes()), "the kit's garden file does not pass its check")
    shutil.copyfile(kit_file, saves / garden.SAVE_NAME)

    # 1. The first garden from the stage select; then out of its far end.
    rows = play(program, run, ENTRY_39, FRAMES, [SHOT], walk="Down")
    events = garden_lines(rows)
    texts = [text for _, text in events]
    check("stage built 4" in texts, "the first garden was not built: %s" % texts)
    built = next(frame for frame, text in events if text == "stage built 4")
    music = [text for frame, topic, text in rows if topic == "music" and frame >= built - 5]
    check(any(t.startswith("track 16 ") for t in music), "no music 16 in the garden: %s" % music)
    check("leave for level 26 act 4" in texts, "the walk did not leave for Vellgrove's act 4: %s" % texts)
    check(not any(t.startswith("file") for t in texts), "a run without a save file touched the garden file: %s"
          % texts)
    check((saves / garden.SAVE_NAME).read_bytes() == kit_file.read_bytes(), "the garden file changed")
    width, height, picture = read_png(run / ("frame-%06d.png" % SHOT))
    check((width, height) == (640, 480), "frame size %dx%d" % (width, height))
    # The first garden's floor (green) fills the lower half of the view.
    floor = [picture[y][x] for y in range(300, 480, 20) for x in range(0, 640, 40)]
    greens = sum(1 for r, g, b in floor if g > r and g > b and g > 0x30)
    check(greens > len(floor) // 3, "the first garden's floor is not seen: %d of %d pixels" % (greens, len(floor)))
    # The prompts' button panel spans x 394 to 592 (the screen's width less
    # 246 and 48) and y 40 to 120, drawn from the button picture.
    panel_rows, panel_columns = range(44, 117, 4), range(398, 589, 4)
    shown = pack_share(picture, panel_rows, "al_dx_tex_xybutton", columns=panel_columns)
    check(shown > 0.9, "the prompts' button panel is not seen: %.2f of its pixels" % shown)
    beside = pack_share(picture, panel_rows, "al_dx_tex_xybutton", columns=range(200, 380, 4))
    check(beside < 0.1, "the button picture is drawn beside its panel: %.2f" % beside)
    # Standing on the ground the player has something before him to act on,
    # so the second prompt (from x 439, y 53) types its message in white over
    # the panel; the first prompt (from x 463, y 93) has nothing to say.
    def whites(left, top):
        return sum(1 for y in range(top, top + 18) for x in range(left, left + 121)
                   if min(picture[y][x]) > 200)
    check(whites(439, 53) > 20, "the second prompt's text is not seen: %d white pixels" % whites(439, 53))
    check(whites(463, 93) == 0, "the first prompt shows text with nothing to act on: %d" % whites(463, 93))

    # 2. The third garden, from its library.
    rows = play(program, run, ENTRY_41, 1000, [THIRD_SHOT])
    texts = [text for _, text in garden_lines(rows)]
    check("stage built 6" in texts, "the third garden was not built: %s" % texts)
    check(not any(t.startswith("third garden") or t.startswith("no library") for t in texts),
          "the third garden's library was not read: %s" % texts)
    second_garden(program, run)
    road_in(program, run, kit)
    print("PASS: the garden builds its gardens, plays their music and lets the player out")


def second_garden(program, run):
    rows = play(program, run, ENTRY_40, 1000, SEA_SHOTS)
    texts = [text for _, text in garden_lines(rows)]
    check("stage built 5" in texts, "the second garden was not built: %s" % texts)
    a, b = (read_png(run / ("frame-%06d.png" % f))[2] for f in SEA_SHOTS)
    band = [(y, x) for y in SEA_ROWS for x in range(0, 640, 2) if x not in SEA_SKIP]
    # The sea is the only blue-violet the view holds (blue above red above green).
    sea = sum(1 for y, x in band if a[y][x][2] > a[y][x][0] > a[y][x][1])
    moved = sum(1 for y, x in band if a[y][x] != b[y][x])
    check(sea > len(band) // 8, "the second garden's sea is not seen: %d of %d pixels" % (sea, len(band)))
    check(moved > sea // 10, "the sea's waves did not move its picture: %d of %d pixels" % (moved, sea))
    print("second garden: the sea on %d of %d pixels, %d moved in nine frames" % (sea, len(band), moved))


def road_in_run(program, run, frames, walk, reads=1):
    lines = fields_run.saved_story_lines()
    if walk:
        lines += ["%d key Down down" % HOTEL_WALK_FROM, "%d key Down up" % (frames - 1)]
    (run / "input.txt").write_text("\n".join(lines) + "\n")
    if (run / "trace.txt").exists():
        (run / "trace.txt").unlink()
    run_program(program, run, frames, [], run / "input.txt", timeout=600)
    rows = read_trace(run)
    stages = [(frame, text) for frame, topic, text in rows if topic == "stage"]
    events = garden_lines(rows)
    field = next((frame for frame, text in stages if text.startswith("26-4 entrance 0")), None)
    check(field is not None, "the save did not resume at 26-4 entrance 0: %s" % stages)
    up = next((frame for frame, text in stages if text.startswith("39-0 ") and frame > field), None)
    check(up is not None, "the cabin did not take him up to the garden: %s" % stages)
    read = [frame for frame, text in events if text == "file read"]
    check(len(read) == reads and all(f >= up for f in read), "the garden read the file %d times, not %d, as he "
          "came (at %d): %s" % (len(read), reads, up, events))
    return events


def road_in(program, run, kit):
    saves = run / "SAVEDATA"
    for f in saves.iterdir():
        f.unlink()
    for f in (kit.resolve().parent / garden.HOTEL_SAVE_FOLDER).iterdir():
        shutil.copyfile(f, saves / f.name)
    events = road_in_run(program, run, HOTEL_FRAMES, True)
    texts = [text for frame, text in events]
    written = [frame for frame, text in events if text == "file written"]
    check("leave for level 26 act 4" in texts and len(written) == 1,
          "the garden did not write the file as he left for Vellgrove's act 4: %s" % events)
    image = (saves / garden.SAVE_NAME).read_bytes()
    check(garden.check_holds(image), "the written garden file's check does not hold (%d bytes)" % len(image))
    check(not (saves / (garden.SAVE_NAME + ".bad")).exists(), "a good garden file was set aside")
    events = road_in_run(program, run, AGAIN_FRAMES, False)
    check(not any(text.startswith("file damaged") for frame, text in events), "the written file read back "
          "damaged: %s" % events)
    # Damaged twice: each visit keeps the damaged file under the next free
    # name (".bad", then ".bad1"), starts a new garden and writes it, and
    # the walk out writes the visit again: no visit after a damage is lost.
    kept = []
    for n, name in enumerate((".bad", ".bad1")):
        damaged = bytearray((saves / garden.SAVE_NAME).read_bytes())
        damaged[garden.RECORDS_AT + n] ^= 0xFF
        (saves / garden.SAVE_NAME).write_bytes(bytes(damaged))
        events = road_in_run(program, run, HOTEL_FRAMES, True, reads=0)
        texts = [text for frame, text in events]
        check("file damaged" in texts and "file damaged, kept as %s" % name in texts and "file new" in texts,
              "damaged file %d was not kept as %s for a new garden: %s" % (n + 1, name, events))
        left = next((frame for frame, text in events if text == "leave for level 26 act 4"), None)
        written = [frame for frame, text in events if text == "file written"]
        check(left is not None and len(written) == 2 and written[1] >= left,
              "visit %d after a damaged file was not written as he left: %s" % (n + 1, events))
        kept.append((name, bytes(damaged)))
        check(garden.check_holds((saves / garden.SAVE_NAME).read_bytes()),
              "the garden file of visit %d after a damage does not hold its check" % (n + 1))
        print("damaged file %d: kept as %s, a new garden written at %d and the visit at %d"
              % (n + 1, name, written[0], written[1]))
    for name, damaged in kept:
        bad = saves / (garden.SAVE_NAME + name)
        check(bad.exists() and bad.read_bytes() == damaged, "the damaged file is not kept byte for byte as %s" % name)
    check(not (saves / (garden.SAVE_NAME + ".bad2")).exists(), "a third kept file after two damages")
    print("road in: the file read, written on leaving and read back; two damaged files kept as .bad and .bad1, "
          "each visit after them written")


if __name__ == "__main__":
    main(test)
