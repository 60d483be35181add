#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S) and picks the park's act 1 with Zibex (Down eight times, X): he
starts on the coaster's platform, boards the train at once and rides it to
the end of the track, where he is thrown out into the park; a run forward
from there takes him onto the kit's goal capsule and the stage clears. A
second run picks act 2, the hall of mirrors (Down nine times), where Zibex
starts between two facing mirrors. A third run picks act 1 with Ryn (four
places on, Z) and holds Up: she starts beyond the coaster in the park's
forecourt, runs into the rail that crosses it and follows it to the hall of
mirrors' door, where the hall (act 2) takes over round her. A last run picks
act 0, the cart ride's start.

Passes when the trace shows act 1 starting with the park's object and land
packs and its music, the train starting (sound 77) and its loop (76), the
arrival (85) about when a train of the kit's speed reaches the end of the
track, then the result screen's packs; and when, in the hall, a saved frame
shows more of Zibex than a frame without mirrors would: his images stand
left and right of him, where the floor would be empty; and when Ryn's run
reaches the door: the hall's land pack is loaded and its music asked for
after the park's, and the game stays in the stage; and when act 0 starts
with its music and the set manager puts out the kit's cart and the stopper,
and a saved frame shows the tunnel's scenery by the start and the jelly blob
inflated in front of Zibex, in its own colour, which the hall's frames (Zibex
and his images, no blob) do not show at all; and when the hall's frame
after both candelabras were placed shows their flames, the pictures of
"EFF_CANDLE", left of Zibex, added onto the candelabras and the floor.

Usage: lumifair_run.py PROGRAM WORK_FOLDER
"""
import shutil
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, build_kit, check, main, modes, prepare_run_folder, press,
                          read_png, read_trace, run_program, stage_select_road)

sys.path.insert(0, str(DATAKIT.parent))
import lumifair  # noqa: E402
import textures  # noqa: E402

MOVE = STAGE_SELECT_READY
CONFIRM = MOVE + 50
ACT0_ROW, ACT1_ROW, ACT2_ROW = 7, 8, 9   # the hammer game, the beach's and the valley's acts come first
CART_MUSIC = 104
ACT0_FRAMES = 1000
ACT0_SHOT = 990
PLANET_2 = (0xE0, 0x4F, 0x5F)   # the second planet's stand-in colour (drawn unlit and untextured)
PLANET_PIXELS = 100
BUYON = (0x90, 0xF0, 0x50)      # the jelly blob's stand-in colour (unlit and untextured too)
BUYON_PIXELS = 500
START_SOUND, LOOP_SOUND, ARRIVAL_SOUND = 77, 76, 85
PARK_MUSIC = 105
HALL_MUSIC = 106
CLEAR_MUSIC = 75
OBJECT_PACK = "OBJ_LUMIFAIR"
MAX_PASSES = 2             # logic passes in one frame on the fixed clock
ACT1_FRAMES = 1180         # the ride ends about 1094 and the clear follows
ACT2_FRAMES = 930
HALL_SHOTS = [900, 920]
IMAGE_COLUMNS, IMAGE_PIXELS = 440, 100
# The candelabras' flame pictures are the kit's labelled pictures of their
# pack: its dark colour with a frame of its light one; both candelabras are
# placed by frame 920, ahead of the hall's start camera.
FLAME_SHOT, FLAME_PIXELS = 920, 300
DOOR_FRAMES = 1900      # Ryn reaches the door about frame 1500
RYN_PLACES = 4          # Zibex, Torvy, Brakklod, Gub, Ryn


def script_text(row, hold_from=None, hold_to=None, places=0, key="Up"):
    lines = []
    stage_select_road(lines)
    for i in range(places):
        press(lines, MOVE + 4 * i, "Z")
    for i in range(row):
        press(lines, MOVE + 4 * (places + i), "Down")
    press(lines, CONFIRM, "X")
    if hold_from is not None and hold_to is not None:
        lines += ["%d key %s down" % (hold_from, key), "%d key %s up" % (hold_to, key)]
    return "\n".join(lines) + "\n"


def sounds(rows, number, after):
    return [frame for frame, topic, text in rows
            if topic == "sound" and text.split()[:2] == ["start", str(number)] and frame >= after]


def start(program, work, kit, name, row, frames, shots, hold=(None, None), places=0, key="Up"):
    run = work / name
    prepare_run_folder(run, kit)
    script = run / "input.txt"
    script.write_text(script_text(row, *hold, places=places, key=key))
    run_program(program, run, frames, shots, script)
    rows = read_trace(run)
    entered = {mode: frame for frame, mode in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > CONFIRM,
          "%s: no stage started after the choice: %s" % (name, modes(rows)))
    return rows, run, entered["StoryStage"]


def ride_to_clear(program, work, kit):
    rows, run, started = start(program, work, kit, "act1", ACT1_ROW, ACT1_FRAMES, [])
    loads = [text for frame, topic, text in rows if topic == "load" and frame >= started]
    for pack in (OBJECT_PACK, "LUMIFAIR02"):
        check(pack in loads, "act 1 did not load %s: %s" % (pack, loads))
    check(any(topic == "music" and text.startswith("track %d " % PARK_MUSIC) for frame, topic, text in rows
              if frame >= started), "act 1 did not ask for the park's music (track %d)" % PARK_MUSIC)
    boarded, looped, arrived = (sounds(rows, n, started) for n in (START_SOUND, LOOP_SOUND, ARRIVAL_SOUND))
    check(len(boarded) == 1 and len(arrived) == 1, "the train started at %s and arrived at %s, not once each"
          % (boarded, arrived))
    check(looped and boarded[0] <= looped[0] < arrived[0], "the ride's loop started at %s" % looped)
    # The track is 6169.1 long; the first car starts 54 along it and stops
    # within 10 of its end, at 7.5 + the kit's parameter per logic pass.
    speed = 7.5 + lumifair.COASTER_SPEED_PARAMETER
    shortest = (6169.1 - 54.0 - 19.1) / (speed * MAX_PASSES)
    check(arrived[0] - boarded[0] >= shortest, "the train arrived %d frames after it started, faster than the "
          "track allows (%.0f)" % (arrived[0] - boarded[0], shortest))
    result = [frame for frame, topic, text in rows if topic == "load" and text == "SCORE_ACT" and frame > started]
    check(len(result) == 1 and result[0] > arrived[0], "the result screen's packs were loaded at %s, not once after "
          "the arrival at %d" % (result, arrived[0]))
    check(any(topic == "music" and text.startswith("track %d " % CLEAR_MUSIC) for frame, topic, text in rows
              if frame >= arrived[0]), "no clear music after the ride")
    return boarded[0], arrived[0], result[0]


def yellow(colour):
    return colour[0] > 170 and colour[1] > 170 and colour[2] < 110


def mirror_image(program, work, kit):
    rows, run, started = start(program, work, kit, "act2", ACT2_ROW, ACT2_FRAMES, HALL_SHOTS)
    loads = [text for frame, topic, text in rows if topic == "load" and frame >= started]
    check("LUMIFAIR03" in loads, "act 2 did not load its land: %s" % loads)
    check("EFF_CANDLE" in loads, "act 2 did not load its candelabras' flames: %s" % loads)
    counts = []
    for shot in HALL_SHOTS:
        _, _, picture = read_png(run / ("frame-%06d.png" % shot))
        # No blob stands in the hall: nothing there, Zibex and his images
        # least of all, may share its colour.
        blob = colour_pixels(picture, BUYON)
        check(blob == 0, "frame %d: %d pixels of the jelly blob's colour in the hall, where no blob stands"
              % (shot, blob))
        # Zibex stands in the middle and the HUD's ring at the top left; the
        # floor has no yellow. His body's yellow right of him is an image.
        aside = sum(1 for row in picture for x, colour in enumerate(row) if x >= IMAGE_COLUMNS and yellow(colour))
        counts.append(aside)
        check(aside > IMAGE_PIXELS, "frame %d: %d pixels of Zibex's yellow right of him, no mirror image"
              % (shot, aside))
    _, _, picture = read_png(run / ("frame-%06d.png" % FLAME_SHOT))
    flames = added_flame_pixels([row[:IMAGE_COLUMNS] for row in picture])
    check(flames > FLAME_PIXELS, "frame %d: %d pixels of the candelabras' flames added onto what is behind them"
          % (FLAME_SHOT, flames))
    return counts


def added_flame_pixels(picture):
    """The pixels that show a flame picture's colour added onto another
    colour of the same picture: the flames blend additively, so where one
    covers the candelabra or the floor, that colour brightens by the flame's.
    A flame drawn opaque shows its own colour and counts nothing. White, where
    any bright colour ends up once added, tells nothing."""
    seen = set(tuple(pixel) for row in picture for pixel in row)
    sums = set()
    for behind in seen:
        for flame in flame_colours():
            added = tuple(min(255, a + b) for a, b in zip(behind, flame))
            if added != behind and added != (255, 255, 255):
                sums.add(added)
    return sum(1 for row in picture for pixel in row if tuple(pixel) in sums and tuple(pixel) not in flame_colours())


def flame_colours():
    """The two colours of the flame pictures, as drawn from their 5-6-5 texels."""
    def rgb(texel):
        return (round((texel >> 11) * 255 / 31), round((texel >> 5 & 63) * 255 / 63), round((texel & 31) * 255 / 31))
    return [rgb(texel) for texel in textures.colours_of(lumifair.CANDLE_PACK)]


def music(rows, number, after):
    return [frame for frame, topic, text in rows
            if topic == "music" and text.startswith("track %d " % number) and frame >= after]


def enter_hall(program, work, kit):
    rows, run, started = start(program, work, kit, "act1-ryn", ACT1_ROW, DOOR_FRAMES, [],
                               hold=(CONFIRM + 30, DOOR_FRAMES), places=RYN_PLACES)
    park = music(rows, PARK_MUSIC, started)
    check(park, "the park did not ask for its music (track %d)" % PARK_MUSIC)
    check(not music(rows, HALL_MUSIC, started) or music(rows, HALL_MUSIC, started)[0] > park[0],
          "the hall's music came before the park's")
    hall = music(rows, HALL_MUSIC, park[0])
    check(hall, "Ryn never reached the hall's door: no hall music (track %d) after the park's at %d"
          % (HALL_MUSIC, park[0]))
    loads = [frame for frame, topic, text in rows if topic == "load" and text == "LUMIFAIR03" and frame > park[0]]
    check(loads and loads[0] <= hall[0], "entering the hall did not load its land pack before its music: %s" % loads)
    later = [text for frame, topic, text in rows if topic == "mode" and frame > hall[0]]
    check(not later, "the game left the stage after the door: %s" % later)
    return park[0], hall[0]


def colour_pixels(picture, colour, tolerance=24):
    return sum(1 for row in picture for pixel in row if all(abs(a - b) <= tolerance for a, b in zip(pixel, colour)))


def cart_ride_start(program, work, kit):
    rows, run, started = start(program, work, kit, "act0", ACT0_ROW, ACT0_FRAMES, [ACT0_SHOT])
    check(music(rows, CART_MUSIC, started), "act 0 did not ask for the ride's music (track %d)" % CART_MUSIC)
    spawned = [text for frame, topic, text in rows if topic == "spawn" and frame >= started]
    for kind in ("E CART", "O CART STOPPER", "E BUYON"):
        check(kind in spawned, "act 0 put out no %s: %s" % (kind, spawned))
    # The kit's row of tunnel scenery stands across the camera's view of
    # Zibex: its second planet shows in its own colour, which nothing else
    # at the start has.
    _, _, picture = read_png(run / ("frame-%06d.png" % ACT0_SHOT))
    planet = colour_pixels(picture, PLANET_2)
    check(planet > PLANET_PIXELS, "frame %d: %d pixels of the second planet's colour, the tunnel's scenery is not seen"
          % (ACT0_SHOT, planet))
    # The kit's jelly blob stands within its search range of Zibex, between
    # him and the row: it has inflated and shows its body in its own colour.
    blob = colour_pixels(picture, BUYON)
    check(blob > BUYON_PIXELS, "frame %d: %d pixels of the jelly blob's colour, the blob is not seen"
          % (ACT0_SHOT, blob))
    return started, planet, blob


SPRING_SOUND = 9
SPRING_FRAMES = 1400
SPRING_KEY = "Left"
FORMATIONS = ("O SWITCH", "O LINE RING", "O LINE RING V", "O GROUP RING", "O SPRING H")


def formations_and_spring(program, work, kit):
    """Act 0 again, Zibex running to his left from the start: he lands on
    the kit's switch, which lays the line and the loop of rings in front of
    him, and runs into the sideways spring beside the start, which throws
    him (its sound)."""
    rows, run, started = start(program, work, kit, "act0-spring", ACT0_ROW, SPRING_FRAMES, [],
                               hold=(CONFIRM + 200, SPRING_FRAMES), key=SPRING_KEY)
    spawned = [text for frame, topic, text in rows if topic == "spawn" and frame >= started]
    for kind in FORMATIONS:
        check(kind in spawned, "act 0 put out no %s: %s" % (kind, spawned))
    laid = {text.split()[0]: frame for frame, topic, text in rows if topic == "rings" and frame >= started}
    check("line" in laid and "loop" in laid, "the switch under the start laid no line or loop of rings: %s" % laid)
    thrown = sounds(rows, SPRING_SOUND, started)
    check(thrown, "no sideways spring threw Zibex (no sound %d)" % SPRING_SOUND)
    return laid, thrown[0]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    boarded, arrived, result = ride_to_clear(program, work, kit)
    counts = mirror_image(program, work, kit)
    park, hall = enter_hall(program, work, kit)
    ride, planet, blob = cart_ride_start(program, work, kit)
    laid, thrown = formations_and_spring(program, work, kit)
    print("PASS: the park's act 1: the train starts at frame %d, reaches the end of the track at %d and the stage "
          "clears (result screen at %d); in the hall of mirrors Zibex's image shows beside him (%s pixels)"
          % (boarded, arrived, result, counts))
    print("PASS: in the park (its music at frame %d) Ryn follows the forecourt's rail to the hall of mirrors' "
          "door: the hall's land and music from frame %d" % (park, hall))
    print("PASS: the cart ride's start (frame %d) puts out the kit's cart and the stopper, and the tunnel's "
          "scenery shows (%d pixels of the second planet), and so does the jelly blob (%d pixels of its colour, none in "
          "the hall)" % (ride, planet, blob))
    print("PASS: the switch under the start lays the line (frame %d) and the loop (frame %d) of rings; a sideways "
          "spring throws Zibex (its sound at frame %d)" % (laid["line"], laid["loop"], thrown))


if __name__ == "__main__":
    main(test)
