#!/usr/bin/env python3
"""Builds the data kit and runs its test stage with Q-702 on a scripted pad
(kit_stage_run --q702 --draw): standing at the start he holds the attack key
and sweeps his lock-on beam over the three hover robots of his own set file,
lets go, and his gun fires a homing shot at each mark; every robot shot down
pays seconds into his countdown through the time-bonus pop-up. The run
prints the marks, the shots and the seconds gained; two saved frames show
the sweep and the volley.

Usage: kit_q702.py KIT_STAGE_RUN WORK_FOLDER
"""
import os
import shutil
import subprocess
from pathlib import Path

from e2e_support import build_kit, check, main, prepare_run_folder, read_png

# A frame of the sweep and one of the volley.
SHOTS = (110, 170)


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
    for frame in SHOTS:
        width, height, _ = read_png(run / ("frame-%06d.png" % frame))
        check((width, height) == (640, 480), "frame %d is %d x %d" % (frame, width, height))
    print("PASS: Q-702 marked %d targets, fired %d homing shots and gained about %d seconds" % (marks, shots, gained))


if __name__ == "__main__":
    main(test)
