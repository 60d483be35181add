#!/usr/bin/env python3
"""Boots the program on the data kit and plays both flights of the shooting
stage from the stage select (levels 36 and 37 are the entries seven and six
places up from the first): the first flight flies on untouched, the second
taps the fire button all the way, which brings the flagship down on the boss
rail. Passes when the trace shows each flight starting with its own texture
packs, its cues coming at the stage frames they are given for (the logic
runs two passes a frame), and the shooting result screen loading after the
clear (the first flight) and after the flagship's fall (the second), with
the aircraft never shot down.

Usage: nimbrel_run.py PROGRAM WORK_FOLDER
"""
from pathlib import Path

from e2e_support import (STAGE_SELECT_READY, check, fresh_kit_run, main, modes, prepare_run_folder, press, read_trace,
                         run_program, stage_select_road)

CONFIRM = 850
FIRE_FROM, FIRE_EVERY = 1000, 16
PASSES_PER_FRAME = 2
SLACK = 2
# The level, its entry's distance up from the first, the frames to run, the
# packs it loads and the one it must not, its cues (voice, stage frame).
FLIGHTS = [
    (36, 7, 5900, ["SHOOTING0", "SHOOTING1"], "SHOOTING2", [(491, 8440), (492, 8500), (187, 8899)], False),
    (37, 6, 7100, ["SHOOTING0", "SHOOTING2"], "SHOOTING1", [(765, 5000), (766, 5190), (767, 5300), (2025, 5480)], True),
]
CLEAR_TO_RESULT = 900       # passes from the first flight's clear to its result
SHOT_DOWN_VOICES = {490, 529}


def script_text(up, fire):
    lines = []
    stage_select_road(lines)
    for i in range(up):
        press(lines, STAGE_SELECT_READY + 4 * i, "Up")
    press(lines, CONFIRM, "X")
    if fire:
        for frame in range(FIRE_FROM, 20000, FIRE_EVERY):
            press(lines, frame, "X")
    return "\n".join(lines) + "\n"


def fly(program, work, kit, level, up, frames, packs, absent, cues, fire):
    run = work / ("run%d" % level)
    prepare_run_folder(run, kit)
    script = run / "input.txt"
    script.write_text(script_text(up, fire))
    run_program(program, run, frames, [], script, timeout=600, graphics="recording")
    rows = read_trace(run)
    started = [frame for frame, name in modes(rows) if name == "StoryStage"]
    check(started, "level %d: the stage never started: %s" % (level, modes(rows)))
    start = started[0]
    loads = [text for frame, topic, text in rows if topic == "load" and start <= frame <= start + 10]
    for pack in packs:
        check(pack in loads, "level %d: the start did not load %s: %s" % (level, pack, loads))
    check(absent not in loads, "level %d: the start loaded the other flight's %s" % (level, absent))

    voices = [(frame, int(text.split()[0])) for frame, topic, text in rows if topic == "voice" and frame > start]
    heard = [v for _, v in voices]
    check(not SHOT_DOWN_VOICES & set(heard), "level %d: the aircraft was shot down: %s" % (level, voices))
    first = None
    for voice, stage_frame in cues:
        at = [f for f, v in voices if v == voice]
        check(len(at) == 1, "level %d: voice %d given %d times: %s" % (level, voice, len(at), voices))
        if first is None:
            first = (at[0], stage_frame)
            continue
        want = first[0] + (stage_frame - first[1]) / PASSES_PER_FRAME
        check(abs(at[0] - want) <= SLACK, "level %d: voice %d at frame %d, not about %d" % (level, voice, at[0], want))

    results = [frame for frame, topic, text in rows if topic == "load" and text == "SCORE_SHOOT"]
    check(results, "level %d: no shooting result screen in %d frames" % (level, frames))
    if level == 36:
        clear = [f for f, v in voices if v == 187][0]
        want = clear + CLEAR_TO_RESULT / PASSES_PER_FRAME
        check(abs(results[0] - want) <= SLACK, "level 36: the result at frame %d, not about %d" % (results[0], want))
    else:
        check(results[0] > [f for f, v in voices if v == 2025][0], "level 37: the result came before the boss rail")
    return results[0]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, _ = fresh_kit_run(work)
    shown = [fly(program, work, kit, *flight) for flight in FLIGHTS]
    print("PASS: both flights reached the shooting result screen (frames %s)" % shown)


if __name__ == "__main__":
    main(test)
