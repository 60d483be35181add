#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the city's act 2 (Down twelve times: the hammer game, the
three acts of the three stages before it and the city's acts 0 and 1 lie
above it, X) and plays it: Zibex comes down beside the goal capsule, turns
away from it and runs toward the corner where the traffic comes round onto
the near side of the loop, stops short of the road and watches the cars
come toward him; as the first brakes for the slow stretch after the corner
its brake lights turn red toward him; then he runs back over the capsule.
Passes when the trace shows the act starting with the city's object packs,
its own land pack only, the act's sky pack and the car pack the level task
loads in act 2, the act's music track playing from the kit, a saved frame
shows the land under the player in the act's land pack's colours, the
frames where the car brakes show red light where the road meets the sky
ahead of him that the frame before it lacks, and the kit's goal capsule
clears the stage (the result screen's packs follow).

Usage: rushvane_run.py PROGRAM WORK_FOLDER
"""
import shutil
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, build_kit, check, choose_stage_select_entry, main, modes,
                          pack_share, prepare_run_folder, read_png, read_trace, run_program)

sys.path.insert(0, str(DATAKIT.parent))
import rushvane  # noqa: E402

ACT = 2
ENTRY = 1 + 3 * 3 + ACT  # the city's act 2 in the stage select's list
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 10
# Landed (the act starts at about frame 880), he turns away from the capsule
# (Left), runs toward the corner of the loop (Up) and stops some 60 short of
# the road's middle, the camera behind him looking along the road against
# the traffic; then he runs back the way he came (Down) over the capsule.
TURN, RUN, STOP, BACK = 900, 915, 1035, 1500
FRAMES = 1800
SHOT = 1200  # standing, the land under him
# The first car round the corner brakes for the slow stretch from about
# frame 1436 to 1481, its lights toward him; before it the road is dark.
NO_BRAKE, BRAKING = 1420, (1450, 1460)
BRAKE_PLACE = (range(60, 420), range(120, 180))  # where the road meets the sky, ahead and to the left
SHOTS = [SHOT, NO_BRAKE] + list(BRAKING)
RESULT_PACK = "SCORE_ACT"
OBJECT_PACKS = ["OBJ_RUSHVANE", "OBJ_RUSHVANE2", "bg_rushvane03", "RUSHVANE_CAR"]
LAND_PACKS = list(rushvane.LAND_PACKS)
# The city's music by act.
ACT_MUSIC = (48, 49, 50)


def script_text():
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    lines += ["%d key Left down" % TURN, "%d key Left up" % RUN, "%d key Up down" % RUN, "%d key Up up" % STOP,
              "%d key Down down" % BACK, "%d key Down up" % (FRAMES - 1)]
    return "\n".join(lines) + "\n"


def brake_red(colour):
    """A pixel the brake glare lit: the glare adds red (1, 0.2, 0) to what
    lies behind it, so red stands well above green and blue; the orange of
    the spiked balls and the white of the head lights do not."""
    r, g, b = colour
    return r >= 150 and max(g, b) <= 0.45 * r


def red_pixels(picture, place):
    columns, lines = place
    return [(x, y) for y in lines for x in columns if brake_red(picture[y][x])]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    run = work / "act2"
    prepare_run_folder(run, kit)
    script = run / "input.txt"
    script.write_text(script_text())
    run_program(program, run, FRAMES, SHOTS, script)
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > CONFIRM,
          "no stage started after the choice: %s" % modes(rows))
    loads = [text for frame, topic, text in rows if topic == "load" and frame >= entered["StoryStage"]]
    for pack in OBJECT_PACKS + [LAND_PACKS[ACT]]:
        check(pack in loads, "act %d did not load %s: %s" % (ACT, pack, loads))
    check(loads.count("RUSHVANE_CAR") == 1, "the car pack loaded %d times" % loads.count("RUSHVANE_CAR"))
    for other in LAND_PACKS:
        check(other == LAND_PACKS[ACT] or other not in loads, "act %d loaded %s" % (ACT, other))
    track = "track %d " % ACT_MUSIC[ACT]
    music = [text for frame, topic, text in rows if topic == "music" and frame >= entered["StoryStage"]]
    check(any(text.startswith(track) and text.endswith(" playing") for text in music),
          "act %d's music did not play: %s" % (ACT, music))
    width, height, picture = read_png(run / ("frame-%06d.png" % SHOT))
    check((width, height) == (640, 480), "frame size %dx%d" % (width, height))
    land = pack_share(picture, range(300, 480), LAND_PACKS[ACT])
    check(land > 0.2, "frame %d: %.2f of the bottom rows in %s's colours" % (SHOT, land, LAND_PACKS[ACT]))
    dark = red_pixels(read_png(run / ("frame-%06d.png" % NO_BRAKE))[2], BRAKE_PLACE)
    check(not dark, "frame %d, before any car brakes in view: red at %s" % (NO_BRAKE, dark[:10]))
    for shot in BRAKING:
        red = red_pixels(read_png(run / ("frame-%06d.png" % shot))[2], BRAKE_PLACE)
        check(len(red) >= 4, "frame %d: the braking car's lights show %d red pixels" % (shot, len(red)))
    cleared = [frame for frame, topic, text in rows if topic == "load" and text == RESULT_PACK]
    check(cleared and BACK < cleared[0] < FRAMES, "the goal did not clear the act after frame %d: %s" % (BACK, cleared))
    print("PASS: the city's act 2 starts with its packs, the car pack once, its music track and its land under the "
          "player, a braking car's lights show red, and its goal clears it")


if __name__ == "__main__":
    main(test)
