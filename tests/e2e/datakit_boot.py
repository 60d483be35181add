#!/usr/bin/env python3
"""Builds the data kit twice (the two must be the same byte for byte), boots
the program on it headless with a scripted key press, and checks what the
trace and the saved frames show: the seven libraries and both fonts loaded
before the first mode, the modes in the order the front end takes them, the
opening movie found and cut short by the key, the menus' sound banks
loaded, and chosen pixels of the logo, movie and menu frames.

Usage: datakit_boot.py PROGRAM WORK_FOLDER
"""
import filecmp
import shutil
from pathlib import Path

from e2e_support import (build_kit, check, main, modes, near, prepare_run_folder, read_png, read_trace,
                         run_program)

LIBRARIES = ["chrmodels", "dad00models", "zor01models", "zev01Omodels", "doz02models", "div03models",
             "bossmurko0models"]
# The modes from start-up on, in the order the front end takes them with
# the script below; a run goes as far along this chain as the front end is
# built.
MODE_CHAIN = ["Start", "FirstLogo", "Logo", "Movie", "EnterMenus", "Menus"]
# The menus load the sound set of level 0 and the first character's sets.
MENU_BANKS = ["COMMON_BANK00", "AREA36_BANK01", "CHECK_SHEET_BANK02", "ENEMY_SET_BANK04", "AREA36_BANK05",
              "P_ZIBEX_BANK03", "V_ZIBEX_J_BANK06"]
# The menus' own sound set (set 42), loaded as the mode opens.
MENU_SET_BANKS = ["AREA42_BANK01", "AREA42_BANK04", "AREA42_BANK05"]
# Tile 5 of the title's logo pack (tools/datakit/front_end.py tile colours).
TITLE_LOGO_CENTRE = (40, 208, 216)
FRAMES = 600
SKIP_PRESS = 450
LOGO_SHOT, MOVIE_SHOT, LAST_SHOT = 100, 400, FRAMES
# Pixels of the logo's tiles 0, 1 and 4 at LOGO_SHOT (tools/datakit/front_end.py).
LOGO_PIXELS = [((64, 48), (230, 60, 60)), ((256, 48), (60, 200, 60)), ((256, 304), (200, 60, 220))]
# Pixels of the movie's test picture (its colour bars) at MOVIE_SHOT.
MOVIE_PIXELS = [((120, 20), (255, 0, 0)), ((200, 200), (255, 0, 255)), ((280, 200), (0, 0, 255)),
                ((360, 200), (255, 255, 0)), ((440, 200), (0, 255, 0)), ((600, 200), (255, 255, 255)),
                ((40, 240), (0, 0, 0))]


def same_trees(a, b):
    """The relative paths of the files that differ or exist on one side only."""
    different = []
    comparison = filecmp.dircmp(a, b)
    different += comparison.left_only + comparison.right_only
    _, mismatch, errors = filecmp.cmpfiles(a, b, comparison.common_files, shallow=False)
    different += mismatch + errors
    for sub in comparison.common_dirs:
        different += [str(Path(sub) / d) for d in same_trees(a / sub, b / sub)]
    return different


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit, again = work / "kit" / "SYSTEM", work / "again" / "SYSTEM"
    build_kit(kit)
    # A build of its own, beside the kit the runs share when they do.
    build_kit(again, own=True)
    differ = same_trees(kit, again)
    check(not differ, "two builds of the kit differ: %s" % differ[:10])

    run = work / "run"
    prepare_run_folder(run, kit)
    script = work / "input.txt"
    script.write_text("# Return skips the opening movie.\n%d key Return down\n%d key Return up\n"
                      % (SKIP_PRESS, SKIP_PRESS + 4))
    stderr = run_program(program, run, FRAMES, [LOGO_SHOT, MOVIE_SHOT, LAST_SHOT], script)
    check("incomplete" not in stderr, "the program stopped on the kit's data:\n" + stderr)
    rows = read_trace(run)

    # Libraries and fonts are read at start-up, before the first mode.
    loads = [(frame, text) for frame, topic, text in rows if topic == "load"]
    expected = ["SYSTEM\\%s.dll" % name for name in LIBRARIES] + ["fontdata0.bin", "fontdata1.bin"]
    check([text for _, text in loads[:len(expected)]] == expected,
          "start-up loads %s, expected %s" % (loads[:len(expected)], expected))
    check(all(frame == 0 for frame, _ in loads[:len(expected)]), "start-up loads after frame 0: %s" % loads)

    sequence = [name for _, name in modes(rows)]
    check(len(sequence) >= 3 and sequence == MODE_CHAIN[:len(sequence)],
          "modes %s do not follow %s" % (sequence, MODE_CHAIN))
    entered = {name: frame for frame, name in reversed(modes(rows))}

    # The first logo picture, faded in: its six 256 x 256 tiles in two rows
    # of three from (-64, -16); the kit fills tiles 0, 1 and 4 with their
    # own colours.
    _, _, logo = read_png(run / ("frame-%06d.png" % LOGO_SHOT))
    for (x, y), colour in LOGO_PIXELS:
        check(near(logo[y][x], colour, 24), "logo frame pixel %d,%d is %s, not %s" % (x, y, logo[y][x], colour))

    if "Movie" in entered:
        movie_lines = [text for frame, topic, text in rows if topic == "movie"]
        check(movie_lines[:1] == ["0 system\\re-us.mpg playing"], "the opening movie: %s" % movie_lines)
        _, _, picture = read_png(run / ("frame-%06d.png" % MOVIE_SHOT))
        for (x, y), colour in MOVIE_PIXELS:
            check(near(picture[y][x], colour, 24), "movie pixel %d,%d is %s, not %s" % (x, y, picture[y][x], colour))
    if "EnterMenus" in entered:
        # The press ends the movie at its next picture (a picture stands two
        # frames at sixty a second); on its own it would run past it.
        check(SKIP_PRESS + 1 <= entered["EnterMenus"] <= SKIP_PRESS + 2,
              "the menus came at frame %d, not right after the press at %d" % (entered["EnterMenus"], SKIP_PRESS))
    if "Menus" in entered:
        # The menu mode loads its own bank set first (the common banks among
        # them); the level's sets replace its area banks right after.
        loaded = [text for frame, topic, text in rows if topic == "load" and frame == entered["Menus"]
                  and text.endswith(".dat")]
        menu_set = ["SYSTEM\\SoundData\\SE\\%s.dat" % stem for stem in MENU_SET_BANKS]
        check([b for b in loaded if b in menu_set] == menu_set, "the menus' own banks: %s" % loaded)
        banks = [b for b in loaded if b not in menu_set]
        wanted = ["SYSTEM\\SoundData\\SE\\%s.dat" % stem for stem in MENU_BANKS]
        check(sorted(banks) == sorted(wanted), "the menus loaded the banks %s, expected %s" % (banks, wanted))
        # The title screen of the menus: its logo's picture 5 (tools/datakit/menus.py)
        # lies over the frame's centre once it has slid in.
        _, _, menus = read_png(run / ("frame-%06d.png" % LAST_SHOT))
        check(near(menus[240][320], TITLE_LOGO_CENTRE, 24), "menu frame centre is %s, not the title's logo %s"
              % (menus[240][320], TITLE_LOGO_CENTRE))

    print("PASS: the program booted on the data kit through %s" % " > ".join(sequence))


if __name__ == "__main__":
    main(test)
