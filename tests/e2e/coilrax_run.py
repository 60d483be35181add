#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the Coilrax fight (Down 45 times, X) with Zibex, skips
the machine's rising that opens it (Start) and lets the fight open: the
machine's name, the orbit, the gauge, the head's loop into the pit and its
first pass along the walkway, leaping beside Zibex with its chain while the
spiked segments fire their bolts. Zibex runs to and fro along his walkway
(Left, Right) to gather the kit's rings before the first leap and again
after its first bolt, so that the bolts cost him rings, not his life, until
the head rises beside the walkway for its energy blast and brings the
cockpit out; then he turns toward the pit (Left), jumps and homes in on the
cockpit (X, X): the machine's first point, after which the fight goes on
with the next phase's pass, bolt and blast.

Passes when the trace shows the fight's stage (22-0) starting first after
the choice, the machine's rising played and skipped before the fight, the
machine's, the panels', the sea's, the pit's and the gauge's packs loaded
and nothing unbound, the fight's music (track 34), the head's trace lines
going from the opening (1) to the pass (2) and the blast (5), the bolts
(sound 489) and their impacts (490) in the pass, the cockpit's line in the
blast at seven points, one hit line at six, and the next string (2, 3, 5)
at six points with no restart of the stage; and frames show the head and
its chain in the machine's pack colours with the gauge at the top right in
its own (seven points) and the walkways' panels, and the head risen beside
the walkway with the cockpit out, the sea in the pit below.

Usage: coilrax_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, check_stage_started,
                          choose_stage_select_entry, first_frame, fresh_kit_run, main, pack_share, play_script, press,
                          read_png)

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko  # noqa: E402

ENTRY = 45  # the Coilrax fight in the stage select's list
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 10
# The machine's rising opens the fight: Start skips it once it may be
# skipped, and the fight is built SCENE frames later than without it.
SCENE_SKIP, SCENE = CONFIRM + 90, 78
RISING = 0x024
# A saved frame is numbered by the pictures drawn, the trace by the frames
# waited: the scene waits two frames a picture, and the fight's pictures
# are numbered this many below its frames.
SCENE_UNDRAWN = 31
OWN_PACK, PANEL_PACK, SEA_PACK, LAND_PACK = "COILRAX", "COILRAX_PANEL", "COILRAX_SEA", "LM_COILRAX"
GAUGE_PACK = bossmurko.GAUGE_PACK[0]
FIGHT_MUSIC = 34
FRAMES = 1800 + SCENE
STRUCK_FRAMES = 2400 + SCENE   # on into the next string of attacks
RUN_TIMEOUT = 600
OPENING, PASS, BOLT, BLAST = 1, 2, 3, 5
# To and fro along the walkway through the rings: before the first leap and
# after its first bolt.
RUNS = [(key, SCENE + down, SCENE + up) for key, down, up in
        (("Left", 1210, 1240), ("Right", 1242, 1300), ("Right", 1445, 1480), ("Left", 1482, 1540))]
# Facing the cockpit (a tap of Left turns him toward the pit), a jump and
# the homing attack, this long after the cockpit's trace line.
STRIKE_AFTER, TAP, HOMING_AFTER = 18, 14, 10
BOLT_SOUND, IMPACT_SOUND = 489, 490
MACHINE_PIXELS = 2000
SEA_TOLERANCE = 3


def script_text(cockpit=None):
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    press(lines, SCENE_SKIP, "Return")
    for key, down, up in RUNS:
        lines += ["%d key %s down" % (down, key), "%d key %s up" % (up, key)]
    if cockpit is not None:
        tap = cockpit + STRIKE_AFTER
        lines += ["%d key Left down" % tap, "%d key Left up" % (tap + TAP)]
        press(lines, tap + TAP, "X")
        press(lines, tap + TAP + HOMING_AFTER, "X")
    return "\n".join(lines) + "\n"


def head_lines(rows):
    """(frame, state, points) of the head's own trace lines."""
    out = []
    for frame, topic, text in rows:
        words = text.split()
        if topic == "boss" and words[:2] == ["Coilrax", "state"]:
            out.append((frame, int(words[2]), float(words[4])))
    return out


def undrawn_frames(run):
    """The frames a drawn run waited without drawing a picture before the
    head's pass."""
    pending = None
    for line in (run / "trace.txt").read_text(errors="replace").splitlines():
        frame, topic, text = (line.split(" ", 2) + [""])[:3]
        if topic == "boss" and text.startswith("Coilrax state %d " % PASS) and pending is None:
            pending = int(frame)
        elif topic == "gfx" and pending is not None:
            return pending - int(frame)
    check(False, "no picture was drawn after the head's pass")


def sounds(rows, number, after):
    return [frame for frame, topic, text in rows
            if topic == "sound" and text.startswith("start %d " % number) and frame >= after]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    rows = play_script(program, run, script_text(), FRAMES, (), RUN_TIMEOUT)
    stage = check_stage_started(rows, CONFIRM, "22-0", (OWN_PACK, PANEL_PACK, SEA_PACK, LAND_PACK, GAUGE_PACK), [])
    scene = [text for frame, topic, text in rows if topic == "event" and text.split()[:1] in (["start"], ["skip"])]
    check(scene[:2] == ["start %d" % RISING, "skip %d" % RISING], "the machine's rising was not played and skipped: %s"
          % scene)
    unbound = [text for frame, topic, text in rows if topic == "unbound" and frame >= stage - 10]
    check(unbound == [""], "names left unbound: %s" % unbound)
    check(first_frame(rows, "music", "track %d " % FIGHT_MUSIC, stage - 10) is not None,
          "the fight's music %d was not asked for" % FIGHT_MUSIC)
    states = head_lines(rows)
    order = [s for _, s, _ in states]
    check(order[:3] == [OPENING, PASS, BLAST], "the head did not go from its opening to its pass and blast: %s"
          % states)
    starts = [frame for frame, topic, text in rows if topic == "stage" and frame > CONFIRM]
    check(len(starts) == 1, "Zibex lost a life and the fight restarted: %s" % starts)
    cockpits = [frame for frame, topic, text in rows if topic == "boss" and text.startswith("Coilrax cockpit state 5 ")]
    check(cockpits, "the blast brought no cockpit out: %s" % states)
    check(all(points == 7.0 for _, _, points in states), "the machine lost points untouched: %s" % states)
    passing = states[1][0]
    bolts, impacts = sounds(rows, BOLT_SOUND, passing), sounds(rows, IMPACT_SOUND, passing)
    check(bolts and impacts and impacts[0] > bolts[0], "no bolt fired and struck in the pass: %s, %s"
          % (bolts, impacts))

    # Zibex homes in on the cockpit from his walkway: one point.
    # The knock-back lands him on his walkway, and the fight goes on with the
    # next phase's string: pass, bolt, blast, at six points.
    rows = play_script(program, run, script_text(cockpits[0]), STRUCK_FRAMES, (), RUN_TIMEOUT)
    hits = [(frame, text) for frame, topic, text in rows if topic == "boss" and text.startswith("Coilrax hit ")]
    check(hits and hits[0][1].endswith(" hp 6"), "the homing attack did not strike the cockpit: %s" % hits)
    check(len(hits) == 1, "more than one point for one strike: %s" % hits)
    starts = [frame for frame, topic, text in rows if topic == "stage" and frame > CONFIRM]
    check(len(starts) == 1, "Zibex did not outlive the strike: %s" % starts)
    after = [(s, points) for frame, s, points in head_lines(rows) if frame > hits[0][0]]
    check(after[:3] == [(PASS, 6.0), (BOLT, 6.0), (BLAST, 6.0)], "the next phase did not follow the strike: %s"
          % after)

    # The leap: the head and its chain beside the walkway, a few frames
    # before the first bolt; the cockpit out, before the strike.
    leap_shot, cockpit_shot = bolts[0] - 10, cockpits[0] + 16
    leap_shot, cockpit_shot = leap_shot - SCENE_UNDRAWN, cockpit_shot - SCENE_UNDRAWN
    play_script(program, run, script_text(cockpits[0]), cockpit_shot + SCENE_UNDRAWN + 1, (leap_shot, cockpit_shot),
                RUN_TIMEOUT)
    check(undrawn_frames(run) == SCENE_UNDRAWN, "the fight's pictures are numbered %d below its frames, not %d"
          % (undrawn_frames(run), SCENE_UNDRAWN))
    picture = read_png(run / ("frame-%06d.png" % leap_shot))[2]
    gauge_share = pack_share(picture, range(48, 80), GAUGE_PACK, range(600 - 7 * 32 - 24, 600))
    machine_pixels = round(pack_share(picture, range(len(picture)), OWN_PACK) * len(picture) * len(picture[0]))
    panel_share = pack_share(picture, range(len(picture)), PANEL_PACK)
    check(gauge_share > 0.2, "frame %d: the life gauge is not shown (%.2f)" % (leap_shot, gauge_share))
    check(machine_pixels >= MACHINE_PIXELS, "frame %d: the machine is not shown in the colours of %s (%d pixels)"
          % (leap_shot, OWN_PACK, machine_pixels))
    check(panel_share > 0.05, "frame %d: the panels are not shown (%.2f)" % (leap_shot, panel_share))
    blast = read_png(run / ("frame-%06d.png" % cockpit_shot))[2]
    blast_pixels = round(pack_share(blast, range(len(blast)), OWN_PACK) * len(blast) * len(blast[0]))
    check(blast_pixels >= MACHINE_PIXELS, "frame %d: the risen head and its cockpit are not shown (%d pixels)"
          % (cockpit_shot, blast_pixels))
    # Down in the pit beside the walkway, the sea: its pack's colours lie
    # close to the panels', so only near matches count.
    sea_share = pack_share(blast, range(len(blast)), SEA_PACK, tolerance=SEA_TOLERANCE)
    check(sea_share > 0.02, "frame %d: the sea below the walkways is not shown (%.3f)" % (cockpit_shot, sea_share))
    print("PASS: the Coilrax fight starts with its packs and track %d; the head opens the fight and passes at %d, "
          "its bolts fire at %s and strike at %s; the gauge (%.2f), the machine (%d pixels) and the panels (%.2f) "
          "show at frame %d; the blast's cockpit comes out at %d (%d pixels at %d) and Zibex's homing attack "
          "strikes it at %d (7 -> 6 points); pass, bolt and blast follow; the sea shows (%.3f)"
          % (FIGHT_MUSIC, passing, bolts[:4], impacts[:4], gauge_share, machine_pixels, panel_share, leap_shot,
             cockpits[0], blast_pixels, cockpit_shot, hits[0][0], sea_share))


if __name__ == "__main__":
    main(test)
