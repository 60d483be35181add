#!/usr/bin/env python3
"""Every kind a built level and act can place draws in play (kit_drawn_run):
each built level is played in a run folder of its own, three at a time,
whose SYSTEM holds the data kit without its set files, which the run writes
itself, one kind at a time; the kit's own set files lie beside it as
kit-set*.bin, for the parameters each kind is placed with. Passes when no
run reports a fault; prints each run's lines.

Usage: kit_drawn.py KIT_DRAWN_RUN WORK_FOLDER [LEVEL [ACT [KIND]]]
       kit_drawn.py KIT_DRAWN_RUN WORK_FOLDER --shard I/N

With --shard, the run plays the built levels I, I+N, I+2N ... of the list
(I from 0), one at a time: N such runs, side by side, play every level.
"""
import shutil
import subprocess
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from e2e_support import build_kit, check, kit_run_environment, main, prepare_run_folder

RUNS_AT_ONCE = 3


def drawn_run_folder(work, kit):
    """work/run, whose SYSTEM links every file of the kit but its set files."""
    shutil.rmtree(work, ignore_errors=True)
    run = work / "run"
    system = run / "SYSTEM"
    system.mkdir(parents=True)
    for entry in sorted(kit.resolve().iterdir()):
        if entry.name.lower().startswith("set"):
            (run / ("kit-" + entry.name.lower())).symlink_to(entry)
        else:
            (system / entry.name).symlink_to(entry, target_is_directory=entry.is_dir())
    prepare_run_folder(run, kit)
    return run


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    listed = subprocess.run([str(program), "--levels"], capture_output=True, text=True, timeout=120)
    check(listed.returncode == 0, "the run could not list the built levels: " + listed.stderr[-2000:])
    levels = listed.stdout.split()
    check(levels, "no level is built")
    at_once = RUNS_AT_ONCE
    if len(args) > 2 and args[2] == "--shard":
        which = args[3]
        shard, shards = (int(n) for n in which.split("/"))
        check(0 <= shard < shards, "no shard %s" % which)
        levels, at_once, args = levels[shard::shards], 1, args[:2]
        check(levels, "shard %s has no level: fewer built levels than shards" % which)
    elif len(args) > 2:
        levels = [args[2]]

    def play(level):
        run = drawn_run_folder(work / ("level-" + level), kit)
        return subprocess.run([str(program), str(run), level] + args[3:], env=kit_run_environment(run),
                              capture_output=True, text=True, timeout=2400)

    with ThreadPoolExecutor(at_once) as pool:
        results = list(pool.map(play, levels))
    failed = []
    for level, result in zip(levels, results):
        print(result.stdout)
        if result.returncode != 0:
            failed.append(level)
            print(result.stderr[-4000:])
    check(not failed, "levels %s have kinds that drew nothing (the FAULT lines above)" % " ".join(failed))
    print("PASS: every placed kind of every built act drew in play, or is listed with its reason")


if __name__ == "__main__":
    main(test)
