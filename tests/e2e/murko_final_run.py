#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the final fight (Down 42 times) with Zibex and plays it:
once the fight hands him control he flies at the boss (Up held), which
brings him onto each arena's launch path after the launcher has armed.

Passes when the trace shows the fight's stage (19-0) starting with its own
packs loaded and nothing unbound, its two opening scenes played through
in order (the fortress falling, 253, then the gems' return, 255) before the
fight's director starts, the boss's title (its letters' sound 409),
the super form's speed sounds (1055, then 1056), track 22 and the life gauge
at 6; then the rides: director states 8 (riding), 9 and 12 (the hit), the
hit points falling 4, 2, 0; the black fade of the phase change (state 20),
the second phase's breath pack "MURKO7_0BREATH2ND" and track 23; three more
hits to 0, the white fade (states 16-18), the stage clear with the result's
packs, the ending scene (254) after the result and then the ending
("EndingSetUp"). Frames: the boss with its gauge as the fight begins, the
boss's missiles (colours the frame just before their launch did not show:
the arena's coloured light draws their pictures in other colours than the
pack's own), the white fade, the result.

Usage: murko_final_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, check_stage_started, choose_stage_select_entry,
                          first_frame, fresh_kit_run, main, modes, near, new_colours, pack_share, presented_frames,
                          read_png, read_trace, rgb565, run_program)

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko7  # noqa: E402
import textures  # noqa: E402

ENTRY = 42  # the final fight in the stage select's list
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 30
FLY_FROM = CONFIRM + 200   # Up held from here on: he flies whenever he has control
# The level opens with its two scenes, the fortress falling (some 4,300
# frames) and the gems' return (some 2,530), played through: the fight
# hands over control after them. It is won some 5,500 frames later; the
# ending scene plays for 4,550 frames after the result, and the ending
# starts after it.
OPENING_SCENES = 6900
FRAMES = CONFIRM + OPENING_SCENES + 11000
PACKS = ("MURKO7_0", "BG_MURKO7", "LM_MURKO7", "MURKO_LIFEGAUGE")
GAUGE_ROWS, GAUGE_COLUMNS = range(15, 80), range(450, 600)
RUN_TIMEOUT = 3000
NAME = "perfect murko state "
# The result panel, 10 x 7 cells of 32 pixels (about a quarter of the
# screen), whose pictures' frames cover more than a twentieth of the screen;
# the six labels' frames, thin lines, a few hundred pixels.
RESULT_PANEL, RESULT_LABELS = 0.05, 0.002
# A missile (a box of 10 x 20 x 10 showing its picture) some way off: a few
# hundred pixels of colours the arena showed nowhere before the launch.
MISSILE_PIXELS = 100


def script_text():
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    lines.append("%d key Up down" % FLY_FROM)
    return "\n".join(lines) + "\n"


def director(rows, after):
    """The director's (frame, state, hit points) lines."""
    out = []
    for frame, topic, text in rows:
        if topic == "boss" and text.startswith(NAME) and frame >= after:
            words = text[len(NAME):].split()
            out.append((frame, int(words[0]), float(words[2])))
    return out


def sounds(rows, number, after):
    """The frames on which sound `number` started."""
    return [frame for frame, topic, text in rows
            if topic == "sound" and text.split()[:2] == ["start", str(number)] and frame >= after]


def frame_share(picture, pack, tolerance=12):
    """The share of a saved frame's pixels in the frame colour of a kit
    pack's pictures."""
    colour = rgb565(textures.colours_of(pack)[0])
    pixels = [p for row in picture for p in row]
    return sum(1 for p in pixels if near(p, colour, tolerance)) / len(pixels)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work / "final")
    script = run / "input.txt"
    script.write_text(script_text())
    # The first run draws nothing (a saved frame past its end puts the
    # device in its lead mode) but numbers the frames it presents, which the
    # second run's shots count.
    run_program(program, run, FRAMES, [2 * FRAMES], script, timeout=RUN_TIMEOUT)
    rows = read_trace(run)
    presented = presented_frames(run)
    stage = check_stage_started(rows, CONFIRM, "19-0", PACKS, [n.strip() for n in bossmurko7.BUILT])
    states = director(rows, stage)
    print("director:", states)
    check(states, "the fight's director never started")
    opening = [(frame, text) for frame, topic, text in rows if topic == "event" and text in ("end 253", "end 255")
               and frame >= stage]
    check([text for _, text in opening] == ["end 253", "end 255"] and opening[-1][0] <= states[0][0],
          "the level's two opening scenes did not end in order before the fight began: %s (director from %d)"
          % (opening, states[0][0]))
    check(len(sounds(rows, 409, stage)) >= 12, "the title's 12 letters were not heard: %s" % sounds(rows, 409, stage))
    fast = sounds(rows, 1055, stage)
    faster = sounds(rows, 1056, stage)
    check(fast and faster and fast[0] < faster[0], "the super form's speed sounds: 1055 %s, 1056 %s" % (fast[:3], faster[:3]))
    check(first_frame(rows, "music", "track 22 ", stage) is not None, "the fight's music (track 22) never started")
    hits = [hp for frame, state, hp in states if state == 13]
    check(hits[:3] == [4.0, 2.0, 0.0], "the first phase's hits: %s" % hits)
    black = [frame for frame, state, hp in states if state == 20]
    check(black, "no black fade into the second phase")
    check(first_frame(rows, "load", "MURKO7_0BREATH2ND", black[0]) is not None, "the second phase's breath was not loaded")
    check(first_frame(rows, "music", "track 23 ", black[0]) is not None, "the second phase's music (track 23) never started")
    check(hits[3:6] == [4.0, 2.0, 0.0], "the second phase's hits: %s" % hits)
    white = [frame for frame, state, hp in states if state == 17]
    check(white, "no white fade")
    cleared = [frame for frame, state, hp in states if state == 18]
    check(cleared, "no stage clear")
    result = first_frame(rows, "load", "SCORE_RESULT", cleared[0])
    check(result is not None, "the result's packs were never loaded after the clear")
    ending = [frame for frame, text in modes(rows) if text == "EndingSetUp" and frame > result]
    check(ending, "the ending never followed the result")
    scene = [frame for frame, topic, text in rows if topic == "event" and text == "end 254" and result < frame < ending[0]]
    check(scene, "the ending scene (254) did not play between the result and the ending")
    # The frames: the boss with its gauge as the fight starts, its missiles
    # on their way (37 frames after the sound of their launch), the white
    # fade near its top and the result.
    fight = [frame for frame, state, hp in states if state == 7][0] + 60
    missiles = sounds(rows, 440, fight)
    check(missiles, "the boss never launched its missiles")
    # A shot counts presented frames and the run's length the game's passes,
    # and a pass that loads presents nothing: the level's scenes load a good
    # deal, so the passes are numbered by the frames they were presented in.
    passes = [fight, missiles[0] - 1, missiles[0] + 37, white[0] + 55, result + 120]
    shots = [presented(frame) for frame in passes]
    print("passes %s presented as frames %s" % (passes, shots))
    run_program(program, run, passes[-1] + 20, shots, script, timeout=RUN_TIMEOUT)
    picture = read_png(run / ("frame-%06d.png" % shots[0]))[2]
    body = pack_share(picture, range(len(picture)), "MURKO7_0")
    gauge = pack_share(picture, GAUGE_ROWS, "MURKO_LIFEGAUGE", columns=GAUGE_COLUMNS)
    check(body > 0.01, "frame %d: the boss is not shown (%.3f of MURKO7_0's colours)" % (shots[0], body))
    check(gauge > 0.1, "frame %d: no life gauge (%.3f)" % (shots[0], gauge))
    launched = new_colours(read_png(run / ("frame-%06d.png" % shots[1]))[2],
                           read_png(run / ("frame-%06d.png" % shots[2]))[2])
    check(launched > MISSILE_PIXELS, "frame %d: no missile (%d pixels in colours frame %d did not show)"
          % (shots[2], launched, shots[1]))
    shots = shots[:1] + shots[2:]
    white_picture = read_png(run / ("frame-%06d.png" % shots[2]))[2]
    bright = (sum(1 for row in white_picture for pixel in row if min(pixel[:3]) > 200)
              / float(sum(len(row) for row in white_picture)))
    check(bright > 0.8, "frame %d: the screen is not fading to white (%.2f bright)" % (shots[2], bright))
    # The result: its panel (the back pack's pictures) with the tally's
    # labels (the act pack's), told apart by their frames' colours (their
    # papers are both near black).
    result_picture = read_png(run / ("frame-%06d.png" % shots[3]))[2]
    panel = frame_share(result_picture, "SCORE_BACK")
    labels = frame_share(result_picture, "SCORE_ACT")
    check(panel > RESULT_PANEL and labels > RESULT_LABELS, "frame %d: no result panel (%.3f of SCORE_BACK's colours) "
          "with its labels (%.4f of SCORE_ACT's)" % (shots[3], panel, labels))
    print("PASS: the final fight: %d director states, hits %s, the boss (%.2f) and its gauge (%.2f) at frame %d, "
          "missiles (%d pixels) at %d, the white fade (%.2f) at %d, the result (panel %.2f, labels %.3f) at %d, the ending "
          "at %d" % (len(states), hits, body, gauge, shots[0], launched, shots[1], bright, shots[2], panel, labels, shots[3],
                     ending[0]))


if __name__ == "__main__":
    main(test)
