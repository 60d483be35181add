#!/usr/bin/env python3
"""Builds the data kit and runs its test stage with Brakklod as the stage's
player (kit_stage_run --draw --brakklod), who runs, jumps and glides with
the jump held on a scripted pad, and lands again. Saved frames show his kit
figure where the run says he is: he is drawn under his constant white
material, so his boxes show the solid reds of his list "BRAKKLOD" (a frame
of white boxes is his figure drawn without its textures); the gliding frame
also catches him in the glide.

Usage: kit_brakklod.py KIT_STAGE_RUN WORK_FOLDER
"""
import shutil
import sys

from pathlib import Path

from e2e_support import DATAKIT, build_kit, check, main, near, prepare_run_folder, project, read_png
from kit_torvy import position_at, run_kit, white_near

sys.path.insert(0, str(DATAKIT.parent))
import shapes  # noqa: E402

# Frames of the run: standing before the run, and in the glide.
GROUND_SHOT, GLIDE_SHOT = 80, 178
GLIDE_MODE, GLIDE_MOTION = 11, 51
# His list's colours, as the frames show them (drawn unlit), and how close.
HIS_COLOURS = [shapes.rgb(shapes.texture_colour("BRAKKLOD", t)) for t in range(shapes.SOLID_PACKS["BRAKKLOD"])]
TOLERANCE = 8


def his_colours_near(run, frame, centre, reach):
    _, _, rows = read_png(run / ("frame-%06d.png" % frame))
    cx, cy = centre
    return [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row)
            if abs(x - cx) < reach and abs(y - cy) < reach and any(near(p, c, TOLERANCE) for c in HIS_COLOURS)]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    run = work / "run"
    prepare_run_folder(run, kit)
    stdout = run_kit(program, run, ["--brakklod"], (GROUND_SHOT, GLIDE_SHOT))
    check("brakklod: 480 passes" in stdout, "the Brakklod run printed no summary")
    for frame, gliding in ((GROUND_SHOT, False), (GLIDE_SHOT, True)):
        position, mode, words = position_at(stdout, "kit zibex", frame)
        if gliding:
            motion = int(words[words.index("motion") + 1])
            check(mode == GLIDE_MODE and motion == GLIDE_MOTION,
                  "frame %d caught him in mode %d motion %d, not gliding" % (frame, mode, motion))
            check(position[1] > 5.0, "frame %d: he glides only %.1f above the floor" % (frame, position[1]))
        # He is drawn at his body centre, half his height (11.4) above his position.
        centre = project(stdout, frame, (position[0], position[1] + 5.7, position[2]))
        found = his_colours_near(run, frame, centre, 160)
        white = white_near(run, frame, centre, 160)
        check(len(found) >= 1000 and len(white) < len(found) // 4,
              "frame %d shows %d pixels of his figure in his list's colours and %d white around %d,%d" %
              (frame, len(found), len(white), centre[0], centre[1]))
    print("PASS: Brakklod ran, jumped, glided and landed on the kit's test stage; frames showed his figure")


if __name__ == "__main__":
    main(test)
