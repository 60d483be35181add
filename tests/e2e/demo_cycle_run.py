#!/usr/bin/env python3
"""Boots the program on the data kit and leaves it alone: the idle title
plays the six attract demos in the order of the demo table, each scene to
its end and back to the menus; nothing of the six scenes, their fields and
stages draws only while the game is paused, and every slot their kinds read
is bound (run_program checks both).

Usage: demo_cycle_run.py PROGRAM WORK_FOLDER
"""
from pathlib import Path

from e2e_support import check, fresh_kit_run, main, modes, read_trace, run_program

# The demo table's scenes, in the order played: Ryn shields Q-702 from Zibex,
# Torvy's aircraft takes off with Zibex, Brakklod blocks the way, Ryn catches
# up with Zibex, Q-702's crew briefing, Q-702 carries Gub's frog off.
DEMO_EVENTS = [27, 13, 40, 18, 183, 212]
# The sixth ends after about 11400 frames on the fixed clock and the intro
# movie follows it; the run stops once the menus are back (the first demo
# may have begun again by then).
FRAMES = 11800


def scene_lines(rows):
    """(frame, "start" or "end", event number) of each scene the run played."""
    out = []
    for frame, topic, text in rows:
        words = text.split()
        if topic == "event" and len(words) == 2 and words[0] in ("start", "end") and words[1].isdigit():
            out.append((frame, words[0], int(words[1])))
    return out


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    # No input at all; no picture is read, so the drawing goes to a recorder.
    run_program(program, run, FRAMES, [], timeout=240, graphics="recording")
    rows = read_trace(run)
    scenes = scene_lines(rows)
    started = [event for _, kind, event in scenes if kind == "start"]
    # Once the sixth is over the table starts again from its first: a run
    # whose scenes take fewer frames may see that one begin.
    first, again = started[:len(DEMO_EVENTS)], started[len(DEMO_EVENTS):]
    check(first == DEMO_EVENTS and again == DEMO_EVENTS[:len(again)],
          "the demos played %s, not the table's %s in turn" % (started, DEMO_EVENTS))
    # A demo's scene is never open to the skip: no "event skippable" line.
    skippable = [(f, text) for f, topic, text in rows if topic == "event" and text.startswith("skippable")]
    check(not skippable, "a demo's scene was open to the skip: %s" % skippable)
    menus = [frame for frame, name in modes(rows) if name == "Menus"]
    for i, event in enumerate(DEMO_EVENTS):
        start = next(f for f, kind, e in scenes if kind == "start" and e == event)
        ends = [f for f, kind, e in scenes if kind == "end" and e == event and f > start]
        check(ends, "demo %d (scene %d) never reached its end" % (i, event))
        if i + 1 < len(DEMO_EVENTS):
            following = next(f for f, kind, e in scenes if kind == "start" and e == DEMO_EVENTS[i + 1])
            check(ends[0] < following, "demo %d (scene %d) was cut short by the next" % (i, event))
        check(any(f > ends[0] for f in menus), "demo %d (scene %d) did not lead back to the menus" % (i, event))
    print("PASS: the six demos played in turn to their ends, the menus back after each: %s"
          % ", ".join("scene %d from frame %d" % (e, f) for f, k, e in scenes if k == "start"))


if __name__ == "__main__":
    main(test)
