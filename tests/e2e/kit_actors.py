#!/usr/bin/env python3
"""Boots the kit_actors_run program (the game program with the kit's actors
scene in its event table) on the data kit: the menus' title leads to the
stage select, whose cursor goes to Vellgrove's fourth entry (26-3), and
Zibex (the first character) starts there. Once he has stood in the running
field for 120 frames the program starts the scene as a story step does; the
scene makes the hover pod, the water creature's four forms, the villain's two
pods and jets, the frog, the four robots, the pursuer and the head figure,
moves them, turns Zibex's head toward the pod and frees them all.

Passes when the trace shows the field 26-3 started from the stage select,
no slot unbound at its start, the scene's start (510) in the running field,
a load of each of its texture packs, its end and the field's music asked for
again after it; and the frames saved while the scene plays show the
stand-in colour (core-lit, unshaded) of the hover pod, the villain's pods,
their jets, the villain, the water creature's forms, its water body and its
sprayed bits, the four robots, the frog, the pursuer and the head figure;
and Zibex's head, while he looks, faces the pod more than his body does.

Usage: kit_actors.py KIT_ACTORS_RUN WORK_FOLDER
"""
from pathlib import Path

from e2e_support import (STAGE_SELECT_READY, check, colour_counts, fresh_kit_run, line_of, main, modes, pixels_near,
                          press, read_trace, run_program, stage_select_road)

CONFIRM = 850
ENTRY = 52  # 26-3: left from entry 0 to the third column (56), up four rows
FRAMES = 1300
# The scene starts some 60 frames after the field and runs some 190. The
# robots walk away from the camera and, some 120 frames in, off the far edge
# of the kit's floor by the entrance: the shots are taken before that.
SHOTS = [1000, 1020, 1040]
PACKS = ["EV_GRAXMOBLE0", "EV_MURKO0_MANJU", "EV_MURKO1", "MURKO2", "SHAPE_FROG", "EV_GRAXOL_BODY", "EV_GRAXMOBLE1",
         "EV_GRAXMOBLE2", "gxm1jet", "gxm1jetb", "EV_Q701_BODY", "EV_Q701_FUN", "EV_Q703_BODY", "EV_Q704_BODY",
         "EV_Q705_BODY", "RYN_GRAXROBO", "M_VT_P", "M_HEAD_1"]
# The stand-ins' colours (events/objects/actors/actor_stand_ins.cpp). The
# robots, Q-701 and the frog draw with their material colour replaced by
# white and keep their prelit colours; the pursuer adds 0.8 of full light to
# its dark green (0, 0x33, 0).
COLOURS = {"hover pod": (0x70, 0x70, 0xA0), "villain's pods": (0x90, 0x90, 0xB0), "jets": (0xFF, 0x80, 0x20),
           "water forms": (0x30, 0x60, 0xE0), "water body": (0x80, 0xC0, 0xFF), "head figure": (0xC0, 0xA0, 0x80),
           "villain": (0xE0, 0xC0, 0x20), "Q-703": (0x60, 0x80, 0xC0), "Q-704": (0x60, 0xC0, 0x80),
           "Q-705": (0xC0, 0x80, 0x60), "Q-701": (0x80, 0x88, 0x90), "frog": (0x40, 0xA0, 0x40),
           "pursuer": (0xCC, 0xFF, 0xCC), "sprayed bits": (0xB0, 0xF0, 0xE0)}
# A kind this small in the view shows fewer pixels than the pods and forms.
LEAST_PIXELS = {"sprayed bits": 40}
# The head turns toward the pod by at least this much (the cosine of the
# angle between its facing and the pod, over the body's).
LEAST_TURN = 0.05


def script_text():
    lines = []
    stage_select_road(lines)
    press(lines, STAGE_SELECT_READY, "Left")
    for i in range(56 - ENTRY):
        press(lines, STAGE_SELECT_READY + 4 + 4 * i, "Up")
    press(lines, CONFIRM, "X")
    return "\n".join(lines) + "\n"


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    script = work / "input.txt"
    script.write_text(script_text())
    stderr = run_program(program, run, FRAMES, SHOTS, script, timeout=560)
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryField" in entered and entered["StoryField"] > CONFIRM, "no field started after the stage select")
    field = entered["StoryField"]
    events = [(frame, text) for frame, topic, text in rows if topic == "event"]
    starts = [frame for frame, text in events if text == "start 510"]
    ends = [frame for frame, text in events if text == "end 510"]
    check(len(starts) == 1 and len(ends) == 1, "the scene's start and end: %s" % events)
    start, end = starts[0], ends[0]
    check(field < start < end, "the scene ran at %d-%d, the field started at %d" % (start, end, field))
    loads = {text for frame, topic, text in rows if topic == "load" and frame == start}
    missing = [p for p in PACKS if p not in loads]
    check(not missing, "the scene's start did not load %s" % missing)
    music = [(frame, text) for frame, topic, text in rows if topic == "music" and frame >= end]
    check(music and music[0][1].startswith("track 76 "), "no field music after the scene: %s" % music)
    for shot in SHOTS:
        check(start < shot < end, "frame %d is not in the scene" % shot)
        seen = colour_counts(run / ("frame-%06d.png" % shot))
        for kind, colour in COLOURS.items():
            least = LEAST_PIXELS.get(kind, 200)
            n = pixels_near(seen, colour)
            check(n >= least, "frame %d: %d pixels of the %s" % (shot, n, kind))
    # "kit actors: head yaw A rest, B turned, toward T"
    words = line_of(stderr, "kit actors: head yaw ")
    rest, turned, toward = int(words[4]), int(words[6]), float(words[9])
    check(turned != rest and toward >= LEAST_TURN,
          "Zibex's head did not turn toward the pod: yaw %d at rest, %d looking, %+.3f toward it" % (rest, turned, toward))
    print("PASS: scene 510 ran in field 26-3 from frame %d to %d, loaded its %d packs and gave the music back;"
          " Zibex's head turned from yaw %d to %d, %+.3f toward the pod" % (start, end, len(PACKS), rest, turned, toward))


if __name__ == "__main__":
    main(test)
