#!/usr/bin/env python3
"""Boots the kit_effects_run program (the game program with the kit's
effects scene in its event table) on the data kit: the stage select's
Vellgrove entry 26-3, Zibex standing there for 120 frames, then the scene
started as a story step starts one. The scene carries a model on a mover,
keeps a glowing point on Zibex, runs the screen effects, circles a gem ring
and scatters it, and shows the bolt, the splash and its waves, the beam
under the spotlight, the clouds, the missile and falling wreckage.

Passes when the trace shows the field started from the stage select, no
slot unbound, the scene's start (509) in the running field with a load of
each of its packs and named textures, its end, and the field's music asked
for again; and the frames saved while it plays show the flash over the
noise, the beam under the spotlight's cone beside the splash, and the ring's
gems with the wreckage and the missile, the person of the past beside the
hand, the sparks and the bar, the city's scenery and the factory, and the
frog, each in its colour.

Usage: kit_effects.py KIT_EFFECTS_RUN WORK_FOLDER
"""
from pathlib import Path

from e2e_support import (STAGE_SELECT_READY, check, colour_counts, fresh_kit_run, main, modes, pixels_near, press,
                          read_trace, run_program, stage_select_road)

CONFIRM = 850
ENTRY = 52  # 26-3, as the actors run reaches it
FRAMES = 1450
PACKS = ["CAPTUREBEAM", "EV_SPOTLIGHT", "GRAX_MISSILE", "F_GRAX_ZANGAI", "EV_SKCLOUD", "MGHAND", "LAST1A_RUSHVANE_A",
         "PVMQ701FACTORY", "FROG"]
# Frames after the scene's start: the flash over the noise, the beam under
# the spotlight beside the splash and the bolt, the ring's gems scattering in
# the wreckage under the missile; behind the player the person of the past,
# the hand, the sparks and the bar; the city's scenery and the factory about
# the world's origin; the big frog.
SHOT_OFFSETS = {"flash": 55, "beam": 150, "ring": 215, "props": 295, "world": 335, "frog": 375}
# The stand-ins' colours (events/objects/effects/effect_stand_ins.cpp).
# The bolt's strip draws unlit, white with the stand-in list; the person's
# colours are the kit library's (tools/datakit/libraries.py), the bar's the
# scene's own; sparks and glints are white.
WHITE = (255, 255, 255)
COLOURS = {
    "beam": {"beam": (0x60, 0xFF, 0x60), "spotlight's cone": (0xFF, 0xF0, 0xA0), "splash column": (0x40, 0xE0, 0xE0),
             "bolt": WHITE},
    "ring": {"ring's gems": (0xE0, 0xE0, 0xFF), "wreckage": (0x8C, 0x5A, 0x28), "missile": (0xE0, 0x30, 0x30)},
    "props": {"past person's body": (0x3C, 0x78, 0xB4), "past person's head": (0xE0, 0xB0, 0x90),
              "hand": (0xC0, 0xC0, 0xC0), "bar": (0x20, 0x40, 0xC0), "sparks": WHITE},
    "world": {"factory": (0x80, 0x60, 0x40), "city's scenery": (0x50, 0x50, 0x60)},
    "frog": {"frog": (0x30, 0xC0, 0x30)},
}


def script_text():
    lines = []
    stage_select_road(lines)
    press(lines, STAGE_SELECT_READY, "Left")
    for i in range(56 - ENTRY):
        press(lines, STAGE_SELECT_READY + 4 + 4 * i, "Up")
    press(lines, CONFIRM, "X")
    return "\n".join(lines) + "\n"


def fresh_run(program, work, shots):
    """A run of the program on a fresh kit in `work`; its run folder."""
    _, run = fresh_kit_run(work)
    script = run / "input.txt"
    script.write_text(script_text())
    run_program(program, run, FRAMES, shots, script, timeout=560, graphics=None if shots else "recording")
    return run


def scene_start(program, work):
    """A first run that draws nothing finds the frame the scene starts at."""
    rows = read_trace(fresh_run(program, work, []))
    starts = [frame for frame, topic, text in rows if topic == "event" and text == "start 509"]
    check(len(starts) == 1, "the probe run did not start the scene once: %s" % starts)
    return starts[0]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    start = scene_start(program, work / "probe")
    shots = {name: start + offset for name, offset in SHOT_OFFSETS.items()}
    run = fresh_run(program, work / "shots", sorted(shots.values()))
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryField" in entered and entered["StoryField"] > CONFIRM, "no field started after the stage select")
    events = [(frame, text) for frame, topic, text in rows if topic == "event"]
    check([f for f, t in events if t == "start 509"] == [start], "the scene's start moved: %s" % events)
    ends = [frame for frame, text in events if text == "end 509"]
    check(len(ends) == 1 and entered["StoryField"] < start < ends[0], "the scene's start and end: %s" % events)
    loads = {text for frame, topic, text in rows if topic == "load" and frame == start}
    missing = [p for p in PACKS if p not in loads]
    check(not missing, "the scene's start did not load %s" % missing)
    music = [(frame, text) for frame, topic, text in rows if topic == "music" and frame >= ends[0]]
    check(music and music[0][1].startswith("track 76 "), "no field music after the scene: %s" % music)
    seen = {name: colour_counts(run / ("frame-%06d.png" % frame)) for name, frame in shots.items()}
    # The flash fades out over the noise's black screen: most of the picture
    # one grey, neither black nor white, and the noise's white dots on it.
    flash = seen["flash"]
    grey, n = max(flash.items(), key=lambda kv: kv[1])
    check(grey[0] == grey[1] == grey[2] and 20 <= grey[0] <= 235 and n >= 640 * 480 // 3,
          "frame %d: the fading flash is not over the screen (%s x %d)" % (shots["flash"], grey, n))
    check(flash.get(WHITE, 0) >= 300, "frame %d: %d white noise dots" % (shots["flash"], flash.get(WHITE, 0)))
    for shot, colours in COLOURS.items():
        for kind, colour in colours.items():
            n = pixels_near(seen[shot], colour)
            check(n >= 30, "frame %d: %d pixels of the %s" % (shots[shot], n, kind))
    print("PASS: scene 509 ran in field 26-3 from frame %d to %d, loaded its lists and drew its effects"
          % (start, ends[0]))


if __name__ == "__main__":
    main(test)
