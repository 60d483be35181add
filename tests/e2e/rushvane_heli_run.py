#!/usr/bin/env python3
"""Boots the program on the data kit, picks the city's act 0 from the stage
select with Zibex and rides the path helicopter:

- he runs down the street from the start (the ride path along its middle
  carries him part of the way);
- at the side street he bears right with the stick until the spline camera
  that follows the side street takes the view, then runs on along it
  (forward held) toward the yard on the roofs;
- he lets go so that he comes to a stop in the yard where the helicopter
  comes to hover; the helicopter, called by a player in the yard, catches
  him, carries him high back along the side street and drops him over it.

Passes when the trace shows, in act 0, the side street's spline camera
taking the view, the helicopter catching player 0 over the yard and then
dropping him along its path, and no act change before the drop; and saved
frames show the street's ground as he runs into the yard and, while he
hangs, the helicopter (the object pack's colours) filling most of the view.

Usage: rushvane_heli_run.py PROGRAM WORK_FOLDER
"""
import re
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, choose_stage_select_entry, fresh_kit_run, main,
                         pack_share, read_png, read_trace, run_program)

sys.path.insert(0, str(DATAKIT.parent))
import rushvane  # noqa: E402

LAND_PACKS = list(rushvane.LAND_PACKS)

ENTRY = 1 + 3 * 3  # the city's act 0 in the stage select's list
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 10
RUN_FROM = 1000
# The side street leaves the street some 28 degrees to the right: the stick
# pushed that way (x right, y forward; 32767 is centred) from just before
# the branch until the side street's camera has the view.
TURN_FROM, TURN_TO = 1350, 1400
TURN_X, TURN_Y = 48403, 3971
# Let go so that he comes to a stop under the helicopter's hover point, on
# the side street's middle where its camera leads him (he is caught about
# frame 1820 and dropped about frame 1940).
STOP = 1767
FRAMES = 2000
# Running into the yard, the street's ground fills the bottom of the view;
# hanging under the helicopter, its body and rotor fill most of it.
YARD_SHOT, RIDE_SHOT = 1790, 1880
SIDE_CAMERA_POINTS = 163
# The yard on the roofs where a player calls the helicopter (x and z).
YARD_X, YARD_Z = (3120.0, 3500.0), (1220.0, 1600.0)
CAUGHT = re.compile(r"helicopter carries player 0 at (-?\d+) (-?\d+) (-?\d+)$")
DROPPED = re.compile(r"helicopter drops player 0 at (-?\d+) (-?\d+) (-?\d+)$")
OBJECT_PACK = "OBJ_RUSHVANE"


def script_text():
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    lines += ["# down the street", "%d key Up down" % RUN_FROM,
              "# bear right into the side street",
              "%d key Up up" % TURN_FROM, "%d pad 0 axis x %d" % (TURN_FROM, TURN_X),
              "%d pad 0 axis y %d" % (TURN_FROM, TURN_Y),
              "%d pad 0 axis x 32767" % TURN_TO, "%d pad 0 axis y 32767" % TURN_TO, "%d key Up down" % TURN_TO,
              "# stop in the yard under the helicopter", "%d key Up up" % STOP]
    return "\n".join(lines) + "\n"


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    script = run / "input.txt"
    script.write_text(script_text())
    run_program(program, run, FRAMES, [YARD_SHOT, RIDE_SHOT], script)
    rows = read_trace(run)
    act0 = [frame for frame, topic, text in rows if topic == "load" and text == LAND_PACKS[0]]
    check(len(act0) == 1, "act 0's land pack was loaded at %s" % act0)
    later = [frame for frame, topic, text in rows
             if topic == "load" and text in LAND_PACKS[1:] and frame > act0[0]]
    end = min(later) if later else FRAMES + 1

    side = [frame for frame, topic, text in rows if topic == "camera" and act0[0] < frame < end and
            text.startswith("spline %d points" % SIDE_CAMERA_POINTS)]
    check(side and TURN_FROM < side[0] < STOP, "the side street's camera did not take the view: %s" % side)

    caught = [(frame, CAUGHT.match(text)) for frame, topic, text in rows if topic == "path" and CAUGHT.match(text)]
    check(len(caught) == 1 and act0[0] < caught[0][0] < end,
          "the helicopter did not catch player 0 once in act 0: %s" % [f for f, _ in caught])
    frame, m = caught[0]
    x, z = float(m.group(1)), float(m.group(3))
    check(YARD_X[0] < x < YARD_X[1] and YARD_Z[0] < z < YARD_Z[1],
          "the helicopter caught him at %.0f, %.0f, outside the yard" % (x, z))
    dropped = [(f, DROPPED.match(text)) for f, topic, text in rows if topic == "path" and DROPPED.match(text)]
    check(dropped and frame < dropped[0][0] < end, "the helicopter never dropped him in act 0: %s" % dropped)
    _, d = dropped[0]
    flown = ((float(d.group(1)) - x) ** 2 + (float(d.group(3)) - z) ** 2) ** 0.5
    check(flown > 900.0, "the helicopter carried him only %.0f before dropping him" % flown)
    check(float(d.group(2)) > float(m.group(2)) + 100.0,
          "the helicopter dropped him at height %s, not high above where it caught him (%s)"
          % (d.group(2), m.group(2)))
    check(frame < RIDE_SHOT < dropped[0][0], "frame %d is not during the ride (%d to %d)"
          % (RIDE_SHOT, frame, dropped[0][0]))

    yard = read_png(run / ("frame-%06d.png" % YARD_SHOT))[2]
    ground = pack_share(yard, range(300, 480), LAND_PACKS[0])
    check(ground > 0.3, "frame %d: %.2f of the bottom rows in the street's %s colours"
          % (YARD_SHOT, ground, LAND_PACKS[0]))
    before = pack_share(yard, range(480), OBJECT_PACK)
    check(before < 0.3, "frame %d: %.2f of the screen already in the object pack's colours" % (YARD_SHOT, before))
    ride = read_png(run / ("frame-%06d.png" % RIDE_SHOT))[2]
    heli = pack_share(ride, range(480), OBJECT_PACK)
    check(heli > 0.5, "frame %d: %.2f of the screen in the helicopter's (%s) colours" % (RIDE_SHOT, heli, OBJECT_PACK))
    print("PASS: the helicopter caught player 0 over the yard at frame %d, carried him %.0f and dropped him at "
          "frame %d; frame %d shows it" % (frame, flown, dropped[0][0], RIDE_SHOT))


if __name__ == "__main__":
    main(test)
