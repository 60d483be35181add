#!/usr/bin/env python3
"""The Stompax fight played to its end with Torvy: round after round he
brings the machine to stamp, breaks every stamped foot with a roll, and
jumps at the cockpit of the fallen machine; the fifth cockpit hit beats it,
the stage is cleared and the result screen follows.

The first round is stompax_fell_run.py's (its stompax_answers.txt). Each
later round starts when the machine, having jumped away, walks again. With
3 or fewer points it walks up to him by itself, so standing is tried first;
else (or when that hurts him) Torvy waits for the bombs of its jump to go
off (he has no rings left to lose by then: a blast kills him), then runs to
a point short of its body until it stamps. While the legs stamp he stands
and jumps (X) over each shock wave that would reach him; then he rolls (Z)
into each stamped foot (the foot lines give their places), those stamped
first, nearest first, coming at a foot along the machine's length from
beyond the legs' end, crossing under the body from the other end (the legs
stand close to the arena's sides). Once every stamped leg is broken the
machine falls; from the "lying cockpit" line he runs at the cockpit and
jumps (X) at a given distance.

He is steered by the machine's trace, which every other frame tells where
the body, player 0 and the camera stand ("boss Stompax machine at X Y Z
player X Y Z camera X Z"): the stick, camera-relative, is turned every
STEER_EVERY frames toward the goal from where the last run put him, and the
run is played again until the sticks it needs are the ones it was given.
The distances (short of the body, at the foot, at the cockpit) are tried in
turn. That search takes many runs, so a run plays what
stompax_rounds_answers.txt recorded (the events after the first round); with
ZX_STOMPAX_SEARCH=1 (or no answers file) it searches anew and leaves what it
found in the run folder as rounds-answers.txt.

The answers' last round (one point left) goes otherwise, and the search
does not try it: he meets the machine where its jump lands, in the middle of
the arena's width, stepping within its reach as the jump ends; he stands
clear of the shock waves, rolls into the lone stamped foot of one side as
soon as it is down, then runs along the other side and rolls into both of
its feet once the last is stamped.

Passes when the trace shows five rounds, each with as many stamped legs as
the machine's points call for (one with 5 or 4, two with 3 or 2, three with
1), every stamped leg broken after its stamp and before the round's fall,
one cockpit hit per fall taking the points down by one (5 -> 4 -> ... -> 0),
no point lost without a cockpit hit, the jump away after hits 1-4 and the
defeat (action 9) after the fifth, no restart of the stage and the result
screen's load; and the saved frames show the machine with its gauge, a
shock wave of the fourth round, the machine lying after its first fall and
the result screen.

Usage: stompax_rounds_run.py PROGRAM WORK_FOLDER
"""
import math
import os
from pathlib import Path

from e2e_support import check, check_result_screen, first_frame, fresh_kit_run, main, pack_share, play_script, read_png

import stompax_fell_run as fell
import stompax_run as opening

ANSWERS = Path(__file__).with_name("stompax_rounds_answers.txt")
CENTRE = fell.CENTRE
HITS = 5
JUMP, STAMP, DEFEAT, WALK = 4, 8, 9, 2
STEER_EVERY = 4
STEER_TOLERANCE = 1200        # stick units within which a turn counts as the same
STEER_RUNS = 6
SHORT_OF_BODY = (45.0, 30.0, 60.0)
# Frames he waits before setting off: the bombs the machine dropped in its
# jump lie on the way and go off by themselves, their blasts lasting 70.
BOMBS_GONE = (0, 110, 150, 190)
# A hit costs Torvy his rings (his cry, sound 1249); with none left it kills
# him. A round's steps are kept only when he comes through them unhurt; a
# stamp's shock wave (about 16 frames) is jumped over (X held DODGE_HELD
# frames this many frames after the stamp) when standing by it hurts him.
HURT_SOUND = 1249
DODGE_AFTER, DODGE_HELD = (0, 4, -4, 8), 8
WAVE_FRAMES = 18
# While the legs stamp (about LEG_FRAMES each) he stands where he is and
# jumps (this many frames after a stamp, tried in turn) over each wave that
# reaches him there; with 3 or fewer points he first waits STAND_WAIT frames
# for the machine to walk up to him.
LEG_FRAMES, STAND_WAIT = 36, 700
# He comes at a stamped foot from OUTSIDE_FOOT beyond the legs' ends,
# lined up with it within LINED_UP, crossing under the body along its
# middle, inside the arena's box.
OUTSIDE_FOOT, LINED_UP = 32.0, 8.0
ARENA_X, ARENA_Z = (-510.0, -380.0), (935.0, 1475.0)
JUMP_OVER_WAVE = (4, 0, 8, 2, 6, -2, 10)
ROLL_AT = (30.0, 22.0, 38.0, 15.0, 46.0, 8.0)
JUMP_AT = (20.0, 28.0, 12.0, 36.0, 5.0, 44.0)
APPROACH, STAMP_WAIT, FOOT_RUN, ROLL_HELD, COCKPIT_RUN = 240, 420, 120, 24, 90
RUN_TIMEOUT = 900
RESULT_BACK, RESULT_WAIT = "SCORE_BACK", 100


def legs_for(points):
    """The legs a stamp raises with this many points."""
    return 3 if points <= 1 else 2 if points <= 3 else 1


def stick_lines(sticks):
    out = []
    for frame, x, y in sticks:
        out += ["%d pad 0 axis x %d" % (frame, x), "%d pad 0 axis y %d" % (frame, y)]
    return out


def key_lines(frame, key, held=2):
    return ["%d key %s down" % (frame, key), "%d key %s up" % (frame + held, key)]


def flat(a, b):
    return math.hypot(b[0] - a[0], b[1] - a[1])


class Fight:
    def __init__(self, program, run, first):
        self.program, self.run, self.first = program, run, first

    def text(self, lines):
        ordered = sorted(lines, key=lambda line: int(line.split()[0]))
        return fell.script(self.first) + "\n".join(ordered) + "\n"

    def play(self, lines, frames, shots=()):
        return play_script(self.program, self.run, self.text(lines), frames, shots, RUN_TIMEOUT)

    def steer(self, lines, start, goal, until, within, hold=0, final=None):
        """Stick lines from frame `start` that run player 0 to goal(body,
        player) (a flat point) until he is `within` of it (of `final` when
        given: the goal is then a way to it), then hold the last stick (the
        stick at `final`) `hold` frames and centre it; with the frame he got
        there (None when he did not by `until`)."""
        sticks = []
        for _ in range(STEER_RUNS):
            rows = self.play(lines + stick_lines(sticks), until)
            places = [(f, at, player, camera) for f, at, player, camera in fell.places(rows, "machine")]
            fresh, arrived, frame = [], None, start
            while frame < until:
                known = [p for p in places if p[0] < frame]
                if not known:
                    break
                _, at, player, camera = known[-1]
                target = goal(at, player)
                if flat(player, final or target) < within:
                    arrived = frame
                    last = fell.stick(player, camera, final) if final else fresh[-1][1:] if fresh else (CENTRE, CENTRE)
                    fresh += [(frame, last[0], last[1]), (frame + hold, CENTRE, CENTRE)] if hold else \
                        [(frame, CENTRE, CENTRE)]
                    break
                fresh.append((frame,) + fell.stick(player, camera, target))
                frame += STEER_EVERY
            if arrived is None:
                fresh.append((until, CENTRE, CENTRE))
            differs = [i for i in range(max(len(fresh), len(sticks)))
                       if i >= len(fresh) or i >= len(sticks) or fresh[i][0] != sticks[i][0]
                       or max(abs(fresh[i][1] - sticks[i][1]), abs(fresh[i][2] - sticks[i][2])) > STEER_TOLERANCE]
            if not differs:
                return stick_lines(sticks), arrived
            sticks = sticks[:differs[0]] + fresh[differs[0]:]
        return stick_lines(sticks), arrived


def cockpit_hits(rows):
    return fell.cockpit_hits(rows)


def hurts(rows, since, until=1 << 30):
    """The frames in (since, until] at which Torvy was hit."""
    cry = "start %d " % HURT_SOUND
    return [f for f, topic, text in rows if topic == "sound" and text.startswith(cry) and since < f <= until]


def after(lines, frame):
    return [line for line in lines if line[0] > frame]


def approach(fight, lines, hit, walk):
    """Lines that bring the machine walking at `walk` to stamp, Torvy unhurt
    since the hit at `hit`; with the frame its stamp begins (action 8). With
    3 or fewer points it may walk up to him by itself: standing still is
    tried first."""
    rows = fight.play(lines, walk + STAND_WAIT)
    stamps = [f for f, state, _ in after(opening.machine_lines(rows), walk) if state == STAMP]
    if stamps and not hurts(rows, hit, stamps[0]):
        return lines, stamps[0]
    for delay, short in [(d, s) for d in BOMBS_GONE for s in SHORT_OF_BODY]:
        def goal(at, player, short=short):
            d = flat(at, player)
            if d < 1.0:
                return at
            return (at[0] + (player[0] - at[0]) * short / d, at[1] + (player[1] - at[1]) * short / d)
        start = walk + 1 + delay
        sticks, arrived = fight.steer(lines, start, goal, start + APPROACH, 10.0)
        rows = fight.play(lines + sticks, (arrived or start + APPROACH) + STAMP_WAIT)
        stamps = [f for f, state, _ in after(opening.machine_lines(rows), walk) if state == STAMP]
        if stamps and not hurts(rows, hit, stamps[0]):
            return lines + sticks, stamps[0]
    check(False, "no approach from frame %d drew a stamp" % walk)


def stand_and_dodge(fight, lines, stamp, legs):
    """Lines that keep Torvy where he stands while the `legs` legs of the
    stamp begun at `stamp` come down, jumping over each shock wave that
    would reach him there; with the frame of the last leg's stamp (None when
    some wave cannot be jumped)."""
    rows = fight.play(lines, stamp + legs * LEG_FRAMES + WAVE_FRAMES + 20)
    stamped = after(opening.machine_lines(rows, "Stompax stamp"), stamp)
    if len(stamped) < legs:
        return None
    set_off = stamped[legs - 1][0] + WAVE_FRAMES
    for frame, _, _ in stamped[:legs]:
        end = frame + WAVE_FRAMES + 2
        if not hurts(fight.play(lines, end), stamp, end):
            continue
        for wait in JUMP_OVER_WAVE:
            tried = lines + key_lines(frame + wait, "X", DODGE_HELD)
            if not hurts(fight.play(tried, end), stamp, end):
                lines, set_off = tried, min(set_off, frame + wait + 2)
                break
        else:
            return None
    return lines, set_off


def break_feet(fight, lines, stamp, legs):
    """Lines that break each of the `legs` legs the stamp begun at `stamp`
    raises; with the frame the last one broke. Torvy stands while the legs
    stamp, jumping over their shock waves, then rolls into each stamped foot
    in turn, nearest first."""
    kept = stand_and_dodge(fight, lines, stamp, legs)
    if kept:
        lines, start = kept
        rows = fight.play(lines, stamp + legs * LEG_FRAMES + WAVE_FRAMES + 20)
        feet = after(fell.places(rows, "foot"), stamp)[:legs]
        stamped = after(opening.machine_lines(rows, "Stompax stamp"), stamp)[:legs]
        body = [p for p in fell.places(rows, "machine") if p[0] <= stamp + 1][-1][1]
        return roll_all(fight, lines, [(f[0], f[1], s[1]) for f, s in zip(feet, stamped)], start, stamp, body)
    last = stamp
    for n in range(legs):
        rows = fight.play(lines, last + FOOT_RUN + 80)
        feet = after(fell.places(rows, "foot"), stamp)
        stamped = after(opening.machine_lines(rows, "Stompax stamp"), stamp)
        check(len(feet) > n and len(stamped) > n, "leg %d of %d of the stamp at %d was not stamped: %s" % (
            n + 1, legs, stamp, stamped))
        foot_frame, foot = feet[n][0], feet[n][1]
        leg = stamped[n][1]
        start = max(foot_frame, last) + 1
        for ways, run_from in dodges(fight, lines, foot_frame, start):
            done = roll_into(fight, ways, foot, leg, run_from, foot_frame, last)
            if done:
                lines, last = done
                break
        else:
            check(False, "no roll broke leg %d stamped at %d" % (leg, foot_frame))
    return lines, last


def roll_all(fight, lines, feet, start, stamp, body):
    """Lines that roll into every stamped foot of `feet` ((frame, place,
    leg)) from `start`, those stamped by then first, nearest first, going round the machine's other legs
    (the machine's body at `body`); with the frame the last one broke."""
    reach = (max(abs(f[1][0] - body[0]) for f in feet), max(abs(f[1][1] - body[1]) for f in feet))
    last = start
    left = list(feet)
    while left:
        rows = fight.play(lines, last + 1)
        player = [p for p in fell.places(rows, "machine") if p[0] <= last][-1][2]
        left.sort(key=lambda f, player=player: (f[0] > last, flat(player, f[1])))
        for frame, foot, leg in left:
            done = roll_into(fight, lines, foot, leg, last + 1, frame, stamp, round_legs(foot, body, reach))
            if done:
                lines, last = done
                left.remove((frame, foot, leg))
                break
        else:
            check(False, "no roll broke the legs %s stamped after %d" % ([f[2] for f in left], stamp))
    return lines, last


def round_legs(foot, body, reach):
    """The steering goal toward `foot` that keeps clear of the machine's
    legs (their feet `reach` from its body at `body` in x and z): the legs
    stand close to the arena's sides, so he comes at a foot along the
    machine's length, from outside the legs on the foot's end, and crosses
    from the other end under the body, between the legs."""
    bx, bz = body
    end = 1.0 if foot[1] >= bz else -1.0
    line = inside_arena((foot[0], bz + end * (reach[1] + OUTSIDE_FOOT)))[1]

    def goal(at, player):
        x, z = player
        out = (z - bz) * end
        if out >= reach[1] + OUTSIDE_FOOT / 2:
            return foot if abs(x - foot[0]) < LINED_UP else (foot[0], line)
        if abs(x - bx) < LINED_UP:
            return (bx, line)
        # To the middle along his own end's line, clear of the legs.
        own = inside_arena((x, bz + (1.0 if z >= bz else -1.0) * (reach[1] + OUTSIDE_FOOT)))[1]
        return (x, own) if abs(z - own) >= LINED_UP else (bx, own)
    return goal


def unit(v):
    n = math.hypot(*v) or 1.0
    return (v[0] / n, v[1] / n)


def inside_arena(point):
    return (min(max(point[0], ARENA_X[0]), ARENA_X[1]), min(max(point[1], ARENA_Z[0]), ARENA_Z[1]))


def roll_into(fight, lines, foot, leg, start, stamped, last, goal=None):
    """Lines that run Torvy from `start` at the stamped foot (by `goal`, the
    foot itself when none) and roll into it, unhurt since `last`; with the
    frame the leg broke (None when no roll distance does)."""
    for roll in ROLL_AT:
        sticks, arrived = fight.steer(lines, start, goal or (lambda at, player: foot), start + FOOT_RUN, roll,
                                      ROLL_HELD, foot)
        if arrived is None:
            continue
        tried = lines + sticks + key_lines(arrived, "Z")
        rows = fight.play(tried, arrived + 40)
        broken = [f for f, l, _ in after(fell.broken(rows), stamped) if l == leg]
        if broken and not hurts(rows, last, broken[0]):
            return tried, broken[0]
    return None


def dodges(fight, lines, stamp, start):
    """With the frame he may set off from `start`: `lines` when standing by
    the stamp at `stamp` (up to the wave's end) leaves Torvy unhurt; else
    those lines with each jump over its shock wave that does, setting off
    once the wave is gone."""
    end = max(start, stamp + 40)
    if not hurts(fight.play(lines, end), stamp - 1):
        return [(lines, start)]
    jumps = [lines + key_lines(stamp + wait, "X", DODGE_HELD) for wait in DODGE_AFTER]
    return [(tried, max(start, stamp + WAVE_FRAMES)) for tried in jumps
            if not hurts(fight.play(tried, end), stamp - 1)]


def hit_cockpit(fight, lines, broken, points):
    """Lines that, once the machine lies after the last break at `broken`,
    hit its cockpit; with the hit's frame."""
    rows = fight.play(lines, broken + 200)
    lying = after(fell.places(rows, "lying cockpit"), broken)
    check(lying, "the machine did not come to rest after the break at %d" % broken)
    frame, cockpit = lying[0][0], lying[0][1]
    for jump in JUMP_AT:
        sticks, arrived = fight.steer(lines, frame + 1, lambda at, player: cockpit, frame + COCKPIT_RUN, jump, 30)
        if arrived is None:
            continue
        tried = lines + sticks + key_lines(arrived, "X")
        rows = fight.play(tried, arrived + 20)
        hits = after(cockpit_hits(rows), frame)
        if hits and hits[0][2] == points - 1 and not hurts(rows, broken, hits[0][0]):
            return tried, hits[0][0]
    check(False, "no jump hit the cockpit lying at %d" % frame)


def last_frame(fight, lines):
    return max([int(line.split()[0]) for line in lines] + [fight.first[-1]])


def search(fight, lines):
    """The rounds after the hits `lines` already score."""
    rows = fight.play(lines, last_frame(fight, lines) + 300)
    hits = cockpit_hits(rows)
    check(hits, "the first round's answers hit no cockpit")
    hit, points = hits[-1][0], hits[-1][2]
    while points > 0:
        rows = fight.play(lines, hit + 400)
        walks = [f for f, state, _ in after(opening.machine_lines(rows), hit) if state == WALK]
        check(walks, "the machine did not walk again after the hit at %d" % hit)
        lines, stamp = approach(fight, lines, hit, walks[0])
        lines, broken = break_feet(fight, lines, stamp, legs_for(points))
        lines, hit = hit_cockpit(fight, lines, broken, points)
        (fight.run / "rounds-answers.txt").write_text("\n".join(sorted(lines, key=lambda l: int(l.split()[0]))) + "\n")
        print("round with %g points: stamp at %d, broken by %d, cockpit hit at %d" % (points, stamp, broken, hit),
              flush=True)
        points -= 1
    return lines


def rounds(rows):
    """Per fall: (stamp frame, [(frame, leg) stamped], [(frame, leg) broken],
    fall frame, [(frame, points) cockpit hits before the next stamp])."""
    stamps = [f for f, state, _ in opening.machine_lines(rows) if state == STAMP]
    legs = opening.machine_lines(rows, "Stompax stamp")
    breaks, falls, hits = fell.broken(rows), opening.machine_lines(rows, "Stompax fall"), cockpit_hits(rows)
    out = []
    for i, s in enumerate(stamps):
        end = stamps[i + 1] if i + 1 < len(stamps) else 1 << 30
        within = lambda lines: [(f, k) for f, k, _ in lines if s <= f < end]  # noqa: E731
        fell_at = [f for f, _, _ in falls if s <= f < end]
        if fell_at:
            out.append((s, within(legs), within(breaks), fell_at[0], [(f, p) for f, _, p in hits if s <= f < end],
                        [p for f, _, p in legs + breaks + falls if s <= f < end]))
    return out


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    first = [int(w) for w in fell.ANSWERS.read_text().split()]
    fight = Fight(program, run, first)
    searching = bool(os.environ.get("ZX_STOMPAX_SEARCH")) or not ANSWERS.exists()
    # A search may go on from the rounds an earlier one found (ZX_STOMPAX_FROM names its rounds-answers.txt).
    known = os.environ.get("ZX_STOMPAX_FROM")
    lines = read_lines(Path(known)) if known else []
    lines = search(fight, lines) if searching else read_lines(ANSWERS)
    hint = "" if searching else " (answers of %s; ZX_STOMPAX_SEARCH=1 finds new ones)" % ANSWERS.name
    end = max(int(line.split()[0]) for line in lines) + 600
    rows = fight.play(lines, end)
    played = check_rounds(rows, hint)
    # The fight's level loads once; after the result the story goes on to the field.
    starts = [f for f, topic, text in rows if topic == "stage" and text.startswith("21-") and f > opening.CONFIRM]
    check(len(starts) == 1, "the fight restarted: %s" % starts)
    last_hit = played[-1][4][0][0]
    clear = first_frame(rows, "load", "SCORE_", last_hit)
    check(clear is not None, "no result screen after the fifth hit at %d" % last_hit)

    # The machine with its gauge as the first round's stamp begins; the
    # fourth round's last shock wave (in the fifth the machine stands by the
    # arena's far end and the camera behind it looks through its body); the
    # machine lying after the first fall (later, with Torvy beside it, the
    # camera may stand in its body); the result screen.
    machine_shot = played[0][0] - 10
    wave_shot = played[3][1][-1][0] + 6
    lying = after(fell.places(rows, "lying cockpit"), played[0][3])
    check(lying, "the machine did not come to rest after its first fall")
    fallen_shot = lying[0][0] + 1
    shots = (machine_shot, wave_shot, fallen_shot, clear + RESULT_WAIT)
    fight.play(lines, max(shots) + 1, shots=shots)
    seen = check_frames(run, machine_shot, wave_shot, fallen_shot)
    result = " and the result's load at %d, frame %d (result %.2f)" % (
        clear, shots[-1], check_result_screen(run, shots[-1], RESULT_BACK))
    print("PASS: %d rounds: stamps at %s with %s legs, falls at %s, cockpit hits at %s (points %s)%s; %s" % (
        HITS, [r[0] for r in played], [len(r[1]) for r in played], [r[3] for r in played],
        [r[4][0][0] for r in played], [r[4][0][1] for r in played], result, seen))


def check_rounds(rows, hint):
    """Checks the five rounds of the trace: each stamp raises the legs
    the points call for, every stamped leg breaks before the fall, the fall
    costs one point by one cockpit hit, the machine jumps away after it (or
    is beaten after the fifth) and loses no point otherwise; the rounds."""
    states = opening.machine_lines(rows)
    played = rounds(rows)
    check(len(played) >= HITS, "the machine fell %d times, not %d%s: %s" % (len(played), HITS, hint, played))
    played = played[:HITS]
    points = float(HITS)
    for stamp, stamped, broken, fall, hits, during in played:
        legs = legs_for(points)
        check(len(stamped) == legs, "with %g points the stamp at %d raised %s, not %d legs" % (
            points, stamp, stamped, legs))
        for frame, leg in stamped:
            check([f for f, k in broken if k == leg and frame < f <= fall],
                  "leg %d stamped at %d was not broken before the fall at %d: %s" % (leg, frame, fall, broken))
        check(all(p == points for p in during), "the machine lost points before its cockpit was hit: %s" % during)
        check(len(hits) == 1 and hits[0][0] > fall and hits[0][1] == points - 1,
              "the fall at %d did not cost one point by one cockpit hit%s: %s" % (fall, hint, hits))
        then = [s for f, s, _ in states if f > hits[0][0]]
        expected = DEFEAT if points == 1 else JUMP
        check(then and then[0] == expected, "after the hit at %d the machine did %s, not action %d" % (
            hits[0][0], then[:1], expected))
        points -= 1
    return played


def check_frames(run, machine_shot, wave_shot, fallen_shot):
    """The saved frames show the machine with its gauge, the machine by its
    shock wave, and the fallen machine on the floor; says what they show."""
    picture = read_png(run / ("frame-%06d.png" % machine_shot))[2]
    gauge = pack_share(picture, range(48, 80), opening.GAUGE_PACK, range(600 - 4 * 32 - 24, 600))
    machine = pixels(picture, opening.OWN_PACK)
    check(gauge > 0.2, "frame %d: the life gauge is not shown (%.2f)" % (machine_shot, gauge))
    check(machine >= opening.MACHINE_PIXELS, "frame %d: the machine is not shown (%d pixels)" % (machine_shot, machine))
    wave_picture = read_png(run / ("frame-%06d.png" % wave_shot))[2]
    wave = pixels(wave_picture, opening.OWN_PACK)
    check(wave >= opening.MACHINE_PIXELS, "frame %d: the machine and its wave are not shown (%d pixels)" % (
        wave_shot, wave))
    fallen_picture = read_png(run / ("frame-%06d.png" % fallen_shot))[2]
    fallen = pixels(fallen_picture, opening.OWN_PACK)
    floor = pack_share(fallen_picture, range(len(fallen_picture) // 2, len(fallen_picture)), opening.ARENA_PACK)
    check(fallen >= opening.MACHINE_PIXELS and floor > 0.2, "frame %d: the fallen machine (%d pixels) on the floor "
          "(%.2f) is not shown" % (fallen_shot, fallen, floor))
    return "frames %d (machine %d pixels, gauge %.2f), %d (wave, %d pixels), %d (fallen, %d pixels, floor %.2f)" % (
        machine_shot, machine, gauge, wave_shot, wave, fallen_shot, fallen, floor)


def read_lines(path):
    return [line for line in path.read_text().splitlines() if line.strip()]


def pixels(picture, pack):
    return round(pack_share(picture, range(len(picture)), pack) * len(picture) * len(picture[0]))


if __name__ == "__main__":
    main(test)
