#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the Stingrax fight (Down 43 times), turns the character to
Torvy (Z once) and plays it (X). The machine opens the fight (its name, the
orbit, the gauge), swings to its first lane, fires its bursts of missiles,
swings again and dives at Torvy, who runs to and fro through the kit's rings
at the start; it crashes into the floor beside him.

Passes when the trace shows the fight's stage (20-0) starting first after
the choice with the machine's eight packs, the floor's and the gauge's
loaded and nothing unbound, the fight's music (track 8), the machine's
trace lines going from the opening (0) to the fight (1) at three points, two
lane choices and then the crash; and frames show the machine hovering in
its pack's colours with the gauge at the top right in its own, the floor,
and the crash with the machine down on the floor. The frames are saved
beside the trace for a reader to look at.

Usage: stingrax_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, check_stage_started, choose_stage_select_entry,
                          first_frame, fresh_kit_run, main, pack_share, play_script, press, read_png)

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko  # noqa: E402
import bossstingrax  # noqa: E402

ENTRY = 43  # the Stingrax fight in the stage select's list
TORVY_PRESSES = 1
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 40
OWN_PACK, LAND_PACK, GAUGE_PACK = "STINGRAX", "LM_STINGRAX", bossmurko.GAUGE_PACK[0]
FIGHT_MUSIC = 8
FRAMES = 1620
RUN_TIMEOUT = 600
MACHINE_PIXELS = 300
OPENING, FIGHT = 0, 1
# To and fro through the rings across the start, before the first burst.
RUNS = [("Left", 1160, 1190), ("Right", 1192, 1250), ("Left", 1252, 1282)]


def script_text():
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    for i in range(TORVY_PRESSES):
        press(lines, STAGE_SELECT_READY + 4 * ENTRY + 10 + 4 * i, "Z")
    for key, down, up in RUNS:
        lines += ["%d key %s down" % (down, key), "%d key %s up" % (up, key)]
    return "\n".join(lines) + "\n"


def machine_lines(rows, name="Stingrax"):
    """(frame, state, points) of the machine's trace lines of this name."""
    out = []
    for frame, topic, text in rows:
        if topic == "boss" and text.startswith(name + " state "):
            words = text[len(name):].split()
            out.append((frame, int(words[1]), float(words[3])))
    return out


def play(program, run, frames, shots=()):
    return play_script(program, run, script_text(), frames, shots, RUN_TIMEOUT)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    rows = play(program, run, FRAMES)
    stage = check_stage_started(rows, CONFIRM, "20-0", tuple(bossstingrax.PACKS) + (GAUGE_PACK,), ["RING"])
    unbound = [text for frame, topic, text in rows if topic == "unbound" and frame >= stage - 10]
    check(unbound == [""], "names left unbound: %s" % unbound)
    check(first_frame(rows, "music", "track %d " % FIGHT_MUSIC, stage - 10) is not None,
          "the fight's music %d was not asked for" % FIGHT_MUSIC)
    states = machine_lines(rows)
    check([s for _, s, _ in states][:2] == [OPENING, FIGHT] and states[0][2] == 3.0,
          "the machine did not open the fight at three points: %s" % states)
    opened = states[1][0]
    lanes = [frame for frame, _, _ in machine_lines(rows, "Stingrax lane") if frame >= opened]
    crashes = [frame for frame, _, _ in machine_lines(rows, "Stingrax crash") if frame >= opened]
    check(len(lanes) >= 2, "the machine did not swing to its lanes: %s" % lanes)
    check(crashes and crashes[0] > lanes[1], "the machine did not dive and crash after its second lane: %s %s"
          % (lanes, crashes))

    hover_shot, crash_shot = lanes[1] - 30, crashes[0] + 2
    play(program, run, crash_shot + 1, shots=(hover_shot, crash_shot))
    picture = read_png(run / ("frame-%06d.png" % hover_shot))[2]
    gauge_share = pack_share(picture, range(16, 80), GAUGE_PACK, range(480, 600))
    machine_pixels = round(pack_share(picture, range(len(picture)), OWN_PACK) * len(picture) * len(picture[0]))
    floor_share = pack_share(picture, range(len(picture) // 2, len(picture)), LAND_PACK)
    check(gauge_share > 0.1, "frame %d: the life gauge is not shown (%.2f)" % (hover_shot, gauge_share))
    check(machine_pixels >= MACHINE_PIXELS, "frame %d: the machine is not shown in the colours of %s (%d pixels)"
          % (hover_shot, OWN_PACK, machine_pixels))
    check(floor_share > 0.1, "frame %d: the floor is not shown (%.2f)" % (hover_shot, floor_share))
    crash = read_png(run / ("frame-%06d.png" % crash_shot))[2]
    crash_pixels = round(pack_share(crash, range(len(crash)), OWN_PACK) * len(crash) * len(crash[0]))
    check(crash_pixels >= 4 * MACHINE_PIXELS, "frame %d: the crashed machine is not shown close (%d pixels)"
          % (crash_shot, crash_pixels))
    print("PASS: the Stingrax fight starts with its packs and track %d; the machine opens at %d, swings to its "
          "lanes at %s and crashes at %d; the gauge (%.2f), the machine (%d pixels), the floor (%.2f) and the "
          "crash (%d pixels) show" % (FIGHT_MUSIC, opened, lanes[:2], crashes[0], gauge_share, machine_pixels,
                                      floor_share, crash_pixels))


if __name__ == "__main__":
    main(test)
