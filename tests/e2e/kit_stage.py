#!/usr/bin/env python3
"""Builds the data kit, checks it with the kit's own reader, and runs its
test stage for 1,800 logic passes with the scripted stand-in player
(kit_stage_run) over the objects' road and the kit's course; passes when the
run reports no fault and its summaries show the course crossed.

Usage: kit_stage.py KIT_STAGE_RUN WORK_FOLDER
"""
import os
import shutil
import subprocess
import sys
from pathlib import Path

from e2e_support import DATAKIT, build_kit, check, main, prepare_run_folder


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    checked = subprocess.run([sys.executable, str(DATAKIT), "--check", str(kit)], capture_output=True, text=True)
    check(checked.returncode == 0, "the kit does not read back:\n" + checked.stdout)
    run = work / "run"
    prepare_run_folder(run, kit)
    env = dict(os.environ)
    env.update({"SDL_AUDIODRIVER": "dummy", "ZX_HEADLESS": "1", "ZX_AUDIO": "memory"})
    result = subprocess.run([str(program), str(run)], env=env, capture_output=True, text=True, timeout=240)
    print(result.stdout, end="")
    check(result.returncode == 0, "the run exited with %d:\n%s%s" % (result.returncode, result.stdout[-4000:],
                                                                    result.stderr[-4000:]))
    check("kit stage: 1800 passes" in result.stdout, "the run printed no summary:\n" + result.stdout)
    course = [line for line in result.stdout.splitlines() if line.startswith("kit course: ")]
    check(len(course) == 1, "the run printed no course summary:\n" + result.stdout)
    check("gap crossed" in course[0] and "no ground 0," in course[0] and "blocked 0," in course[0],
          "the course was not crossed: " + course[0])
    print("PASS: the kit's test stage ran 1800 passes and crossed the course")


if __name__ == "__main__":
    main(test)
