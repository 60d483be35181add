#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the fourth water fight (Down 39 times) and plays it (X),
with Zibex, with Torvy (Z once) and with Brakklod (Z twice): the fighter stands on the pad
where he starts while the creature drops into the pond, the pond fades in,
the orbit camera turns, the gauge shows and the creature starts hopping
between the pads.

Zibex then plays on and beats it: jumps in place on his pad while the
creature hops (each landing rocks the pad and draws on the game's random
numbers, so the creature's later choices of pad and attack go another way
and it does not strike his pad), and when it has put its head out, a jump
and a second press in the air, the homing attack at its head. Each hit
throws him back into the pond, which sinks under him while he stands on it
and ends the try once he is below the boundary: from the third head-out on
he stays in the pond and jumps every few frames (in the air nobody stands on
the water, and it rises back), and at each head-out he runs at the creature
(Up: the camera stands behind him away from it) and homes in on its head.
The presses were found by playing: each run plays the presses found so far
and the next one comes a fixed count of frames after the boss's next trace
line of the state it waits for (or after the press before it), so the
script does not hang on the frame the stage happens to start on. That
search plays the fight a dozen times, too long for every test run: the test
plays the script the last search found (murko4_answers.txt) and fails with a
clear message if it no longer wins; ZX_MURKO4_SEARCH=1 searches anew and
leaves the new script in each fighter's run folder as answers.txt. Torvy
leaves his pad as the creature's first hop comes in, flying back away from
it over the water and onto another pad, and so outlives its first arm
attack; from then on he jumps every few frames wherever he is, and at each
head-out runs at the creature (Up) and keeps jumping until a jump (a ball,
which strikes) meets its head (his answers: murko4_torvy_answers.txt).
Brakklod, who meets this fight in his own story (level 17, after his scene
in Orlumbra), does as Torvy without the flight: he jumps every few frames from
the start, so the pond never holds him long enough to sink, and at a
head-out runs at the creature until a jump lands on its head; he lets some
head-outs go by (murko4_brakklod_answers.txt, ZX_MURKO4_SEARCH=1 as above).

Passes when the trace shows the fight's stage (17-0) starting first after
the choice with its seven own packs, the shared water packs and the gauge's,
nothing unbound, the fight's music (track 20), and the boss's trace lines
going from the opening (8) through the gauge (1) to the hops (2), the hit
points starting at 5 (4 for Torvy), Torvy's first try lasting past the
first arm attack (5) to the next hop, each fighter's hits (9) at the
head-outs (7) taking the points to 0 in one try (5 for Zibex and
Brakklod, 4 for Torvy),
the second hit throwing him back into the pond, which holds him until the
creature hops again, and the result's packs loading after the last hit; and
a frame once the hops begin shows the pond with its pads (in the colours of
"MURKO4_NUMA" and "MURKO4_OBJECT") and the gauge at the top right in its
pack's colours, a frame of the head-out the creature's body in
"MURKO4_COMMON"'s colours with the gauge, a frame 15 (Brakklod's 18) after
the first counted hit one of the burst's gems large before the camera (a thousand
pixels in the gems' hue, which a frame before the hit does not show), and a
frame of the result screen its table.

Usage: murko4_run.py PROGRAM WORK_FOLDER
"""
import os
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, Failure, check, check_stage_started, choose_stage_select_entry,
                          first_frame, fresh_kit_run, main, pack_share, press, read_png, read_trace, run_program)

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko  # noqa: E402
import bossmurko4  # noqa: E402
import textures  # noqa: E402

ENTRY = 39  # the fourth water fight in the stage select's list
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 30
FIGHT_MUSIC = 20
GAUGE_PACK = bossmurko.GAUGE_PACK[0]
OWN_PACKS = ["MURKO4_OBJECT", "MURKO4_COMMON", "MURKO4_HASHIRA", "MURKO4_WAVE", "MURKO4_KAMA", "MURKO4_SHIBUKI",
             "MURKO4_NUMA"]
SHARED_PACKS = ["MURKO_SURFACE", "MURKO_EFFECT", "MURKO_EMERALD", GAUGE_PACK]
RUN_TIMEOUT = 900
OPENING = [8, 1, 2]
HEAD_OUT, HOP, ARM = 7, 2, 5
CHARACTERS = {"Zibex": (0, 5.0), "Torvy": (1, 4.0), "Brakklod": (2, 5.0)}
HIT = 9
# Zibex's presses of X, each step (the boss state it waits for, frames after
# that state's next line): a jump in place once the arm has come out, the
# homing attack once the head is out (the jump, then the press in the air),
# a jump while the creature reforms, one while the arm is out again, and the
# homing attack at the second head-out. Found by playing (see above).
ZIBEX_STEPS = [(5, [66]), (HEAD_OUT, [100, 112]), (HIT, [192]), (5, [118]), (HEAD_OUT, [160, 172])]
# The points of the boss's hit lines: each hit's first line with the points
# it had, its second with the points left once it counted.
ZIBEX_HIT_POINTS = [5.0, 4.0, 4.0, 3.0, 3.0, 2.0, 2.0, 1.0, 1.0, 0.0]
# From the third head-out on, in the pond: the first jump this many frames
# after a hit, then one every POND_JUMPS frames until the homing attack's
# jump is near; at the head-out he runs at the creature from APPROACH frames
# in until the homing attack, which is tried this many frames in (the first
# that hits is kept).
POND_FIRST, POND_JUMPS = 40, 36
APPROACH = 10
HOMING_TRIES = (100, 70, 130, 160, 190)
HOMING_SETTLE = 50   # frames without a pond jump before the homing attack's
POND_HITS = 3
ANSWERS = Path(__file__).with_name("murko4_answers.txt")
RESULT_PACK, RESULT_BACK = "SCORE_RESULT", "SCORE_BACK"
RESULT_WAIT = 150    # frames from the result's packs to its frame
# Frames from a counted hit to a gem flying past each fighter's camera.
GEM_WAIT = {"Zibex": 15, "Torvy": 15, "Brakklod": 18}
GEM_BEFORE = 10      # frames before the hit: no gem yet
GEM_PIXELS = 1000
HUD_ROWS = 90        # the clock, the rings and the gauge above this row


def gem_pixels(picture):
    """The pixels below the HUD in the gems' hue: the light colour of
    "MURKO_EMERALD" is blue over red over green, which the gems keep as
    they add it onto the pond (the body's drops are red over blue, the
    water and the pads green)."""
    light = textures.colours_of("MURKO_EMERALD")[0]
    red, green, blue = (light >> 11) << 3, ((light >> 5) & 0x3F) << 2, (light & 0x1F) << 3
    check(blue > red > green, "the gems' light colour is no longer blue over red over green")
    return sum(1 for row in picture[HUD_ROWS:] for (r, g, b) in row if b >= r + 16 and b >= g + 40 and r >= g + 8)


def states_hit(states):
    """The frame of the first counted hit."""
    return next(frame for frame, state, _ in states if state == HIT)
STEP_FRAMES = 300   # frames each further run plays past the last press
BODY_PACK = "MURKO4_COMMON"
BODY_PIXELS = 300


# Torvy outlives the creature's first arm attack by leaving his pad before
# it rises beside him: as its first hop comes in (the frames after the
# first hop line) he jumps and flies (X twice) back, away from it (Down,
# the camera standing behind him away from the creature), runs on through
# the water and jumps and flies again, onto pad 6. Found by playing, as
# Zibex's presses.
TORVY_JUMPS = [16, 22, 126, 132]
TORVY_BACK = (16, 166)
# Then he jumps every POND_JUMPS frames from TORVY_ON frames after those
# presses, and after each hit from TORVY_AFTER_HIT frames after its first
# line; at each head-out Up is held from APPROACH frames in until the hit
# (at most TORVY_RUN frames in).
TORVY_ON, TORVY_AFTER_HIT, TORVY_RUN = 60, 41, 240
TORVY_HIT_POINTS = [4.0, 3.0, 3.0, 2.0, 2.0, 1.0, 1.0, 0.0]
TORVY_ANSWERS = Path(__file__).with_name("murko4_torvy_answers.txt")
# Brakklod jumps every BRAKKLOD_JUMPS frames (the first period that
# outlasts the creature to its next head-out is kept) from BRAKKLOD_START
# frames after the choice, and after a hit from BRAKKLOD_AFTER_HIT frames
# after its lines; at each head-out he runs at it from APPROACH frames in
# for BRAKKLOD_RUNS frames at most, until the hit.
BRAKKLOD_START = 200
BRAKKLOD_JUMPS = (36, 24, 30, 42)
BRAKKLOD_AFTER_HIT = (41, 20, 60, 80)
BRAKKLOD_RUNS = (240, 120, 180)
BRAKKLOD_HOLD_PAST = 2
BRAKKLOD_HIT_POINTS = [5.0, 4.0, 4.0, 3.0, 3.0, 2.0, 2.0, 1.0, 1.0, 0.0]
BRAKKLOD_ANSWERS = Path(__file__).with_name("murko4_brakklod_answers.txt")


def script_text(z_presses, jumps=(), holds=()):
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    for i in range(z_presses):
        press(lines, STAGE_SELECT_READY + 4 * ENTRY + 10 + 4 * i, "Z")
    for frame in jumps:
        press(lines, frame, "X")
    for start, end, key in holds:
        lines += ["%d key %s down" % (start, key), "%d key %s up" % (end, key)]
    return "\n".join(lines) + "\n"


def boss_states(rows, after):
    """(frame, state, hit points) of the boss's trace lines."""
    out = []
    for frame, topic, text in rows:
        words = text.split()
        if topic == "boss" and frame >= after and words[:2] == ["murko4", "state"]:
            out.append((frame, int(words[2]), float(words[4])))
    return out


def play_text(program, run, text, frames, shots=()):
    script = run / "input.txt"
    script.write_text(text)
    run_program(program, run, frames, list(shots), script, timeout=RUN_TIMEOUT,
                graphics=None if shots else "recording")
    return read_trace(run)


def play(program, run, z_presses, presses, frames, shots=(), holds=()):
    return play_text(program, run, script_text(z_presses, presses, holds), frames, shots)


def find_presses(program, run, z_presses, steps):
    """Plays the fight once per step; each step's presses come their frames
    after the first boss line of its state following the presses before it
    (with no state, after the last press)."""
    presses = []
    for state, offsets in steps:
        after = presses[-1] if presses else CONFIRM
        if state is None:
            presses += [after + offset for offset in offsets]
            continue
        states = boss_states(play(program, run, z_presses, presses, after + STEP_FRAMES + 600), after)
        anchors = [frame for frame, s, _ in states if s == state]
        check(anchors, "no boss line of state %d after the presses %s: %s" % (state, presses, states))
        presses += [anchor + offset for anchor in anchors[:1] for offset in offsets]
    return presses


def restarts(rows, after):
    return [frame for frame, topic, _ in rows if topic == "stage" and frame > after]


def hunt_in_pond(program, run, presses, holds, hit):
    """Zibex in the pond after the hit traced first at `hit`: jumps every
    POND_JUMPS frames from POND_FIRST frames after the frame that follows it
    until the next head-out, runs at it and homes in; returns the presses,
    the holds and the frame of the new hit's first line."""
    anchor = hit + 1
    jumps = list(range(anchor + POND_FIRST, anchor + 1800, POND_JUMPS))
    rows = play(program, run, 0, presses + jumps, anchor + 1800, holds=holds)
    states = boss_states(rows, anchor + 1)
    heads = [frame for frame, state, _ in states if state == HEAD_OUT]
    ended = restarts(rows, anchor)
    check(heads and not (ended and ended[0] < heads[0]),
          "Zibex did not outlast the pond to the next head-out after the hit at %d: %s" % (anchor, states[:12]))
    for homing in HOMING_TRIES:
        jump = heads[0] + homing
        tried = presses + [f for f in jumps if f < jump - HOMING_SETTLE] + [jump, jump + 12]
        held = holds + ((heads[0] + APPROACH, jump + 14, "Up"),)
        rows = play(program, run, 0, tried, jump + STEP_FRAMES, holds=held)
        hits = [frame for frame, state, _ in boss_states(rows, heads[0]) if state == HIT]
        ended = restarts(rows, anchor)
        if hits and not (ended and ended[0] < hits[0]):
            return tried, held, hits[0]
    raise AssertionError("no homing attack from the pond hit the head out at %d" % heads[0])


def search_zibex(program, run):
    presses = find_presses(program, run, 0, ZIBEX_STEPS)
    holds = ()
    rows = play(program, run, 0, presses, presses[-1] + STEP_FRAMES)
    hits = [frame for frame, state, _ in boss_states(rows, presses[-1]) if state == HIT]
    check(hits, "the homing attacks %s did not hit the second head-out" % presses)
    hit = hits[0]
    for _ in range(POND_HITS):
        presses, holds, hit = hunt_in_pond(program, run, presses, holds, hit)
    return script_text(0, presses, holds)


def search_torvy(program, run):
    z_presses = CHARACTERS["Torvy"][0]
    hops = [frame for frame, state, _ in boss_states(play(program, run, z_presses, [], CONFIRM + 600), CONFIRM)
            if state == HOP]
    check(hops, "Torvy: the creature never hopped")
    presses = [hops[0] + offset for offset in TORVY_JUMPS]
    holds = ((hops[0] + TORVY_BACK[0], hops[0] + TORVY_BACK[1], "Down"),)
    anchor, points = presses[-1] + TORVY_ON, CHARACTERS["Torvy"][1]
    while points > 0.0:
        jumps = list(range(anchor, anchor + 1800, POND_JUMPS))
        rows = play(program, run, z_presses, presses + jumps, anchor + 1800, holds=holds)
        heads = [frame for frame, state, _ in boss_states(rows, anchor) if state == HEAD_OUT]
        ended = restarts(rows, anchor)
        check(heads and not (ended and ended[0] < heads[0]),
              "Torvy did not outlast the creature to its next head-out after %d" % anchor)
        run_at = holds + ((heads[0] + APPROACH, heads[0] + TORVY_RUN, "Up"),)
        rows = play(program, run, z_presses, presses + jumps, heads[0] + STEP_FRAMES + 100, holds=run_at)
        hits = [(frame, hp) for frame, state, hp in boss_states(rows, heads[0]) if state == HIT]
        ended = restarts(rows, anchor)
        check(hits and not (ended and ended[0] < hits[0][0]), "Torvy's jumps did not meet the head out at %d" % heads[0])
        presses += [frame for frame in jumps if frame < hits[0][0]]
        holds += ((heads[0] + APPROACH, min(heads[0] + TORVY_RUN, hits[0][0]), "Up"),)
        anchor, points = hits[0][0] + TORVY_AFTER_HIT, hits[-1][1]
    return script_text(z_presses, presses, holds)


def searched_play(program, run, z_presses, presses, frames, holds):
    """A search's try: one that lost the fighter's life and drew the
    restarted fight's gauge only while paused counts as lost too (the
    trace's restart says so)."""
    try:
        return play(program, run, z_presses, presses, frames, holds=holds)
    except Failure as failure:
        if "only while the game is paused" not in str(failure):
            raise
        return read_trace(run)


def brakklod_hunt(program, run, presses, holds, anchor, first):
    """Brakklod from `anchor` on: jumps every few frames until the next
    head-out (from `first` frames after a hit), runs at it and jumps onto
    it; the jumps, the head-out, the run's end and the hit lines, or None."""
    z_presses = CHARACTERS["Brakklod"][0]
    for after in BRAKKLOD_AFTER_HIT if first is None else (first,):
        for every in BRAKKLOD_JUMPS:
            jumps = list(range(anchor + after, anchor + 1800, every))
            rows = searched_play(program, run, z_presses, presses + jumps, anchor + 1800, holds)
            heads = [frame for frame, state, _ in boss_states(rows, anchor) if state == HEAD_OUT]
            ended = restarts(rows, anchor)
            if not heads or (ended and ended[0] < heads[0]):
                continue
            for run_for in BRAKKLOD_RUNS:
                run_at = holds + ((heads[0] + APPROACH, heads[0] + run_for, "Up"),)
                rows = searched_play(program, run, z_presses, presses + jumps, heads[0] + 600, run_at)
                hits = [(frame, hp) for frame, state, hp in boss_states(rows, heads[0]) if state == HIT]
                ended = restarts(rows, anchor)
                if len(hits) >= 2 and hits[1][1] < hits[0][1] and not (ended and ended[0] < hits[0][0] + 200):
                    return jumps, heads[0], run_for, hits
    return None


def search_brakklod(program, run):
    """As Torvy's, without the flight off the pad: Brakklod jumps every
    few frames from the start, and at each head-out runs at the creature
    (Up) until a jump meets its head."""
    z_presses, points = CHARACTERS["Brakklod"]
    presses, holds, anchor, first = [], (), CONFIRM + BRAKKLOD_START, 0
    while points > 0.0:
        found = brakklod_hunt(program, run, presses, holds, anchor, first)
        check(found, "Brakklod found no way to hit the creature's head after %d (%g points left)" % (anchor, points))
        jumps, head, run_for, hits = found
        # The jump pressed on the hit's frame is the one that strikes; Up is
        # let go after the hit.
        presses += [frame for frame in jumps if frame <= hits[0][0]]
        holds += ((head + APPROACH, min(head + run_for, hits[0][0] + BRAKKLOD_HOLD_PAST), "Up"),)
        rows = searched_play(program, run, z_presses, presses, hits[0][0] + 200, holds)
        kept = [(frame, hp) for frame, state, hp in boss_states(rows, head) if state == HIT]
        check(kept[:2] == hits[:2], "Brakklod's kept keys do not hit the head out at %d again: %s, not %s"
              % (head, kept[:2], hits[:2]))
        anchor, points, first = hits[0][0], hits[1][1], None
    return script_text(z_presses, presses, holds)


def answers(program, run, name):
    """The script of the fighter's win: the last search's, or a new search's
    with ZX_MURKO4_SEARCH set (left in the run folder as answers.txt)."""
    if not os.environ.get("ZX_MURKO4_SEARCH"):
        return {"Zibex": ANSWERS, "Torvy": TORVY_ANSWERS, "Brakklod": BRAKKLOD_ANSWERS}[name].read_text()
    text = {"Zibex": search_zibex, "Torvy": search_torvy, "Brakklod": search_brakklod}[name](program, run)
    (run / "answers.txt").write_text(text)
    return text


def last_key(text):
    return max(int(line.split()[0]) for line in text.splitlines() if line[:1].isdigit())


def fight(program, work, name):
    z_presses, points = CHARACTERS[name]
    _, run = fresh_kit_run(work / name)
    text = answers(program, run, name)
    frames = last_key(text) + STEP_FRAMES
    rows = play_text(program, run, text, frames)
    stage = check_stage_started(rows, CONFIRM, "17-0", OWN_PACKS + SHARED_PACKS, [])
    music = first_frame(rows, "music", "track %d " % FIGHT_MUSIC, stage - 10)
    check(music is not None, "%s: the fight's music %d was not asked for" % (name, FIGHT_MUSIC))
    states = boss_states(rows, stage)
    actions = [state for _, state, _ in states]
    check(actions[:len(OPENING)] == OPENING, "%s: the boss did not open, show the gauge and hop: %s" % (name, states))
    hop = next(frame for frame, state, _ in states if state == HOP)
    gauge_points = [hp for _, state, hp in states if state == HOP][:1]
    check(gauge_points == [points], "%s: the fight did not start at %g points: %s" % (name, points, states))
    starts = [frame for frame, topic, text in rows if topic == "stage" and frame > CONFIRM] + [frames]
    if name == "Torvy":
        # The arm rises, sweeps and goes back in, and the creature hops on,
        # all in his first try.
        arm = [frame for frame, state, _ in states if state == ARM and frame < starts[1]]
        check(arm and any(state == HOP and arm[0] < frame < starts[1] for frame, state, _ in states),
              "%s: the first arm attack ended the try at %d: %s" % (name, starts[1], states))
    check(HEAD_OUT in actions, "%s: the boss never put its head out: %s" % (name, states))
    head = next(frame for frame, state, _ in states if state == HEAD_OUT)
    hits = [(frame, hp) for frame, state, hp in states if state == HIT and frame < starts[1]]
    expected = {"Zibex": ZIBEX_HIT_POINTS, "Torvy": TORVY_HIT_POINTS, "Brakklod": BRAKKLOD_HIT_POINTS}[name]
    check([hp for _, hp in hits] == expected,
          "%s: the hits from the head-out at %d did not take the points to 0 in one try (the recorded answers may "
          "no longer win; ZX_MURKO4_SEARCH=1 finds new ones): %s" % (name, head, states))
    heads = [frame for frame, state, _ in states if state == HEAD_OUT and frame < hits[-1][0]]
    if name == "Brakklod":
        # He jumps in the pond through a head-out now and then and strikes
        # at a later one: every hit comes at a head-out all the same.
        before = [[s for f, s, _ in states if f < frame and s != HIT][-1] for frame, _ in hits[::2]]
        check(before == [HEAD_OUT] * len(before), "%s: a hit came out of a head-out: %s" % (name, states))
    else:
        check(len(heads) == len(expected) // 2, "%s: not one head-out for each hit: %s" % (name, states))
    if name == "Zibex":
        # The second hit throws him back off his pad into the pond, which
        # holds him above the boundary while the creature reforms: it hops
        # again before the try ends.
        again = [frame for frame, state, _ in states if state == HOP and hits[3][0] < frame < starts[1]]
        check(again, "%s: the try ended at %d, %d frames after the second hit, before the creature hopped again: %s"
              % (name, starts[1], starts[1] - hits[3][0], states))
    result = first_frame(rows, "load", RESULT_PACK, hits[-1][0])
    check(result is not None, "%s: no result screen after the last hit at frame %d" % (name, hits[-1][0]))
    return run, text, stage, hop, states, result


def test(args):
    """murko4_run.py PROGRAM WORK [FIGHTER]: both fighters, or FIGHTER's
    fight alone (the two run side by side as two tests)."""
    program, work = Path(args[0]), Path(args[1])
    fighters = args[2:] or list(CHARACTERS)
    check(all(name in CHARACTERS for name in fighters), "no fighter %s: %s" % (fighters, list(CHARACTERS)))
    report = []
    for name in fighters:
        run, text, stage, hop, states, result = fight(program, work, name)
        hits = [frame for frame, state, _ in states if state == HIT][1::2]
        report.append("%s: opening at %d, hops from %d, %d key presses, states %s, hits at %s, the result at %d"
                      % (name, stage, hop, text.count(" down"), [(f, s, hp) for f, s, hp in states][:8], hits, result))
        head = next(frame for frame, state, _ in states if state == HEAD_OUT)
        shot, rising, table = hop + 30, head + 40, result + RESULT_WAIT
        # The first counted hit bursts four gems from the body, each showing
        # its own picture's number; one flies past the camera, large and
        # apart from the others, a few frames later.
        gem, no_gem = states_hit(states) + GEM_WAIT[name], states_hit(states) - GEM_BEFORE
        # The gauge: a point of 32 pixels each and the caps left of x = 600.
        gauge_columns = range(600 - int(CHARACTERS[name][1]) * 32 - 24, 600)
        play_text(program, run, text, table + 1, shots=(shot, rising, no_gem, gem, table))
        picture = read_png(run / ("frame-%06d.png" % shot))[2]
        everything = range(len(picture))
        pond = pack_share(picture, everything, "MURKO4_NUMA")
        pads = pack_share(picture, everything, "MURKO4_OBJECT")
        gauge = pack_share(picture, range(48, 80), GAUGE_PACK, gauge_columns)
        check(pond > 0.05, "frame %d: the pond is not shown (%.3f of MURKO4_NUMA's colours)" % (shot, pond))
        check(pads > 0.01, "frame %d: the pads and cliffs are not shown (%.3f)" % (shot, pads))
        check(gauge > 0.2, "frame %d: the life gauge is not shown (%.2f)" % (shot, gauge))
        picture = read_png(run / ("frame-%06d.png" % rising))[2]
        body = round(pack_share(picture, range(len(picture)), BODY_PACK) * len(picture) * len(picture[0]))
        head_gauge = pack_share(picture, range(48, 80), GAUGE_PACK, gauge_columns)
        check(body >= BODY_PIXELS, "frame %d: the head out is not shown in %s's colours (%d pixels)"
              % (rising, BODY_PACK, body))
        check(head_gauge > 0.2, "frame %d: the life gauge is not shown (%.2f)" % (rising, head_gauge))
        picture = read_png(run / ("frame-%06d.png" % table))[2]
        back = pack_share(picture, range(len(picture)), RESULT_BACK)
        check(back > 0.5, "frame %d: the result screen is not shown (%.2f of %s's colours)" % (table, back, RESULT_BACK))
        gems = [gem_pixels(read_png(run / ("frame-%06d.png" % frame))[2]) for frame in (no_gem, gem)]
        check(gems[1] >= GEM_PIXELS and gems[0] < GEM_PIXELS // 4,
              "%s: no gem drawn in frame %d after the hit (%d pixels in the gems' hue; %d in frame %d before it)"
              % (name, gem, gems[1], gems[0], no_gem))
        report.append("frame %d: pond %.3f, pads %.3f, gauge %.2f; frame %d: body %d pixels, gauge %.2f; "
                      "frame %d: result %.2f; a gem in frame %d (%d pixels, %d before the hit)"
                      % (shot, pond, pads, gauge, rising, body, head_gauge, table, back, gem, gems[1], gems[0]))
    print("PASS: the fourth water fight with %s; " % " and ".join(fighters) + "; ".join(report))


if __name__ == "__main__":
    main(test)
