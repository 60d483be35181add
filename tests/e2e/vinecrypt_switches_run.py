#!/usr/bin/env python3
"""Boots the program on the data kit and walks Zibex round the ruin's pool
to its three door switches.

The stage select's act 0 of the ruin (entry 19): forward along act 0's road
and round its bend until the still camera over the pool takes the view,
then the pad's stick walks him off the road's pool side and down the walk
toward the pool: out beside the road past the first door switch, across
and back to it lower down, onto it. Each switch he steps on shows the door
while its lamp lights. Then up the walk, a jump onto the first float switch
(the water is asked to its level), out west and round onto the second door
switch (a jump up onto it), down to the lowest float switch and south round
the wide turn to the third door switch: with its lamp the door rises open.
Once the door's view lets him go, he jumps up the steep way from the third
door switch to the highest float switch and onto it (the water rises to
it), walks off its landing's edge down beside the lowest float switch and
jumps onto that one (the water sinks to it).
The stick is held toward each stop from where he stood still, for the frames
that vinecrypt_switches_answers.txt recorded ("START END X Y [JUMP]" a line:
the stick at (X, Y) from frame START until END, then let go; the jump
button pressed at frame JUMP).

Passes when the trace shows the door switches pressed in turn 0, 1, 2, each
lamp lit after its switch, the door shut until the third lamp and open
after it, the float switches stood on in turn 1, 2, 0, each asking the water
to 5 below itself and the water settling there before the next, and player
0 never below the pool's water.

Usage: vinecrypt_switches_run.py PROGRAM WORK_FOLDER
"""
from pathlib import Path

from e2e_support import (STAGE_SELECT_READY, answer_legs, check, choose_stage_select_entry, fresh_kit_run, hold_stick,
                          main, read_trace, run_program)

ENTRY = 19
# Up runs him along the road and round its bend into the pool's still view.
FORWARD = (1000, 1495)
# A jump's button is held so many passes.
JUMP_HOLD = 8
ANSWERS = Path(__file__).with_name("vinecrypt_switches_answers.txt")
# The last switch holds the door's view 282 passes while the door rises.
AFTER_LAST = 300
WATER = -2680.0
# The float switches he stands on, in turn, and the level each asks of the
# water: 5 below the switch.
FLOATS_STOOD_ON = [((5220.0, 1477.0), -2550.0), ((5308.0, 1084.0), -2484.0), ((5343.0, 1052.0), -2615.0)]
RUN_TIMEOUT = 600


def legs():
    return answer_legs(ANSWERS)


def script_text():
    lines = []
    choose_stage_select_entry(lines, ENTRY, STAGE_SELECT_READY + 4 * ENTRY + 10)
    lines += ["%d key Up down" % FORWARD[0], "%d key Up up" % FORWARD[1]]
    for start, end, x, y, *jump in legs():
        # A jump is made while the stick is held (the script is read in frame order).
        hold_stick(lines, start, end, x, y)
        lines += [line for f in jump for line in ("%d key X down" % f, "%d key X up" % (f + JUMP_HOLD))]
    return "\n".join(lines) + "\n"


def events(rows, prefix):
    return [(frame, text[len(prefix):]) for frame, topic, text in rows if topic == "stage" and text.startswith(prefix)]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    (run / "input.txt").write_text(script_text())
    frames = legs()[-1][1] + AFTER_LAST
    run_program(program, run, frames, [], run / "input.txt", timeout=RUN_TIMEOUT, graphics="recording")
    rows = read_trace(run)
    pressed = events(rows, "vinecrypt door switch ")
    check([text for _, text in pressed] == ["%d pressed" % i for i in range(3)],
          "the door switches pressed were %s, not 0, 1 and 2" % pressed)
    lamps = events(rows, "vinecrypt door lamp ")
    check([text for _, text in lamps] == ["%d lit" % i for i in range(3)], "the door lamps lit were %s" % lamps)
    for (switch, _), (lamp, text) in zip(pressed, lamps):
        check(switch < lamp, "lamp %s at frame %d before its switch was pressed at %d" % (text, lamp, switch))
    check(pressed[1][0] > lamps[0][0] and pressed[2][0] > lamps[1][0], "a switch was pressed before the last lamp lit")
    opened = events(rows, "vinecrypt three-switch door open")
    check(len(opened) == 1 and opened[0][0] > lamps[2][0],
          "the door opened at %s, not once after the third lamp at %d" % (opened, lamps[2][0]))
    floats = events(rows, "vinecrypt float switch at ")
    wanted = ["%.6f %.6f asks the water to %.6f" % (x, z, level) for (x, z), level in FLOATS_STOOD_ON]
    check([text for _, text in floats] == wanted, "the float switches stood on were %s, not %s" % (floats, wanted))
    settled = events(rows, "vinecrypt water settles at ")
    for i, ((frame, _), (_, level)) in enumerate(zip(floats, FLOATS_STOOD_ON)):
        until = floats[i + 1][0] if i + 1 < len(floats) else rows[-1][0] + 1
        check(any(frame < f < until and float(text) == level for f, text in settled),
              "the water never settled at %.1f after the float switch at frame %d: %s" % (level, frame, settled))
    walked = events(rows, "vinecrypt walks at ")
    lowest = min(float(text.split()[-2]) for _, text in walked)
    check(lowest > WATER, "player 0 fell to %.1f, below the pool's water" % lowest)
    print("PASS: door switches pressed at %s, lamps lit at %s, the door open at %d, float switches 1, 2, 0 stood on "
          "at %s, the water settled at %s, player 0 no lower than %.1f"
          % ([f for f, _ in pressed], [f for f, _ in lamps], opened[0][0], [f for f, _ in floats], settled, lowest))

if __name__ == "__main__":
    main(test)
