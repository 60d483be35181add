#!/usr/bin/env python3
"""Boots the program on the data kit with a save of a player who has Ryn
playable and her boss row open (the kit's progress save with her story open
and her ZERO fight among her trial rows), and plays Ryn's boss row of the trial: the
menus' title, the file select (the save is loaded), the main menu's trial
item, the trial menu's second item (the sub-games), Ryn's face (three turns
right of Zibex's), her list's one open row (her boss row, which starts the
ZERO fight directly) and its "yes". Then the fight, answered as in its own
run (zero_run.py): she lures ZERO's punch into the fence, runs back to the
shocked robot and swings, jumps clear of its jumps and of its spinning hands,
three times, until it breaks apart.

The menus leave the game's random numbers elsewhere than the stage select
does, so the robot's choices differ from its own run's: the keys of this
fight were found by playing (see `search`: ZERO's moves are answered one at
a time, each with the first of its tries a run shows working; with a point
left the answer to a jump is the one that draws the robot nearest the
arena's centre, where it spins) and recorded in zero_trial_answers.txt.
ZX_ZERO_SEARCH=1 (or no answers recorded) searches anew and leaves the keys
found in the run folder as answers.txt, and search.txt as it goes, which
ZX_ZERO_RESUME names to go on from where a search stopped.

Passes when the trace shows the trial starting level 23 with ZERO's pack
and its model file, the boss's lines from its opening (0) through three
shocks (9), each followed by a strike (10) taking one of its points, to its
defeat (11) at 0 points in one try, and the boss trial's result screen
"SCORE_BOSS" loaded after the defeat, where the run ends: no stage starts
after it (a series' fight notes its time and leaves the screen after a
countdown, drawing no rows; the run reads no pictures).

Usage: zero_trial_run.py PROGRAM WORK_FOLDER
"""
import os
import struct
import sys
from pathlib import Path

from e2e_support import (DATAKIT, boss_lines, check, first_frame, fresh_kit_run, main, modes, play_script, press)

sys.path.insert(0, str(DATAKIT.parent))
import gamefiles  # noqa: E402
import menus  # noqa: E402

RYN, RYN_PLAYABLE_FLAG, RYN_BOSS_ROW = 5, 68, 23
# The menus, as Q-702's trial run takes them, with three turns right from
# Zibex's face to Ryn's (each turn slides for some 20 frames).
SKIP, TITLE, PICK_FILE, LOAD_FILE = 450, 650, 740, 820
TRIAL_ITEM, CHOOSE_TRIAL, SUB_GAMES_ITEM, CHOOSE_SUB_GAMES = 900, 920, 960, 980
TURNS_RIGHT, CHOOSE_FACE, CHOOSE_ROW, YES = (1150, 1190, 1230), 1290, 1700, 1740
MENU_KEYS = ((SKIP, "Return"), (TITLE, "Return"), (PICK_FILE, "X"), (LOAD_FILE, "X"), (TRIAL_ITEM, "Down"),
             (CHOOSE_TRIAL, "X"), (SUB_GAMES_ITEM, "Down"), (CHOOSE_SUB_GAMES, "X")) + tuple(
    (frame, "Right") for frame in TURNS_RIGHT) + ((CHOOSE_FACE, "X"), (CHOOSE_ROW, "X"), (YES, "X"))
FIGHT_LEVEL, OWN_PACK, RESULT_PACK = "23-0", "ZMECH", "SCORE_BOSS"
ANSWERS = Path(__file__).with_name("zero_trial_answers.txt")
RUN_TIMEOUT = 900
RESULT_AFTER = 600   # frames from the last key to past the result's load

OPENING, CHOOSE, LASER, JUMP, SPIN, SHOCKED, STRUCK, DEFEATED = 0, 1, 5, 7, 8, 9, 10, 11
# The search's answers to ZERO's moves, in frames after the boss line that
# begins the move; each list holds the tries in order, the first that works
# is kept (the stage select's run answered with the first ones).
# A jump: she jumps clear as it comes down (frames after the jump's line)
# and, in the tries with keys, runs off (the keys held from the third count
# of frames after the line for the fourth).
JUMP_TRIES = ((15, (), 0, 0), (11, (), 0, 0), (20, (), 0, 0), (25, (), 0, 0), (30, (), 0, 0), (33, (), 0, 0),
              (27, (), 0, 0), (7, (), 0, 0), (30, ("Up",), 1, 60), (30, ("Down",), 1, 60), (30, ("Left",), 1, 60),
              (30, ("Right",), 1, 60), (15, ("Up",), 1, 30), (15, ("Down",), 1, 30),
              (13, ("Down",), 57, 80), (13, ("Down",), 50, 100), (13, ("Down", "Left"), 57, 80),
              (13, ("Down", "Right"), 57, 80), (13, ("Down",), 30, 120), (15, ("Down",), 5, 80),
              (15, ("Left",), 20, 80), (15, ("Right",), 20, 80), (13, ("Up",), 57, 60),
              (15, ("Down", "Left"), 22, 160), (15, ("Down", "Right"), 22, 160), (15, ("Up", "Left"), 22, 160),
              (15, ("Up", "Right"), 22, 160))
# The laser and the punch that follows: she backs off from it and runs along
# the fence (or stays where she is, at the fence already) until the punch
# meets the fence and shocks it; (first frame, keys held).
LURE_TRIES = ((None, ()), (1, ("Down", "Left")), (-40, ("Down", "Left")), (1, ("Down", "Right")),
              (-40, ("Down", "Right")), (30, ("Down", "Left")), (1, ("Down",)), (1, ("Left",)), (1, ("Right",)),
              (60, ("Down", "Left")), (1, ("Up", "Left")), (1, ("Up", "Right")))
LURE_LONGEST = 400
# The open robot: she runs back to it (Up from the first frame, held for the
# second count) and swings every 8 frames in the span of the third and fourth.
STRIKE_TRIES = ((2, 100, 60, 150), (17, 90, 77, 137), (2, 120, 40, 160), (2, 70, 50, 130), (2, 140, 80, 180))
# The spin: she backs off to the fence (Down for the second count from the
# first frame) and jumps each hand as it sweeps by (the rest), all moved by
# the shifts tried in turn.
SPIN_KEYS = (1, 124, (282, 411, 540))
SPIN_SHIFTS = (0, -4, 4, -8, 8, -12, 12)
# With a point left ZERO jumps at her until a jump lands it within 90 of the
# arena's centre, where it spins.
ARENA_CENTRE, CENTRE_REACH, CENTRE_WINDOW = (0.0, -385.89), 90.0, 300
# A landing on a player on the ground hurts: a try lost that way ends some
# 90 frames later, so an answer must keep the try this long past the landing.
JUMP_SAFE = 100
WINDOW = 700         # frames each search run plays past the move it answers


def trial_save(character, playable_flag, boss_row):
    """The kit's progress save with a character playable (its event flag)
    and its boss row (a level) open."""
    r = bytearray(menus.progress_record())
    r[menus.EVENT_FLAGS + playable_flag // 8] |= 1 << (playable_flag % 8)
    r[menus.STAGE_CLEAR_COUNTS + 43 * character + boss_row] = 1
    r[0:4] = struct.pack("<I", gamefiles.crc16_x25(r[4:]))
    return bytes(r)


def save_record():
    """The kit's progress save with Ryn playable and her boss row open."""
    return trial_save(RYN, RYN_PLAYABLE_FLAG, RYN_BOSS_ROW)


def menu_lines():
    lines = []
    for frame, key in MENU_KEYS:
        press(lines, frame, key)
    return lines


def hold(keys, key, first, last):
    keys += [(first, "%d key %s down" % (first, key)), (last, "%d key %s up" % (last, key))]


def jump(keys, frame):
    keys += [(frame, "%d key Space down" % frame), (frame + 3, "%d key Space up" % (frame + 3))]


def swing(keys, first, last):
    for frame in range(first, last, 8):
        keys += [(frame, "%d key Z down" % frame), (frame + 2, "%d key Z up" % (frame + 2))]


def fight_text(keys):
    return "\n".join(menu_lines() + [line for _, line in sorted(keys)]) + "\n"


def last_key(text):
    return max(int(line.split()[0]) for line in text.splitlines() if line[:1].isdigit())


class Fight:
    """The trace of a try: where the trial's fight started, the boss's lines
    from there and the frames the stage started again (a lost try)."""

    def __init__(self, rows):
        trial = [frame for frame, name in modes(rows) if name == "Trial"]
        check(trial, "the trial never started: %s" % modes(rows))
        self.rows = rows
        self.stage = first_frame(rows, "stage", FIGHT_LEVEL, trial[0])
        check(self.stage is not None, "the trial did not start the ZERO fight")
        self.states = [line for line in boss_lines(rows, "ZERO") if line[0] >= self.stage]
        self.restarts = [frame for frame, topic, _ in rows if topic == "stage" and frame > self.stage]

    def lost_by(self, frame):
        return any(f <= frame for f in self.restarts)

    def zero_places(self, after, before):
        """(frame, where ZERO stood (x, z)) as each of its states between the
        two frames began, in this try (before the stage started again)."""
        out = []
        for f, topic, text in self.rows:
            words = text.split()
            if after < f < before and topic == "zero" and words[:1] == ["at"] and not self.lost_by(f):
                out.append((f, (float(words[1]), float(words[2]))))
        return out

    def first(self, states, after, before=None):
        """The first boss line of one of `states` after frame `after` (and
        before `before`), or None."""
        for line in self.states:
            if line[0] > after and line[1] in states and (before is None or line[0] < before):
                return line
        return None


def search(play_keys, log):
    """Finds Ryn's keys by playing: each run plays the keys found so far and
    the next move of ZERO's after the last one answered gets an answer,
    the first of its tries that the following run shows working."""
    keys, cursor = resumed()
    while True:
        fight = Fight(play_keys(keys, (cursor or YES) + WINDOW + 800))
        check(not fight.lost_by(cursor), "the keys %s lose the try before frame %d" % (sorted(keys), cursor))
        if fight.first((DEFEATED,), cursor):
            return keys
        move = fight.first((LASER, JUMP, SPIN, SHOCKED), max(cursor, fight.stage))
        check(move is not None, "ZERO made no move to answer after frame %d: %s" % (cursor, fight.states))
        keys, cursor = answer(play_keys, keys, move)
        log(move, cursor, keys)


def centre_distance(at):
    return ((at[0] - ARENA_CENTRE[0]) ** 2 + (at[1] - ARENA_CENTRE[1]) ** 2) ** 0.5 if at else 1e9


def resumed():
    """The keys and the frame of a search to go on with (ZX_ZERO_RESUME names
    the search.txt an earlier search left), or none."""
    path = os.environ.get("ZX_ZERO_RESUME")
    if not path:
        return [], 0
    keys, cursor = [], 0
    for line in Path(path).read_text().splitlines():
        if line.startswith("# cursor "):
            cursor = int(line.split()[2])
        elif line[:1].isdigit() and int(line.split()[0]) > YES + 2:
            keys.append((int(line.split()[0]), line))
    return keys, cursor


def answer(play_keys, keys, move):
    """The keys with the first working answer to the move (frame, state,
    points), and the frame to look for the next move after."""
    frame, state, points = move
    if state == JUMP:
        kept = None
        for delay, run_keys, run_from, run_for in JUMP_TRIES:
            tried = keys[:]
            jump(tried, frame + delay)
            for key in run_keys:
                hold(tried, key, frame + run_from, frame + run_from + run_for)
            fight = Fight(play_keys(tried, frame + max(100 + JUMP_SAFE, CENTRE_WINDOW) + 60))
            landed = fight.first((CHOOSE,), frame)
            if not landed or fight.lost_by(landed[0] + JUMP_SAFE):
                continue
            # With a point left it spins only once it stands near the arena's
            # centre: the answer that draws it furthest in is kept, and the
            # moves until it stands there are its own.
            if points > 1:
                return tried, frame
            places = fight.zero_places(frame, frame + CENTRE_WINDOW)
            there, at = min(places, key=lambda p: centre_distance(p[1]), default=(frame, None))
            came = CENTRE_REACH - centre_distance(at)
            if kept is None or came > kept[0]:
                kept = (came, tried, there - 1 if came > 0 else frame)
            if came > 0:
                break
        check(kept is not None, "no jump cleared ZERO's jump at %d" % frame)
        return kept[1], kept[2]
    if state == SPIN:
        first, down, sweeps = SPIN_KEYS
        for shift in SPIN_SHIFTS:
            tried = keys[:]
            hold(tried, "Down", frame + first, frame + first + down)
            for sweep in sweeps:
                jump(tried, frame + sweep + shift)
            fight = Fight(play_keys(tried, frame + WINDOW))
            over = fight.first((CHOOSE,), frame)
            if over and not fight.lost_by(over[0] + 30):
                return tried, over[0] - 1
        raise AssertionError("no jumps cleared ZERO's spinning hands from %d" % frame)
    if state == SHOCKED:
        struck = strike(play_keys, keys, move)
        check(struck is not None, "no run back and swings struck ZERO shocked at %d" % frame)
        return struck
    last = max((f for f, _ in keys), default=0)
    for start, held in LURE_TRIES:
        if start is not None and frame + start <= last:
            continue
        tried = keys[:]
        for key in held:
            hold(tried, key, frame + start, frame + LURE_LONGEST)
        fight = Fight(play_keys(tried, frame + LURE_LONGEST + 100))
        shock = fight.first((SHOCKED,), frame)
        if shock is None or fight.lost_by(shock[0]):
            continue
        lured = keys[:]
        for key in held:
            hold(lured, key, frame + start, shock[0] + 1)
        struck = strike(play_keys, lured, shock)
        if struck is not None:
            return struck
    raise AssertionError("no lure of ZERO's laser at %d led to a strike" % frame)


def strike(play_keys, keys, shock):
    """The keys with the first run back and swings that strike the shocked
    robot, and the frame of the strike; None when none does."""
    frame, _, points = shock
    for up, up_for, first, last in STRIKE_TRIES:
        tried = keys[:]
        hold(tried, "Up", frame + up, frame + up + up_for)
        swing(tried, frame + first, frame + last)
        fight = Fight(play_keys(tried, frame + last + 300))
        hit = fight.first((STRUCK,), frame)
        later = [p for f, _, p in fight.states if hit and f > hit[0]]
        if hit and later and later[0] == points - 1 and not fight.lost_by(hit[0] + 100):
            # No swing after the strike: one would hold her in place.
            struck = keys[:]
            hold(struck, "Up", frame + up, frame + up + up_for)
            swing(struck, frame + first, hit[0] + 1)
            return struck, hit[0]
    return None


def answers(program, run):
    """The fight's script: the recorded answers, or a new search's with
    ZX_ZERO_SEARCH set (or none recorded), left in the run folder."""
    if ANSWERS.exists() and not os.environ.get("ZX_ZERO_SEARCH"):
        return ANSWERS.read_text(), False

    def play_keys(keys, frames):
        return play_script(program, run, fight_text(keys), frames, timeout=RUN_TIMEOUT)

    def log(move, cursor, keys):
        (run / "search.txt").write_text("# cursor %d\n" % cursor + fight_text(keys))
        print("answered ZERO's state %d at %d; next after %d" % (move[1], move[0], cursor), file=sys.stderr, flush=True)

    text = fight_text(search(play_keys, log))
    (run / "answers.txt").write_text(text)
    return text, True


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    (run / "SAVEDATA" / menus.PROGRESS_SAVE).write_bytes(save_record())
    text, searching = answers(program, run)
    rows = play_script(program, run, text, last_key(text) + RESULT_AFTER, timeout=RUN_TIMEOUT)
    fight = Fight(rows)
    loads = [t for f, topic, t in rows if topic == "load" and f >= fight.stage - 10]
    check(OWN_PACK in loads, "the trial's fight did not load %s: %s" % (OWN_PACK, loads))
    model = [t for t in loads if t.startswith("zmech_GC.nb ")]
    check(model and "refused" not in model[0], "ZERO's model file was not loaded: %s" % model)
    states = fight.states
    defeat = [frame for frame, state, points in states if state == DEFEATED and points == 0.0]
    check(defeat, "ZERO was not beaten%s: %s" % ("" if searching else " with the keys of %s; ZX_ZERO_SEARCH=1 finds "
                                                "new ones" % ANSWERS.name, states))
    check(not fight.lost_by(defeat[0]), "Ryn lost a try before ZERO was beaten: %s" % fight.restarts)
    check(states[0][1] == OPENING, "ZERO did not open the fight: %s" % states[:3])
    strikes = [frame for frame, state, _ in states if state == STRUCK]
    check(len(strikes) == 3, "Ryn did not strike the open robot three times: %s" % states)
    for n, frame in enumerate(strikes):
        before = [state for f, state, _ in states if f < frame]
        after = [points for f, _, points in states if f > frame]
        check(before and before[-1] == SHOCKED, "strike %d at %d did not follow a shock: %s" % (n + 1, frame, states))
        check(after and after[0] == 2.0 - n, "strike %d did not take one of ZERO's points: %s" % (n + 1, states))
    result = first_frame(rows, "load", RESULT_PACK, defeat[0])
    check(result is not None, "no %s after ZERO was beaten at %d" % (RESULT_PACK, defeat[0]))
    later = [t for f, topic, t in rows if topic == "stage" and f > result]
    check(not later, "a stage started again after the boss result: %s" % later)
    print("PASS: the trial's boss row of Ryn started the ZERO fight at frame %d; she strikes the shocked robot at %s, "
          "it is beaten at %d and %s loads at %d" % (fight.stage, strikes, defeat[0], RESULT_PACK, result))


if __name__ == "__main__":
    main(test)
