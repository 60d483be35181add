#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the valley's act 0 (Down 4 times), turns the character to
Q-702 (Z five times) and plays it (X). Q-702 starts in the pit of the robot
Q-703's landing spots, 90 from the robot at its middle spot and facing it,
on five rings (his own set file, set0200Q.bin); standing there he wakes it:
its name, the orbit, the gauge. Each time the robot turns to fire or lands,
Q-702 holds his attack (Z) while his beam marks the robot and lets go: his
volley strikes it. Five strikes beat it; it sinks, vanishes in its blast,
its creature comes out and the stage clears.

The holds are those q703_answers.txt recorded (see hover_robot_run.py for
the search and what passes).

Usage: q703_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import DATAKIT, main
from hover_robot_run import Robot, fight

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko  # noqa: E402

ROBOT = Robot(name="Q-703", title="Q703Q", letter_sound=508, entry=4, stage="2-0",
              packs=("GUSTERYN_Q703", bossmurko.GAUGE_PACK[0]), kind="E Q-703", turns=(7, 5), hit=6, defeat=8,
              first_run=1700, step=500, timeout=900, blast_after=225, clear_after=700,
              answers=Path(__file__).with_name("q703_answers.txt"))

if __name__ == "__main__":
    main(lambda args: fight(args, ROBOT))
