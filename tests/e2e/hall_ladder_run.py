#!/usr/bin/env python3
"""Zibex at the hall's ladder in its lower area. Boots the program on the
data kit, picks the hall's act 1 (entry 27) in the stage select with Zibex
and confirms; he runs forward from the act's start, turns right toward the
ladder beside the way and runs into its face, and jumps at it: the ladder
takes him onto the path up the face he is at.

Passes when the trace shows the lower area's start and, after it, the
ladder's line that it took player 0 onto its path, and when the frame
after that is not black.

Usage: hall_ladder_run.py PROGRAM WORK_FOLDER
"""
from pathlib import Path

from e2e_support import (STAGE_SELECT_READY, check, choose_stage_select_entry, fresh_kit_run, main, modes,
                          read_png, read_trace, run_program)

ENTRY = 27  # the hall's act 1
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 10
# Forward from the start (the way's direction) until he is level with the
# ladder, then right, across the way, into its face; the jump there.
FORWARD, ACROSS, JUMP = (CONFIRM + 82, CONFIRM + 118), (CONFIRM + 118, CONFIRM + 175), CONFIRM + 154
FRAMES = CONFIRM + 200
SHOT = CONFIRM + 180
TAKEN = "jackorra ladder takes player 0 at point "


def script_text():
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    for key, (start, end) in (("Up", FORWARD), ("Right", ACROSS)):
        lines += ["%d key %s down" % (start, key), "%d key %s up" % (end, key)]
    lines += ["%d key X down" % JUMP, "%d key X up" % (JUMP + 2)]
    lines.sort(key=lambda e: int(e.split()[0]) if e[0].isdigit() else -1)
    return "\n".join(lines) + "\n"


def brightness(picture):
    pixels = [p for row in picture for p in row]
    return sum(sum(p) for p in pixels) / (3.0 * len(pixels))


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    (run / "input.txt").write_text(script_text())
    run_program(program, run, FRAMES, [SHOT], run / "input.txt", timeout=240)
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > CONFIRM, "no stage started: %s" % modes(rows))
    stage = entered["StoryStage"]
    check(any(topic == "stage" and text.startswith("9-1 ") and frame >= stage for frame, topic, text in rows),
          "the hall's act 1 did not start")
    taken = [(frame, text) for frame, topic, text in rows if topic == "stage" and text.startswith(TAKEN)]
    check(len(taken) == 1 and FORWARD[0] < taken[0][0] <= SHOT,
          "the ladder did not take Zibex once after he ran into it: %s" % taken)
    picture = read_png(run / ("frame-%06d.png" % SHOT))[2]
    check(brightness(picture) > 5, "frame %d is black" % SHOT)
    print("PASS: the lower area from frame %d; the ladder took Zibex at frame %d (%s)"
          % (stage, taken[0][0], taken[0][1]))


if __name__ == "__main__":
    main(test)
