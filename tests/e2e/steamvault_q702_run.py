#!/usr/bin/env python3
"""Boots the program on the data kit and resumes Q-702's story from the
kit's save SAVEDATA-steamvault-q702 through the menus (Q-702's face is the
sixth of the ring, five turns right of Zibex's): his last scene waits for the
storage plant's clear, and the save resumes him in the castle's interior,
32-1 entrance 0. Held Up walks him along its road into its exit, the change
512, which takes Q-702 (not Ryn's and Gub's act 0) to the plant's act 2,
12-2, onto the robot's arena before the turret Q-705. There the first walk
and holds of the turret's own run (q705_answers.txt), moved by as many
frames as his act starts later than from the stage select, destroy the
cannons that face the arena's near side.

Passes when the trace shows the save resuming Q-702 in 32-1, then 12-2
starting with the turret spawned and its pack loaded, Q-702 placed on the
arena's start row 150 before the turret, the fight's music and its opening
at 4 points, and the four near cannons destroyed in his one try, half a
point each; and the saved frame before the fight shows the turret in its
pack's colours.

Usage: steamvault_q702_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, boss_lines, check, check_stage_started, decode_segments, first_frame,
                          fresh_kit_run, main, pack_share, read_png, restarts_after)

sys.path.insert(0, str(DATAKIT.parent))
import steamvault  # noqa: E402

import q705_run  # noqa: E402

# The character select's ring from Zibex's face: Torvy, Brakklod, Ryn, Gub,
# Q-702; each turn slides for some 20 frames.
TURNS = (1000, 1030, 1060, 1090, 1120)
CHOOSE, ANSWER = 1170, 1210
# Up from the castle's entrance along its road into the exit; the plant's
# act starts 62 frames after the walk does. Play runs two logic passes a
# frame and a third about once a second: from this walk the act's third
# passes fall on the same frames after its start as in the turret's run from
# the stage select, whose act starts at its frame 1002.
WALK_FROM, WALK_FRAMES = 1558, 50
ACT_START, Q705_ACT_START = 1620, 1002
ARENA_START = (0.0, 152.0, -3450.0)  # the start row: 150 before the turret
# The turret run's walk to the near side and its two holds, which destroy
# the cannons facing it. Past them the turret's own draws differ from the
# stage select's run (the game's numbers are drawn from the boot on), and
# its later recorded keys no longer meet the cannons they were found for.
NEAR_SEGMENTS, NEAR_CANNONS = 6, [0, 1, 2, 7]
TURRET_SHOT = 102  # the opening's orbit, as the turret's run shows it
FRAMES = 1960


def play(program, work, frames, keys, shots=()):
    import vellgrove_walk as menus_road
    kit = work / "kit" / "SYSTEM"
    presses = [(menus_road.FILE, "X"), (menus_road.LOAD, "X"), (menus_road.ADVENTURE, "X")] + [
        (f, "Right") for f in TURNS] + [(CHOOSE, "X"), (ANSWER, "X")]
    then = ["%d key %s down\n%d key %s up" % (s, k, s + n, k) for k, s, n in keys]
    return menus_road.resume(program, kit, work, "q702", steamvault.STORY_SAVES["Q"][0], frames, shots, then,
                             presses)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    fresh_kit_run(work)
    segments = decode_segments(q705_run.ANSWERS.read_text())[:NEAR_SEGMENTS]
    keys = [("Up", WALK_FROM, WALK_FRAMES)] + [(k, f + ACT_START - Q705_ACT_START, n) for k, f, n in segments]
    shot = ACT_START + TURRET_SHOT
    run, rows = play(program, work, FRAMES, keys, shots=(shot,))
    castle = first_frame(rows, "stage", "32-1 entrance 0")
    check(castle is not None, "the save did not resume Q-702 in the castle, 32-1 entrance 0")
    check(first_frame(rows, "load", "Q702", castle - 5) is not None, "the story resumed is not Q-702's")
    start = check_stage_started(rows, castle, "12-2", (q705_run.OWN_PACK,), ["E Q705"])
    check(start == ACT_START, "the castle's exit took him to 12-2 at frame %d, not %d: the recorded holds are "
          "timed from there" % (start, ACT_START))
    placed = first_frame(rows, "stage", "steamvault walks at", start)
    where = [float(x) for x in next(t for f, topic, t in rows if f == placed and t.startswith("steamvault walks"))
             .split()[3:6]]
    check(all(abs(a - b) < 0.01 for a, b in zip(where, ARENA_START)),
          "Q-702 started act 2 at %s, not on the arena's start %s" % (where, ARENA_START))
    check(first_frame(rows, "music", "track %d " % q705_run.FIGHT_MUSIC, start) is not None,
          "the fight's music %d was not asked for" % q705_run.FIGHT_MUSIC)
    states = boss_lines(rows, "Q705")
    check(states and states[0][1:] == (1, q705_run.FIGHT_POINTS), "the fight did not open at 4 points: %s" % states)
    down = q705_run.cannons_down(rows)
    check(sorted(k for _, k in down) == NEAR_CANNONS, "the cannons destroyed were %s, not %s" % (down, NEAR_CANNONS))
    points = [p for _, state, p in states if state == 1]
    check(points == [q705_run.FIGHT_POINTS - 0.5 * n for n in range(len(NEAR_CANNONS) + 1)],
          "the cannons did not take half a point each: %s" % states)
    check(not restarts_after(rows, castle), "Q-702 lost his try: %s" % restarts_after(rows, castle))
    picture = read_png(run / ("frame-%06d.png" % shot))[2]
    turret = round(pack_share(picture, range(len(picture)), q705_run.OWN_PACK) * len(picture) * len(picture[0]))
    check(turret >= q705_run.TURRET_PIXELS, "frame %d: the turret is not shown in the colours of %s (%d pixels)"
          % (shot, q705_run.OWN_PACK, turret))
    print("PASS: Q-702's save resumes him in the castle at %d; its exit takes him to 12-2 at %d on the arena's "
          "start; the fight opens at %d and the near cannons fall %s; the turret shows on %d pixels of frame %d"
          % (castle, start, states[0][0], down, turret, shot))


if __name__ == "__main__":
    main(test)
