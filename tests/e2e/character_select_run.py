#!/usr/bin/env python3
"""Boots the program on the data kit with one save whose six stories are all
open and plays a scripted round of the character select: each character in
turn is highlighted (one turn of the ring to the right each time), chosen and
his story started with "start"; once the story's field is up, the pause
menu's quit item (two moves down from "continue") and "yes" take the game
back to the menus, whose title leads to the main menu (the file stays
loaded) and adventure to the character select again.

Each story is resumed at a step of one of its scenes that waits in its
field, so that the field stays up for the quit: the first scenes of most
stories move on at once.

Passes when each choice plays the chosen character's select voice, its story
starts (the summary, then its field) with that character's own model pack
(the others' may load for the people standing there), the quit leaves every field for the menus, and the
saved frames of the character select show a model over the ring that
changes with each turn, the first one in the first character's colours and
standing whole and upright across the middle of the frame, and the second
and fifth (Torvy and Gub) whole figures at their heights.

Usage: character_select_run.py PROGRAM WORK_FOLDER
"""
import math
import struct
import sys
from pathlib import Path

from e2e_support import check, fresh_kit_run, main, modes, near, press, read_png, read_trace, run_program

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "datakit"))
import gamefiles  # noqa: E402
import menus  # noqa: E402
import shapes  # noqa: E402

# The ring's order: each character's model pack and select voice.
PACKS = ["ZIBEX", "FENNO", "BRAKKLOD", "RYN", "GUB", "Q702"]
VOICES = [1837, 1800, 1787, 1730, 1744, 1767]

SKIP = 450  # ends the opening movie
# The frame each visit of the menus opens on (the first from start-up, the
# others after a quit) and the frame each story's field starts. The run is
# on the fixed clock, so these do not move unless the screens' timings do.
MENUS = [453, 1604, 2626, 3650, 4671, 5693]
FIELDS = [1391, 2413, 3437, 4458, 5480, 6502]
FRAMES = FIELDS[-1] + 60
# From the menus' first frame: the title takes input (Return) after its
# fade-in; the first visit goes through the file select (its first X picks
# the cursor's file, the second loads it), later visits find the file loaded
# and go straight to the main menu, whose first item is adventure (X).
TITLE_START = 197
FIRST_VISIT = [287, 367, 447]
ADVENTURE = 287
FIRST_READY, LATER_READY = 538, 378  # the character select takes input
TURN = 40                            # a face turns in 20 ticks
CHOOSE_AFTER_READY = 20
ANSWER_AFTER_CHOOSE = 40            # the question dialog is open by then
# From a field's first frame: pause, down, down (quit), confirm, "yes".
PAUSE, DOWN1, DOWN2, QUIT, YES = 100, 120, 130, 150, 190
# Around the ring's top half (centre (316, 244), radius 126), above its
# centre piece: every figure stands across the ring's centre, its upper body
# here (the faces and the strip of pictures in it are not white).
MODEL_BOX = (260, 0, 380, 195)


# The carousel's view looks down -z from the origin; Zibex (the first face)
# stands at (0, -3.5, -20) and is drawn his display height above that, at
# his figure's origin, so his soles are on y -3.5 and his head 10 above.
ZIBEX_AT = (0.0, -3.5, -20.0)
PROJECTION_ANGLE = 12743
RING_CENTRE = (316, 244)


def bone_pixels(picture, bone):
    b = [name for name, _, _, _ in shapes.SKELETON].index(bone)
    colour = shapes.rgb(shapes.texture_colour("ZIBEX", b))
    return [(x, y) for y, row in enumerate(picture) for x, p in enumerate(row) if near(p, colour, 8)]


def check_whole_figure(picture):
    """Zibex stands upright across the middle of the frame: his whole head
    above the ring's centre, his feet below it, nothing cut by the frame."""
    scale = 640 / (2 * math.tan(PROJECTION_ANGLE / 65536 * math.pi))
    head_side = 2 * 1.3 * shapes.figure_scale("ZIBEX") * scale / -ZIBEX_AT[2]
    head = bone_pixels(picture, "head")
    feet = bone_pixels(picture, "left foot") + bone_pixels(picture, "right foot")
    check(len(head) > head_side * head_side / 2, "the carousel shows %d pixels of Zibex's head, not his whole head "
          "(%d at least)" % (len(head), head_side * head_side / 2))
    check(len(feet) > 100, "the carousel shows %d pixels of Zibex's feet" % len(feet))
    head_y = sum(y for _, y in head) / len(head)
    feet_y = sum(y for _, y in feet) / len(feet)
    top, bottom = min(y for _, y in head), max(y for _, y in feet)
    check(0 < top and head_y < RING_CENTRE[1] < feet_y and bottom < len(picture) - 1,
          "Zibex is not whole and upright in the carousel: head rows %d (mean %d), feet to row %d (mean %d)"
          % (top, head_y, bottom, feet_y))
    for what, pixels in (("head", head), ("feet", feet)):
        mean_x = sum(x for x, _ in pixels) / len(pixels)
        check(abs(mean_x - 320) < 40, "Zibex's %s is at x %d, off the middle of the frame" % (what, mean_x))


# Torvy and Gub stand at their places (index 1 and 4 of the carousel) in
# the kit's plain white: each whole figure, his soles on his place's height
# and his head his height above, not one large box in front of the view.
WHITE_FIGURES = {"FENNO": (0.0, -4.0, -20.0), "GUB": (0.0, -6.0, -40.0)}
RING_PIECE_TOP = 185  # the white centre piece of the ring starts below this row


def check_white_figure(picture, pack):
    x, y, z = WHITE_FIGURES[pack]
    scale = 640 / (2 * math.tan(PROJECTION_ANGLE / 65536 * math.pi))
    head_row = RING_CENTRE[1] - 4 - (y + shapes.CHARACTER_HEIGHTS[pack][0]) * scale / -z
    rows = [[px for px, p in enumerate(row) if min(p) >= 230] for row in picture[:RING_PIECE_TOP]]
    filled = [r for r, xs in enumerate(rows) if xs]
    check(filled, "%s shows no figure above the ring's centre" % pack)
    check(abs(filled[0] - head_row) < 25, "%s's head reaches row %d, not about row %d"
          % (pack, filled[0], head_row))
    widest = max(max(xs) - min(xs) for xs in rows if xs)
    # His skeleton's width (its boxes reach 2.9 to each side), with room for his pose's swing.
    body = 1.3 * 2 * 2.9 * shapes.figure_scale(pack) * scale / -z
    check(widest < body, "%s shows %d pixels across above the ring, wider than his figure (%d)"
          % (pack, widest, body))
    mean_x = sum(sum(xs) for xs in rows) / sum(len(xs) for xs in rows)
    check(abs(mean_x - 320) < 40, "%s stands at x %d, off the middle of the frame" % (pack, mean_x))


def choose_frame(visit):
    if visit == 0:
        return MENUS[0] + FIRST_READY + CHOOSE_AFTER_READY
    return MENUS[visit] + LATER_READY + CHOOSE_AFTER_READY + TURN - 10


def shot_frame(visit):
    return choose_frame(visit) - 4  # the highlighted model, before the choice


# Each story resumed at a step of a scene that waits in its field (for a
# clear, or for a place elsewhere), so that the field stays up for the quit:
# the first scenes of most stories move on at once. (character, scene step,
# scene, entrance, level << 8 | act)
WAITING_STORIES = [(0, 2, 1, 1, 0x1A04), (2, 2, 0, 0, 0x1A03), (3, 2, 1, 0, 0x1A03), (5, 4, 1, 0, 0x1A00),
                   (6, 2, 0, 0, 0x2103), (7, 3, 1, 0, 0x1A03)]
STORY_STATES, STORY_STATE_SIZE = 744, 12


def waiting_stories_record():
    """The kit's record with every story open, each resumed where it waits."""
    r = bytearray(menus.stories_open_record())
    for character, step, scene, entrance, place in WAITING_STORIES:
        struct.pack_into("<bBhhHHH", r, STORY_STATES + STORY_STATE_SIZE * character, 0, 0, step, scene, entrance,
                         place, 0xFFFF)
    r[0:4] = struct.pack("<I", gamefiles.crc16_x25(r[4:]))
    return bytes(r)


def script_text():
    lines = []
    press(lines, SKIP, "Return")
    for visit, start in enumerate(MENUS):
        lines.append("# visit %d of the menus: to the character select" % visit)
        press(lines, start + TITLE_START, "Return")
        for offset in (FIRST_VISIT if visit == 0 else [ADVENTURE]):
            press(lines, start + offset, "X")
        choose = choose_frame(visit)
        if visit > 0:
            press(lines, choose - TURN, "Right")
        press(lines, choose, "X")
        press(lines, choose + ANSWER_AFTER_CHOOSE, "X")
        if visit + 1 < len(MENUS):
            field = FIELDS[visit]
            lines.append("# quit the field from the pause menu")
            press(lines, field + PAUSE, "Return")
            press(lines, field + DOWN1, "Down")
            press(lines, field + DOWN2, "Down")
            press(lines, field + QUIT, "X")
            press(lines, field + YES, "X")
    return "\n".join(lines) + "\n"


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    (run / "SAVEDATA" / "ZibexDX01.zbx").write_bytes(waiting_stories_record())
    script = work / "input.txt"
    script.write_text(script_text())
    shots = [shot_frame(v) for v in range(len(MENUS))]
    run_program(program, run, FRAMES, shots, script, timeout=600)
    rows = read_trace(run)
    sequence = modes(rows)

    for visit, pack in enumerate(PACKS):
        start = MENUS[visit]
        end = MENUS[visit + 1] if visit + 1 < len(MENUS) else FRAMES
        seen = [name for frame, name in sequence if start <= frame < end]
        expected = ["Menus", "StorySummary", "StoryField"] + (["EnterMenus"] if visit + 1 < len(MENUS) else [])
        check(seen == expected, "visit %d of the menus went through %s" % (visit, seen))
        entered = {name: frame for frame, name in sequence if start <= frame < end}
        check(entered["StoryField"] == FIELDS[visit], "story %d started its field at %d" % (visit, entered["StoryField"]))
        voices = [int(text.split()[0]) for frame, topic, text in rows
                  if topic == "voice" and choose_frame(visit) <= frame < entered["StorySummary"]]
        check(voices[:1] == [VOICES[visit]], "choice %d played the voices %s, not %d" % (visit, voices, VOICES[visit]))
        loads = {text for frame, topic, text in rows if topic == "load" and entered["StoryField"] <= frame < end}
        check(pack in loads, "%s's field did not load his pack: %s" % (pack, sorted(loads)))
        # The other characters' packs may load too: they stand in the fields
        # as people, whose texture sets load with them.
        if visit + 1 < len(MENUS):
            pause = [frame for frame, topic, text in rows if topic == "load" and text == "PAUSE"
                     and entered["StoryField"] <= frame < end]
            check(pause and pause[0] <= FIELDS[visit] + PAUSE + 3, "%s's field was not paused: %s" % (pack, pause))
            check(entered["EnterMenus"] > FIELDS[visit] + YES, "%s's field left before the quit" % pack)

    # The carousel: the highlighted model stands over the ring, and each
    # turn changes it. Every kit figure but Zibex's and Brakklod's shows white
    # there; Brakklod shows his own list's colours.
    x0, y0, x1, y1 = MODEL_BOX
    box = [(x, y) for y in range(y0, y1, 2) for x in range(x0, x1, 2)]
    pictures = [read_png(run / ("frame-%06d.png" % f))[2] for f in shots]
    brakklod = [shapes.rgb(shapes.texture_colour("BRAKKLOD", t)) for t in range(shapes.SOLID_PACKS["BRAKKLOD"])]
    for visit, picture in enumerate(pictures):
        if PACKS[visit] == "BRAKKLOD":
            his = sum(1 for x, y in box if any(near(picture[y][x], c, 40) for c in brakklod))
            check(his >= len(box) // 20, "no model over the ring for BRAKKLOD: %d of %d pixels in his colours"
                  % (his, len(box)))
        elif PACKS[visit] != "ZIBEX":
            white = sum(1 for x, y in box if min(picture[y][x]) >= 230)
            check(white >= len(box) // 20, "no model over the ring for %s: %d of %d pixels are white"
                  % (PACKS[visit], white, len(box)))
        if visit > 0:
            changed = sum(1 for x, y in box if not near(picture[y][x], pictures[visit - 1][y][x], 24))
            check(changed > len(box) // 20, "the carousel did not change from %s to %s (%d pixels)"
                  % (PACKS[visit - 1], PACKS[visit], changed))
    zibex = [shapes.rgb(shapes.texture_colour("ZIBEX", t)) for t in range(shapes.SOLID_PACKS["ZIBEX"])]
    lit = sum(1 for x, y in box if any(near(pictures[0][y][x], c, 40) for c in zibex))
    check(lit > 20, "the first model shows none of his pack's colours (%d pixels)" % lit)
    check_whole_figure(pictures[0])
    for pack in WHITE_FIGURES:
        check_white_figure(pictures[PACKS.index(pack)], pack)
    print("PASS: each of the six characters chosen in turn, his story's field started and quit to the menus")


if __name__ == "__main__":
    main(test)
