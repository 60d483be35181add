#!/usr/bin/env python3
"""Builds the data kit and plays its mission on the test stage in mission
mode with a scripted stand-in (kit_mission_run); passes when every mission
object is placed where the kit's mission files put it, the start card starts
the mission (running and revealed), the switch starts the time limit, the
three coins count 1, 2, 3 and reach the goal, the goal freezes the limit, and
the clear marks the mission cleared in the save. The run draws: the saved
frames of the start banner and of the clear banner must show the banner's
pictures, and the clear's word pieces must differ from the start's.

Usage: kit_mission.py KIT_MISSION_RUN WORK_FOLDER
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from e2e_support import DATAKIT, build_kit, check, main, near, prepare_run_folder, read_png

sys.path.insert(0, str(DATAKIT.parent))
import missions  # noqa: E402
import textures  # noqa: E402

RUNNING, REVEALED, CLEARED = 0x01, 0x40, 0x80
TIMER_COUNTING, TIMER_FROZEN = 2, 3


def rgb(c565):
    r, g, b = c565 >> 11, (c565 >> 5) & 0x3F, c565 & 0x1F
    return (r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2)


def check_banner_frames(run, out):
    """The banner stands still with its word slid out: MISSION 124 x 48 left
    of its anchor and 64 left of the centre (x 132-388, y 192-320), the word's
    two pieces right of x 296 + 64, 64 high from y 212."""
    frames = {}
    for what in ("start banner", "clear banner"):
        m = re.search(r"pass \d+: saved frame (\d+) \(%s\)" % what, out)
        check(m, "the %s's frame was not saved" % what)
        path = run / ("frame-%06d.png" % int(m.group(1)))
        check(path.exists(), "%s is missing" % path)
        width, height, rows = read_png(path)
        check((width, height) == (640, 480), "%s is %d x %d" % (path, width, height))
        frames[what] = rows
        light, dark = (rgb(c) for c in textures.colours_of("mis_p"))
        # The MISSION piece: its frame on the left edge, its inside dark;
        # nothing of the banner at the screen's corners.
        check(near(rows[250][134], light, 12), "%s: no banner frame at (134, 250): %s" % (what, rows[250][134]))
        check(near(rows[300][160], dark, 12), "%s: no banner inside at (160, 300): %s" % (what, rows[300][160]))
        check(not near(rows[10][10], light, 40) and not near(rows[470][630], light, 40),
              "%s: the banner's colour fills the screen" % what)
        # The word's pieces are there.
        word = [rows[y][x] for y in range(214, 274) for x in range(368, 552)]
        check(sum(near(p, light, 12) for p in word) > 800, "%s: the word's pieces are not drawn" % what)
    start = [frames["start banner"][y][x] for y in range(214, 274) for x in range(368, 552)]
    clear = [frames["clear banner"][y][x] for y in range(214, 274) for x in range(368, 552)]
    check(sum(a != b for a, b in zip(start, clear)) > 100, "the clear banner shows the start's word")


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit"
    build_kit(kit)
    run = work / "run"
    prepare_run_folder(run, kit)
    env = dict(os.environ)
    asan = env.get("ASAN_OPTIONS", "")
    env.update({"ASAN_OPTIONS": (asan + ":" if asan else "") + "detect_leaks=0", "SDL_AUDIODRIVER": "dummy",
                "ZX_HEADLESS": "1", "ZX_AUDIO": "memory", "ZX_SHOT_DIR": str(run.resolve()),
                "XDG_RUNTIME_DIR": str(run.resolve())})
    result = subprocess.run([str(program), str(run), "--draw"], env=env, capture_output=True, text=True, timeout=240)
    print(result.stdout, end="")
    check(result.returncode == 0, "the run exited with %d:\n%s%s" % (result.returncode, result.stdout[-4000:],
                                                                    result.stderr[-4000:]))
    out = result.stdout
    check("mission run: %d mission placements" % len(missions.PLACEMENTS) in out, "the kit's placements did not load")

    placed = {int(m.group(1)): (int(m.group(2)), float(m.group(3)), float(m.group(4)), float(m.group(5)))
              for m in re.finditer(r"placed record (\d+) kind (\d+) at (\S+) (\S+) (\S+)", out)}
    for i, (kind, x, y, z, _state, _args) in enumerate(missions.PLACEMENTS):
        check(i in placed, "record %d (kind %d) was never placed" % (i, kind))
        got = placed[i]
        check(got[0] == kind, "record %d placed kind %d, the kit says %d" % (i, got[0], kind))
        if kind != missions.COIN:  # a taken coin rides over the player
            check(abs(got[1] - x) < 0.05 and abs(got[2] - y) < 0.05 and abs(got[3] - z) < 0.05,
                  "record %d placed at %s, the kit says %s" % (i, got[1:], (x, y, z)))

    def passes(pattern):
        return [int(m.group(1)) for m in re.finditer(r"pass (\d+): " + pattern, out, re.M)]

    started = passes("mission flag 0x%02x" % (RUNNING | REVEALED))
    counting = passes("timer state %d" % TIMER_COUNTING)
    counts = [passes("count %d$" % n) for n in (1, 2, 3)]
    frozen = passes("timer state %d" % TIMER_FROZEN)
    cleared = passes("mission flag 0x%02x" % (CLEARED | REVEALED))
    check(started, "the start card did not start the mission")
    check(counting and counting[0] > started[0], "the time limit did not start after the briefing")
    for n, c in enumerate(counts, 1):
        check(c, "the count never reached %d" % n)
    check(counts[0][0] < counts[1][0] < counts[2][0], "the coins did not count in turn")
    check(frozen and frozen[0] >= counts[2][0], "the goal did not freeze the time limit")
    check(cleared and cleared[0] > frozen[0], "the mission was not cleared")
    check("save: mission flag 0x%02x" % (CLEARED | REVEALED) in out, "the save lacks the cleared mission")
    check("mission run: ok" in out, "the run reported faults")
    check_banner_frames(run, out)
    print("PASS: the kit's mission was started, timed, its coins collected, its goal reached and cleared into the save")


if __name__ == "__main__":
    main(test)
