#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select, picks the
storage plant's act 0 with Gub and runs him from the elevator cabin down the
road (Up), with a short turn right onto the way to the tank hall, over the
collision switch 20 that his act's set file lays across that way near its
end. The stage's level task plays his scene of the frog rising (event 217)
on it, once.

Passes when the trace shows the act started with Gub's set file (the
switch, the drain switch and the frog placed in it spawned), the switch
turned on before any start of the scene and the scene starting within a
frame or two of it, its music 79 and voices 1344 and 1345, the scene's end
with the controls back, and Gub standing after it where the scene set him
down (717.1, 2.0, -648.0), on the dip of the rim's crossing under the upper
tank, not fallen into the basin.

With "drain", he then walks up and left from there onto the drain switch
(switch 0) a few steps west on the crossing: the run passes when he stands
on its plate, 1 over the floor, the switch sound plays, the drain's sound
follows, and the tanks go to state 1 (the side tank draining) and, once the
lower tank has risen to its mark, 2.

The scene harness plays the same keys (scene_list.BY_PLAY) for its skips and
pictures.

Usage: steamvault_gub_run.py PROGRAM WORK_FOLDER [drain]
"""
import math
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, check_stage_started, first_frame, fresh_kit_run, main,
                          play_script, segments_script)

sys.path.insert(0, str(DATAKIT.parent))
import steamvault  # noqa: E402
from steamvault_run import walks  # noqa: E402

ENTRY = 33         # the stage select's act 0 of the plant
GUB_PRESSES = 3    # Z presses on the stage select's character ring
# Up from the cabin's start; about frame 1290, at the road's end, a turn
# right onto the way to the tank hall, down which he meets switch 20 (about
# frame 1518).
SEGMENTS = [("Up", 1120, 560), ("Right", 1290, 26)]
SCENE, MUSIC, VOICES = 217, 79, (1344, 1345)
END_PLACE = (717.1, 2.0, -648.0)
FRAMES = 2100
# After the scene, Up and Left together from the crossing's dip onto the
# drain switch's plate; the side tank then drains for 67 + 434 frames.
TO_DRAIN = [("Up", 1940, 20), ("Left", 1940, 20)]
SWITCH_SOUND, DRAIN_SOUND = 13, 315
PLATE_HEIGHT = 3.0  # the crossing's floor 2, stepped up 1 onto the plate
DRAIN_FRAMES = 2560
# From the press to the lower tank's mark: the side tank's 67 passes down
# to 65, its pour's 10 passes to full width before the lower tank rises, and
# 434 passes of 0.16130769 from -80 to -10.1; play runs 60.5 passes a second
# at 30 frames a second.
DRAIN_PASSES = 67 + 10 + 434
PASSES_A_FRAME = 60.5 / 30
RUN_TIMEOUT = 480


def script_text(drain=False):
    return segments_script(ENTRY, GUB_PRESSES, SEGMENTS + (TO_DRAIN if drain else []))


def check_drain(rows, end):
    """After the scene's end, Gub on the drain switch's plate, the switch's
    and the drain's sounds, and the tank states 1 then 2."""
    pressed = first_frame(rows, "sound", "start %d " % SWITCH_SOUND, end)
    check(pressed is not None, "no switch sound after the scene: Gub never pressed the drain switch")
    sounds = [int(text.split()[1]) for f, topic, text in rows if topic == "sound" and f >= end]
    check(DRAIN_SOUND in sounds[sounds.index(SWITCH_SOUND):], "no drain sound after the switch: %s" % sounds)
    states = [(f, text) for f, topic, text in rows if topic == "stage" and text.startswith("steamvault tank state ")]
    check([t for _, t in states] == ["steamvault tank state 1", "steamvault tank state 2"] and states[0][0] == pressed,
          "the tanks went %s, not to state 1 on the switch (frame %d) and then 2" % (states, pressed))
    frames = DRAIN_PASSES / PASSES_A_FRAME
    check(abs(states[1][0] - pressed - frames) <= 3,
          "state 2 came %d frames after the press, not about %.0f (%d passes)" % (states[1][0] - pressed, frames,
                                                                                 DRAIN_PASSES))
    place = walks(rows, pressed + 1, DRAIN_FRAMES)[0][1]
    switch = steamvault.DRAIN_SWITCH_PLACE
    check(math.hypot(place[0] - switch[0], place[2] - switch[2]) < 6.0 and abs(place[1] - PLATE_HEIGHT) < 0.05,
          "Gub at %s after pressing, not on the plate of the switch at %s" % (place, switch))
    print("PASS: Gub presses the drain switch on the rim's crossing and the side tank drains into the lower one")


def test(args):
    program, work = Path(args[0]), Path(args[1])
    drain = args[2:] == ["drain"]
    _, run = fresh_kit_run(work)
    rows = play_script(program, run, script_text(drain), DRAIN_FRAMES if drain else FRAMES, timeout=RUN_TIMEOUT)
    kinds = ["O ELEVATOR", "O SWITCH", "S KAERU", "C SWITCH"]
    start = check_stage_started(rows, STAGE_SELECT_READY, "12-0", [list(steamvault.LAND_PACKS)[0]], kinds)
    switch = first_frame(rows, "stage", "steamvault switch %d on" % steamvault.FROG_SCENE_SWITCH, start)
    scenes = [f for f, topic, text in rows if topic == "event" and text == "start %d" % SCENE]
    check(switch is not None, "switch %d was never turned on" % steamvault.FROG_SCENE_SWITCH)
    check(len(scenes) == 1 and switch <= scenes[0] <= switch + 2,
          "the scene %d started at %s, not once on switch %d (frame %d)" % (SCENE, scenes, steamvault.FROG_SCENE_SWITCH,
                                                                          switch))
    end = first_frame(rows, "event", "end %d" % SCENE, scenes[0])
    check(end is not None, "the scene never ended")
    scene = [(topic, text) for f, topic, text in rows if scenes[0] <= f <= end]
    music = [int(x.split()[1]) for topic, x in scene if topic == "music" and x.startswith("track ")]
    check(music[:1] == [MUSIC], "the scene asked for music %s, not %d" % (music, MUSIC))
    voices = [int(x.split()[0]) for topic, x in scene if topic == "voice"]
    check(tuple(voices) == VOICES, "the scene's voices were %s, not %s" % (voices, VOICES))
    left = [x.split() for f, topic, x in rows if topic == "event" and x.startswith("left %d " % SCENE)]
    check(len(left) == 1 and dict(zip(left[0][2::2], left[0][3::2])).get("control") == "1",
          "the controls were not given back after the scene: %s" % left)
    if drain:
        return check_drain(rows, end)
    after = walks(rows, end + 1, FRAMES)
    check(after, "no place traced after the scene")
    for frame, place in after:
        check(all(abs(a - b) < 0.05 for a, b in zip(place, END_PLACE)),
              "frame %d: Gub at %s after the scene, not on the crossing's dip at %s" % (frame, place, END_PLACE))
    print("PASS: switch 20 on Gub's way in the plant's act 0 plays his scene of the frog rising once")


if __name__ == "__main__":
    main(test)
