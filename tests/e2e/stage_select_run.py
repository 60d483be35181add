#!/usr/bin/env python3
"""Boots the program on the data kit with a scripted run that leaves the
menus' title screen for the title sequence (the two buttons pressed
together there), holds the two buttons that open the stage select,
moves its cursor to the first Vellgrove entry (26-0), picks the character
three places on (Gub) and confirms; passes when the trace shows the stage
select after the title and the field starting with that character's and
that field's texture packs, and the saved frame of the screen shows its
backdrop and the cursor on the chosen entry.

Usage: stage_select_run.py PROGRAM WORK_FOLDER
"""
from pathlib import Path

from e2e_support import (STAGE_SELECT_HOLD, STAGE_SELECT_READY, check, fresh_kit_run, main, modes, press, read_png,
                          read_trace, run_program, stage_select_road)

MOVE = STAGE_SELECT_READY
CONFIRM = 850
FRAMES = 1020
SCREEN_SHOT = CONFIRM - 2
# Debug-text cells are 12 pixels square at 640 x 480; the cursor "@" of entry i
# stands one cell left of the entry's cell (1 + 12 x (i / 28), 1 + i % 28).
CELL = 12
CHOSEN = 49  # 26-0: left from entry 0 to the third column (56), up seven rows


def script_text():
    lines = []
    stage_select_road(lines)
    press(lines, MOVE, "Left")
    for i in range(7):
        press(lines, MOVE + 4 + 4 * i, "Up")
    for i in range(3):
        press(lines, MOVE + 36 + 4 * i, "Z")
    press(lines, CONFIRM, "X")
    return "\n".join(lines) + "\n"


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, run = fresh_kit_run(work)
    script = work / "input.txt"
    script.write_text(script_text())
    run_program(program, run, FRAMES, [SCREEN_SHOT], script)
    rows = read_trace(run)

    sequence = [name for _, name in modes(rows)]
    check(sequence[-3:] == ["Title", "Demo", "StoryField"], "modes %s: no stage select between title and field"
          % sequence)
    entered = {name: frame for frame, name in modes(rows)}
    check(STAGE_SELECT_HOLD <= entered["Demo"] <= STAGE_SELECT_HOLD + 1, "the stage select opened at frame %d, not after the hold at %d"
          % (entered["Demo"], STAGE_SELECT_HOLD))
    check(entered["StoryField"] > CONFIRM, "the field started before the choice was confirmed")
    loads = {text for frame, topic, text in rows if topic == "load" and frame >= entered["StoryField"]}
    for pack in ["GUB", "ADVVG00", "VG_BG"]:
        check(pack in loads, "the field's start did not load %s: %s" % (pack, sorted(loads)))
    # Another field's pack never loads; the other characters' packs may, as
    # they stand in the field as people whose texture sets load with them.
    check("ADV_OL00" not in loads, "the field's start loaded ADV_OL00")

    width, height, picture = read_png(run / ("frame-%06d.png" % SCREEN_SHOT))
    check((width, height) == (640, 480), "frame size %dx%d" % (width, height))
    # The backdrop is the screen's blue clear colour, not the menus' black.
    r, g, b = picture[470][600]
    check(b > 0x30 and b > r and b > g, "backdrop pixel is %s" % ((r, g, b),))
    # The cursor's red "@" in the cell before the chosen entry.
    column, row = 12 * (CHOSEN // 28), 1 + CHOSEN % 28
    cell = [picture[y][x] for y in range(row * CELL, (row + 1) * CELL) for x in range(column * CELL, (column + 1) * CELL)]
    check(any(p[0] > 0xB0 and p[1] < 0x80 for p in cell), "no cursor in cell %d,%d" % (column, row))
    print("PASS: the stage select started Vellgrove with Gub")


if __name__ == "__main__":
    main(test)
