#!/usr/bin/env python3
"""Zibex at the hall's ladder in its lower area. Boots the program on the
data kit, picks the hall's act 1 (entry 27) in the stage select with Zibex
and confirms; he runs forward from the act's start, turns right toward the
ladder beside the way and runs into its face, and jumps at it: the ladder
takes him onto the path up the face he is at. Up on the stick then climbs
him hand over hand; near the point 120 above the ladder's foot it lets him
go and the hall's act 0 starts him at the way down to the lower area.

Passes when the trace shows the lower area's start and, after it, the
ladder's line that it took player 0 onto its path; his walk lines rising
up the ladder while Up is held; the ladder's line that it leads back to the
hall, the act change from 1 to 0 and his start in the hall at
(-236, -201, -555); and when the frames on the ladder, on its way up and
back in the hall are not black.

Usage: hall_ladder_run.py PROGRAM WORK_FOLDER
"""
from pathlib import Path

from e2e_support import (STAGE_SELECT_READY, check, choose_stage_select_entry, first_frame, fresh_kit_run, main, modes,
                          read_png, read_trace, run_program)

ENTRY = 27  # the hall's act 1
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 10
# Forward from the start (the way's direction) until he is level with the
# ladder, then right, across the way, into its face; the jump there.
FORWARD, ACROSS, JUMP = (CONFIRM + 82, CONFIRM + 118), (CONFIRM + 118, CONFIRM + 175), CONFIRM + 154
# Up once he hangs on it climbs him to its top, where it lets him go.
CLIMB = (CONFIRM + 182, CONFIRM + 310)
FRAMES = CONFIRM + 380
SHOT, CLIMBING, BACK = CONFIRM + 180, CONFIRM + 250, CONFIRM + 360
TAKEN = "jackorra ladder takes player 0 at point "
LEADS_BACK = "jackorra ladder leads back to the hall"
HALL_FROM_LOWER_AREA = (-236.0, -201.0, -555.0)
# The ladder lets go within 20 of the point 120 above its foot; his walk
# lines, once a second, see him rise most of that way, far past a jump.
CLIMBED_AT_LEAST = 60.0


def script_text():
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    for key, (start, end) in (("Up", FORWARD), ("Right", ACROSS), ("Up", CLIMB)):
        lines += ["%d key %s down" % (start, key), "%d key %s up" % (end, key)]
    lines += ["%d key X down" % JUMP, "%d key X up" % (JUMP + 2)]
    lines.sort(key=lambda e: int(e.split()[0]) if e[0].isdigit() else -1)
    return "\n".join(lines) + "\n"


def brightness(picture):
    pixels = [p for row in picture for p in row]
    return sum(sum(p) for p in pixels) / (3.0 * len(pixels))


def walk_lines(rows, act):
    """(frame, (x, y, z)) of every "jackorra act N walks at x y z rings R" line."""
    prefix = "jackorra act %d walks at " % act
    return [(frame, tuple(float(v) for v in text[len(prefix):].split()[:3]))
            for frame, topic, text in rows if topic == "stage" and text.startswith(prefix)]


def check_climb_and_way_back(rows, taken):
    """He climbs while Up is held, the ladder leads him back, the hall's act
    0 starts him where the way down to the lower area is."""
    on_ladder = [at for frame, at in walk_lines(rows, 1) if taken <= frame]
    check(len(on_ladder) >= 2, "no walk lines after the ladder took him: %s" % on_ladder)
    check(all(b[1] > a[1] for a, b in zip(on_ladder, on_ladder[1:])) and
          on_ladder[-1][1] - on_ladder[0][1] >= CLIMBED_AT_LEAST,
          "he did not climb %.0f up the ladder: %s" % (CLIMBED_AT_LEAST, on_ladder))
    out = [frame for frame, topic, text in rows if topic == "stage" and text == LEADS_BACK]
    check(len(out) == 1 and CLIMB[0] < out[0] <= CLIMB[1], "the ladder did not lead him back once: %s" % out)
    change = first_frame(rows, "stage", "jackorra act 1 to 0", out[0])
    check(change is not None, "no act change to the hall after the ladder's exit")
    starts = [(frame, text) for frame, topic, text in rows
              if topic == "stage" and text.startswith("jackorra act 0 starts walks at ") and frame >= change]
    check(len(starts) == 1, "the hall did not start once after the ladder: %s" % starts)
    at = tuple(float(v) for v in starts[0][1].split()[-3:])
    check(all(abs(a - b) < 0.01 for a, b in zip(at, HALL_FROM_LOWER_AREA)),
          "the hall started him at %s, not at %s" % (at, HALL_FROM_LOWER_AREA))
    return on_ladder, out[0], starts[0][0]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    (run / "input.txt").write_text(script_text())
    run_program(program, run, FRAMES, [SHOT, CLIMBING, BACK], run / "input.txt", timeout=240)
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > CONFIRM, "no stage started: %s" % modes(rows))
    stage = entered["StoryStage"]
    check(any(topic == "stage" and text.startswith("9-1 ") and frame >= stage for frame, topic, text in rows),
          "the hall's act 1 did not start")
    taken = [(frame, text) for frame, topic, text in rows if topic == "stage" and text.startswith(TAKEN)]
    check(len(taken) == 1 and FORWARD[0] < taken[0][0] <= SHOT,
          "the ladder did not take Zibex once after he ran into it: %s" % taken)
    on_ladder, out, hall = check_climb_and_way_back(rows, taken[0][0])
    for shot in (SHOT, CLIMBING, BACK):
        picture = read_png(run / ("frame-%06d.png" % shot))[2]
        check(brightness(picture) > 5, "frame %d is black" % shot)
    print("PASS: the lower area from frame %d; the ladder took Zibex at frame %d (%s); he climbed from y %.2f"
          " to %.2f; it led him back at frame %d; the hall started him at frame %d"
          % (stage, taken[0][0], taken[0][1], on_ladder[0][1], on_ladder[-1][1], out, hall))


if __name__ == "__main__":
    main(test)
