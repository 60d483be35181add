#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the fortress's act 0 (entry 16: the hammer game and the
three acts of the five stages before it lie above it, X) with Zibex and
plays the fortress through in one stage mode: he waits on act 0's deck
until the engines lift it (sound 978, 1200 logic passes into the act, two a
frame), then runs forward along the deck past the fortress's kinds into
"NEXT ACT"; act 1 starts on its deck, on the line of act 0, and he runs on
over its breaking point, the deck breaking behind him, and stops just past
it, where the camera stands ahead of him and looks back: he waits there
until the pieces behind him have begun to fall, jumps over Torvy (who came
up behind him and ran on past him) and runs toward the camera (Down) into
its "NEXT ACT"; act 2 starts on the rolling deck with the camera on his -x
side: he runs on toward it, the deck rolling as he passes x 300, into the
goal capsule, and the result screen follows.

Passes when the trace shows act 0 with the fortress's object pack, its land
pack, music 81 and the ambient loop 980; the engines' 978 some 600 frames
into act 0; act 1's land pack and music 81 after "NEXT ACT"; act 1's deck
breaking before act 2 begins; act 2's land pack and music 82 after act 1's;
act 1's pieces falling before act 2 begins; the result screen's packs after
act 2 began, all in one stage mode; a spawn in each act of every kind its
set file places that the game builds; and saved frames show act 0's deck
under the player before and after the lift (the sky dome's blue above it after), the walkway's launch lift and
its robot beside his run, act 1's deck behind him whole and then with its
pieces falling away, act 2's deck rolled and the result screen.

A second run picks act 1 (entry 17) with Zibex: he runs ahead and a little
to the right into the crate that lies beside the run's line, lifts it (Z),
carries it at a run under the gun that hangs high over the deck and throws
it (S) there, into the barrel's line: the gun breaks (sound 169) and act 2
begins some 60 passes later.

A third run picks act 0 again and walks back from the start toward the
deck's near end (a step to the right first: straight back from the
start he does not get off it), where a camera out over the cloud sea beyond the end watches
him: a frame shows the deck with him on it in the upper rows, in act 0's
colours paled by its fog, and the cloud sea below the deck's end in the
lower rows, in the object pack's colours, neither where the other lies.

Usage: aerolune_run.py PROGRAM WORK_FOLDER
"""
import shutil
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, build_kit, check, choose_stage_select_entry, main, modes, near,
                          pack_share, prepare_run_folder, press, read_png, read_trace, rgb565, run_program)

sys.path.insert(0, str(DATAKIT.parent))
import aerolune  # noqa: E402
import textures  # noqa: E402

ENTRY = 16
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 10
# Act 0 starts at about frame 896; the engines lift the deck 1200 logic
# passes (600 frames) later. He waits for them, then runs forward through
# act 0 (its end about frame 2140), past the walkway that carries a launch
# lift, and act 1 up to its breaking point (about frame 2741), where he lets
# go and comes to rest in the camera's look-back stretch. The pieces behind
# him fall from about frame 2950; at 3058 he runs on toward the camera,
# jumping over Torvy, into act 1's end (about 3113); in act 2 he runs
# toward the camera again, to the capsule (about 3330).
FORWARD = (1560, 2743)
LOOKING_BACK = (3058, 3113)
TOWARD_CAMERA = (3116, 3390)
JUMP = 3060
FRAMES = 3500
DECK_SHOT, LIFT_ENEMY_SHOT, LIFT_SHOT, ACT1_SHOT, WHOLE_SHOT, FALLING_SHOT, ROLLED_SHOT, RESULT_SHOT = (
    1100, 1620, 1700, 2250, 2900, 3050, 3250, 3440)
SHOTS = [DECK_SHOT, LIFT_ENEMY_SHOT, LIFT_SHOT, ACT1_SHOT, WHOLE_SHOT, FALLING_SHOT, ROLLED_SHOT, RESULT_SHOT]
# The launch lift's stand-in (and its robot's) colour, lit; the walkway
# carrying it shows to the right of his run, above the horizon's middle.
LIFT_COLOUR, LIFT_REGION = (193, 196, 50), (range(0, 240), range(400, 640))
LIFT_SOUND, LIFT_FRAMES = 978, 600
AMBIENT = 980
ACT_MUSIC = (81, 81, 82)
OBJECT_PACK = "OBJ_AEROLUNE"
LAND_PACKS = list(aerolune.LAND_PACKS)
RESULT_PACK = "SCORE_"


# The crate run: act 1 begins at about frame 900; he bends right for 12
# frames on his way, meets the crate at about 1017, lets go, lifts it,
# runs with it from 1070 and throws it at 1090, under the gun.
CRATE_ENTRY = ENTRY + 1
CRATE_CONFIRM = STAGE_SELECT_READY + 4 * CRATE_ENTRY + 10
TO_CRATE, BEND, LIFT, CARRY, THROW = (960, 1018), (960, 972), 1024, (1070, 1094), 1090
CRATE_FRAMES = 1200
GUN_BREAKS = 169
ACT_ADVANCE_FRAMES = 30  # the act-advance task's 60 passes


def keys_text(entry, confirm, holds, presses):
    """The stage select's entry chosen, then keys held (start, end) and pressed."""
    lines = []
    choose_stage_select_entry(lines, entry, confirm)
    for (start, end), key in holds:
        lines += ["%d key %s down" % (start, key), "%d key %s up" % (end, key)]
    for frame, key in presses:
        press(lines, frame, key)
    return "\n".join(lines) + "\n"


# The sea run: act 0 begins at about frame 896; from 1100 he steps right
# for 12 frames (held straight back from the start, Down does not move
# him) and runs back for 38, into
# the box behind the start in which the camera out over the cloud sea
# watches him; the frame is taken once he has come to rest there.
SEA_ENTRY, SEA_CONFIRM = ENTRY, CONFIRM
ASIDE, BACK, SEA_SHOT = (1100, 1112), (1113, 1150), 1219
SEA_FRAMES = SEA_SHOT + 1
# The rows of the deck and of the cloud sea below its near end in that
# frame (the end crosses about row 350). The deck lies some 500 to 1000 from
# the camera, where the act's fog (colour CEECFF from 1 to 5500) pales its
# pictures by up to a fifth; the sea is drawn without fog.
SEA_VIEW_ROWS = (range(0, 300), range(400, 480))
ACT0_FOG, FOGGED = (0xCE, 0xEC, 0xFF), 0.3


def sea_run(program, work, kit):
    """Act 0's deck over the cloud sea, seen from beyond the deck's near end."""
    run = work / "sea"
    prepare_run_folder(run, kit)
    script = run / "input.txt"
    script.write_text(keys_text(SEA_ENTRY, SEA_CONFIRM, ((ASIDE, "Right"), (BACK, "Down")), ()))
    run_program(program, run, SEA_FRAMES, [SEA_SHOT], script)
    rows = read_trace(run)
    stage = dict((name, frame) for frame, name in modes(rows)).get("StoryStage")
    check(stage is not None and first(rows, "load", LAND_PACKS[0], stage) is not None,
          "the sea run did not begin act 0: %s" % modes(rows))
    picture = read_png(run / ("frame-%06d.png" % SEA_SHOT))[2]
    upper, lower = SEA_VIEW_ROWS
    deck = fogged_share(picture, upper, LAND_PACKS[0])
    deck_below = fogged_share(picture, lower, LAND_PACKS[0])
    sea = pack_share(picture, lower, OBJECT_PACK)
    sea_above = pack_share(picture, upper, OBJECT_PACK)
    check(deck > 0.5 and sea > 0.5 and deck_below < 0.05 and sea_above < 0.05,
          "frame %d: the upper rows %.2f in %s's colours (%.2f in %s's), the lower %.2f in the cloud sea's %s (%.2f in %s's)"
          % (SEA_SHOT, deck, LAND_PACKS[0], sea_above, OBJECT_PACK, sea, OBJECT_PACK, deck_below, LAND_PACKS[0]))
    return deck, sea


def crate_script_text():
    return keys_text(CRATE_ENTRY, CRATE_CONFIRM, ((TO_CRATE, "Up"), (BEND, "Right"), (CARRY, "Up")),
                     ((LIFT, "Z"), (THROW, "S")))


def crate_run(program, work, kit):
    """The crate thrown into the hanging gun's barrel ends act 1."""
    run = work / "crate"
    prepare_run_folder(run, kit)
    script = run / "input.txt"
    script.write_text(crate_script_text())
    run_program(program, run, CRATE_FRAMES, [], script)
    rows = read_trace(run)
    stage = dict((name, frame) for frame, name in modes(rows)).get("StoryStage")
    check(stage is not None and stage > CRATE_CONFIRM, "the crate run started no stage: %s" % modes(rows))
    act1 = first(rows, "load", LAND_PACKS[1], stage)
    check(act1 is not None and first(rows, "load", LAND_PACKS[0], stage) is None,
          "the crate run did not begin in act 1 (%s)" % act1)
    broke = first(rows, "sound", "start %d " % GUN_BREAKS, THROW)
    check(broke is not None and broke <= THROW + 30, "no gun broke (sound %d) after the throw at %d" % (GUN_BREAKS, THROW))
    act2 = first(rows, "load", LAND_PACKS[2], broke)
    check(act2 is not None and abs(act2 - broke - ACT_ADVANCE_FRAMES) <= 5,
          "act 2 began at %s, the gun broke at %d" % (act2, broke))
    return broke, act2


def script_text():
    return keys_text(ENTRY, CONFIRM, ((FORWARD, "Up"), (LOOKING_BACK, "Down"), (TOWARD_CAMERA, "Down")), ((JUMP, "X"),))


def fogged_share(picture, rows, pack, tolerance=12):
    """The share of the pixels of these rows in one of a kit pack's two
    colours as act 0's fog pales it, by nothing up to FOGGED of the way to
    the fog's colour."""
    steps = 16
    colours = [tuple(c + (f - c) * FOGGED * k / steps for c, f in zip(rgb565(colour), ACT0_FOG))
               for colour in textures.colours_of(pack) for k in range(steps + 1)]
    pixels = [p for y in rows for p in picture[y]]
    return sum(1 for p in pixels if any(near(p, c, tolerance) for c in colours)) / len(pixels)


def sky_share(picture, rows=range(0, 40)):
    """The share of the top rows in the sky dome's blue (the kit paints the
    dome's picture one clear blue, aerolune.SKY_COLOURS; behind an unbound
    dome lies the grey of the clear colour)."""
    pixels = [picture[y][x] for y in rows for x in range(len(picture[0]))]
    blue = sum(1 for r, g, b in pixels if b > r + 40 and b > g)
    return blue / len(pixels)


def first(rows, topic, prefix, after):
    frames = [frame for frame, t, text in rows if t == topic and text.startswith(prefix) and frame >= after]
    return frames[0] if frames else None


def spawned(rows, after, before):
    return {text for frame, topic, text in rows if topic == "spawn" and after <= frame < before}


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    run = work / "run"
    prepare_run_folder(run, kit)
    script = run / "input.txt"
    script.write_text(script_text())
    run_program(program, run, FRAMES, SHOTS, script)
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > CONFIRM,
          "no stage started after the choice: %s" % modes(rows))
    stage = entered["StoryStage"]
    check([name for frame, name in modes(rows) if frame > stage] == [],
          "the game mode changed during the stage: %s" % modes(rows))

    starts = []
    for act, land in enumerate(LAND_PACKS):
        loaded = [frame for frame, topic, text in rows if topic == "load" and text == land and frame >= stage]
        check(len(loaded) >= 1, "act %d's land pack %s was not loaded" % (act, land))
        starts.append(loaded[0])
        music = first(rows, "music", "track %d " % ACT_MUSIC[act], starts[-1])
        check(music is not None, "act %d did not start its music %d" % (act, ACT_MUSIC[act]))
    check(starts[0] < starts[1] < starts[2], "the acts' land packs came out of order: %s" % starts)
    check(first(rows, "sound", "start %d " % AMBIENT, stage) is not None, "the ambient loop %d did not start" % AMBIENT)
    loads = [text for frame, topic, text in rows if topic == "load" and stage <= frame < starts[1]]
    check(OBJECT_PACK in loads, "act 0 did not load %s: %s" % (OBJECT_PACK, loads))
    lift = first(rows, "sound", "start %d " % LIFT_SOUND, starts[0])
    check(lift is not None and lift - starts[0] >= LIFT_FRAMES - 20 and lift < starts[1],
          "the deck's engines (%d) sounded at %s, act 0 began at %d" % (LIFT_SOUND, lift, starts[0]))
    # Act 1's deck breaks behind him once he is past z 0. Its pieces fall
    # only when the front, rising from y -100, reaches the deck's height
    # some 400 passes later, while he waits.
    broke = first(rows, "stage", "aerolune deck breaks", starts[1])
    check(broke is not None and broke < starts[2], "act 1's deck did not break (act 2 began at %d)" % starts[2])
    fell = first(rows, "stage", "aerolune deck piece", broke)
    check(fell is not None and WHOLE_SHOT < fell < FALLING_SHOT < starts[2],
          "act 1's first piece fell at %s (the deck broke at %d, act 2 began at %d)" % (fell, broke, starts[2]))
    result = first(rows, "load", RESULT_PACK, starts[2])
    check(result is not None and result < RESULT_SHOT,
          "the result screen's %s was not loaded after act 2 began at %d" % (RESULT_PACK, starts[2]))
    # Every kind the game builds that an act's set file places is spawned in that act.
    for act, (begun, ended) in enumerate(zip(starts, starts[1:] + [result])):
        placed = {aerolune.KINDS[r[0]] for r in aerolune.SET_FILES["060%d" % act]()}
        wanted = {k.strip() for k in placed if k in aerolune.BUILT}
        seen = {s.strip() for s in spawned(rows, begun, ended)}
        check(wanted <= seen, "act %d: no spawn of %s" % (act, sorted(wanted - seen)))

    pictures = {shot: read_png(run / ("frame-%06d.png" % shot))[2] for shot in SHOTS}
    sky = sky_share(pictures[LIFT_SHOT])
    check(sky > 0.5, "frame %d: %.2f of the top rows in the sky dome's colour" % (LIFT_SHOT, sky))
    deck = pack_share(pictures[DECK_SHOT], range(300, 480), LAND_PACKS[0])
    check(deck > 0.3, "frame %d: %.2f of the bottom rows in %s's colours" % (DECK_SHOT, deck, LAND_PACKS[0]))
    lifted = pack_share(pictures[LIFT_SHOT], range(300, 480), LAND_PACKS[0])
    check(lifted > 0.3, "frame %d: %.2f of the bottom rows in %s's colours" % (LIFT_SHOT, lifted, LAND_PACKS[0]))
    rows_, columns = LIFT_REGION
    lift_enemy = sum(1 for y in rows_ for x in columns if near(pictures[LIFT_ENEMY_SHOT][y][x], LIFT_COLOUR, 12))
    check(lift_enemy > 100, "frame %d: %d pixels of the launch lift to the right of his run" % (LIFT_ENEMY_SHOT, lift_enemy))
    # Seen from ahead, the deck behind him fills the upper rows until its
    # pieces tumble down and away.
    whole = pack_share(pictures[WHOLE_SHOT], range(0, 120), LAND_PACKS[1])
    falling = pack_share(pictures[FALLING_SHOT], range(0, 120), LAND_PACKS[1])
    check(whole > 0.4 and falling < 0.6 * whole,
          "act 1's deck behind him: %.2f of the upper rows in %s's colours at frame %d, %.2f at %d"
          % (whole, LAND_PACKS[1], WHOLE_SHOT, falling, FALLING_SHOT))
    act2 = pack_share(pictures[ROLLED_SHOT], range(0, 480), LAND_PACKS[2])
    check(act2 > 0.1, "frame %d: %.2f of the picture in %s's colours" % (ROLLED_SHOT, act2, LAND_PACKS[2]))
    deck_share, sea_share = sea_run(program, work, kit)
    print("PASS: act 0's deck over the cloud sea at frame %d: %.2f of the upper rows in %s's colours, %.2f of the "
          "lower in the sea's" % (SEA_SHOT, deck_share, LAND_PACKS[0], sea_share))
    broke_gun, crate_act2 = crate_run(program, work, kit)
    print("PASS: a thrown crate broke the hanging gun at frame %d, act 2 followed at %d" % (broke_gun, crate_act2))
    print("PASS: the sky dome fills %.2f of the top rows of frame %d" % (sky, LIFT_SHOT))
    print("PASS: the fortress from frame %d (the engines at %d), act 1 at %d (its deck breaking at %d, its first piece "
          "falling at %d), act 2 at %d, the result at %d" % (starts[0], lift, starts[1], broke, fell, starts[2], result))


if __name__ == "__main__":
    main(test)
