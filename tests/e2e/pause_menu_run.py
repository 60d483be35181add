#!/usr/bin/env python3
"""Boots the program on the data kit, takes the stage select to Tidemarl act
0 with Zibex, pauses with Start, moves the pause cursor down twice and up
twice on the pad's hat, confirms "continue" and plays on. Passes when the
pause pack is read once the game is paused, the saved frames show the pause
window over the stage, the cursor's line changes with each move and comes
back to where it was, and the window is gone once play resumes.

The run keeps the kit's settings (30 frames a second, two logic passes a
frame): a press made in a frame's first pass still reaches the pause check
after its last.

Usage: pause_menu_run.py PROGRAM WORK_FOLDER
"""
import shutil
from pathlib import Path

from e2e_support import (STAGE_SELECT_READY, build_kit, check, main, modes, prepare_run_folder, press, read_png,
                          read_trace, run_program, stage_select_road)

MOVE = STAGE_SELECT_READY
CONFIRM = MOVE + 50
PAUSE, DOWN1, DOWN2, UP, RESUME = 1320, 1350, 1380, 1410, 1440
FRAMES = 1520
BEFORE, PAUSED, MOVED1, MOVED2, BACK_UP, PLAYING = 1310, 1340, 1370, 1400, 1430, 1480
# The pause window's upper right, away from the stage's player and HUD.
WINDOW_PIXEL = (600, 120)
# The column of item lines, left of the window's middle.
LINES = (224, 120, 300, 380)


def hat(lines, frame, angle):
    lines += ["%d pad 0 hat %d" % (frame, angle), "%d pad 0 hat centre" % (frame + 2)]


def script_text():
    lines = ["# the stage select, as in stage_select_run.py, with the first stage's first act"]
    stage_select_road(lines)
    hat(lines, MOVE, 18000)
    press(lines, CONFIRM, "X")
    lines.append("# pause, down, down, up, up, continue")
    press(lines, PAUSE, "Return")
    hat(lines, DOWN1, 18000)
    hat(lines, DOWN2, 18000)
    hat(lines, UP, 0)
    hat(lines, UP + 4, 0)
    press(lines, RESUME, "X")
    return "\n".join(lines) + "\n"


def region(picture, box):
    x0, y0, x1, y1 = box
    return [picture[y][x] for y in range(y0, y1) for x in range(x0, x1)]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    run = work / "run"
    prepare_run_folder(run, kit)
    script = work / "input.txt"
    script.write_text(script_text())
    shots = [BEFORE, PAUSED, MOVED1, MOVED2, BACK_UP, PLAYING]
    run_program(program, run, FRAMES, shots, script, timeout=600)
    rows = read_trace(run)

    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > CONFIRM, "no stage started: %s" % entered)
    pause_loads = [frame for frame, topic, text in rows if topic == "load" and text == "PAUSE"]
    check(pause_loads and PAUSE <= pause_loads[0] <= PAUSE + 3, "the pause pack was read at %s" % pause_loads)

    pictures = {}
    for shot in shots:
        width, height, picture = read_png(run / ("frame-%06d.png" % shot))
        check((width, height) == (640, 480), "frame size %dx%d" % (width, height))
        pictures[shot] = picture
    x, y = WINDOW_PIXEL
    r, g, b = pictures[PAUSED][y][x]
    check(b > 0x60 and b > r + 0x30 and b > g + 0x30, "no pause window at %s: %s" % (WINDOW_PIXEL, (r, g, b)))
    check(pictures[BEFORE][y][x] != pictures[PAUSED][y][x], "the window was there before the pause")
    check(pictures[PLAYING][y][x] == pictures[BEFORE][y][x], "the window stayed after play resumed: %s"
          % (pictures[PLAYING][y][x],))
    lines = {shot: region(pictures[shot], LINES) for shot in (PAUSED, MOVED1, MOVED2, BACK_UP)}
    check(lines[MOVED1] != lines[PAUSED], "the first move down left the cursor where it was")
    check(lines[MOVED2] != lines[MOVED1], "the second move down left the cursor where it was")
    check(lines[BACK_UP] == lines[PAUSED], "two moves up did not bring the cursor back to continue")
    print("PASS: paused Tidemarl, moved through the pause menu and played on")


if __name__ == "__main__":
    main(test)
