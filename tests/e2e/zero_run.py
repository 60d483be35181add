#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the ZERO fight (Down 46 times), turns the character to Ryn
(Z four times) and plays it (X). ZERO opens the fight (its name, the orbit,
the gauge) while eight fence posts drop round the arena and light up; the
robot's models and motions come from its model file "zmech_GC.nb".

Ryn lures it into the fence: she backs off from it (Down) and runs along the
fence (Left); ZERO follows her with its laser, its chained punch and its
jumps until it, or its flying hand, meets the fence and is shocked (its
"boss ZERO state 9" trace line). While its armour stands open she runs back
to it (Up) and swings (Z, again and again): the sphere on her swinging hand
strikes it (state 10) and takes one of its three points. She jumps clear of
its five jumps, lures its punch into the fence again and strikes it a second
time. Down to one point, it jumps at her, walks to the arena's centre and
spins its hands out on their chains; she backs off to the fence and jumps
each hand, lures the punch that follows into the fence and strikes it a third
time: it bursts, the blast breaks it apart and the stage clears.

Passes when the trace shows the fight's stage (23-0) starting after the
choice with ZERO's pack and the gauge's, its model file loaded and its
copies made, the fight's music (track 35), the boss's lines going from the
opening (0) to its choice (1) and then a shock (9) with its points still 3,
then her strike (10) and its points down to 2, a second shock and strike
taking them to 1 and a third taking them to 0, its defeat (11) and the
result screen "SCORE_ACT" (the action stage's, outside trial play) loaded
after it without the fight starting again; and saved frames show ZERO in
the pictures of its pack with the gauge at the top right, the shocked robot
under its electric shell, the struck robot, the blast round its pieces and
the result table: its panels (absent in the fight) and its first row's label.

Usage: zero_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, boss_lines, check, check_stage_started, choose_stage_select_entry,
                          first_frame, fresh_kit_run, main, pack_share, play_script, press, read_png)

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko  # noqa: E402

ENTRY = 46  # the ZERO fight in the stage select's list
RYN_PRESSES = 4
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 40
LURE_FROM = CONFIRM + 200
LURE_TO = CONFIRM + 355        # ZERO's hand meets the fence a little before
# Held keys (key, first frame, last frame) and the swing presses (first,
# last, every 8 frames) of the fight, on the fixed clock: the lure and her
# run back to the shocked robot, swinging; then, struck, it jumps at her five
# times (she jumps clear as each lands) and punches again: back to the fence
# for the second shock and the second strike.
#
# With one point left ZERO jumps at her again: she clears the first jump and
# backs off, so its jumps bring it near the arena's centre; it walks there,
# leaps onto it and spins its hands out on their chains. She backs off to the
# fence and jumps each hand as it sweeps by; the spin over, its laser finds her
# there and its punch meets the fence: she runs back up and strikes it a third
# time. It breaks apart in the blast and the stage clears.
HELD = [("Down", LURE_FROM, LURE_TO), ("Left", LURE_FROM, LURE_TO), ("Up", LURE_TO + 1, LURE_TO + 91),
        ("Down", 1850, 2005), ("Left", 1850, 2005), ("Up", 2006, 2110),
        ("Down", 2193, 2273), ("Down", 2477, 2600), ("Up", 3064, 3180)]
SWINGS = [(LURE_TO + 61, LURE_TO + 121), (2090, 2150), (3128, 3210)]
DODGES = [1609, 1671, 1730, 1788, 1846, 2149, 2758, 2887, 3016]
OWN_PACK, GAUGE_PACK = "ZMECH", bossmurko.GAUGE_PACK[0]
FIGHT_MUSIC = 35
FRAMES = 3600
RESULT_PACK = "SCORE_ACT"
# Two passes a frame: the bursts (200 passes) are over and the blast
# has begun, ZERO not yet broken apart (230 passes into it).
BLAST_AFTER = 160
RUN_TIMEOUT = 900
BODY_PIXELS = 300
# The result screen draws its panels and rows a while after its packs load;
# a shot counts presented frames, which fall a few behind the passes, so the
# run goes on a little past it.
RESULT_WAIT, RESULT_RUN_ON = 200, 20
# The panels behind the rows ("SCORE_BACK") and the first row's label
# ("SCORE_ACT", a 32 x 32 picture at x 96, y 104).
PANEL_ROWS, PANEL_COLUMNS = range(80, 400), range(60, 580)
LABEL_ROWS, LABEL_COLUMNS = range(104, 136), range(96, 128)


def fight(lines, shift=0):
    """Ryn's answers to ZERO, `shift` frames later than in this run."""
    for key, down, up in HELD:
        lines += ["%d key %s down" % (down + shift, key), "%d key %s up" % (up + shift, key)]
    for first, last in SWINGS:
        for frame in range(first, last, 8):
            press(lines, frame + shift, "Z")
    for frame in DODGES:
        lines += ["%d key Space down" % (frame + shift), "%d key Space up" % (frame + shift + 3)]


def script_text(frames):
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    for i in range(RYN_PRESSES):
        press(lines, STAGE_SELECT_READY + 4 * ENTRY + 10 + 4 * i, "Z")
    fight(lines)
    return "\n".join(lines) + "\n"


def play(program, run, frames, shots=()):
    return play_script(program, run, script_text(frames), frames, shots, RUN_TIMEOUT)


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    rows = play(program, run, FRAMES)
    stage = check_stage_started(rows, CONFIRM, "23-0", (OWN_PACK, GAUGE_PACK), [])
    loaded = [text for frame, topic, text in rows if topic == "load" and text.startswith("zmech_GC.nb ")]
    check(loaded and "refused" not in loaded[0], "ZERO's model file was not loaded: %s" % loaded)
    check(first_frame(rows, "music", "track %d " % FIGHT_MUSIC, stage - 10) is not None,
          "the fight's music %d was not asked for" % FIGHT_MUSIC)
    states = boss_lines(rows, "ZERO")
    check(states and states[0][1] == 0, "ZERO did not open the fight: %s" % states[:3])
    opened = next((frame for frame, state, _ in states if state == 1), None)
    check(opened is not None, "ZERO's opening never ended: %s" % states[:5])
    shocks = [frame for frame, state, points in states if state == 9 and points == 3.0]
    check(shocks, "ZERO never met the fence: %s" % states)
    # Each strike follows a shock and takes one point: 3 to 2, then 2 to 1.
    strikes = [frame for frame, state, points in states if state == 10]
    check(len(strikes) == 3, "Ryn did not strike the open robot three times: %s" % states)
    for n, frame in enumerate(strikes):
        before = [state for f, state, _ in states if f < frame]
        after = [points for f, _, points in states if f > frame]
        check(before and before[-1] == 9, "strike %d at %d did not follow a shock: %s" % (n + 1, frame, states))
        check(after and after[0] == 2.0 - n, "strike %d did not take one of ZERO's points: %s" % (n + 1, states))
    # The third strike beats it: it bursts, the blast follows and the stage
    # clears to the result screen, the action stage's outside trial play.
    defeat = [frame for frame, state, points in states if state == 11 and points == 0.0]
    check(defeat and defeat[0] > strikes[-1], "ZERO was not beaten by the third strike: %s" % states)
    result = first_frame(rows, "load", RESULT_PACK, defeat[0])
    check(result is not None, "no result screen %s after ZERO was beaten at %d" % (RESULT_PACK, defeat[0]))
    starts = [frame for frame, topic, text in rows if topic == "stage" and frame > CONFIRM and frame < result]
    check(len(starts) == 1, "the fight restarted before the result (the player was beaten): %s" % starts)

    fight, shocked, struck, blast = opened + 60, shocks[0] + 15, strikes[0] + 4, defeat[0] + BLAST_AFTER
    table = result + RESULT_WAIT
    play(program, run, table + RESULT_RUN_ON, shots=(fight, shocked, struck, blast, table))
    picture = read_png(run / ("frame-%06d.png" % fight))[2]
    gauge_share = pack_share(picture, range(48, 80), GAUGE_PACK, range(600 - 3 * 32 - 24, 600))
    body = round(pack_share(picture, range(len(picture)), OWN_PACK) * len(picture) * len(picture[0]))
    check(gauge_share > 0.2, "frame %d: the life gauge is not shown (%.2f)" % (fight, gauge_share))
    check(body >= BODY_PIXELS, "frame %d: ZERO is not shown in the pictures of %s (%d pixels)" % (fight, OWN_PACK, body))
    picture = read_png(run / ("frame-%06d.png" % shocked))[2]
    shell = round(pack_share(picture, range(len(picture)), OWN_PACK) * len(picture) * len(picture[0]))
    check(shell >= BODY_PIXELS, "frame %d: the shocked robot is not shown (%d pixels)" % (shocked, shell))
    picture = read_png(run / ("frame-%06d.png" % struck))[2]
    hit = round(pack_share(picture, range(len(picture)), OWN_PACK) * len(picture) * len(picture[0]))
    check(hit >= BODY_PIXELS, "frame %d: the struck robot is not shown (%d pixels)" % (struck, hit))
    # The blast's white core and rings fill much of the picture (the arena's
    # white figures alone cover under a tenth of it), round the robot.
    picture = read_png(run / ("frame-%06d.png" % blast))[2]
    glare = sum(1 for row in picture for c in row if min(c[:3]) >= 245) / (len(picture) * len(picture[0]))
    pieces = round(pack_share(picture, range(len(picture)), OWN_PACK) * len(picture) * len(picture[0]))
    check(glare > 0.2, "frame %d: the blast is not shown (%.2f of the picture white)" % (blast, glare))
    check(pieces >= BODY_PIXELS, "frame %d: the robot is not shown in the blast (%d pixels)" % (blast, pieces))
    # The result table over the stage: its panels, absent in the fight, and
    # the first row's label.
    playing = read_png(run / ("frame-%06d.png" % fight))[2]
    shown = read_png(run / ("frame-%06d.png" % table))[2]
    panels = [pack_share(p, PANEL_ROWS, "SCORE_BACK", PANEL_COLUMNS) for p in (playing, shown)]
    check(panels[0] < 0.1 and panels[1] > 0.5, "the result panels cover %.3f of their place in the fight (frame %d) "
          "and %.3f on the result screen (frame %d)" % (panels[0], fight, panels[1], table))
    label = pack_share(shown, LABEL_ROWS, RESULT_PACK, LABEL_COLUMNS)
    check(label > 0.5, "frame %d: the first row's label covers %.3f of its place" % (table, label))
    print("PASS: the ZERO fight starts with its packs, %s and track %d; ZERO's opening ends at %d and it meets "
          "the fence at %s; Ryn strikes it at %s, it is beaten at %d and %s loads at %d; the gauge (%.2f) and "
          "ZERO (%d pixels) show at frame %d, the shocked robot (%d pixels) at %d, the struck one (%d pixels) at "
          "%d, the blast (%.2f white, %d pixels of the robot) at %d, the result panels (%.2f) and first label (%.2f) "
          "at %d"
          % (loaded[0], FIGHT_MUSIC, opened, shocks, strikes, defeat[0], RESULT_PACK, result, gauge_share, body,
             fight, shell, shocked, hit, struck, glare, pieces, blast, panels[1], label, table))


if __name__ == "__main__":
    main(test)
