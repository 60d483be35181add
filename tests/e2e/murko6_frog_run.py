#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select, picks the sixth
water fight with Gub (as murko6_run.py does) and plays the keys of
murko6_frog_answers.txt, found by playing from the end of Graxol's scene
that opens his fight (murko6_run.GUB_SCENE): he runs round the creature
(Left), then away from it (Down) while the frog inside it wakes, turns back
toward it (Up and Right), readies the rod (Z held), pushes the aim marker
out to the frog low under the walking creature's mouth (Up, then a touch of
Left) and casts (Z released). The lure comes down low enough to
pass under the mouth, by the frog, which takes it.

Passes when the trace shows the fight's stage (18-0) starting once after the
choice with its packs and every kind placed, the frog's lines while it is
inside, then hooked (state 2) in a mood other than 0 with the lure's last
traced point within the hooking reach of it (5 across, 10 up or down) and
Gub in his casting action (35), then landed (state 3) with the result
screen's packs loaded at once and no fight start after it. A frame while
the frog is on the line shows the creature in its pack's colours and no
life gauge; a frame of the result is saved beside it for a reader.

Usage: murko6_frog_run.py PROGRAM WORK_FOLDER
"""
import math
from pathlib import Path

from e2e_support import (check, check_stage_started, first_frame, fresh_kit_run, main, pack_share, read_png,
                         read_trace, run_program)

import murko6_run

ANSWERS = Path(__file__).with_name("murko6_frog_answers.txt")
HOOKED, LANDED = 2, 3
CASTING = 35
REACH_ACROSS, REACH_UP = 5.0, 10.0
# The lure flies 6 across a frame: its last traced point, up to 4 frames
# before the hook, lies within this of the frog.
TRACE_SLACK = 25.0
AFTER_LANDING = 300


def frog_lines(rows, after):
    """(frame, mood, frog (x, y, z), player action, lure (x, y, z) or None)."""
    out = []
    for frame, topic, text in rows:
        w = text.split()
        if topic != "boss" or w[:2] != ["murko6frog", "mood"] or frame < after:
            continue
        lure = None if w[14] == "none" else tuple(float(v) for v in w[14:17])
        out.append((frame, int(w[2]), tuple(float(v) for v in w[4:7]), int(w[12]), lure))
    return out


def frog_states(rows, after):
    return [(frame, int(text.split()[2]), float(text.split()[4])) for frame, topic, text in rows
            if topic == "boss" and text.startswith("murko6frog state ") and frame >= after]


def script_text():
    """The stage select's choice of the fight with Gub, then the keys."""
    return murko6_run.script_text(3) + ANSWERS.read_text()


def play(program, run, frames, shots=()):
    script = run / "input.txt"
    script.write_text(script_text())
    run_program(program, run, frames, list(shots), script, timeout=murko6_run.RUN_TIMEOUT,
                graphics=None if shots else "recording")
    return read_trace(run)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    last_key = max(int(line.split()[0]) for line in ANSWERS.read_text().splitlines() if line[:1].isdigit())
    rows = play(program, run, last_key + AFTER_LANDING)
    start = check_stage_started(rows, murko6_run.CONFIRM, "18-0", murko6_run.PACKS, murko6_run.bossmurko6.KINDS)
    stage = murko6_run.scene_end(rows, start)
    states = frog_states(rows, stage)
    hooked = [(f, mood) for f, s, mood in states if s == HOOKED]
    check(hooked, "the recorded keys of %s no longer hook the frog (its states: %s)" % (ANSWERS.name, states))
    hook_frame, hook_mood = hooked[0]
    check(hook_mood != 0, "the frog was hooked in mood 0 at frame %d" % hook_frame)
    inside = frog_lines(rows, stage)
    before = [line for line in inside if line[0] <= hook_frame]
    check(before, "no frog lines before the hook at %d" % hook_frame)
    frame, mood, frog, action, lure = before[-1]
    check(action == CASTING and lure is not None,
          "Gub was not casting (action %d, lure %s) at frame %d before the hook" % (action, lure, frame))
    across, up = math.hypot(lure[0] - frog[0], lure[2] - frog[2]), abs(lure[1] - frog[1])
    check(across <= REACH_ACROSS + TRACE_SLACK and up <= REACH_UP + TRACE_SLACK,
          "the lure was %.1f across and %.1f up from the frog at frame %d, before the hook at %d" %
          (across, up, frame, hook_frame))
    woken = [line for line in inside if line[1] != 0]
    check(woken and woken[0][0] < hook_frame, "the frog never woke before the hook")
    landed = [f for f, s, _ in states if s == LANDED and f >= hook_frame]
    check(landed, "the hooked frog was never landed: %s" % states)
    result = first_frame(rows, "load", "SCORE_RESULT", landed[0])
    check(result is not None and result - landed[0] < 10, "no result screen after the landing at %d" % landed[0])
    starts = [f for f, topic, text in rows if topic == "stage" and f >= start and text.startswith("18-")]
    check(len(starts) == 1, "the fight started again: %s" % starts)

    on_line, result_shot = hook_frame + 2, result + 150
    check(on_line < landed[0], "no frame between the hook (%d) and the landing (%d)" % (hook_frame, landed[0]))
    play(program, run, result_shot + 1, shots=(on_line, result_shot))
    picture = read_png(run / ("frame-%06d.png" % on_line))[2]
    body = pack_share(picture, range(len(picture)), murko6_run.BODY_PACK)
    gauge = pack_share(picture, murko6_run.GAUGE_ROWS, murko6_run.GAUGE_PACK, columns=murko6_run.GAUGE_COLUMNS)
    check(body > 0.02, "frame %d: the creature is not shown (%.3f of %s's colours)" % (on_line, body,
                                                                                       murko6_run.BODY_PACK))
    check(gauge < 0.02, "frame %d: a life gauge in Gub's fight (%.3f)" % (on_line, gauge))
    print("PASS: Gub hooks the frog of the sixth water fight at frame %d (mood %d; the lure last traced %.1f across, "
          "%.1f up at %d), lands it at %d, the result at %d; frame %d shows the creature (%.2f) and no gauge"
          % (hook_frame, hook_mood, across, up, frame, landed[0], result, on_line, body))


if __name__ == "__main__":
    main(test)
