#!/usr/bin/env python3
"""Builds the data kit and runs its test stage with Brakklod as the stage's
player (kit_stage_run --draw --brakklod), who runs, jumps and glides with
the jump held on a scripted pad, and lands again. Saved frames show his kit
figure where the run says he is: his boxes are untextured and drawn under
his constant white material, so they show white; the gliding frame also
catches him in the glide.

Usage: kit_brakklod.py KIT_STAGE_RUN WORK_FOLDER
"""
import os
import shutil
import subprocess

from pathlib import Path

from e2e_support import build_kit, check, line_of, main, prepare_run_folder, project, read_png

# Frames of the run: on the floor before the take-off, and in the glide.
GROUND_SHOT, GLIDE_SHOT = 80, 178
GLIDE_MODE, GLIDE_MOTION = 11, 51
WHITE = 245


def white_near(run, frame, centre, reach):
    _, _, rows = read_png(run / ("frame-%06d.png" % frame))
    cx, cy = centre
    return [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row)
            if min(p[:3]) >= WHITE and abs(x - cx) < reach and abs(y - cy) < reach]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    run = work / "run"
    prepare_run_folder(run, kit)
    env = dict(os.environ)
    asan = env.get("ASAN_OPTIONS", "")
    env.update({"ASAN_OPTIONS": (asan + ":" if asan else "") + "detect_leaks=0", "SDL_AUDIODRIVER": "dummy",
                "ZX_HEADLESS": "1", "ZX_AUDIO": "memory", "ZX_SHOT": "%d,%d" % (GROUND_SHOT, GLIDE_SHOT),
                "ZX_SHOT_DIR": str(run.resolve()), "XDG_RUNTIME_DIR": str(run.resolve())})
    result = subprocess.run([str(program), str(run), "--draw", "--brakklod"], env=env, capture_output=True,
                            text=True, timeout=560)
    stdout = result.stdout
    print(stdout, end="")
    check(result.returncode == 0, "the run exited with %d:\n%s%s" % (result.returncode, stdout[-4000:],
                                                                   result.stderr[-4000:]))
    check("brakklod: 480 passes" in stdout, "the Brakklod run printed no summary")
    for frame, gliding in ((GROUND_SHOT, False), (GLIDE_SHOT, True)):
        words = line_of(stdout, "kit zibex: frame %d " % frame)
        at = words.index("position")
        position = [float(w) for w in words[at + 1:at + 4]]
        mode, motion = int(words[words.index("mode") + 1]), int(words[words.index("motion") + 1])
        if gliding:
            check(mode == GLIDE_MODE and motion == GLIDE_MOTION,
                  "frame %d caught him in mode %d motion %d, not gliding" % (frame, mode, motion))
            check(position[1] > 5.0, "frame %d: he glides only %.1f above the floor" % (frame, position[1]))
        centre = project(stdout, frame, (position[0], position[1] + 4.5, position[2]))
        found = white_near(run, frame, centre, 160)
        check(len(found) >= 1000, "frame %d shows %d white pixels of his figure around %d,%d" %
              (frame, len(found), centre[0], centre[1]))
    print("PASS: Brakklod ran, jumped, glided and landed on the kit's test stage; frames showed his figure")


if __name__ == "__main__":
    main(test)
