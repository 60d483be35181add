#!/usr/bin/env python3
"""Boots the program on the data kit and plays the jungle ruin through.

The stage select's act 0 of the ruin (entry 19) with Zibex: forward along
act 0's road past the water snake, the blue switches, the side door and the
three-switch door to the spot that leads on to act 1; forward along act 1's
road past the light puzzle's mirrors, torch, pillar and light cone to its
exit spot; forward along act 2's floor to the clear marker and the result
screen, all in one stage mode.

A third, shorter run meets the giant snake: act 0's exit spot lies on the
road 914 from the snake's pool, beyond the distance (800) at which the snake
swims, so the walk steps aside before the spot (three taps right, three
left), runs past it by the road's edge and, turning back there, passes
within 800 of the pool.

A fourth run starts act 1 from the stage select's entry 20 with Brakklod
(the character's button pressed four times, back from Zibex): he hears the
act's last track (65) and his hunt's carriers, the spiked orbs and the
buried pieces of his own set file, come.

Passes when the trace shows each act's land pack and music (63, 64, 65) in
turn, the act-1 sky pack "BG_RUIN" loaded after act 1 began, each exit left
within its spot's reach, act 0's first path camera taking the camera on the
road, a spawn of every kind each act's set file places,
and the result screen after act 2 began; and when saved frames of act 0
(by the snake's pool), act 1, act 2's floor and the result screen are not
black, act 1's differs from act 0's and the result from act 2's.

Usage: vinecrypt_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, choose_stage_select_entry, first_frame, fresh_kit_run,
                          main, modes, near, press, read_png, read_trace, run_program, stage_select_road)

sys.path.insert(0, str(DATAKIT.parent))
import vinecrypt  # noqa: E402

ACT0_ENTRY = 19
RUN = (1000, 2100)
FRAMES = 2300
RUN_TIMEOUT = 900
MUSIC = {0: 63, 1: 64, 2: 65}
RESULT_PACK = "SCORE_"
EXIT_SPOTS = {0: ((6111.0, -2445.0, 1333.0), 40.0 + 20.0), 1: ((6441.0, -2421.0, 1162.0), 50.0)}
# The sidestep past act 0's exit spot: taps of 7 passes, right then left,
# while the run holds Up; the snake swims once player 0 is within 800 of it.
SIDESTEP_RIGHT, SIDESTEP_LEFT, TAP, TURN_BACK = (1650, 1664, 1678), (1696, 1710, 1724), 7, 1768
SNAKE_FRAMES = 1800
SNAKE_CENTRE, SNAKE_WAKE = (5207.0, -2557.0, 1197.0), 800.0
# Brakklod's entry: the stage select's character button (A steps back
# through Zibex, Q-702, Ryn, Gub to Brakklod) before the choice.
ACT1_ENTRY, BRAKKLOD_STEPS, BRAKKLOD_FRAMES = 20, 4, 1300
HUNT_CARRIERS = {"E UNI C", "O EME P"}
# Frames to look at, as offsets from the first frame of each act.
SNAKE_AFTER, ACT1_AFTER, ACT2_AFTER, RESULT_AFTER = 140, 10, 40, 200


def script_text(entry, run):
    lines = []
    confirm = STAGE_SELECT_READY + 4 * entry + 10
    choose_stage_select_entry(lines, entry, confirm)
    lines += ["%d key Up down" % run[0], "%d key Up up" % run[1]]
    return "\n".join(lines) + "\n", confirm


def sidestep_text(entry):
    lines = []
    confirm = STAGE_SELECT_READY + 4 * entry + 10
    choose_stage_select_entry(lines, entry, confirm)
    lines.append("%d key Up down" % RUN[0])
    for key, frames in (("Right", SIDESTEP_RIGHT), ("Left", SIDESTEP_LEFT)):
        for f in frames:
            lines += ["%d key %s down" % (f, key), "%d key %s up" % (f + TAP, key)]
    # Past the spot he lets go and pulls back (Down): the turn takes him
    # toward the pool.
    lines += ["%d key Up up" % TURN_BACK, "%d key Down down" % (TURN_BACK + 4), "%d key Down up" % SNAKE_FRAMES]
    return "\n".join(lines) + "\n"


def brakklod_text(entry):
    lines = []
    stage_select_road(lines)
    for i in range(entry):
        press(lines, STAGE_SELECT_READY + 4 * i, "Down")
    at = STAGE_SELECT_READY + 4 * entry + 4
    for i in range(BRAKKLOD_STEPS):
        press(lines, at + 4 * i, "A")
    press(lines, at + 4 * BRAKKLOD_STEPS + 6, "X")
    return "\n".join(lines) + "\n"


def land_start(rows, act, after):
    pack = list(vinecrypt.LAND_PACKS)[act]
    loaded = [frame for frame, topic, text in rows if topic == "load" and text == pack and frame >= after]
    check(loaded, "act %d's land pack %s was never loaded after frame %d" % (act, pack, after))
    return loaded[0]


def spawned_kinds(rows, start, end):
    return {text for frame, topic, text in rows if topic == "spawn" and start <= frame < end}


def placed_kinds(records):
    return {vinecrypt.KINDS[r[0]].rstrip() for r in records}


def exits(rows):
    """(frame, act, (x, y, z)) of every act the level task left."""
    out = []
    for frame, topic, text in rows:
        if topic == "stage" and text.startswith("vinecrypt leaves act "):
            act, _, x, y, z = text[len("vinecrypt leaves act "):].split()[:5]
            out.append((frame, int(act), (float(x), float(y), float(z))))
    return out


def brightness(picture, rows=range(480)):
    pixels = [p for y in rows for p in picture[y]]
    return sum(sum(p) for p in pixels) / (3.0 * len(pixels))


def difference(a, b):
    """The share of the pixels that differ between two frames."""
    pixels = [(p, q) for ra, rb in zip(a, b) for p, q in zip(ra, rb)]
    return sum(1 for p, q in pixels if not near(p, q, 24)) / len(pixels)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    # A first run without pictures finds when each act begins; the second
    # saves the frames at those times (the fixed clock plays them the same).
    _, run = fresh_kit_run(work / "find")
    text, confirm = script_text(ACT0_ENTRY, RUN)
    (run / "input.txt").write_text(text)
    run_program(program, run, FRAMES, [], run / "input.txt", timeout=RUN_TIMEOUT)
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > confirm,
          "no stage started after the choice: %s" % modes(rows))
    stage = entered["StoryStage"]
    check([name for frame, name in modes(rows) if frame > stage] == [],
          "the game mode changed during the stage: %s" % modes(rows))
    act0 = land_start(rows, 0, stage)
    act1 = land_start(rows, 1, act0)
    act2 = land_start(rows, 2, act1)
    left = exits(rows)
    check([act for _, act, _ in left] == [0, 1], "the acts left were %s, not 0 then 1" % left)
    for _, act, at in left:
        spot, reach = EXIT_SPOTS[act]
        distance = sum((a - b) ** 2 for a, b in zip(at, spot)) ** 0.5
        check(distance < reach, "act %d was left %.1f from its spot %s" % (act, distance, spot))
    for act, begun in ((0, act0), (1, act1), (2, act2)):
        music = first_frame(rows, "music", "track %d " % MUSIC[act], begun)
        check(music is not None, "act %d's music %d did not start after frame %d" % (act, MUSIC[act], begun))
    # The first camera path (86 points) lies along the road's first stretch.
    camera = first_frame(rows, "camera", "spline 86 points from ", act0)
    check(camera is not None and camera < act1, "act 0's path camera never took the camera on the road")
    sky = first_frame(rows, "load", vinecrypt.SKY_PACK, act1)
    check(sky is not None and sky < act2, "act 1's sky %s was not loaded in act 1" % vinecrypt.SKY_PACK)
    cleared = first_frame(rows, "load", RESULT_PACK, act2)
    check(cleared is not None, "the result screen's %s was not loaded after act 2 began" % RESULT_PACK)
    for act, (start, end), records in ((0, (act0, act1), vinecrypt.act0_records()),
                                        (1, (act1, act2), vinecrypt.act1_records()),
                                        (2, (act2, cleared), vinecrypt.act2_records())):
        missing = placed_kinds(records) - spawned_kinds(rows, start, end)
        check(not missing, "act %d's set file places kinds that never spawned: %s" % (act, sorted(missing)))

    shots = [act0 + SNAKE_AFTER, act1 + ACT1_AFTER, act2 + ACT2_AFTER, cleared + RESULT_AFTER]
    _, run2 = fresh_kit_run(work / "frames")
    (run2 / "input.txt").write_text(text)
    run_program(program, run2, shots[-1] + 5, shots, run2 / "input.txt", timeout=RUN_TIMEOUT)
    rows2 = read_trace(run2)
    check(land_start(rows2, 1, stage) == act1, "the second run did not play the same")
    pictures = {shot: read_png(run2 / ("frame-%06d.png" % shot))[2] for shot in shots}
    # Act 1's short road lies on the line act 2 goes on along: their frames
    # look alike; act 0's and the result differ from them.
    for before, after in ((shots[0], shots[1]), (shots[2], shots[3])):
        changed = difference(pictures[before], pictures[after])
        check(changed > 0.2, "frame %d differs from frame %d in only %.2f of the screen" % (after, before, changed))
    for shot in shots:
        check(brightness(pictures[shot]) > 5, "frame %d is black" % shot)
    # The snake: past the exit spot by the road's edge, within its reach.
    _, run3 = fresh_kit_run(work / "snake")
    (run3 / "input.txt").write_text(sidestep_text(ACT0_ENTRY))
    run_program(program, run3, SNAKE_FRAMES, [], run3 / "input.txt", timeout=RUN_TIMEOUT)
    rows3 = read_trace(run3)
    swims = [(frame, text) for frame, topic, text in rows3 if topic == "stage" and text.startswith("giant snake swims")]
    check(swims, "the giant snake never swam: the sidestep run did not pass within %.0f of it" % SNAKE_WAKE)
    check(not exits(rows3) or exits(rows3)[0][0] > swims[0][0], "act 0 was left before the snake swam")
    at = tuple(float(v) for v in swims[0][1].split()[-3:])
    reach = sum((a - b) ** 2 for a, b in zip(at, SNAKE_CENTRE)) ** 0.5
    check(reach < SNAKE_WAKE, "the snake swam with player 0 %.1f from it" % reach)
    # Brakklod's act 1.
    _, run4 = fresh_kit_run(work / "brakklod")
    (run4 / "input.txt").write_text(brakklod_text(ACT1_ENTRY))
    run_program(program, run4, BRAKKLOD_FRAMES, [], run4 / "input.txt", timeout=RUN_TIMEOUT)
    rows4 = read_trace(run4)
    begun = first_frame(rows4, "stage", "7-1 ")
    check(begun is not None, "entry %d did not start act 1 of the ruin" % ACT1_ENTRY)
    check(first_frame(rows4, "load", "BRAKKLOD") is not None, "entry %d did not start with Brakklod" % ACT1_ENTRY)
    check(first_frame(rows4, "music", "track %d " % MUSIC[2], begun) is not None,
          "Brakklod's act 1 did not play track %d" % MUSIC[2])
    carriers = HUNT_CARRIERS - {k.rstrip() for k in spawned_kinds(rows4, begun, BRAKKLOD_FRAMES)}
    check(not carriers, "Brakklod's hunt carriers never came: %s" % sorted(carriers))
    print("PASS: the ruin played through: act 0 from frame %d, act 1 at %d, act 2 at %d, its clear at %d; frames %s; "
          "the snake swam at frame %d, player 0 %.1f from it; Brakklod's act 1 from frame %d"
          % (act0, act1, act2, cleared, shots, swims[0][0], reach, begun))


if __name__ == "__main__":
    main(test)
