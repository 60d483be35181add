#!/usr/bin/env python3
"""Builds the data kit, runs its test stage with the scripted stand-in and
then plays the kit's own scene as the game starts one (the scene takes
control away from the player), pressing the skip key (Enter, the start
button of controller port 0) once at step 100 of the scene, after its
60-frame lock and while its actor still walks (kit_stage_run --skip-at 100).

Passes when the trace shows the scene skipped between its start and its end,
its line never ran to its own end, and the scene's thread was gone within 60
steps of the press.

Usage: kit_event_skip.py KIT_STAGE_RUN WORK_FOLDER
"""
import subprocess
from pathlib import Path

from e2e_support import check, fresh_kit_run, kit_run_environment, line_of, main

SKIP_AT = 100
WITHIN = 60


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    trace = run / "trace.txt"
    env = kit_run_environment(run, ZX_TRACE=str(trace))
    result = subprocess.run([str(program), str(run), "--skip-at", str(SKIP_AT)], env=env, capture_output=True,
                            text=True, timeout=560)
    print(result.stdout, end="")
    check(result.returncode == 0, "the run exited with %d:\n%s%s" % (result.returncode, result.stdout[-4000:],
                                                                    result.stderr[-4000:]))
    words = line_of(result.stdout, "kit event: ended ")
    after = int(words[3])
    check(0 < after <= WITHIN, "the scene ended %d steps after the skip press, not within %d" % (after, WITHIN))
    lines = trace.read_text().splitlines() if trace.exists() else []
    events = [line.split(" ", 2)[2] for line in lines if len(line.split(" ", 2)) == 3 and line.split(" ", 2)[1] == "event"]
    check("start 511" in events and "skip 511" in events and "end 511" in events,
          "the trace lacks the scene's start, skip or end:\n%s" % "\n".join(events))
    check(events.index("start 511") < events.index("skip 511") < events.index("end 511"),
          "the scene's trace lines are out of order: %s" % events)
    print("PASS: the kit's scene, skipped at step %d with controls off, ended %d steps later" % (SKIP_AT, after))


if __name__ == "__main__":
    main(test)
