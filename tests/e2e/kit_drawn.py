#!/usr/bin/env python3
"""Every kind a built level and act can place draws in play (kit_drawn_run):
each built level is played in a run folder of its own, three at a time,
whose SYSTEM holds the data kit without its set files, which the run writes
itself, one kind at a time; the kit's own set files lie beside it as
kit-set*.bin, for the parameters each kind is placed with. Passes when no
run reports a fault; prints each run's lines.

Usage: kit_drawn.py KIT_DRAWN_RUN WORK_FOLDER [LEVEL [ACT [KIND]]]
       kit_drawn.py KIT_DRAWN_RUN WORK_FOLDER --shard I/N

With --shard, the run plays its share I (from 0) of the built acts
`kit_drawn_run --acts` lists, one at a time: N such runs, side by side, play
every act of every level. Acts, not levels, are dealt out (a hub field took
minutes, and dealt whole it kept one run going several times as long as the
others), each to the share with the fewest rows to place so far, the acts
with the most rows first.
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


def listing(program, what):
    """The lines `kit_drawn_run --levels` or `--acts` prints."""
    listed = subprocess.run([str(program), what], capture_output=True, text=True, timeout=120)
    check(listed.returncode == 0, "the run could not list what it plays: " + listed.stderr[-2000:])
    lines = listed.stdout.splitlines()
    check(lines, "no level is built")
    return lines


def deal_acts(lines, shards):
    """The "LEVEL ACT ROWS" lines dealt into `shards` shares of about as many
    rows each (every act also costs a stage start: one row more); each share
    a list of [LEVEL, ACT] in the listing's order."""
    acts = [line.split() for line in lines]
    weight = [int(rows) + 1 for _, _, rows in acts]
    shares = [[] for _ in range(shards)]
    load = [0] * shards
    for i in sorted(range(len(acts)), key=lambda i: (-weight[i], i)):
        lightest = min(range(shards), key=lambda s: (load[s], s))
        shares[lightest].append(i)
        load[lightest] += weight[i]
    return [[acts[i][:2] for i in sorted(share)] for share in shares]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    at_once = RUNS_AT_ONCE
    if len(args) > 2 and args[2] == "--shard":
        which = args[3]
        shard, shards = (int(n) for n in which.split("/"))
        check(0 <= shard < shards, "no shard %s" % which)
        units, at_once, args = deal_acts(listing(program, "--acts"), shards)[shard], 1, args[:2]
        check(units, "shard %s has no act: fewer built acts than shards" % which)
    elif len(args) > 2:
        units = [args[2:]]
    else:
        units = [[level] for level in listing(program, "--levels")]

    def play(unit):
        run = drawn_run_folder(work / ("level-" + "-".join(unit)), kit)
        return subprocess.run([str(program), str(run)] + unit, env=kit_run_environment(run),
                              capture_output=True, text=True, timeout=2400)

    with ThreadPoolExecutor(at_once) as pool:
        results = list(pool.map(play, units))
    failed = []
    for unit, result in zip(units, results):
        print(result.stdout)
        if result.returncode != 0:
            failed.append("-".join(unit))
            print(result.stderr[-4000:])
    check(not failed, "levels (-acts) %s have kinds that drew nothing (the FAULT lines above)" % " ".join(failed))
    print("PASS: every placed kind of every built act drew in play, or is listed with its reason")


if __name__ == "__main__":
    main(test)
