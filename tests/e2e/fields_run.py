#!/usr/bin/env python3
"""Boots the program on the data kit and starts the hub fields through the
stage select as Zibex: Vellgrove act 3, Skarnhold outside and inside and
Orlumbra, one run each. Passes when each run's trace shows the stage line of
that field's level, act and entrance, its act's texture pack and its field
music, and the saved frame of the field in play shows the player on the
kit's floor pad under the entrance.

Usage: fields_run.py PROGRAM WORK_FOLDER
"""
from pathlib import Path

from e2e_support import (check, choose_stage_select_entry, fresh_kit_run, main, near, prepare_run_folder, read_png,
                          read_trace, run_program)

# Stage-select entries: 26-0 is entry 49, then the acts in order; 29-0 is
# 55, 32-0 61 and 33-0 67.
RUNS = [
    # (entry, level-act, act pack, music track, whether a pad is under the entrance)
    (52, "26-3", "ADVVG03", 76, True),
    (55, "29-0", None, 31, True),
    (61, "32-0", None, 31, False),  # the interior's first entrance is on the kit's course
    (67, "33-0", None, 67, True),
]
CONFIRM = 1080
# The kit's pad floor (its two checker colours, unlit) under a fog's tint.
PAD_COLOURS = [(0xC8, 0xA0, 0xDC), (0xA0, 0x7C, 0xB4)]
PAD_TOLERANCE = 16
# The field's music starts ten frames after its act is set up.
PLAY = 240
FRAMES = CONFIRM + PLAY + 20


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, _ = fresh_kit_run(work)
    for entry, stage, pack, track, pad in RUNS:
        run = work / ("run-" + stage)
        prepare_run_folder(run, kit)
        lines = []
        choose_stage_select_entry(lines, entry, CONFIRM)
        script = run / "input.txt"
        script.write_text("\n".join(lines) + "\n")
        run_program(program, run, FRAMES, [FRAMES - 10], script)
        rows = read_trace(run)
        stages = [(frame, text) for frame, topic, text in rows if topic == "stage"]
        check(any(text == stage + " entrance 0" for _, text in stages),
              "%s: no stage line for the field: %s" % (stage, stages))
        started = min(frame for frame, text in stages if text.startswith(stage))
        check(started > CONFIRM, "%s started before it was chosen" % stage)
        loads = {text for frame, topic, text in rows if topic == "load" and frame >= started}
        if pack is not None:
            check(pack in loads, "%s: its act pack %s was not loaded: %s" % (stage, pack, sorted(loads)))
        music = [text for frame, topic, text in rows if topic == "music" and frame >= started]
        check(any(text.startswith("track %d " % track) for text in music),
              "%s: the field music %d did not start: %s" % (stage, track, music))
        width, height, picture = read_png(run / ("frame-%06d.png" % (FRAMES - 10)))
        # The player stands on the pad the kit lays under the entrance: its
        # two colours fill the ground below the middle of the frame.
        ground = [picture[y][x] for y in range(height // 2, height, 4) for x in range(0, width, 4)]
        on_pad = sum(1 for p in ground if any(near(p, c, PAD_TOLERANCE) for c in PAD_COLOURS))
        if pad:
            check(on_pad > len(ground) // 2, "%s: no entrance pad under the player (%d of %d ground pixels)"
                  % (stage, on_pad, len(ground)))
        else:
            lit = sum(1 for p in ground if max(p) > 0x30)
            check(on_pad == 0 and lit > len(ground) // 2, "%s: the player does not stand on the course (%d lit, %d pad)"
                  % (stage, lit, on_pad))
        print("%s: stage line at frame %d, %d of %d ground pixels on the pad" % (stage, started, on_pad, len(ground)))
    print("PASS: the stage select starts each hub field at its entrance with its music")


if __name__ == "__main__":
    main(test)
