#!/usr/bin/env python3
"""Torvy's race against Zibex in the gambling hall's lower area, lost and
won. Boots the program on the data kit, opens the stage select from the
title, picks the hall's act 1 (entry 27: the hammer game and the three or
four acts of each stage before it lie above it) with Torvy (the next
character, once) and confirms. Zibex, steered by the race's own
controller, runs the course across the floor to the gem.

First run: Torvy stays where he starts. Zibex reaches the gem first; the
goal marks the race companion Zibex registered with, and Torvy's finish
reads it: the trace says "race the opponent reached the goal first", the
loser's voice (214) follows and the win's music (75) never plays.

Second run: Torvy holds forward from just after the start, along the way
the act's view looks, to the gem ahead of him, and gets there first: the
trace says "race Torvy reached the goal first" and the win's music (75)
follows, with no loser's voice.

Only the trace is read, so neither run rasterises its frames.

Usage: hall_race_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (STAGE_SELECT_READY, check, first_frame, fresh_kit_run, main, modes, press, read_trace,
                          run_program, stage_select_road)

ENTRY = 1 + 3 * 3 + 3 * 4 + 4 * 1 + 1  # the hall's act 1 in the stage select's list
NEXT_CHARACTER = STAGE_SELECT_READY + 4 * ENTRY + 6
CONFIRM = NEXT_CHARACTER + 20
# The stage starts some 20 frames after the choice; Zibex runs the course
# for about 700 frames, Torvy holding forward for about 120.
LOST_FRAMES = 1750
WON_FRAMES = 1250
HOLD_AFTER_CHOICE = 70
RUN_TIMEOUT = 240
LOST, WON = "the opponent reached the goal first", "Torvy reached the goal first"
LOSER_VOICE, WIN_MUSIC = "214 ", "track 75 "


def script_text(hold):
    lines = []
    stage_select_road(lines)
    for i in range(ENTRY):
        press(lines, STAGE_SELECT_READY + 4 * i, "Down")
    press(lines, NEXT_CHARACTER, "Z")
    press(lines, CONFIRM, "X")
    if hold is not None:
        lines += ["# forward to the gem", "%d key Up down" % hold]
    return "\n".join(lines) + "\n"


def race(program, work, frames, hold_after_choice):
    """Plays one race; returns (trace rows, the stage's start frame, the
    frame of the race's outcome line and its text)."""
    _, run = fresh_kit_run(work)
    script = run / "input.txt"
    # The stage starts at a frame the menus fix; the hold is timed from the
    # choice and checked against the start below.
    hold = None if hold_after_choice is None else CONFIRM + hold_after_choice
    script.write_text(script_text(hold))
    run_program(program, run, frames, [], script, timeout=RUN_TIMEOUT, graphics="recording")
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > CONFIRM,
          "no stage started after the choice: %s" % modes(rows))
    stage = entered["StoryStage"]
    check(any(topic == "stage" and text.startswith("9-1 ") and frame >= stage for frame, topic, text in rows),
          "the hall's act 1 did not start: %s" % [(f, t) for f, topic, t in rows if topic == "stage"])
    check(hold is None or hold > stage, "Torvy held forward (frame %s) before the stage started (%d)" % (hold, stage))
    outcomes = [(frame, text) for frame, topic, text in rows if topic == "race" and frame >= stage]
    check(outcomes, "the race never ended in %d frames" % frames)
    return rows, stage, outcomes[0]


def test(args):
    program, work = Path(args[0]), Path(args[1])

    rows, stage, (lost, text) = race(program, work / "lost", LOST_FRAMES, None)
    check(text == LOST, "Torvy stood still and the race says: %s" % text)
    check(lost > stage + 300, "the race was over at frame %d, the stage began at %d" % (lost, stage))
    voice = first_frame(rows, "voice", LOSER_VOICE, lost)
    check(voice is not None and voice <= lost + 10, "no loser's voice (214) after the loss at frame %d" % lost)
    check(first_frame(rows, "music", WIN_MUSIC, stage) is None, "the win's music (75) played for a lost race")

    rows, stage, (won, text) = race(program, work / "won", WON_FRAMES, HOLD_AFTER_CHOICE)
    check(text == WON, "Torvy ran to the gem and the race says: %s" % text)
    # A music line may carry the frame before the race's line: the black
    # over the act's start shifts the passes so that it does.
    music = first_frame(rows, "music", WIN_MUSIC, won - 1)
    check(music is not None and music <= won + 10, "no win's music (75) after the win at frame %d" % won)
    check(first_frame(rows, "voice", LOSER_VOICE, stage) is None, "the loser's voice (214) played for a won race")
    print("PASS: the hall race from the stage select: standing still Torvy lost at frame %d (%d after the start), "
          "running he won at frame %d" % (lost, lost - stage, won))


if __name__ == "__main__":
    main(test)
