#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the city's act 0 (Down ten times: the hammer game and the
three acts of the three stages before it lie above it) with Torvy (the next
character, once) and confirms: Torvy's city race against the villain's
vehicle. He holds forward down the street from the start; the vehicle
flies its course beside the street at its own pace, and Torvy, faster,
reaches the goal first, which ends the race: the win's fanfare, the result
lettering, then the result screen.

Passes when the trace shows the stage starting with Torvy's pack, the
vehicle's pack and the race texture list, the race's opening commentary
(the vehicle race's voice 216), the win's music (75) and after it the result
screen's packs in the same stage mode; and saved frames show the vehicle's
stand-in (its red) in view while it flies beside Torvy, the win's lettering
(the kit's gold pictures of the race texture list) across the middle of
the screen once the race is won, and the result screen.

Usage: race_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, first_frame, fresh_kit_run, main, modes, near,
                          pack_share, press, read_png, read_trace, run_program, stage_select_road)

sys.path.insert(0, str(DATAKIT.parent))
import race  # noqa: E402

ENTRY = 1 + 3 * 3  # the city's act 0 in the stage select's list
NEXT_CHARACTER = STAGE_SELECT_READY + 4 * ENTRY + 6
CONFIRM = NEXT_CHARACTER + 20
# Forward down the street from once the stage has started (about frame 885)
# until after the race is over (the clear takes his pad away, some 300
# frames on).
RUN = (1000, 1400)
FRAMES = 1760
# The vehicle flies ahead while he stands at the start; he draws level with
# it on the way: one of these frames shows it beside him.
VEHICLE_SHOTS = [1100, 1150, 1200, 1250]
# Frames saved from the end of the race through the result screen: the ones
# that show the settled lettering and the result board are chosen from the
# trace (the win's music).
LATE_SHOTS = list(range(1260, 1720, 10))
SHOTS = VEHICLE_SHOTS + LATE_SHOTS
# The lettering grows for 14 passes and shrinks for 8 to its size; the
# result board shows some 100 frames after the win.
LETTERING_SETTLES = 30
RESULT_SHOWS = 200
RUN_TIMEOUT = 480
VEHICLE_RED = (0xD0, 0x28, 0x28)
RESULT_PACKS = ["SCORE_ACT", "SCORE_BACK"]


def script_text():
    lines = []
    stage_select_road(lines)
    for i in range(ENTRY):
        press(lines, STAGE_SELECT_READY + 4 * i, "Down")
    press(lines, NEXT_CHARACTER, "Z")
    press(lines, CONFIRM, "X")
    lines += ["# down the street", "%d key Up down" % RUN[0], "%d key Up up" % RUN[1]]
    return "\n".join(lines) + "\n"


def share(picture, rows, columns, colour, tolerance=24):
    pixels = [picture[y][x] for y in rows for x in columns]
    return sum(1 for p in pixels if near(p, colour, tolerance)) / len(pixels)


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
    loads = [text for frame, topic, text in rows if topic == "load" and frame >= stage]
    for pack in ["FENNO", "MRACE_GRAXMOBLE", "FENNORACE"]:
        check(pack in loads, "the race's stage did not load %s: %s" % (pack, loads))

    opening = first_frame(rows, "voice", "216 ", stage)
    check(opening is not None and opening < RUN[0] + 200,
          "the vehicle race's opening commentary (voice 216) did not play: %s"
          % [(f, t) for f, topic, t in rows if topic == "voice"])
    won = first_frame(rows, "music", "track 75 ", stage)
    check(won is not None and RUN[0] < won < RUN[1],
          "the win's music (75) did not start while Torvy ran: %s"
          % [(f, t) for f, topic, t in rows if topic == "music"])
    check(first_frame(rows, "voice", "225 ", stage) is None, "the loser's voice (225) played")
    cleared = [first_frame(rows, "load", pack, won) for pack in RESULT_PACKS]
    check(all(c is not None for c in cleared),
          "the result screen's packs %s did not follow the win (frame %d): %s" % (RESULT_PACKS, won, cleared))
    check([name for frame, name in modes(rows) if stage < frame <= max(cleared)] == [],
          "the game mode changed before the result screen: %s" % modes(rows))

    # The vehicle flies in view beside him.
    reds = []
    for shot in VEHICLE_SHOTS:
        _, _, picture = read_png(run / ("frame-%06d.png" % shot))
        reds.append(share(picture, range(0, 480, 2), range(0, 640, 2), VEHICLE_RED))
    check(max(reds) > 0.005, "frames %s: no vehicle in view beside him (shares of its red %s)" % (VEHICLE_SHOTS, reds))

    # The win's lettering: the kit's gold pictures across the screen's middle.
    shot = next((s for s in LATE_SHOTS if s >= won + LETTERING_SETTLES), None)
    check(shot is not None, "no saved frame after the lettering settled (the win at frame %d)" % won)
    _, _, picture = read_png(run / ("frame-%06d.png" % shot))
    middle_rows, middle_columns = range(220, 260), range(240, 400)
    gold = share(picture, middle_rows, middle_columns, race.WIN_COLOUR)
    violet = share(picture, middle_rows, middle_columns, race.LOSE_COLOUR)
    check(gold > 0.5 and violet == 0, "frame %d: %.2f of the middle in the win's gold, %.2f in the loss's violet"
          % (shot, gold, violet))
    outside = share(picture, range(0, 120), range(0, 640), race.WIN_COLOUR)
    check(outside < 0.01, "frame %d: the lettering reaches the top of the screen (%.2f)" % (shot, outside))

    board_shot = next((s for s in LATE_SHOTS if s >= won + RESULT_SHOWS), None)
    check(board_shot is not None, "no saved frame of the result screen (the win at frame %d)" % won)
    _, _, picture = read_png(run / ("frame-%06d.png" % board_shot))
    board = pack_share(picture, range(0, 480, 2), "SCORE_BACK")
    check(board > 0.5, "frame %d: %.2f of the screen in the result board's colours" % (board_shot, board))
    print("PASS: Torvy's city race from the stage select: commentary at frame %d, his win at %d, the lettering in "
          "frame %d, the result board in frame %d" % (opening, won, shot, board_shot))


if __name__ == "__main__":
    main(test)
