#!/usr/bin/env python3
"""Boots the program on the data kit with the kit's four saves in its save
folder and a scripted run through the menus: start on the title, the file
select (its list holds the fresh and the progress save, and its panel
follows the cursor), "Create New File", the main menu, adventure to the
character select, a turn of its ring to the second face and back, and the
first story chosen. Passes when a new valid save appears under the lowest
number that no file holds (the damaged and the unnumbered saves are left
as they were), the music of each screen starts in turn, the saved frames
of the file select, the main menu and the character select show their
pictures, the carousel shows the highlighted character's model and changes
it with the ring, and the chosen story's field starts with its character.

Usage: menus_run.py PROGRAM WORK_FOLDER
"""
import shutil
import struct
import sys
from pathlib import Path

from e2e_support import check, fresh_kit_run, main, modes, near, read_png, read_trace, run_program

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "datakit"))
import front_end  # noqa: E402
import gamefiles  # noqa: E402
import menus  # noqa: E402
import shapes  # noqa: E402

SKIP = 450           # ends the opening movie: the menus open on the title
START = 650          # the title takes input 150 ticks after it has faded in
FILE_SHOT = 700      # the file select, cursor on the first file
DOWN = 710
PANEL_SHOT = 725     # cursor on the second file
UP = (735, 745)      # up to "Create New File"
CREATE = 760
MENU_SHOT = 840      # the main menu
ADVENTURE = 850
SELECT_SHOT = 900    # the character select, the first face highlighted
TURN_RIGHT = 905     # a face takes 20 ticks to turn
TURNED_SHOT = 935    # the second face highlighted
TURN_LEFT = 940
CHOOSE = 970         # the first story: its question...
ANSWER = 1010        # ...answered "start"
FRAMES = 1380        # five seconds of pose, the fade-out, the field
# The character select's voice of the first character.
ZIBEX_VOICE = 1837
# Where the highlighted model stands on the saved frames.
MODEL_BOX = (240, 0, 400, 240)
# Music tracks of the title, the file select and the main menu.
TITLE_MUSIC, FILE_MUSIC, MENU_MUSIC = 102, 72, 101


def press(lines, frame, key):
    lines += ["%d key %s down" % (frame, key), "%d key %s up" % (frame + 2, key)]


def script_text():
    lines = []
    press(lines, SKIP, "Return")
    press(lines, START, "Return")
    press(lines, DOWN, "Down")
    for frame in UP:
        press(lines, frame, "Up")
    press(lines, CREATE, "X")
    press(lines, ADVENTURE, "X")
    press(lines, TURN_RIGHT, "Right")
    press(lines, TURN_LEFT, "Left")
    press(lines, CHOOSE, "X")
    press(lines, ANSWER, "X")
    return "\n".join(lines) + "\n"


def tile_colour(pack, k):
    """The fill colour of tile k of a kit pack as it shows on screen (565 to 888)."""
    fill, _ = front_end.tile_colour(pack, k)
    return ((fill >> 11) << 3, ((fill >> 5) & 0x3F) << 2, (fill & 0x1F) << 3)


def valid_save(data):
    return len(data) == gamefiles.SAVE_SIZE and struct.unpack_from("<I", data, 0)[0] == gamefiles.crc16_x25(data[4:])


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, run = fresh_kit_run(work)
    saves = run / "SAVEDATA"
    kit_saves = kit.parent / "SAVEDATA"
    for f in kit_saves.iterdir():
        shutil.copyfile(f, saves / f.name)
    script = work / "input.txt"
    script.write_text(script_text())
    run_program(program, run, FRAMES, [FILE_SHOT, PANEL_SHOT, MENU_SHOT, SELECT_SHOT, TURNED_SHOT], script, timeout=400)
    rows = read_trace(run)

    sequence = [name for _, name in modes(rows)]
    check(sequence[-3:] == ["Menus", "StorySummary", "StoryField"], "the story did not follow the menus: %s" % sequence)

    # Saves: 01 and 02 are listed, 03 (damaged) and "ab" are not, so the
    # new file is 04; nothing else on the disk changed (the kit's garden file
    # is not a story save and stays).
    names = sorted(p.name for p in saves.iterdir() if p.name != "ZIBEXIA_DX_MOPIGARDEN.zbx")
    check(names == ["ZibexDX01.zbx", "ZibexDX02.zbx", "ZibexDX03.zbx", "ZibexDX04.zbx", "ZibexDXab.zbx"],
          "save folder holds %s" % names)
    check(valid_save((saves / "ZibexDX04.zbx").read_bytes()), "the new save is not a valid record")
    for name in ("ZibexDX01.zbx", "ZibexDX02.zbx", menus.DAMAGED_SAVE, menus.UNNUMBERED_SAVE):
        check((saves / name).read_bytes() == (kit_saves / name).read_bytes(), "%s was changed" % name)

    music = [(frame, int(text.split()[1])) for frame, topic, text in rows if topic == "music" and text.startswith("track")]
    tracks = [t for _, t in music]
    check(tracks[:3] == [TITLE_MUSIC, FILE_MUSIC, MENU_MUSIC], "menu music %s" % music)
    check(START < music[1][0] < FILE_SHOT, "the file select's music started at %d" % music[1][0])
    check(CREATE < music[2][0] < MENU_SHOT, "the main menu's music started at %d" % music[2][0])

    # The file select: the menu background (ava_back 0, stretched over the
    # frame) and the panel of the highlighted file, which changes with it.
    _, _, files = read_png(run / ("frame-%06d.png" % FILE_SHOT))
    _, _, second = read_png(run / ("frame-%06d.png" % PANEL_SHOT))
    back = tile_colour("ava_back", 0)
    check(near(files[440][600], back, 24), "file select background pixel is %s, not %s" % (files[440][600], back))
    panel = [(x, y) for y in range(120, 460, 4) for x in range(280, 520, 4)]
    check(any(files[y][x] != second[y][x] for x, y in panel), "the info panel did not follow the cursor")

    # The main menu: its backdrop tiles 0 (top left) and 4 (top right).
    _, _, menu = read_png(run / ("frame-%06d.png" % MENU_SHOT))
    for (x, y), k in (((40, 40), 0), ((600, 40), 4)):
        colour = tile_colour("ava_title_back_e", k)
        check(near(menu[y][x], colour, 24), "main menu pixel %d,%d is %s, not backdrop %d %s" % (x, y, menu[y][x], k, colour))

    # Adventure leads to the character select: the backdrop is gone and the
    # menu background is up.
    _, _, select = read_png(run / ("frame-%06d.png" % SELECT_SHOT))
    check(near(select[440][600], back, 24), "character select pixel is %s, not %s" % (select[440][600], back))
    check(not near(select[40][600], tile_colour("ava_title_back_e", 4), 24), "the main menu is still shown")

    # The carousel: a model stands over the ring, and turning the ring
    # changes it.
    _, _, turned = read_png(run / ("frame-%06d.png" % TURNED_SHOT))
    x0, y0, x1, y1 = MODEL_BOX
    box = [(x, y) for y in range(y0, y1, 2) for x in range(x0, x1, 2)]
    plain = sum(1 for x, y in box if near(select[y][x], back, 24))
    check(plain < len(box) * 9 // 10, "no model over the ring: %d of %d pixels are background" % (plain, len(box)))
    changed = sum(1 for x, y in box if not near(select[y][x], turned[y][x], 24))
    check(changed > len(box) // 20, "the carousel did not change with the ring (%d pixels)" % changed)
    # The first character's model takes its colours from his texture pack.
    zibex = [shapes.rgb(shapes.texture_colour("ZIBEX", t)) for t in range(shapes.SOLID_PACKS["ZIBEX"])]
    lit = sum(1 for x, y in box if any(near(select[y][x], c, 40) for c in zibex))
    check(lit > 20, "the first model shows none of his pack's colours (%d pixels)" % lit)

    # The choice: his voice, then his story's field, which loads his pack.
    entered = {name: frame for frame, name in modes(rows)}
    voices = [frame for frame, topic, text in rows if topic == "voice" and text.startswith("%d " % ZIBEX_VOICE)]
    check(voices and CHOOSE < voices[0] < entered["StorySummary"] - 290,
          "the choice's voice %s, the story at %d" % (voices, entered["StorySummary"]))
    loads = {text for frame, topic, text in rows if topic == "load" and frame >= entered["StoryField"]}
    check("ZIBEX" in loads, "the field did not load the first character's pack: %s" % sorted(loads))
    # (The other characters' packs may load too: they stand in the field as
    # people, whose texture sets load with them.)
    print("PASS: title, file select, new file %s, main menu, the character select and the first story"
          % "ZibexDX04.zbx")


if __name__ == "__main__":
    main(test)
