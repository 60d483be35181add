#!/usr/bin/env python3
"""Builds the data kit and runs its test stage with Q-702 on a scripted pad
(kit_stage_run --q702 --draw): at the start he turns to face away from the
camera, holds the attack key and sweeps his lock-on beam over the hover
robots of his own set file, lets go, and his gun fires a homing shot at each
mark; every robot shot down pays seconds into his countdown through the
time-bonus pop-up. The run prints the marks, the shots and the seconds
gained. Saved frames: one before the sweep, one of the sweep whose marker
cubes spin where the robots stand (found through the printed view), one of
the volley and one with the pop-up, whose ring icon and digits stand at the
top right where the sky was black before.

Usage: kit_q702.py KIT_STAGE_RUN WORK_FOLDER
"""
import os
import shutil
import subprocess
import sys
from pathlib import Path

from e2e_support import build_kit, check, main, prepare_run_folder, project, read_png

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "datakit"))
import q702  # noqa: E402  (the kit's placement of the robots)

# Before the sweep, during it, the volley, and the pop-up paying.
BEFORE, SWEEP, VOLLEY, POPUP = 60, 150, 200, 300
SHOTS = (BEFORE, SWEEP, VOLLEY, POPUP)
# The robots hover 30 above the floor under them (their placement is 5 up);
# the marker cube spins on their first shape.
HOVER = 20.9
# The pop-up stands at the top right of the 640 x 480 screen: its ring icon
# and digits within this box.
POPUP_BOX = (520, 100, 620, 210)


def count(rows, box, test):
    x0, y0, x1, y1 = (int(round(v)) for v in box)
    return sum(1 for y in range(max(0, y0), min(len(rows), y1)) for x in range(max(0, x0), min(len(rows[0]), x1))
               if test(rows[y][x]))


# The hover robots' stand-in colour: the robots themselves are drawn too.
ROBOT = (0xFF, 0x30, 0xC0)


def marker_colour(c):
    # Neither the black sky, the grey floor, his white body nor the robots.
    return max(c) - min(c) > 60 and not all(abs(a - b) <= 24 for a, b in zip(c, ROBOT))


def yellow(c):
    return c[0] > 180 and c[1] > 140 and c[2] < 90


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    check((kit / "set0100Q.bin").exists(), "the kit has no set file of Q-702's own")
    run = work / "run"
    prepare_run_folder(run, kit)
    env = dict(os.environ)
    asan = env.get("ASAN_OPTIONS", "")
    env.update({"ASAN_OPTIONS": (asan + ":" if asan else "") + "detect_leaks=0", "SDL_AUDIODRIVER": "dummy",
                "ZX_HEADLESS": "1", "ZX_AUDIO": "memory", "ZX_SHOT": ",".join(str(s) for s in SHOTS),
                "ZX_SHOT_DIR": str(run.resolve()), "XDG_RUNTIME_DIR": str(run.resolve())})
    result = subprocess.run([str(program), str(run), "--draw", "--q702"], env=env, capture_output=True, text=True,
                            timeout=560)
    print(result.stdout, end="")
    check(result.returncode == 0, "the run exited with %d:\n%s%s" % (result.returncode, result.stdout[-4000:],
                                                                    result.stderr[-4000:]))
    line = next((l for l in result.stdout.splitlines() if l.startswith("q702: ")), None)
    check(line is not None, "the run printed no summary:\n" + result.stdout[-4000:])
    words = line.replace(",", "").split()
    marks = int(words[words.index("marks") + 1])
    shots = int(words[words.index("shots") + 1])
    gained = int(words[words.index("about") + 1])
    check(marks >= 3 and shots >= 3, "%d marks and %d shots" % (marks, shots))
    check(gained >= 3, "only about %d seconds were paid" % gained)
    frames = {}
    for frame in SHOTS:
        width, height, rows = read_png(run / ("frame-%06d.png" % frame))
        check((width, height) == (640, 480), "frame %d is %d x %d" % (frame, width, height))
        frames[frame] = rows
    # The marker cubes of the sweep, around the robots left of his body (the
    # rest stand behind his head on this view).
    seen = 0
    for _, x, _, z, *_ in q702.LOCK_ON_TARGETS:
        sx, sy = project(result.stdout, SWEEP, (x, HOVER, z))
        if sx > 270:
            continue
        box = (sx - 25, sy - 25, sx + 25, sy + 25)
        before = count(frames[BEFORE], box, marker_colour)
        during = count(frames[SWEEP], box, marker_colour)
        print("robot at (%.1f, %.1f) shows at (%.0f, %.0f): %d marker pixels, %d before the sweep"
              % (x, z, sx, sy, during, before))
        check(before < 5, "frame %d already has %d coloured pixels where a robot stands" % (BEFORE, before))
        check(during >= 40, "frame %d shows no marker cube on the robot at (%.0f, %.0f)" % (SWEEP, sx, sy))
        seen += 1
    check(seen >= 1, "no robot of the set file stands in view of the sweep frame")
    before = count(frames[BEFORE], POPUP_BOX, yellow)
    shown = count(frames[POPUP], POPUP_BOX, yellow)
    print("pop-up: %d yellow pixels at the top right, %d before" % (shown, before))
    check(before < 10 and shown >= 150, "frame %d shows no pop-up (%d yellow pixels, %d before)"
          % (POPUP, shown, before))
    print("PASS: Q-702 marked %d targets, fired %d homing shots and gained about %d seconds" % (marks, shots, gained))


if __name__ == "__main__":
    main(test)
