#!/usr/bin/env python3
"""The controller configuration remaps jump, and the map outlives a restart.

First start: the stage select to Tidemarl with Zibex; the pad's button 0
jumps (the jump sound it starts is the one looked for below). Paused, the
pause cursor goes down to the controller configuration, the cursor there
down to jump, and the pad's button 9 (no function by default) is captured
for it and confirmed: the settings file then names the user map, with
button 9 on jump and button 0 on nothing.

Second start, on the same working folder: in the same stage button 0 no
longer jumps, and button 9 does.

Nothing here reads a picture: the runs draw into the recording device.

Usage: pad_config_run.py PROGRAM WORK_FOLDER
"""
import configparser
import shutil
from pathlib import Path

from e2e_support import (STAGE_SELECT_READY, build_kit, check, main, modes, prepare_run_folder, press, read_trace,
                         run_program, stage_select_road)

OLD_BUTTON, NEW_BUTTON = 0, 9
# The settings file's number of the jump function (1-17; -1 none).
JUMP_FUNCTION = 2
# A jump's sound starts this many frames after its press at most.
JUMP_SOUND_WITHIN = 3
# First start: a jump, then the pause menu's third item (the controller
# configuration), its fifth function (jump), the new button, and yes.
FIRST_JUMP, PAUSE, PAUSE_DOWNS, OPEN = 960, 1000, (1030, 1060), 1090
FUNCTION_DOWNS, CAPTURE, BUTTON, YES = (1120, 1130, 1140, 1150), 1170, 1200, 1240
FIRST_FRAMES = 1300
# Second start.
OLD_PRESS, NEW_PRESS = 1000, 1100
SECOND_FRAMES = 1200


def hat_down(lines, frame):
    lines += ["%d pad 0 hat 18000" % frame, "%d pad 0 hat centre" % (frame + 2)]


def pad_press(lines, frame, button):
    lines += ["%d pad 0 button %d down" % (frame, button), "%d pad 0 button %d up" % (frame + 4, button)]


def to_tidemarl(lines):
    stage_select_road(lines)
    lines.append("# one entry down: Tidemarl, with Zibex")
    press(lines, STAGE_SELECT_READY, "Down")
    press(lines, STAGE_SELECT_READY + 50, "X")


def first_script():
    lines = []
    to_tidemarl(lines)
    lines.append("# a jump on the default map")
    pad_press(lines, FIRST_JUMP, OLD_BUTTON)
    lines.append("# pause; down to the controller configuration; open it")
    press(lines, PAUSE, "Return")
    for frame in PAUSE_DOWNS:
        hat_down(lines, frame)
    press(lines, OPEN, "X")
    lines.append("# down to jump; capture the new button; yes")
    for frame in FUNCTION_DOWNS:
        hat_down(lines, frame)
    press(lines, CAPTURE, "X")
    pad_press(lines, BUTTON, NEW_BUTTON)
    press(lines, YES, "X")
    return "\n".join(lines) + "\n"


def second_script():
    lines = []
    to_tidemarl(lines)
    lines.append("# the old jump button, then the new one")
    pad_press(lines, OLD_PRESS, OLD_BUTTON)
    pad_press(lines, NEW_PRESS, NEW_BUTTON)
    return "\n".join(lines) + "\n"


def sounds_after(rows, frame):
    """The sounds started within JUMP_SOUND_WITHIN frames after a press."""
    return [text.split()[1] for f, topic, text in rows
            if topic == "sound" and text.startswith("start ") and frame < f <= frame + JUMP_SOUND_WITHIN]


def in_stage(rows, before):
    entered = dict((name, frame) for frame, name in modes(rows))
    check("StoryStage" in entered and entered["StoryStage"] < before,
          "the stage did not start before frame %d: %s" % (before, [n for _, n in modes(rows)]))


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    run = work / "run"
    prepare_run_folder(run, kit)

    first = work / "first.txt"
    first.write_text(first_script())
    run_program(program, run, FIRST_FRAMES, [], first, 600, graphics="recording")
    rows = read_trace(run)
    in_stage(rows, FIRST_JUMP)
    jump = sounds_after(rows, FIRST_JUMP)
    check(len(jump) == 1, "button %d on the default map started the sounds %s" % (OLD_BUTTON, jump))
    jump_sound = jump[0]

    settings = configparser.ConfigParser(interpolation=None)
    settings.read(run / "zibexDX.ini")
    check(settings.get("zibexDX", "padconfig", fallback=None) == "pad_user",
          "the settings name the map %r" % settings.get("zibexDX", "padconfig", fallback=None))
    check(settings.has_section("pad_user"), "the settings have no section pad_user")
    user = settings["pad_user"]
    check(user.get("pad%d" % NEW_BUTTON) == str(JUMP_FUNCTION),
          "button %d is on function %s, not jump" % (NEW_BUTTON, user.get("pad%d" % NEW_BUTTON)))
    check(user.get("pad%d" % OLD_BUTTON) == "-1",
          "the old jump button %d is on function %s" % (OLD_BUTTON, user.get("pad%d" % OLD_BUTTON)))
    check(all(user.get("pad%d" % b) != str(JUMP_FUNCTION) for b in range(int(user.get("buttons", "0")))
              if b != NEW_BUTTON), "another button is on jump too: %s" % dict(user))

    second = work / "second.txt"
    second.write_text(second_script())
    run_program(program, run, SECOND_FRAMES, [], second, 600, graphics="recording")
    rows = read_trace(run)
    in_stage(rows, OLD_PRESS)
    old = sounds_after(rows, OLD_PRESS)
    check(jump_sound not in old, "after the restart the old button %d still jumps" % OLD_BUTTON)
    new = sounds_after(rows, NEW_PRESS)
    check(jump_sound in new, "after the restart the new button %d does not jump (sounds %s)" % (NEW_BUTTON, new))
    print("PASS: jump moved from button %d to button %d, and stayed there after a restart" % (OLD_BUTTON, NEW_BUTTON))


if __name__ == "__main__":
    main(test)
