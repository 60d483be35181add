#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
and picks its first entry, the hammer game, with Ryn (four places on); on
the machine (the kit places it under her start) she presses the start
button and plays the game through without striking anything; the game ends
in "GAME OVER", the result screen "SCORE_MOLE" and the end choice, where the
run moves the cursor to the right box and confirms it.

Passes when the trace shows the level starting with the machine's pack and
its music on the eleventh pass, the game's start and "go" sounds after the
button, the result screen's packs and row sounds, then the game-over
pictures with the jingle, the choice's move and confirm sounds and the game
leaving the stage; and the saved frames show the board's play panel (the
blue of its page) over the machine, the result screen's panels and the end
choice on black with its title box.

Usage: hammer_run.py PROGRAM WORK_FOLDER
"""
from pathlib import Path

from e2e_support import STAGE_SELECT_READY, check, fresh_kit_run, main, modes, press, read_png, read_trace, \
    run_program, stage_select_road

CONFIRM = STAGE_SELECT_READY + 50
START = 920            # the machine's start button (Ryn's jump key)
CHOICE_FROM = 2400     # the end choice is up by then
MOVE, DECIDE = CHOICE_FROM + 20, CHOICE_FROM + 40
FRAMES = DECIDE + 60
PLAY_SHOT = 1300
RESULT_SHOT = 2300
CHOICE_SHOT = MOVE + 10
RYN_PLACES = 4         # Zibex, Torvy, Brakklod, Gub, Ryn


def script_text():
    lines = []
    stage_select_road(lines)
    for i in range(RYN_PLACES):
        press(lines, STAGE_SELECT_READY + 4 * i, "Z")
    press(lines, CONFIRM, "X")
    press(lines, START, "X")
    press(lines, MOVE, "Right")
    press(lines, DECIDE, "X")
    return "\n".join(lines) + "\n"


def first(rows, topic, text, after=0):
    for frame, t, x in rows:
        if t == topic and frame >= after and x.startswith(text):
            return frame
    return None


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, run = fresh_kit_run(work)
    script = work / "input.txt"
    script.write_text(script_text())
    run_program(program, run, FRAMES, [PLAY_SHOT, RESULT_SHOT, CHOICE_SHOT], script)
    rows = read_trace(run)

    entered = [(frame, name) for frame, name in modes(rows)]
    stage = [frame for frame, name in entered if name == "StoryStage"]
    check(stage, "the hammer game never started: %s" % entered)
    start = stage[0]
    for pack in ["RYN", "MOGURATATAKI"]:
        check(first(rows, "load", pack, start) is not None, "the level did not load %s" % pack)
    music = first(rows, "music", "track 47", start)
    check(music is not None and music <= start + 12, "the level's music 47 did not start soon after %d" % start)

    begun = first(rows, "sound", "start 13 ", START)
    check(begun is not None and begun <= START + 4, "no start sound 13 after the button at %d" % START)
    go = first(rows, "sound", "start 575 ", begun)
    check(go is not None and go - begun <= 8, "no go sound 575 after the start at %d" % begun)

    result = first(rows, "load", "SCORE_MOLE", go)
    check(result is not None, "the result screen never loaded its pack")
    # 2000 passes of play (at most 2101) and the "GAME OVER" page's 300, two passes a frame.
    check(result - go >= 1000, "the result screen came %d frames after the go" % (result - go))
    check(first(rows, "sound", "start 5 ", result) is not None, "the result screen added no row")
    over = first(rows, "load", "GAMEOVER", result)
    check(over is not None and over < CHOICE_FROM, "the end choice never loaded its pictures before %d" % CHOICE_FROM)
    check(first(rows, "music", "track 26", over) is not None, "no jingle with the end choice")
    check(first(rows, "sound", "start 1 ", MOVE) is not None, "moving to the right box played no sound")
    decided = first(rows, "sound", "start 2 ", DECIDE)
    check(decided is not None, "confirming the choice played no sound")
    check(any(frame > decided and name != "StoryStage" for frame, name in entered),
          "the game did not leave the stage after the choice: %s" % entered)

    # The board's play page: its additive blue panel above the machine.
    _, _, play = read_png(run / ("frame-%06d.png" % PLAY_SHOT))
    blue = [p for row in play[:240] for p in row if p[2] > 0xC0 and p[0] < 0x40 and p[1] < 0x40]
    check(len(blue) > 2000, "no blue play panel on the board (%d pixels)" % len(blue))
    # The result screen's panels cover the middle of the screen.
    _, _, shown = read_png(run / ("frame-%06d.png" % RESULT_SHOT))
    lit = sum(1 for row in shown[100:380] for p in row[100:540] if max(p) > 0x20)
    check(lit > 20000, "the result screen shows little (%d lit pixels)" % lit)
    # The end choice: black around the game-over title box and the two boxes.
    _, _, choice = read_png(run / ("frame-%06d.png" % CHOICE_SHOT))
    check(max(choice[300][320]) < 0x10, "the end screen is not black between its boxes: %s" % (choice[300][320],))
    title = [choice[y][x] for y in range(165, 205) for x in range(200, 440)]
    check(sum(1 for p in title if max(p) > 0x40) > 1000, "no game-over title box on the end screen")
    boxes = [choice[384][x] for x in (224, 416)]
    check(all(max(p) > 0x20 for p in boxes), "the end screen's boxes are missing: %s" % boxes)
    print("PASS: the hammer game played through to its result screen and end choice")


if __name__ == "__main__":
    main(test)
