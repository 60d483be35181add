#!/usr/bin/env python3
"""Builds the data kit and runs its test stage for 1,200 logic passes with
the scripted stand-in player (kit_stage_run), then plays the kit's own
event on it; passes when the run reports no fault, prints its summary and
traces the event's start, message, voice and end in that order.

Usage: kit_stage.py KIT_STAGE_RUN WORK_FOLDER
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
    trace = run / "trace.txt"
    env.update({"SDL_AUDIODRIVER": "dummy", "ZX_HEADLESS": "1", "ZX_AUDIO": "memory", "ZX_TRACE": str(trace)})
    result = subprocess.run([str(program), str(run)], env=env, capture_output=True, text=True, timeout=240)
    print(result.stdout, end="")
    check(result.returncode == 0, "the run exited with %d:\n%s%s" % (result.returncode, result.stdout[-4000:],
                                                                    result.stderr[-4000:]))
    check("kit stage: 1200 passes" in result.stdout, "the run printed no summary:\n" + result.stdout)
    check("kit event: played" in result.stdout, "the kit's event did not play:\n" + result.stdout)
    lines = trace.read_text().splitlines() if trace.exists() else []
    topics = [line.split(" ", 2)[1:] for line in lines if len(line.split(" ", 2)) == 3]
    wanted = [("event", "start 511"), ("event", "message "), ("voice", "12 "), ("event", "end 511")]
    found = [next((i for i, (topic, text) in enumerate(topics) if topic == t and text.startswith(w)), None)
             for t, w in wanted]
    check(None not in found, "the trace lacks the kit event's lines %s:\n%s" % (wanted, "\n".join(lines[-40:])))
    check(found == sorted(found), "the kit event's trace lines are out of order: %s" % found)
    print("PASS: the kit's test stage ran 1200 passes and played the kit's event")


if __name__ == "__main__":
    main(test)
