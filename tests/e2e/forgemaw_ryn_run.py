#!/usr/bin/env python3
"""Boots the program on the data kit and plays Ryn's chase down the
factory's hall.

The stage select's act 0 of the factory (entry 30) with Ryn (two steps back
from the first character): the act opens with the scene of the robot
dropping in on her, skipped as soon as it may be; the robot is dropped at
the hall's head as the act starts. From where the scene leaves her, held
forward and turned right a little, she runs down the hall, a short turn to
the left later keeping her near its middle.
The box across it calls unit 0: the robot shutter at the hall's side bursts
into its panels (sound 293) and the robot walks out after her; the second
box calls unit 1 and the robot wall breaks (sound 292), letting it out
again. It chases her down the hall until she runs through the box by her
hiding place that removes it.

Passes when the trace shows the stage 10-0 start with the object pack and
the fake unit chosen, the scene started with the stage, skipped and ended
before the act's set-up and her run, the robot's spawn at the start, a spawn of both call
boxes, the shutter, the wall and the removing box, the shutter's and the
wall's sounds, each followed by the robot's spawn, the robot's place
following hers at least 500 down the hall, behind her and within 300 of
her, and no robot left once she has run through the removing box; and
when the saved frames show the shutter standing shut before the call and
its panels flying after it.

Usage: forgemaw_ryn_run.py PROGRAM WORK_FOLDER
"""
import re
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, check_stage_started, choose_stage_select_entry,
                          first_frame, fresh_kit_run, main, near, press, read_png, read_trace, run_program)

sys.path.insert(0, str(DATAKIT.parent))
import forgemaw  # noqa: E402

ENTRY = 30
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 40
# The scene starts two frames after the stage and may be skipped once it has
# waited 60 frames; it ends some 15 frames after the skip.
SKIP = CONFIRM + 90
HOLD = CONFIRM + 150
TURN = 25
BEND, BEND_TAP = CONFIRM + 400, 3
FRAMES = CONFIRM + 920
SHUT_SHOT, BURST_SHOT = CONFIRM + 280, CONFIRM + 320
PACKS = (forgemaw.OBJECT_PACK,)
KINDS = ("C APP ZERO", "O ROBO SHUTTER", "O ROBO WALL", "C KILL ZERO")
SHUTTER_SOUND, WALL_SOUND = 293, 292
SCENE = 0x06F
CHASED, BEHIND = 500.0, 300.0
# The shutter's two panel colours (stages/forgemaw/robot_shutter.cpp), as
# drawn unlit: the shut shutter is all of the first, the burst panels show
# the second too.
SHUT_COLOUR, PANEL_COLOUR, PIXELS = (0x60, 0x70, 0x80), (0x6A, 0x7A, 0x8A), 1000
ROBOT = re.compile(r"graxrob (spawn|state) .* at (\S+) (\S+) (\S+) player (\S+) (\S+) (\S+)")


def script_text():
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    for i in range(2):  # back past Q-702 to Ryn
        press(lines, STAGE_SELECT_READY + 4 * ENTRY + 10 + 4 * i, "A")
    press(lines, SKIP, "Return")
    lines += ["%d key Up down" % HOLD, "%d key Right down" % HOLD, "%d key Right up" % (HOLD + TURN),
              "%d key Left down" % BEND, "%d key Left up" % (BEND + BEND_TAP)]
    return "\n".join(lines) + "\n"


def robot_lines(rows):
    """(frame, spawn or state, robot's place, her place) of the robot's lines."""
    out = []
    for frame, topic, text in rows:
        m = ROBOT.search(text) if topic == "boss" else None
        if m:
            v = [float(x) for x in m.groups()[1:]]
            out.append((frame, m.group(1), tuple(v[:3]), tuple(v[3:])))
    return out


def walks(rows):
    prefix = "forgemaw act 0 walks at "
    return [(frame, None, tuple(float(v) for v in text[len(prefix):].split()[:3]))
            for frame, topic, text in rows if topic == "stage" and text.startswith(prefix)]


def pixels(path, colour):
    _, _, picture = read_png(path)
    return sum(1 for row in picture for p in row if near(p, colour, 10))


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    (run / "input.txt").write_text(script_text())
    run_program(program, run, FRAMES, [SHUT_SHOT, BURST_SHOT], run / "input.txt", timeout=600)
    rows = read_trace(run)
    start = check_stage_started(rows, CONFIRM, "10-0", PACKS, KINDS)
    check(first_frame(rows, "stage", "forgemaw act 0 fake unit ", start) is not None, "no fake unit was chosen")
    scene = first_frame(rows, "event", "start %d" % SCENE, start)
    check(scene is not None and scene <= start + 5, "the act's scene did not open it: %s" % scene)
    skipped, ended = (first_frame(rows, "event", "%s %d" % (what, SCENE), scene) for what in ("skip", "end"))
    set_up = first_frame(rows, "stage", "forgemaw act 0 set up", start)
    check(skipped is not None and ended is not None and set_up is not None and SKIP < skipped <= ended <= set_up < HOLD,
          "the scene was not skipped and ended before the act's set-up and her run: skip %s, end %s, set up %s"
          % (skipped, ended, set_up))
    robot = robot_lines(rows)
    check(robot and robot[0][1] == "spawn" and robot[0][0] <= start + 2, "the robot was not dropped at the start: %s"
          % robot[:2])
    spawns = [f for f, kind, _, _ in robot if kind == "spawn"]
    opened = []
    for sound in (SHUTTER_SOUND, WALL_SOUND):
        heard = first_frame(rows, "sound", "start %d " % sound, start)
        check(heard is not None and heard in spawns, "sound %d at %s, robot spawns at %s" % (sound, heard, spawns))
        opened.append(heard)
    last_spawn = max(spawns)
    # The frame her place was first seen past the removing box.
    kill_z = next(r for r in forgemaw.act0_ryn() if r[0] == forgemaw.kind("C KILL ZERO"))[3]
    past = [f for f, _, _ in walks(rows) if f > last_spawn and _[2] < kill_z]
    check(past, "Ryn never ran past the removing box (z %.1f)" % kill_z)
    killed = past[0]
    chase = [(f, at, her) for f, kind, at, her in robot if kind == "state" and last_spawn < f < killed]
    # The wall lets it out ahead of her; from when she has passed it, it follows.
    behind = [i for i, (_, at, her) in enumerate(chase) if at[2] > her[2]]
    check(behind, "the robot never fell in behind her: %s" % chase[:4])
    chase = chase[behind[0]:]
    check(chase[0][1][2] - chase[-1][1][2] >= CHASED, "the robot did not follow her %d down the hall: %s"
          % (CHASED, chase[::4]))
    for f, at, her in chase:
        gap = ((at[0] - her[0]) ** 2 + (at[2] - her[2]) ** 2) ** 0.5
        check(at[2] > her[2] and gap < BEHIND, "frame %d: the robot at %s is not close behind her at %s" % (f, at, her))
    after = [f for f, _, _, _ in robot if f > killed + 10]
    check(not after, "the robot was still about after the removing box (frame %d): %s" % (killed, after[:3]))
    shut = (pixels(run / ("frame-%06d.png" % SHUT_SHOT), SHUT_COLOUR),
            pixels(run / ("frame-%06d.png" % SHUT_SHOT), PANEL_COLOUR))
    burst = pixels(run / ("frame-%06d.png" % BURST_SHOT), PANEL_COLOUR)
    check(SHUT_SHOT < opened[0] < BURST_SHOT, "the shutter burst at %d, not between the shots" % opened[0])
    check(shut[0] >= PIXELS and shut[1] == 0, "the shut shutter is not seen at frame %d: %s" % (SHUT_SHOT, shut))
    check(burst >= PIXELS, "no shutter panels flying at frame %d (%d)" % (BURST_SHOT, burst))
    print("forgemaw ryn: stage at %d, scene skipped at %d, shutter at %d, wall at %d, chased from %s to %s, "
          "removed at %d, shutter %s / %d px"
          % (start, skipped, opened[0], opened[1], chase[0][1], chase[-1][1], killed, shut, burst))


if __name__ == "__main__":
    main(test)
