#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the cart race (entry 71: Left to the third column, Down
fifteen times, X) and holds the accelerator (X) once the race has begun.
Passes when the trace shows the race starting with its packs and land pack,
the cart's engine running (the kit's set file placed the cart at the start
and the race start seated the player in it), the three countdown beeps a
second apart and then the start signal, and a frame after the start shows
the kit's ground pack under the player: the cart drove off along the track
with the camera behind it.

Usage: lumitrack_run.py PROGRAM WORK_FOLDER
"""
from pathlib import Path

from e2e_support import STAGE_SELECT_READY, check, fresh_kit_run, main, modes, press, read_png, read_trace, \
    run_program, stage_select_road

MOVE = STAGE_SELECT_READY
CONFIRM = 880
THROTTLE_FROM = 1000
FRAMES = 1160
SHOT = 1150
ENGINE, BEEP, GO = 704, 701, 702
PACKS = ["OBJ_MINI_CART", "OBJ_SHAREOBJ", "E_SARU", "LUMITRACK01"]


def script_text():
    lines = []
    stage_select_road(lines)
    press(lines, MOVE, "Left")
    for i in range(15):
        press(lines, MOVE + 4 + 4 * i, "Down")
    press(lines, CONFIRM, "X")
    lines += ["%d key X down" % THROTTLE_FROM, "%d key X up" % FRAMES]
    return "\n".join(lines) + "\n"


def sound_frames(rows, sound):
    return [frame for frame, topic, text in rows if topic == "sound" and text.startswith("start %d " % sound)]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, run = fresh_kit_run(work)
    script = work / "input.txt"
    script.write_text(script_text())
    run_program(program, run, FRAMES, [SHOT], script)
    rows = read_trace(run)

    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > CONFIRM, "the race did not start: %s" % modes(rows))
    loads = {text for frame, topic, text in rows if topic == "load" and frame >= entered["StoryStage"]}
    for pack in PACKS:
        check(pack in loads, "the race's start did not load %s" % pack)

    engine, beeps, go = sound_frames(rows, ENGINE), sound_frames(rows, BEEP), sound_frames(rows, GO)
    check(engine, "no cart engine: the cart was not placed or nobody drives it")
    check(len(beeps) == 3, "countdown beeps at %s" % beeps)
    check(len(go) == 1 and go[0] > beeps[-1], "no start signal after the beeps: %s" % go)
    gaps = [b - a for a, b in zip(beeps + go, (beeps + go)[1:])]
    check(max(gaps) - min(gaps) <= 2, "the countdown's steps are uneven: %s" % gaps)

    width, height, picture = read_png(run / ("frame-%06d.png" % SHOT))
    check((width, height) == (640, 480), "frame size %dx%d" % (width, height))
    # The ground's lit grid lines (the land pack's frames) below the horizon.
    ground = [picture[y][x] for y in range(300, 480, 4) for x in range(0, 640, 4)]
    lit = sum(1 for r, g, b in ground if g > 0xC0 and r > 0x80 and b < 0xA0)
    check(lit > len(ground) // 20, "no kit ground under the cart (%d of %d lit)" % (lit, len(ground)))
    print("PASS: the cart race started on the kit's track; the cart drove off after the countdown")


if __name__ == "__main__":
    main(test)
