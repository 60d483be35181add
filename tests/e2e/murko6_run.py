#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the sixth water fight (Down 40 times) and plays it twice:
with Zibex (X) and with Gub (Z three times, then X). Each stands on the
platform above the clouds while the creature's opening runs and it walks at
him. Gub's fight opens with Graxol's scene of his frog taken for the
creature (event 222), played to its end: the fight's opening follows it.

Passes when the trace shows the fight's stage (18-0) starting first after
the choice with its own packs, the platform's and the sky's loaded and
nothing unbound, a spawn of every kind of the level's object list, the
boss's opening (state 1), its walk (2) and then an attack, and the fight's
music (track 21) once it starts; in Gub's, the scene's start as the stage
starts and the opening, the walk and the music after its end. In Zibex's fight a frame after the walk
begins shows the creature in the colours of its pack "MURKO6" and the life
gauge at the top right in those of "MURKO_LIFEGAUGE"; Gub's fight shows the
creature and no gauge.

Usage: murko6_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, check_stage_started, choose_stage_select_entry,
                          fresh_kit_run, main, pack_share, press, read_png, read_trace, run_program)

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko6  # noqa: E402

ENTRY = 40  # the sixth water fight in the stage select's list
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 30
FRAMES = CONFIRM + 700
BODY_PACK, GAUGE_PACK = "MURKO6", "MURKO_LIFEGAUGE"
PACKS = (BODY_PACK, "BG_MURKO6", "LM_MURKO6", "MURKO_SURFACE", "MURKO_EFFECT", "MURKO_EMERALD", GAUGE_PACK)
GAUGE_ROWS, GAUGE_COLUMNS = range(15, 80), range(450, 600)  # the gauge's corner of a 640 x 480 frame
RUN_TIMEOUT = 900
ATTACKS = {3, 5, 6, 7, 19, 23}
# Graxol's scene before Gub's fight: its number and the frames it plays
# from the stage's start to its end.
GUB_SCENE, GUB_SCENE_FRAMES = 222, 4400
SHOT_MARGIN = 100


def script_text(character_presses):
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    for i in range(character_presses):
        press(lines, STAGE_SELECT_READY + 4 * ENTRY + 10 + 4 * i, "Z")
    return "\n".join(lines) + "\n"


def boss_states(rows, after):
    out = []
    for frame, topic, text in rows:
        if topic == "boss" and text.startswith("murko6 state ") and frame >= after:
            out.append((frame, int(text.split()[2])))
    return out


def scene_end(rows, stage):
    """The frame Graxol's scene ended on, checked to have started as the
    stage did."""
    starts = [f for f, topic, text in rows if topic == "event" and text == "start %d" % GUB_SCENE]
    ends = [f for f, topic, text in rows if topic == "event" and text == "end %d" % GUB_SCENE]
    check(starts and starts[0] - stage < 10, "Graxol's scene did not start with Gub's fight: %s" % starts)
    check(ends, "Graxol's scene never ended")
    return ends[0]


def play(program, work, name, character_presses, gauge, scene=False):
    _, run = fresh_kit_run(work / name)
    script = run / "input.txt"
    script.write_text(script_text(character_presses))
    frames = FRAMES + (GUB_SCENE_FRAMES if scene else 0)
    run_program(program, run, frames, [], script, timeout=RUN_TIMEOUT, graphics="recording")
    rows = read_trace(run)
    stage = check_stage_started(rows, CONFIRM, "18-0", PACKS, bossmurko6.KINDS)
    if scene:
        stage = scene_end(rows, stage)
    states = boss_states(rows, stage)
    walk = [frame for frame, state in states if state == 2]
    check(any(state == 1 for _, state in states), "%s: the boss's opening never ran: %s" % (name, states))
    check(walk, "%s: the boss never walked: %s" % (name, states))
    check(any(state in ATTACKS and frame > walk[0] for frame, state in states),
          "%s: the boss never attacked after its walk began: %s" % (name, states))
    music = [frame for frame, topic, text in rows if topic == "music" and text.startswith("track 21 ")]
    check(music and music[0] > stage, "%s: the fight's music (track 21) never started" % name)
    shot = walk[0] + 40
    # A drawn run's frame limit counts frames its trace does not number (a
    # scene's held presents among them: Gub's stopped 40 traced frames short).
    run_program(program, run, shot + SHOT_MARGIN, [shot], script, timeout=RUN_TIMEOUT)
    picture = read_png(run / ("frame-%06d.png" % shot))[2]
    body = pack_share(picture, range(len(picture)), BODY_PACK)
    shown = pack_share(picture, GAUGE_ROWS, GAUGE_PACK, columns=GAUGE_COLUMNS)
    check(body > 0.02, "%s, frame %d: the creature is not shown (%.3f of %s's colours)" % (name, shot, body, BODY_PACK))
    if gauge:
        check(shown > 0.1, "%s, frame %d: no life gauge (%.3f of %s's colours)" % (name, shot, shown, GAUGE_PACK))
    else:
        check(shown < 0.02, "%s, frame %d: a life gauge in Gub's fight (%.3f)" % (name, shot, shown))
    return "%s: states %s, the creature (%.2f) and the gauge (%.2f) at frame %d" % (
        name, [s for _, s in states][:8], body, shown, shot)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    lines = [play(program, work, "zibex", 0, True), play(program, work, "gub", 3, False, scene=True)]
    print("PASS: the sixth water fight starts with its packs and every kind placed; " + "; ".join(lines))


if __name__ == "__main__":
    main(test)
