#!/usr/bin/env python3
"""Builds the data kit and runs its test stage with Ryn as the stage's player
(kit_stage_run --draw --ryn): she balances, swings and starts her spin by
circling the stick, and takes her second form from a pickup object placed
before her. In a second run she runs up to the monkey that her own set file
places down the camera's view (an enemy of defence 0) and breaks it with a
swing. Saved frames show her kit figure where the run says she is:
balancing, drawn under her constant white material; and spinning.

Usage: kit_ryn.py KIT_STAGE_RUN WORK_FOLDER
"""
import shutil

from pathlib import Path

from e2e_support import build_kit, check, main, prepare_run_folder, project, read_png
from kit_torvy import position_at, run_kit

BALANCE_SHOT, SPIN_SHOT = 100, 300
BALANCE_MODE, SPIN_MODE, SPIN_MOTION = 16, 20, 90
WHITE = 245


def figure_near(run, frame, centre, reach, white_only):
    """Pixels of her figure near the centre: white, or unlike the grey floor."""
    _, _, rows = read_png(run / ("frame-%06d.png" % frame))
    cx, cy = centre
    found = 0
    for y, row in enumerate(rows):
        if abs(y - cy) >= reach:
            continue
        for x, p in enumerate(row):
            if abs(x - cx) >= reach:
                continue
            white = min(p[:3]) >= WHITE
            coloured = max(p[:3]) - min(p[:3]) > 40
            found += 1 if white or (coloured and not white_only) else 0
    return found


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    run = work / "run"
    prepare_run_folder(run, kit)

    stdout = run_kit(program, run, ["--ryn"], (BALANCE_SHOT, SPIN_SHOT))
    check("ryn: 480 passes" in stdout, "the Ryn run printed no summary")

    for frame, mode, motion, white_only, least in ((BALANCE_SHOT, BALANCE_MODE, None, True, 1500),
                                                   (SPIN_SHOT, SPIN_MODE, SPIN_MOTION, False, 1500)):
        position, shown_mode, words = position_at(stdout, "kit zibex", frame)
        shown_motion = int(words[words.index("motion") + 1])
        check(shown_mode == mode and (motion is None or shown_motion == motion),
              "frame %d caught her in mode %d motion %d" % (frame, shown_mode, shown_motion))
        centre = project(stdout, frame, (position[0], position[1] + 5.0, position[2]))
        found = figure_near(run, frame, centre, 140, white_only)
        check(found >= least, "frame %d shows %d pixels of her figure around %d,%d" %
              (frame, found, centre[0], centre[1]))
    # A second run: she runs up to the monkey and swings.
    swing = run_kit(program, run, ["--ryn", "--swing"], ())
    line = next((l for l in swing.splitlines() if l.startswith("kit ryn: monkey broken")), None)
    check(line is not None, "Ryn's swing broke no monkey")
    words = line.replace(",", "").split()
    broken, swung = int(words[words.index("pass") + 1]), int(words[-1])
    check(0 <= broken - swung <= 20, "the monkey broke at pass %d, her swing was last on at pass %d" % (broken, swung))
    print("PASS: Ryn balanced, swung, spun and took her second form from the pickup object on the kit's test "
          "stage; the frames showed her figure; running up to the monkey she broke it with a swing")


if __name__ == "__main__":
    main(test)
