#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the city's act 0 (Down ten times: the hammer game and the
three acts of the three stages before it lie above it, X) with Zibex and
plays the city through to its clear:

- act 0: he stands at the start while the camera settles, then goes
  forward down the street, where a spline camera takes the view and he
  rides the ride path along its middle, until he passes the act-0 exit
  point, which takes him to act 1;
- act 1: on the tower's ledge the descent takes the controls at once and
  walks him off the edge; he falls to the landing floor (nothing held),
  then walks forward (the stick pushed part way) over the act's end line
  and lets go as act 2 begins;
- act 2: he comes down on the goal capsule under the act's start, which
  clears the stage, and the result screen follows.

Passes when the trace shows the one stage mode from the choice to the result
screen, act 0's run riding its first ride path and a spline camera taking
the view, each act's land pack loaded once and in order, act 0's music (48),
the descent's (49) and act 2's (50) each after its act began, the result
screen's packs after act 2 began, and a spawn of every kind of the city's
object list that the program builds; and saved frames show the missile's
glow beside act 0's start bright in one and dark in another, the street
under the spline camera's view, each act's
ground in its land pack's colours, and the result screen.

Usage: rushvane_acts_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, choose_stage_select_entry, first_frame, fresh_kit_run,
                          main, modes, pack_share, read_png, read_trace, run_program)

sys.path.insert(0, str(DATAKIT.parent))
import rushvane  # noqa: E402

ENTRY = 1 + 3 * 3  # the city's act 0 in the stage select's list
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 10
# Forward down act 0's street from the stage's start (about frame 870) past
# the exit point (act 1 begins about 600 frames later); let go in act 1,
# where the controls are taken at once.
ACT0_RUN = (1000, 1500)
# Landed on act 1's floor (about frame 3715), the stick part way forward (a
# walk) over the end line; centred one frame after act 2 begins (about frame
# 3825), so that he slides only a little from the act's start.
WALK_FROM, WALK_TO, WALK_AXIS = 3730, 3826, 16000
FRAMES = 4100
ACT0_SHOT, ACT1_SHOT, ACT2_SHOT, RESULT_SHOT = 1300, 3800, 3880, 4000
# Running the street from the start, he rides the ride path along its middle
# (RIDE_POINTS points) and a spline camera that follows the street takes the
# view some 90 frames into the run; CAMERA_SHOT is saved while it has it.
RIDE_POINTS = 41
CAMERA_SHOT = 1150
# While he stands at act 0's start the camera has settled, and the kit's
# missile beside the road shows one of its glows at the top right of the
# screen: at its brightest in GLOW_BRIGHT, dark half a glow period later.
GLOW_BRIGHT, GLOW_DARK = 950, 982
GLOW_PLACE = (range(455, 625), range(0, 70))
SHOTS = [GLOW_BRIGHT, GLOW_DARK, CAMERA_SHOT, ACT0_SHOT, ACT1_SHOT, ACT2_SHOT, RESULT_SHOT]
# Act 0's run, the descent's fall of some 18900 and act 2: some 3200 frames
# of play, longer than the default allows on a loaded machine.
RUN_TIMEOUT = 480
ACT_MUSIC = (48, 49, 50)
LAND_PACKS = list(rushvane.LAND_PACKS)
RESULT_PACKS = ["SCORE_ACT", "SCORE_BACK"]


def script_text():
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    lines += ["# act 0: forward down the street",
              "%d key Up down" % ACT0_RUN[0], "%d key Up up" % ACT0_RUN[1],
              "# act 1: a walk over the end line once landed",
              "%d pad 0 axis y %d" % (WALK_FROM, WALK_AXIS), "%d pad 0 axis y 32767" % WALK_TO]
    return "\n".join(lines) + "\n"


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    script = run / "input.txt"
    script.write_text(script_text())
    run_program(program, run, FRAMES, SHOTS, script, timeout=RUN_TIMEOUT)
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > CONFIRM,
          "no stage started after the choice: %s" % modes(rows))
    stage = entered["StoryStage"]

    # Each act: its land pack once, in order, then its music.
    starts = []
    for act, land in enumerate(LAND_PACKS):
        loaded = [frame for frame, topic, text in rows if topic == "load" and text == land and frame >= stage]
        check(len(loaded) == 1, "act %d's land pack %s was loaded at %s" % (act, land, loaded))
        starts.append(loaded[0])
        music = first_frame(rows, "music", "track %d " % ACT_MUSIC[act], starts[-1])
        check(music is not None, "act %d's music %d did not start after frame %d" % (act, ACT_MUSIC[act], starts[-1]))
    check(starts[0] < ACT0_RUN[0] < starts[1] < WALK_FROM < starts[2],
          "the acts began at %s, not act 0 before the run, act 1 after it and act 2 after the walk began" % starts)
    check(first_frame(rows, "music", "track %d " % ACT_MUSIC[1], starts[0]) > starts[1],
          "the descent's music played before act 1")

    # The clear: the result screen's packs after act 2 began, in the same stage mode.
    cleared = [first_frame(rows, "load", pack, starts[2]) for pack in RESULT_PACKS]
    check(all(c is not None and c < RESULT_SHOT for c in cleared),
          "the result screen's packs %s were not loaded after act 2 began (frame %d): %s"
          % (RESULT_PACKS, starts[2], cleared))
    check([name for frame, name in modes(rows) if stage < frame <= max(cleared)] == [],
          "the game mode changed before the result screen: %s" % modes(rows))

    # Act 0's street: the run from the start rides the ride path along its
    # middle, and a spline camera that follows the street takes the view.
    act0 = [(frame, topic, text) for frame, topic, text in rows if starts[0] <= frame < starts[1]]
    rides = [(frame, text) for frame, topic, text in act0 if topic == "path" and text.startswith("ride ")]
    cameras = [(frame, text) for frame, topic, text in act0 if topic == "camera" and text.startswith("spline ")]
    check(rides and rides[0][1].startswith("ride %d points from " % RIDE_POINTS) and rides[0][1].endswith(" slot 0"),
          "act 0's run rode no path of %d points: %s" % (RIDE_POINTS, rides))
    check(cameras and ACT0_RUN[0] < cameras[0][0] < CAMERA_SHOT,
          "no spline camera took the view in act 0's run before frame %d: %s" % (CAMERA_SHOT, cameras))

    # Every kind of the city's list that the program builds spawned.
    spawned = {text for frame, topic, text in rows if topic == "spawn" and frame >= stage}
    built = [name.rstrip() for name in rushvane.KINDS if name not in rushvane.UNBUILT]
    missing = [name for name in built if name not in spawned]
    check(not missing, "%d of the city's %d built kinds never spawned: %s" % (len(missing), len(built), missing))

    pictures = {shot: read_png(run / ("frame-%06d.png" % shot))[2] for shot in SHOTS}
    # The missile's glow flickers: at its place, with the camera still, the
    # bright frame adds light to nearly every pixel and the dark one to none.
    columns, lines = GLOW_PLACE
    bright, dark = pictures[GLOW_BRIGHT], pictures[GLOW_DARK]
    place = [(x, y) for y in lines for x in columns]
    lit = sum(1 for x, y in place if sum(bright[y][x]) > sum(dark[y][x]) + 30) / len(place)
    unlit = sum(1 for x, y in place if sum(dark[y][x]) > sum(bright[y][x]) + 30) / len(place)
    check(lit > 0.8 and unlit == 0,
          "the missile's glow at its place: %.2f of the pixels brighter in frame %d than in frame %d, %.2f darker"
          % (lit, GLOW_BRIGHT, GLOW_DARK, unlit))
    ground = range(300, 480)
    for act, shot in enumerate((ACT0_SHOT, ACT1_SHOT, ACT2_SHOT)):
        own = pack_share(pictures[shot], ground, LAND_PACKS[act])
        check(own > 0.5, "frame %d (act %d): %.2f of the bottom rows in %s's colours"
              % (shot, act, own, LAND_PACKS[act]))
    street = pack_share(pictures[CAMERA_SHOT], ground, LAND_PACKS[0])
    check(street > 0.5, "frame %d (the spline camera): %.2f of the bottom rows in the street's %s colours"
          % (CAMERA_SHOT, street, LAND_PACKS[0]))
    other = pack_share(pictures[ACT2_SHOT], ground, LAND_PACKS[0])
    check(other < 0.2, "frame %d (act 2): %.2f of the bottom rows in act 0's %s colours"
          % (ACT2_SHOT, other, LAND_PACKS[0]))
    board = pack_share(pictures[RESULT_SHOT], range(480), "SCORE_BACK")
    check(board > 0.5, "frame %d: %.2f of the screen in the result board's colours" % (RESULT_SHOT, board))
    print("PASS: the city played through: act 0 from frame %d (a spline camera at %d, the ride at %d), act 1 at %d, "
          "act 2 at %d, the result screen at %d; all %d built kinds spawned"
          % (starts[0], cameras[0][0], rides[0][0], starts[1], starts[2], min(cleared), len(built)))


if __name__ == "__main__":
    main(test)
