#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the fourth water fight (Down 39 times) and plays it (X),
once with Zibex and once with Torvy (Z once): the fighter stands on the pad
where he starts while the creature drops into the pond, the pond fades in,
the orbit camera turns, the gauge shows and the creature starts hopping
between the pads; when it puts its head out, the fighter jumps at it and
jumps every 45 frames (without rings one touch of the creature ends the try,
and the stage starts again).

Passes when the trace shows the fight's stage (17-0) starting first after
the choice with its seven own packs, the shared water packs and the gauge's,
nothing unbound, the fight's music (track 20), and the boss's trace lines
going from the opening (8) through the gauge (1) to the hops (2), with
a head-out (7) among Zibex's attacks and the hit points starting at 5 (4
for Torvy); and a frame once the hops begin shows the
pond with its pads (in the colours of "MURKO4_NUMA" and "MURKO4_OBJECT") and
the gauge at the top right in its pack's colours.

Usage: murko4_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, check_stage_started, choose_stage_select_entry,
                          first_frame, fresh_kit_run, main, pack_share, press, read_png, read_trace, run_program)

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko  # noqa: E402
import bossmurko4  # noqa: E402

ENTRY = 39  # the fourth water fight in the stage select's list
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 30
FRAMES = 3200
FIGHT_MUSIC = 20
GAUGE_PACK = bossmurko.GAUGE_PACK[0]
OWN_PACKS = ["MURKO4_OBJECT", "MURKO4_COMMON", "MURKO4_HASHIRA", "MURKO4_WAVE", "MURKO4_KAMA", "MURKO4_SHIBUKI",
             "MURKO4_NUMA"]
SHARED_PACKS = ["MURKO_SURFACE", "MURKO_EFFECT", "MURKO_EMERALD", GAUGE_PACK]
RUN_TIMEOUT = 900
OPENING = [8, 1, 2]
HEAD_OUT, HOP = 7, 2
CHARACTERS = {"Zibex": (0, 5.0), "Torvy": (1, 4.0)}
# The fighter jumps every 45 frames once the hops begin: without rings a
# touch of the creature ends the try, and in the air he is touched less.
JUMPS = range(1180, FRAMES, 45)


def script_text(z_presses, jumps=()):
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    for i in range(z_presses):
        press(lines, STAGE_SELECT_READY + 4 * ENTRY + 10 + 4 * i, "Z")
    for frame in jumps:
        press(lines, frame, "X")
    return "\n".join(lines) + "\n"


def boss_states(rows, after):
    """(frame, state, hit points) of the boss's trace lines."""
    out = []
    for frame, topic, text in rows:
        words = text.split()
        if topic == "boss" and frame >= after and words[:1] == ["murko4"]:
            out.append((frame, int(words[2]), float(words[4])))
    return out


def fight(program, work, name):
    z_presses, points = CHARACTERS[name]
    _, run = fresh_kit_run(work / name)
    script = run / "input.txt"
    script.write_text(script_text(z_presses, JUMPS))
    run_program(program, run, FRAMES, [], script, timeout=RUN_TIMEOUT, graphics="recording")
    rows = read_trace(run)
    stage = check_stage_started(rows, CONFIRM, "17-0", OWN_PACKS + SHARED_PACKS, [])
    music = first_frame(rows, "music", "track %d " % FIGHT_MUSIC, stage - 10)
    check(music is not None, "%s: the fight's music %d was not asked for" % (name, FIGHT_MUSIC))
    states = boss_states(rows, stage)
    actions = [state for _, state, _ in states]
    check(actions[:len(OPENING)] == OPENING, "%s: the boss did not open, show the gauge and hop: %s" % (name, states))
    hop = next(frame for frame, state, _ in states if state == HOP)
    gauge_points = [hp for _, state, hp in states if state == HOP][:1]
    check(gauge_points == [points], "%s: the fight did not start at %g points: %s" % (name, points, states))
    if name == "Zibex":
        check(HEAD_OUT in actions, "%s: the boss never put its head out: %s" % (name, states))
    return run, script, stage, hop, states


def test(args):
    program, work = Path(args[0]), Path(args[1])
    report = []
    for name in CHARACTERS:
        run, script, stage, hop, states = fight(program, work, name)
        report.append("%s: opening at %d, hops from %d, states %s" % (name, stage, hop,
                                                                     [s for _, s, _ in states][:12]))
        if name != "Zibex":
            continue
        shot = hop + 30
        run_program(program, run, shot + 1, [shot], script, timeout=RUN_TIMEOUT)
        picture = read_png(run / ("frame-%06d.png" % shot))[2]
        everything = range(len(picture))
        pond = pack_share(picture, everything, "MURKO4_NUMA")
        pads = pack_share(picture, everything, "MURKO4_OBJECT")
        gauge = pack_share(picture, range(48, 80), GAUGE_PACK, range(600 - 5 * 32 - 24, 600))
        check(pond > 0.05, "frame %d: the pond is not shown (%.3f of MURKO4_NUMA's colours)" % (shot, pond))
        check(pads > 0.01, "frame %d: the pads and cliffs are not shown (%.3f)" % (shot, pads))
        check(gauge > 0.2, "frame %d: the life gauge is not shown (%.2f)" % (shot, gauge))
        report.append("frame %d: pond %.3f, pads %.3f, gauge %.2f" % (shot, pond, pads, gauge))
    print("PASS: the fourth water fight; " + "; ".join(report))


if __name__ == "__main__":
    main(test)
