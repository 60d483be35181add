#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the volcano's act 1 (Down 14 times), turns the character
to Q-702 (Z five times) and plays it (X). Q-702 starts on the low ground of
the robot Q-704's landing spots, 90 from the robot at its middle spot and
facing it (his own set file, set0501Q.bin); standing there he wakes it:
its name, the orbit, the gauge. The robot's lava floor of his set file
spreads under the ground. Each time the robot turns to fire from
either arm or lands, Q-702 holds his attack (Z) while his beam marks the
robot and lets go: his volley strikes it. Five strikes beat it; it sinks,
vanishes in its blast, its creature comes out and the stage clears.

The holds are those q704_answers.txt recorded (see hover_robot_run.py for
the search and what passes).

Usage: q704_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import DATAKIT, check, main, read_trace
from hover_robot_run import Robot, fight

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko  # noqa: E402
import bossq704  # noqa: E402

ROBOT = Robot(name="Q-704", title="Q704X", letter_sound=151, entry=14, stage="5-1",
              packs=(list(bossq704.PACKS)[0], bossmurko.GAUGE_PACK[0]), kind=bossq704.KIND, turns=(7, 8, 5), hit=6,
              defeat=9, first_run=1700, step=500, timeout=900, blast_after=300,
              clear_after=700, answers=Path(__file__).with_name("q704_answers.txt"))


def test(args):
    fight(args, ROBOT)
    # The robot's lava floor of his set file spreads under the fight's ground.
    rows = read_trace(Path(args[1]) / "run")
    lava = [frame for frame, topic, text in rows if topic == "spawn" and text == bossq704.LAVA_KIND]
    check(lava, "the robot's lava floor %s never spawned" % bossq704.LAVA_KIND)
    print("PASS: %s spawned at frame %d" % (bossq704.LAVA_KIND, lava[0]))


if __name__ == "__main__":
    main(test)
