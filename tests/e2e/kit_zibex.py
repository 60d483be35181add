#!/usr/bin/env python3
"""Builds the data kit and runs its test stage with the stage's own player,
Zibex, on a scripted pad (kit_stage_run --zibex --draw): he must run, jump
curled and home in, never sink below the floor, and the run must report no
fault. Two saved frames show his kit figure where he stands: running, his
skeleton's boxes in the colours of his texture list; curled, the curled
tree's box and none of the body's torso.

Usage: kit_zibex.py KIT_STAGE_RUN WORK_FOLDER
"""
import os
import shutil
import subprocess
import sys
from pathlib import Path

from e2e_support import DATAKIT, build_kit, check, line_of, main, near, prepare_run_folder, project, read_png

sys.path.insert(0, str(DATAKIT.parent))
import shapes  # noqa: E402

# Frames of the scripted run: running along the floor, and curled in his
# first jump (the run prints his mode and motion on each, and the test
# checks them).
RUN_SHOT, BALL_SHOT = 100, 150
RUN_MODE, BALL_MODE, BALL_MOTION = 2, 8, 14
# 5-6-5 textures come back within this of the colour the kit chose.
TOLERANCE = 8


def bone_colour(bone):
    """The colour his boxes of a skeleton bone show (his texture of it)."""
    b = [name for name, _, _, _ in shapes.SKELETON].index(bone)
    return shapes.rgb(shapes.texture_colour("ZIBEX", b))


def other_colour():
    """The colour of his boxes that are no bone (the curled tree's too)."""
    return shapes.rgb(shapes.texture_colour("ZIBEX", shapes.TEXTURED_CHARACTERS["ZIBEX"][1] - 1))


def pixels_of(rows, colour):
    return [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if near(p, colour, TOLERANCE)]


def check_figure(run, stdout, frame, shown, absent, mode, motion=None, grounded=False):
    words = line_of(stdout, "kit zibex: frame %d " % frame)
    position = [float(w) for w in words[words.index("position") + 1:][:3]]
    seen_mode, seen_motion = int(words[words.index("mode") + 1]), int(words[words.index("motion") + 1])
    check(seen_mode == mode and (motion is None or seen_motion == motion),
          "frame %d caught him in mode %d motion %d" % (frame, seen_mode, seen_motion))
    _, _, rows = read_png(run / ("frame-%06d.png" % frame))
    # His figure stands on his position and reaches his height above it
    # (with a unit to spare for the run cycle's swing).
    x, feet = project(stdout, frame, tuple(position))
    height = shapes.CHARACTER_HEIGHTS["ZIBEX"][0]
    _, top = project(stdout, frame, (position[0], position[1] + height + 1.0, position[2]))
    for what, colour, least in shown:
        found = pixels_of(rows, colour)
        check(len(found) >= least, "frame %d shows %d pixels of his %s %s" % (frame, len(found), what, colour))
        mx = sum(p[0] for p in found) / len(found)
        my = sum(p[1] for p in found) / len(found)
        check(abs(mx - x) < 80 and top < my < feet,
              "frame %d shows his %s around %d,%d, he stands at %d,%d to %d" % (frame, what, mx, my, x, feet, top))
    for what, colour in absent:
        found = pixels_of(rows, colour)
        check(len(found) < 10, "frame %d shows %d pixels of his %s %s" % (frame, len(found), what, colour))
    if grounded:
        # Running on the flat, his lowest foot touches the ground under him.
        _, unit_below = project(stdout, frame, (position[0], position[1] - 1.0, position[2]))
        found = pixels_of(rows, bone_colour("left foot")) + pixels_of(rows, bone_colour("right foot"))
        check(found and abs(max(y for _, y in found) - feet) < abs(unit_below - feet),
              "frame %d shows his feet down to row %s, the ground under him is row %d"
              % (frame, max((y for _, y in found), default=None), feet))


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    run = work / "run"
    prepare_run_folder(run, kit)
    env = dict(os.environ)
    asan = env.get("ASAN_OPTIONS", "")
    # The software GL driver keeps objects it never frees once it is
    # unloaded at exit; leak checking is the unit tests' job.
    env.update({"ASAN_OPTIONS": (asan + ":" if asan else "") + "detect_leaks=0", "SDL_AUDIODRIVER": "dummy",
                "ZX_HEADLESS": "1", "ZX_AUDIO": "memory", "ZX_SHOT": "%d,%d" % (RUN_SHOT, BALL_SHOT),
                "ZX_SHOT_DIR": str(run.resolve()), "XDG_RUNTIME_DIR": str(run.resolve())})
    result = subprocess.run([str(program), str(run), "--draw", "--zibex"], env=env, capture_output=True, text=True,
                            timeout=560)
    print(result.stdout, end="")
    check(result.returncode == 0, "the run exited with %d:\n%s%s" % (result.returncode, result.stdout[-4000:],
                                                                    result.stderr[-4000:]))
    check("zibex: 480 passes" in result.stdout, "the run printed no summary:\n" + result.stdout)
    torso, hips, head = bone_colour("torso"), bone_colour("hips"), bone_colour("head")
    for colour in (torso, hips, head, other_colour()):
        for pair in shapes.SURFACE_COLOURS.values():
            check(all(not near(shapes.rgb(c), colour, 2 * TOLERANCE) for c in pair), "%s is a colour of the course" % (colour,))
    check_figure(run, result.stdout, RUN_SHOT, [("torso", torso, 200), ("hips", hips, 40), ("head", head, 200),
                                                ("left thigh", bone_colour("left thigh"), 20)],
                 [], RUN_MODE, grounded=True)
    check_figure(run, result.stdout, BALL_SHOT, [("curled body", other_colour(), 2000)],
                 [("torso", torso), ("head", head)], BALL_MODE, BALL_MOTION)
    print("PASS: Zibex ran, jumped and homed in on the kit's test stage, and showed his figure running and curled")


if __name__ == "__main__":
    main(test)
