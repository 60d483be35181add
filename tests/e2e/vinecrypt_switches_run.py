#!/usr/bin/env python3
"""Boots the program on the data kit and walks Zibex down to the ruin's pool.

The stage select's act 0 of the ruin (entry 19): forward along act 0's road
and round its bend until the still camera over the pool takes the view,
then the pad's stick walks him off the road's pool side and down the walk
toward the pool: out beside the road past the first door switch, across
and back to it lower down, onto it. The switch he steps on shows the door
while its lamp lights. The stick is held toward each stop from where he
stood still, for the frames that
vinecrypt_switches_answers.txt recorded ("START END X Y" a line: the stick
at (X, Y) from frame START until END, then let go).

Passes when the trace shows the first door switch pressed, its lamp lit
after it, the door still shut (one switch of three), and player 0 never
below the pool's water.

Usage: vinecrypt_switches_run.py PROGRAM WORK_FOLDER
"""
from pathlib import Path

from e2e_support import (STAGE_SELECT_READY, check, choose_stage_select_entry, fresh_kit_run, main, read_trace,
                          run_program)

ENTRY = 19
# Up runs him along the road and round its bend into the pool's still view.
FORWARD = (1000, 1495)
CENTRE = 32767
ANSWERS = Path(__file__).with_name("vinecrypt_switches_answers.txt")
# The switch holds the door's view 101 passes while its lamp lights.
AFTER_LAST = 140
WATER = -2680.0
RUN_TIMEOUT = 600


def legs():
    return [tuple(int(v) for v in line.split()) for line in ANSWERS.read_text().splitlines() if line.strip()]


def script_text():
    lines = []
    choose_stage_select_entry(lines, ENTRY, STAGE_SELECT_READY + 4 * ENTRY + 10)
    lines += ["%d key Up down" % FORWARD[0], "%d key Up up" % FORWARD[1]]
    for start, end, x, y in legs():
        lines += ["%d pad 0 axis x %d" % (start, x), "%d pad 0 axis y %d" % (start, y),
                  "%d pad 0 axis x %d" % (end, CENTRE), "%d pad 0 axis y %d" % (end, CENTRE)]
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
    check([text for _, text in pressed] == ["0 pressed"], "the door switches pressed were %s, not 0" % pressed)
    lamps = events(rows, "vinecrypt door lamp ")
    check([text for _, text in lamps] == ["0 lit"], "the door lamps lit were %s, not 0" % lamps)
    check(lamps[0][0] > pressed[0][0], "the lamp lit at frame %d before its switch was pressed at %d"
          % (lamps[0][0], pressed[0][0]))
    check(not events(rows, "vinecrypt three-switch door open"), "the door opened on one switch of three")
    walked = events(rows, "vinecrypt walks at ")
    lowest = min(float(text.split()[-2]) for _, text in walked)
    check(lowest > WATER, "player 0 fell to %.1f, below the pool's water" % lowest)
    print("PASS: door switch 0 pressed at frame %d, its lamp lit at %d, player 0 no lower than %.1f"
          % (pressed[0][0], lamps[0][0], lowest))

if __name__ == "__main__":
    main(test)
