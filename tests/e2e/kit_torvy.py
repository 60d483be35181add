#!/usr/bin/env python3
"""Builds the data kit and runs its test stage twice (kit_stage_run --draw):
with Torvy as the stage's player (--torvy), who runs, jumps and flies on a
scripted pad and lands again; and with Zibex and the computer-driven partner
(--zibex --partner), Torvy in slot 1, who must follow him. Saved frames show
Torvy's kit figure where the run says he is: his boxes are untextured and
drawn under his constant white material, so they show white. A third run
(--race) has Torvy stand while the villain's vehicle flies a course beside
him to its goal: its arrival must end the race and clear the stage.

Usage: kit_torvy.py KIT_STAGE_RUN WORK_FOLDER
"""
import os
import shutil
import subprocess

from pathlib import Path

from e2e_support import build_kit, check, line_of, main, prepare_run_folder, project, read_png

# Frames of the Torvy run: on the floor before the take-off, and in flight.
GROUND_SHOT, FLIGHT_SHOT = 80, 200
FLIGHT_MODE, FLIGHT_MOTIONS = 15, (37, 38, 40)
# A frame of the partner run, once he has caught up.
PARTNER_SHOT = 400
# A frame of the vehicle race, Torvy at his start while it flies.
RACE_SHOT = 120
WHITE = 245


def white_near(run, frame, centre, reach):
    _, _, rows = read_png(run / ("frame-%06d.png" % frame))
    cx, cy = centre
    return [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row)
            if min(p[:3]) >= WHITE and abs(x - cx) < reach and abs(y - cy) < reach]


def run_kit(program, run, args, shots):
    for old in run.glob("frame-*.png"):
        old.unlink()
    env = dict(os.environ)
    asan = env.get("ASAN_OPTIONS", "")
    env.update({"ASAN_OPTIONS": (asan + ":" if asan else "") + "detect_leaks=0", "SDL_AUDIODRIVER": "dummy",
                "ZX_HEADLESS": "1", "ZX_AUDIO": "memory", "ZX_SHOT": ",".join(str(s) for s in shots),
                "ZX_SHOT_DIR": str(run.resolve()), "XDG_RUNTIME_DIR": str(run.resolve())})
    result = subprocess.run([str(program), str(run), "--draw"] + args, env=env, capture_output=True, text=True,
                            timeout=560)
    print(result.stdout, end="")
    check(result.returncode == 0, "the run %s exited with %d:\n%s%s" % (args, result.returncode,
                                                                       result.stdout[-4000:], result.stderr[-4000:]))
    return result.stdout


def position_at(stdout, prefix, frame):
    words = line_of(stdout, "%s: frame %d " % (prefix, frame))
    at = words.index("position")
    return [float(w) for w in words[at + 1:at + 4]], int(words[words.index("mode") + 1]), words


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    run = work / "run"
    prepare_run_folder(run, kit)

    stdout = run_kit(program, run, ["--torvy"], (GROUND_SHOT, FLIGHT_SHOT))
    check("torvy: 480 passes" in stdout, "the Torvy run printed no summary")
    for frame, flying in ((GROUND_SHOT, False), (FLIGHT_SHOT, True)):
        position, mode, words = position_at(stdout, "kit zibex", frame)
        if flying:
            motion = int(words[words.index("motion") + 1])
            check(mode == FLIGHT_MODE and motion in FLIGHT_MOTIONS,
                  "frame %d caught him in mode %d motion %d, not flying" % (frame, mode, motion))
            check(position[1] > 20.0, "frame %d: he flies only %.1f above the floor" % (frame, position[1]))
        centre = project(stdout, frame, (position[0], position[1] + 4.5, position[2]))
        found = white_near(run, frame, centre, 160)
        check(len(found) >= 1500, "frame %d shows %d white pixels of his figure around %d,%d" %
              (frame, len(found), centre[0], centre[1]))

    stdout = run_kit(program, run, ["--zibex", "--partner"], (PARTNER_SHOT,))
    check("zibex: 480 passes" in stdout and "partner: " in stdout, "the partner run printed no summary")
    position, _, _ = position_at(stdout, "kit partner", PARTNER_SHOT)
    leader, _, _ = position_at(stdout, "kit zibex", PARTNER_SHOT)
    apart = ((position[0] - leader[0]) ** 2 + (position[2] - leader[2]) ** 2) ** 0.5
    check(apart < 60.0, "on frame %d the partner stands %.1f from Zibex" % (PARTNER_SHOT, apart))
    centre = project(stdout, PARTNER_SHOT, (position[0], position[1] + 4.5, position[2]))
    found = white_near(run, PARTNER_SHOT, centre, 120)
    check(len(found) >= 300, "frame %d shows %d white pixels of the partner around %d,%d" %
          (PARTNER_SHOT, len(found), centre[0], centre[1]))

    stdout = run_kit(program, run, ["--race"], (RACE_SHOT,))
    finish = next((line.split() for line in stdout.splitlines()
                   if line.startswith("kit race:") and " state 0 " not in line), None)
    check(finish is not None, "the race never finished")
    # The vehicle's win clears the stage; Torvy's finish on the kit stage
    # (no race stage) then records the race as his.
    check(finish[finish.index("state") + 1] == "1" and finish[-1] == "62",
          "the race finished with %s" % " ".join(finish))
    position, _, _ = position_at(stdout, "kit zibex", RACE_SHOT)
    centre = project(stdout, RACE_SHOT, (position[0], position[1] + 4.5, position[2]))
    found = white_near(run, RACE_SHOT, centre, 160)
    check(len(found) >= 1500, "frame %d shows %d white pixels of Torvy at his start around %d,%d" %
          (RACE_SHOT, len(found), centre[0], centre[1]))
    print("PASS: Torvy ran, flew and landed on the kit's test stage; the partner followed Zibex; "
          "both showed his figure; the vehicle race ran to its finish")


if __name__ == "__main__":
    main(test)
