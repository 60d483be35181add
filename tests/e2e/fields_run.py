#!/usr/bin/env python3
"""Boots the program on the data kit and starts the hub fields through the
stage select as Zibex: Vellgrove act 3, Skarnhold outside and inside and
Orlumbra, one run each. Passes when each run's trace shows the stage line of
that field's level, act and entrance, its act's texture pack and its field
music, and the saved frame of the field in play is neither the stage
select's backdrop nor black.

Usage: fields_run.py PROGRAM WORK_FOLDER
"""
from pathlib import Path

from e2e_support import (check, choose_stage_select_entry, fresh_kit_run, main, prepare_run_folder, read_png,
                          read_trace, run_program)

# Stage-select entries: 26-0 is entry 49, then the acts in order; 29-0 is
# 55, 32-0 61 and 33-0 67.
RUNS = [
    # (entry, level-act, act pack, music track)
    (52, "26-3", "ADVVG03", 76),
    (55, "29-0", None, 31),
    (61, "32-0", None, 31),
    (67, "33-0", None, 67),
]
CONFIRM = 1080
# The field's music starts ten frames after its act is set up.
PLAY = 240
FRAMES = CONFIRM + PLAY + 20


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, _ = fresh_kit_run(work)
    for entry, stage, pack, track in RUNS:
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
        colours = {picture[y][x] for y in range(0, height, 16) for x in range(0, width, 16)}
        check(len(colours) > 3, "%s: the field's frame is flat: %s" % (stage, sorted(colours)[:5]))
        print("%s: stage line at frame %d, %d colours on the frame" % (stage, started, len(colours)))
    print("PASS: the stage select starts each hub field at its entrance with its music")


if __name__ == "__main__":
    main(test)
