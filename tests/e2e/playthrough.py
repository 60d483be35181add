#!/usr/bin/env python3
"""A new player's first session on the data kit, from start-up, with one input
script on the fixed clock, run twice:

  the maker's logo, the opening movie skipped, the menus' title, the file
  select, "Create New File", the main menu, adventure, the character select
  and Zibex's story (its field starts: the new file is saved; its first scene
  goes straight on to the first fight); the fight's pause menu's quit back to
  the menus' title; the title sequence and its stage select, the
  beach's act 2 with Zibex, run forward into the clear character: the stage
  clears and its result screen counts; the field again, quit again; the stage
  select once more, the hammer game with Ryn, played through to its result
  screen and its end choice, where the run takes the right box; the field,
  the pause menu's quit back to the menus' title, Start to the main menu, down
  to "quit", confirmed: the program ends by itself.

Passes when the trace shows the game modes in that order, each stage starting
with its chosen character's pack, the clear's and the hammer game's result
screens, and a new valid save; when the saved frames show the title, the main
menu, the HUD's digits in play, the beach's result panel and the hammer game's
result screen; when the program ends by the main menu's quit, well before its
frame limit; and when the two runs leave the same trace, the same frames and
the same sound, byte for byte.

Usage: playthrough.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import check, check_ended_by_quit, check_one_new_save, check_runs_alike, fresh_kit_run, main, \
    modes, near, play_with_kit_saves, read_png

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "datakit"))
import textures  # noqa: E402

# The menus, as menus_run.py takes them with the kit's saves in the folder.
SKIP, START, DOWN, UP, CREATE, ADVENTURE, CHOOSE, ANSWER = 450, 650, 710, (735, 745), 760, 850, 970, 1010
FIELD = 1350              # Zibex's story field starts
# His opening scene starts there; the skip button half-way ends it, and the
# first scene sends the new file on to the first fight. The skipped scene
# puts everything after it this much later.
OPENING_SKIP, AFTER_OPENING = 1450, 85
FIGHT = 1405 + AFTER_OPENING
# The pause menu's quit, from a field's start: the menu, down twice to
# "quit", confirmed, and "yes"; the menus' title follows.
PAUSE_AFTER, QUIT_DOWNS, QUIT_CONFIRM, QUIT_YES, MENUS_AFTER = 110, (130, 140), 150, 180, 202
# A fight's pause menu has one entry more before "quit"; the pause comes
# once the fight is in play.
FIGHT_PAUSE_AFTER, FIGHT_QUIT_DOWNS, FIGHT_QUIT_CONFIRM, FIGHT_QUIT_YES, FIGHT_MENUS_AFTER = \
    195, (215, 225, 235), 245, 275, 298
# The title sequence from the menus' title: the two buttons pressed together,
# then held; the stage select's grid takes moves from READY on.
SEQUENCE_AFTER, HOLD_AFTER, HOLD_FOR, READY_AFTER = 177, 247, 20, 347
CONFIRM_AFTER, STAGE_AFTER = 50, 75
# The beach's act 2 (the grid's fourth entry) with Zibex: forward into the clear.
BEACH_ACT2_DOWNS = 3
RUN_AFTER, RUN_FOR = 112, 220
# The hammer game (the grid's first entry) with Ryn, four places on; its start
# button, and the end choice's move and confirm (the choice is up some 1460
# frames after the stage starts: about 2000 passes of play, "GAME OVER"'s 300,
# two passes a frame, and the result screen).
RYN_PLACES = 4
HAMMER_START_AFTER, CHOICE_MOVE_AFTER, CHOICE_DECIDE_AFTER = 45, 1486, 1506

FIELD2 = 2739 + AFTER_OPENING  # the field after the beach's result screen
MENUS2 = FIELD2 + MENUS_AFTER
STAGE2 = MENUS2 + READY_AFTER + STAGE_AFTER
FIELD3 = 4896 + AFTER_OPENING  # the field after the hammer game's end choice
MENUS3 = FIELD3 + MENUS_AFTER
# The main menu's quit, from the menus' title: Start (the title takes it once
# the stage select's buttons would be taken), then the list's cursor down past
# its last entry, "quit" (the cursor stops there; it does not wrap), confirmed.
MAIN_MENU_AFTER, QUIT_ITEM_DOWNS, QUIT_ITEM_CONFIRM = 177, (90, 100, 110, 120, 130), 150
QUIT = MENUS3 + MAIN_MENU_AFTER + QUIT_ITEM_CONFIRM
# The frame limit is only a backstop: the program is to end soon after QUIT,
# once the list has closed (its choice is acted on then).
FRAMES = QUIT + 300
QUIT_WITHIN = 30

MENUS1 = FIGHT + FIGHT_MENUS_AFTER
STAGE1 = MENUS1 + READY_AFTER + STAGE_AFTER
TITLE_SHOT = 600          # the menus' title
MENU_SHOT = 840           # the main menu
HUD_SHOT = STAGE1 + 150   # the beach in play
CLEAR_SHOT = STAGE1 + 432  # the beach's result screen counting
HAMMER_RESULT_SHOT = STAGE2 + 1372
SHOTS = [TITLE_SHOT, MENU_SHOT, HUD_SHOT, CLEAR_SHOT, HAMMER_RESULT_SHOT]

MODE_ORDER = (["Start", "FirstLogo", "Logo", "Movie", "EnterMenus", "Menus", "StorySummary", "StoryField", "StoryStage"]
              + ["EnterMenus", "Menus", "Title", "Demo", "StoryStage", "StoryField"] * 2 + ["EnterMenus", "Menus"])
# The HUD's time and ring digits: white on the kit digits' dark blue.
HUD_ROWS, HUD_COLUMNS = range(34, 70), range(40, 200)
PANEL_ROWS, PANEL_COLUMNS = range(80, 400), range(320, 560)
TOLERANCE = 12


def press(lines, frame, key):
    lines += ["%d key %s down" % (frame, key), "%d key %s up" % (frame + 2, key)]


def hold(lines, frame, keys, frames):
    lines += ["%d key %s down" % (frame, k) for k in keys] + ["%d key %s up" % (frame + frames, k) for k in keys]


def quit_field(lines, field):
    press(lines, field + PAUSE_AFTER, "Return")
    for after in QUIT_DOWNS:
        press(lines, field + after, "Down")
    press(lines, field + QUIT_CONFIRM, "X")
    press(lines, field + QUIT_YES, "X")


def quit_fight(lines, fight):
    press(lines, fight + FIGHT_PAUSE_AFTER, "Return")
    for after in FIGHT_QUIT_DOWNS:
        press(lines, fight + after, "Down")
    press(lines, fight + FIGHT_QUIT_CONFIRM, "X")
    press(lines, fight + FIGHT_QUIT_YES, "X")


def stage_select(lines, menus, downs, places):
    """From the menus' title into the stage select, a grid entry and a character."""
    press(lines, menus + SEQUENCE_AFTER, "A")
    press(lines, menus + SEQUENCE_AFTER, "S")
    hold(lines, menus + HOLD_AFTER, ["A", "S"], HOLD_FOR)
    ready = menus + READY_AFTER
    for i in range(downs):
        press(lines, ready + 4 * i, "Down")
    for i in range(places):
        press(lines, ready + 20 + 4 * i, "Z")
    press(lines, ready + CONFIRM_AFTER, "X")


def script_text():
    lines = ["# the menus: the title, a new file, adventure and Zibex's story"]
    press(lines, SKIP, "Return")
    press(lines, START, "Return")
    press(lines, DOWN, "Down")
    for frame in UP:
        press(lines, frame, "Up")
    for frame in (CREATE, ADVENTURE, CHOOSE, ANSWER):
        press(lines, frame, "X")
    press(lines, OPENING_SKIP, "Return")
    lines.append("# back to the menus; the beach's act 2 with Zibex, run into the clear")
    quit_fight(lines, FIGHT)
    stage_select(lines, MENUS1, BEACH_ACT2_DOWNS, 0)
    hold(lines, STAGE1 + RUN_AFTER, ["Up"], RUN_FOR)
    lines.append("# back to the menus; the hammer game with Ryn, to its end choice's right box")
    quit_field(lines, FIELD2)
    stage_select(lines, MENUS2, 0, RYN_PLACES)
    press(lines, STAGE2 + HAMMER_START_AFTER, "X")
    press(lines, STAGE2 + CHOICE_MOVE_AFTER, "Right")
    press(lines, STAGE2 + CHOICE_DECIDE_AFTER, "X")
    lines.append("# back to the menus once more, and the main menu's quit")
    quit_field(lines, FIELD3)
    press(lines, MENUS3 + MAIN_MENU_AFTER, "Return")
    for after in QUIT_ITEM_DOWNS:
        press(lines, MENUS3 + MAIN_MENU_AFTER + after, "Down")
    press(lines, QUIT, "X")
    return "\n".join(lines) + "\n"


def first(rows, topic, text, after=0):
    for frame, t, x in rows:
        if t == topic and frame >= after and x == text:
            return frame
    return None


def share(picture, rows, columns, colour):
    pixels = [picture[y][x] for y in rows for x in columns]
    return sum(1 for p in pixels if near(p, colour, TOLERANCE)) / len(pixels)


def play(program, kit, run):
    return play_with_kit_saves(program, kit, run, script_text(), FRAMES, SHOTS, 900)


def check_session(run, rows, kit):
    sequence = [name for _, name in modes(rows)]
    check(sequence == MODE_ORDER, "the modes were %s, not %s" % (sequence, MODE_ORDER))
    entered = [(frame, name) for frame, name in modes(rows)]
    stages = [frame for frame, name in entered if name == "StoryStage"]
    check(stages == [FIGHT, STAGE1, STAGE2], "the stages started at %s, not %s" % (stages, [FIGHT, STAGE1, STAGE2]))
    stages = stages[1:]

    # Each stage with its character: Zibex on the beach, Ryn at the machine.
    for start, pack, other in ((stages[0], "ZIBEX", "RYN"), (stages[1], "RYN", "ZIBEX")):
        end = start + 8
        loads = {text for frame, topic, text in rows if topic == "load" and start <= frame <= end}
        check(pack in loads and other not in loads, "the stage at %d loaded %s" % (start, sorted(loads)))
    check(first(rows, "load", "BEACH03", stages[0]) is not None, "the beach's act 2 land was not loaded")
    check(first(rows, "load", "MOGURATATAKI", stages[1]) is not None, "the hammer game's board was not loaded")
    # The clear and the hammer game's end, each before the next field.
    fields = [frame for frame, name in entered if name == "StoryField"]
    clear = first(rows, "load", "SCORE_ACT", stages[0])
    check(clear is not None and clear < fields[1], "the beach did not clear to its result screen")
    mole = first(rows, "load", "SCORE_MOLE", stages[1])
    check(mole is not None and mole < fields[2], "the hammer game did not end in its result screen")
    check(first(rows, "load", "GAMEOVER", mole) is not None, "the hammer game's end choice was not shown")

    # The end: the last menus' title, then the main menu's quit ends the
    # program within a few frames of the confirm (the trace's last frame,
    # graphics lines too), far from the frame limit that would close it too.
    check_ended_by_quit(run, QUIT, QUIT_WITHIN, FRAMES)

    # The new file: the lowest free number, whole and checked.
    check_one_new_save(run, kit)

    pictures = {shot: read_png(run / ("frame-%06d.png" % shot))[2] for shot in SHOTS}
    for shot, what in ((TITLE_SHOT, "title"), (MENU_SHOT, "main menu")):
        lit = sum(1 for row in pictures[shot] for p in row if sum(p) > 96) / (640 * 480)
        check(lit > 0.3, "the %s frame %d is mostly dark (%.2f lit)" % (what, shot, lit))
    digits = share(pictures[HUD_SHOT], HUD_ROWS, HUD_COLUMNS, textures.DIGIT_PAPER)
    check(digits > 0.2, "the HUD's digits cover %.2f of their place in play (frame %d)" % (digits, HUD_SHOT))
    shown = share(pictures[CLEAR_SHOT], PANEL_ROWS, PANEL_COLUMNS, textures.DIGIT_PAPER)
    check(shown > 0.08, "the beach's result panel shows %.3f digits (frame %d)" % (shown, CLEAR_SHOT))
    lit = sum(1 for row in pictures[HAMMER_RESULT_SHOT][100:380] for p in row[100:540] if max(p) > 0x20)
    check(lit > 20000, "the hammer game's result screen shows little (frame %d)" % HAMMER_RESULT_SHOT)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, _ = fresh_kit_run(work)
    runs = [work / "first" / "run", work / "second" / "run"]
    traces = [play(program, kit, run) for run in runs]
    check_session(runs[0], traces[0], kit)
    check_runs_alike(runs, traces, SHOTS)
    print("PASS: a new file's session reached the beach's clear and the hammer game's result and quit "
          "from the main menu, twice alike")


if __name__ == "__main__":
    main(test)
