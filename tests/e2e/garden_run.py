#!/usr/bin/env python3
"""Plays the creature garden on the data kit, with the kit's garden file in
the run's SAVEDATA as a player would have it:

1. the stage select's "39-0" enters the first garden: the trace shows the
   garden file read (its check holds), stage 4 built and music 16; the
   player walks out of the garden's far end (z past 160) and the garden
   file is written on the way to Vellgrove; the frame of the garden is saved;
2. entering again reads the written file back: its check holds;
3. "41-0" builds the third garden;
4. a damaged garden file is set aside as ".bad", byte for byte, and a new
   garden is written in its place.

Usage: garden_run.py PROGRAM WORK_FOLDER
"""
import shutil
import zlib
from pathlib import Path

from e2e_support import (STAGE_SELECT_READY, check, fresh_kit_run, main, press, read_png, read_trace, run_program,
                         stage_select_road)

GARDEN_FILE = "ZIBEXIA_DX_MOPIGARDEN.zbx"
SIZE = 51232
CHECK_AT = 51224
CONFIRM = 850
ENTRY_39, ENTRY_41 = 75, 77  # grid entries of "39-0" and "41-0"
ENTRIES = 79
WALK_FROM, WALK_FRAMES = 1000, 500
FRAMES = 1600
SHOT = 990


def check_holds(image):
    if len(image) != SIZE:
        return False
    f = bytearray(image)
    stored = 0
    for k, at in enumerate((1, 6, 3, 4)):
        stored |= f[CHECK_AT + at] << (8 * k)
        f[CHECK_AT + at] = 0
    f[CHECK_AT + 7] = 0
    return zlib.crc32(bytes(f)) & 0xFFFFFFFF == stored


def script(entry, walk=None):
    lines = []
    stage_select_road(lines)
    # Up from the first entry wraps round to the grid's last ones.
    for i in range(ENTRIES - entry):
        press(lines, STAGE_SELECT_READY + 4 * i, "Up")
    press(lines, CONFIRM, "X")
    if walk is not None:
        lines += ["%d key %s down" % (WALK_FROM, walk), "%d key %s up" % (WALK_FROM + WALK_FRAMES, walk)]
    return "\n".join(lines) + "\n"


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
    kit_file = kit.resolve().parent / "SAVEDATA" / GARDEN_FILE
    check(kit_file.exists(), "the kit wrote no garden file")
    check(check_holds(kit_file.read_bytes()), "the kit's garden file does not pass its check")
    shutil.copyfile(kit_file, saves / GARDEN_FILE)

    # 1. The first garden from the stage select; then out of its far end.
    rows = play(program, run, ENTRY_39, FRAMES, [SHOT], walk="Up")
    events = garden_lines(rows)
    texts = [text for _, text in events]
    check("file read" in texts, "the garden file was not read: %s" % texts)
    check("stage built 4" in texts, "the first garden was not built: %s" % texts)
    built = next(frame for frame, text in events if text == "stage built 4")
    music = [text for frame, topic, text in rows if topic == "music" and frame >= built - 1]
    check(any(t.startswith("track 16 ") for t in music), "no music 16 in the garden: %s" % music)
    check("file written" in texts, "leaving the garden did not write its file: %s" % texts)
    written = (saves / GARDEN_FILE).read_bytes()
    check(check_holds(written), "the written garden file fails its check")
    width, height, picture = read_png(run / ("frame-%06d.png" % SHOT))
    check((width, height) == (640, 480), "frame size %dx%d" % (width, height))

    # 2. In again: the written file reads back.
    rows = play(program, run, ENTRY_39, 1000)
    texts = [text for _, text in garden_lines(rows)]
    check("file read" in texts and "file damaged" not in texts, "the written file did not read back: %s" % texts)

    # 3. The third garden.
    rows = play(program, run, ENTRY_41, 1000, [990])
    texts = [text for _, text in garden_lines(rows)]
    check("stage built 6" in texts, "the third garden was not built: %s" % texts)

    # 4. A damaged file is kept as .bad and a new garden written.
    damaged = bytearray(written)
    damaged[2072 + 129] ^= 0x40
    (saves / GARDEN_FILE).write_bytes(bytes(damaged))
    rows = play(program, run, ENTRY_39, 1000)
    texts = [text for _, text in garden_lines(rows)]
    check("file damaged" in texts and "file new" in texts, "a damaged file was not set aside: %s" % texts)
    check((saves / (GARDEN_FILE + ".bad")).read_bytes() == bytes(damaged), "the .bad file is not the damaged one")
    check(check_holds((saves / GARDEN_FILE).read_bytes()), "the new garden file fails its check")
    print("PASS: the garden reads, writes and sets aside its file, and builds its gardens")


if __name__ == "__main__":
    main(test)
