#!/usr/bin/env python3
"""Boots the program on the data kit, takes the stage select to Tidemarl act
0 with Zibex, pauses with Start, moves the pause cursor down twice and up
twice on the pad's hat, confirms "continue" and plays on. Passes when the
pause pack is read once the game is paused, the saved frames show the pause
window over the stage, the cursor's line changes with each move and comes
back to where it was, and the window is gone once play resumes.

The run keeps one logic pass a frame ("framerate=1"), so that the Start
press of the keyboard reaches the play handler.

Usage: pause_menu_run.py PROGRAM WORK_FOLDER
"""
import shutil
from pathlib import Path

from e2e_support import build_kit, check, main, modes, prepare_run_folder, read_png, read_trace, run_program

SKIP, BACK, HOLD, MOVE, CONFIRM = 450, 470, 480, 580, 630
PAUSE, DOWN1, DOWN2, UP, RESUME = 1100, 1130, 1160, 1190, 1220
FRAMES = 1300
BEFORE, PAUSED, MOVED1, MOVED2, BACK_UP, PLAYING = 1090, 1120, 1150, 1180, 1210, 1260
# The pause window's upper right, away from the stage's player and HUD.
WINDOW_PIXEL = (600, 120)
# The column of item lines, left of the window's middle.
LINES = (224, 120, 300, 380)


def press(lines, frame, key):
    lines += ["%d key %s down" % (frame, key), "%d key %s up" % (frame + 2, key)]


def hat(lines, frame, angle):
    lines += ["%d pad 0 hat %d" % (frame, angle), "%d pad 0 hat centre" % (frame + 2)]


def script_text():
    lines = ["# the stage select, as in stage_select_run.py, with the first stage's first act"]
    press(lines, SKIP, "Return")
    press(lines, BACK, "Z")
    lines += ["%d key A down" % HOLD, "%d key S down" % HOLD, "%d key A up" % (HOLD + 20), "%d key S up" % (HOLD + 20)]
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
    settings = run / "zibexDX.ini"
    settings.write_text("\n".join("framerate=1" if line.startswith("framerate=") else line
                                  for line in settings.read_text().splitlines()) + "\n")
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
