#!/usr/bin/env python3
"""Boots the program on the data kit and plays the ice stage.

First run: the stage select's act 0 of the ice stage (entry 22) with Zibex,
holding forward: along act 0's road past the snowman and the tracked charger
to the spot that leads on to act 1 (music 53), along act 1's road to its exit
spot, into the board stand, through the hand-over scene onto the board and
down the slope with the avalanche behind (its sound 223), the runners beside
it (their sound 234), turned down the chute by the kit's dash panel, to the
foot and the gem there and act 2's result screen, in one stage mode.
Second run: entry 25 (act 3, the cave) to its gem and the result screen.

Passes when the trace shows each act's land pack and music in turn, each
exit left within its spot's reach, the board run started after the stand
was touched, the avalanche's and the runners' sounds, the foot reached and act 2's result
screen after it, a spawn of every built kind each act's set file places,
and the cave's result screen; and when saved frames of act 0 (the snowman
and the charger ahead, each in its pack's colours), act 1, the hand-over, the board run, act 2's result
and the cave's result are not black and differ where they should.

Usage: glacimor_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, check, first_frame, main, modes, near, play_stage_select_entry, read_png)

sys.path.insert(0, str(DATAKIT.parent))
import glacimor  # noqa: E402

ACT0_ENTRY, ACT3_ENTRY = 22, 25
HOLD_AFTER = 150
# A little after the run touches the board stand (frame 1926).
LET_GO = 2000
RUN_TIMEOUT = 1500
MUSIC = {0: 52, 1: 53, 2: 54, 3: 53}
RESULT_PACK = "SCORE_"
AVALANCHE_SOUND = "start 223 "
RUNNER_SOUND = "start 234 "
EXIT_SPOTS = {0: ((1082.0, 336.0, 356.0), 35.0 + 5.0), 1: ((481.0, 366.0, -202.0), 40.0 + 5.0)}
# Kinds a set file places that draw nothing in a story run: the gates live
# only in the board's trial run.
NOT_IN_STORY = {"O Kuguri"}


def land_start(rows, act, after):
    pack = list(glacimor.LAND_PACKS)[act]
    loaded = [frame for frame, topic, text in rows if topic == "load" and text == pack and frame >= after]
    check(loaded, "act %d's land pack %s was never loaded after frame %d" % (act, pack, after))
    return loaded[0]


def spawned_kinds(rows, start, end):
    return {text.rstrip() for frame, topic, text in rows if topic == "spawn" and start <= frame < end}


def placed_kinds(records):
    return {glacimor.KINDS[r[0]].rstrip() for r in records} - NOT_IN_STORY


def places(rows, what):
    """(frame, (x, y, z)) of every trace line "glacimor WHAT at x y z"."""
    out = []
    for frame, topic, text in rows:
        prefix = "glacimor " + what + " at "
        if topic == "stage" and text.startswith(prefix):
            x, y, z = text[len(prefix):].split()[:3]
            out.append((frame, (float(x), float(y), float(z))))
    return out


# Act 0's frame with the snowman close by the road and the charger ahead:
# each drawn from its own pack (the kit's colours), at least this many
# pixels of each colour.
ENEMIES_IN_VIEW = 225
PACK_COLOURS = {"snowman's body": glacimor.SMAN_COLOURS[0], "snowman's head": glacimor.SMAN_COLOURS[1],
                "charger's hull": glacimor.KADRO_COLOURS[3]}
PACK_PIXELS = 60


def pixels_near(picture, colour):
    return sum(1 for row in picture for p in row if near(p, colour, 24))


def brightness(picture, rows=range(480)):
    pixels = [p for y in rows for p in picture[y]]
    return sum(sum(p) for p in pixels) / (3.0 * len(pixels))


def difference(a, b):
    """The share of the pixels that differ between two frames."""
    pixels = [(p, q) for ra, rb in zip(a, b) for p, q in zip(ra, rb)]
    return sum(1 for p, q in pixels if not near(p, q, 24)) / len(pixels)


def played(program, work, entry, frames, shots=()):
    # Once the stand is touched the hand-over walks Zibex itself; on the
    # board the camera looks back up the slope, where forward on the stick
    # would turn him in the air, so the board runs untouched.
    return play_stage_select_entry(program, work, entry, frames, shots, hold_from=HOLD_AFTER,
                                   release_at=LET_GO if entry == ACT0_ENTRY else None, timeout=RUN_TIMEOUT)


def board_run(program, work):
    run, rows, stage = played(program, work / "find", ACT0_ENTRY, BOARD_FRAMES)
    check([name for frame, name in modes(rows) if frame > stage] == [],
          "the game mode changed during the stage: %s" % modes(rows))
    act0 = land_start(rows, 0, stage)
    act1 = land_start(rows, 1, act0)
    act2 = land_start(rows, 2, act1)
    for act in (0, 1):
        left = places(rows, "leaves act %d" % act)
        check(len(left) == 1, "act %d was left %d times" % (act, len(left)))
        spot, reach = EXIT_SPOTS[act]
        distance = sum((a - b) ** 2 for a, b in zip(left[0][1], spot)) ** 0.5
        check(distance < reach, "act %d was left %.1f from its spot %s" % (act, distance, spot))
    for act, begun in ((0, act0), (1, act1)):
        # The act change starts the music in the pass before the land loads.
        music = first_frame(rows, "music", "track %d " % MUSIC[act], begun - 2)
        check(music is not None, "act %d's music %d did not start after frame %d" % (act, MUSIC[act], begun))
    boarded = places(rows, "board run starts")
    check(len(boarded) == 1 and boarded[0][0] > act2, "the board run did not start once after act 2 began")
    board = boarded[0][0]
    music = first_frame(rows, "music", "track %d " % MUSIC[2], act2)
    check(music is not None and music < board, "the board run's music 54 did not start in the hand-over")
    roar = first_frame(rows, "sound", AVALANCHE_SOUND, board)
    check(roar is not None, "the avalanche's sound 223 was never heard after the board run began")
    check(first_frame(rows, "sound", RUNNER_SOUND, board) is not None,
          "the slope runners' sound 234 was never heard on the board run")
    footed = places(rows, "reaches the foot")
    check(len(footed) == 1 and footed[0][0] > board, "the board run did not reach the foot once")
    foot = footed[0][0]
    done = first_frame(rows, "load", RESULT_PACK, foot)
    check(done is not None, "act 2's result screen was not loaded after the foot")
    for act, (start, end), records in ((0, (act0, act1), glacimor.act0_records()),
                                        (1, (act1, act2), glacimor.act1_records()),
                                        (2, (act2, done + 1), glacimor.act2_records())):
        missing = placed_kinds(records) - spawned_kinds(rows, start, end)
        check(not missing, "act %d's set file places kinds that never spawned: %s" % (act, sorted(missing)))
    return act0, act1, act2, board, roar, done


BOARD_FRAMES = 4300
CAVE_FRAMES = 1600


def cave(program, work, shots=()):
    run, rows, stage = played(program, work, ACT3_ENTRY, CAVE_FRAMES, shots)
    act3 = land_start(rows, 3, stage)
    music = first_frame(rows, "music", "track %d " % MUSIC[3], act3)
    check(music is not None, "act 3's music 53 did not start")
    cleared = first_frame(rows, "load", RESULT_PACK, act3)
    check(cleared is not None, "the cave's result screen was not loaded after act 3 began")
    missing = placed_kinds(glacimor.act3_records()) - spawned_kinds(rows, act3, cleared + 1)
    check(not missing, "act 3's set file places kinds that never spawned: %s" % sorted(missing))
    return run, act3, cleared


def test(args):
    program, work = Path(args[0]), Path(args[1])
    act0, act1, act2, board, roar, done = board_run(program, work)
    _, act3, cleared = cave(program, work / "cave")
    shots = [act0 + ENEMIES_IN_VIEW, act1 + 60, act2 + 200, roar + 40, done + 374]
    run2, _, _ = played(program, work / "frames", ACT0_ENTRY, shots[-1] + 5, shots)
    cave_shots = [act3 + 100, cleared + 200]
    run3, _, _ = cave(program, work / "cave-frames", cave_shots)
    pictures = {shot: read_png(run2 / ("frame-%06d.png" % shot))[2] for shot in shots}
    pictures.update({shot: read_png(run3 / ("frame-%06d.png" % shot))[2] for shot in cave_shots})
    for shot in shots + cave_shots:
        check(brightness(pictures[shot]) > 5, "frame %d is black" % shot)
    for what, colour in PACK_COLOURS.items():
        seen = pixels_near(pictures[shots[0]], colour)
        check(seen >= PACK_PIXELS, "frame %d shows %d pixels of the %s's colour %s, from its pack"
              % (shots[0], seen, what, colour))
    for before, after in ((shots[0], shots[1]), (shots[1], shots[3]), (shots[3], shots[4]),
                          (cave_shots[0], cave_shots[1])):
        changed = difference(pictures[before], pictures[after])
        check(changed > 0.2, "frame %d differs from frame %d in only %.2f of the screen" % (after, before, changed))
    print("PASS: the ice stage: act 0 from frame %d, act 1 at %d, act 2 at %d, the board run at %d with the "
          "avalanche heard at %d, its result at %d; the cave from %d to its result at %d; frames %s and %s"
          % (act0, act1, act2, board, roar, done, act3, cleared, shots, cave_shots))


if __name__ == "__main__":
    main(test)
