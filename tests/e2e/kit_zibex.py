#!/usr/bin/env python3
"""Builds the data kit and runs its test stage with the stage's own player,
Zibex, on a scripted pad (kit_stage_run --zibex): he must run, jump curled
and home in, never sink below the floor, and the run must report no fault.

Usage: kit_zibex.py KIT_STAGE_RUN WORK_FOLDER
"""
import os
import shutil
import subprocess
from pathlib import Path

from e2e_support import build_kit, check, main, prepare_run_folder


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    run = work / "run"
    prepare_run_folder(run, kit)
    env = dict(os.environ)
    env.update({"SDL_AUDIODRIVER": "dummy", "ZX_HEADLESS": "1", "ZX_AUDIO": "memory",
                "XDG_RUNTIME_DIR": str(run.resolve())})
    result = subprocess.run([str(program), str(run), "--zibex"], env=env, capture_output=True, text=True,
                            timeout=560)
    print(result.stdout, end="")
    check(result.returncode == 0, "the run exited with %d:\n%s%s" % (result.returncode, result.stdout[-4000:],
                                                                    result.stderr[-4000:]))
    check("zibex: 480 passes" in result.stdout, "the run printed no summary:\n" + result.stdout)
    print("PASS: Zibex ran, jumped and homed in on the kit's test stage")


if __name__ == "__main__":
    main(test)
