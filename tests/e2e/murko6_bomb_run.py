#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select, picks the sixth
water fight with Zibex (as murko6_run.py does) and plays the stick and keys
of murko6_bomb_answers.txt, found by playing, through the whole fight. In
the first round he runs round the arena's edge away from the creature's
first suction, jumps at a bomb the villain's vehicle dropped as it hops up
to him, which knocks it loose, runs to where it lies and lifts it (Z);
carrying it he runs off a slam's landing point and jumps its shock ring,
then keeps out of the walking creature's reach but inside its suction's,
which draws him into its mouth with the bomb: the creature swallows it and
freezes, and he runs at the frozen shell, jumps and jumps again in the air,
homing onto it. Each later round starts from the strike: he lifts a bomb
(one the strike's jumps knocked loose, or one that hops up to him), keeps
with it out of the creature's reach and inside its suction's through the
attack between two suctions (dodging slams as in the first round), and
strikes the shell it freezes into, until it has no hit points left.

With ZX_MURKO6_SEARCH=1 (or no answers file) it searches the rounds after
those the answers file keeps, one at a time (ZX_MURKO6_SEARCH=new starts
from the first), and leaves what it found in the run folder as
bomb-answers.txt. A round takes hundreds of runs of the whole fight: given
the release build as PROGRAM, which plays the same, the search is several
times faster.

Passes when the trace shows the fight's stage (18-0) starting once after
the choice with its packs and every kind placed, and the creature frozen
(12) once at each of its hit points from 4 down, as many rounds as the
answers keep (ROUNDS), each time at once as a bomb is swallowed that Zibex
lifted ("murko6bomb lifted") and held as the suction (state 5) before drew
him in, and struck before the frozen spell ends: back to walking (2) a
point down; once the answers keep all four rounds, after the last strike
defeated (16) at 0, and then the result screen's packs load. A frame of
the first suction shows the creature and its life gauge, frames of the
first and the last frozen shell the gauge, and once it is won a frame of
the result its back picture.

Usage: murko6_bomb_run.py PROGRAM WORK_FOLDER
"""
import math
import os
from pathlib import Path

from e2e_support import (check, check_result_screen, check_stage_started, first_frame, fresh_kit_run, main, pack_share,
                          play_script, read_png)

import murko6_run
import murko6_strike_run

ANSWERS = Path(__file__).with_name("murko6_bomb_answers.txt")
CENTRE = 32767
ARENA = (0.0, -385.0)
FLOOR = 744.0
WALK, SUCTION, SLAM, FROZEN, DEFEATED = 2, 5, 6, 12, 16
HIT_POINTS = 4
RESULT_PACK, RESULT_BACK = "SCORE_RESULT", "SCORE_BACK"
RESULT_WAIT = 150    # frames from the result's packs to its frame
RESULT_AFTER = 600   # frames played past the last key: the defeat's 180 and the clear
# The rounds the kept answers play (each freezes and strikes the creature
# once); the defeat and the result are checked once they play all four.
ROUNDS = 4
RUN_TIMEOUT = 900
STEER_EVERY, STEER_RUNS, STEER_TOLERANCE = 4, 120, 3000
# Carrying a bomb, Zibex keeps this far from the walking creature: out of
# its reach, inside its suction's.
NEAREST, FARTHEST = 140.0, 205.0
# Frames of an attack before Zibex answers it, and from the last strike to
# the defeat (the shattered shell's 180 and the strike's own).
ATTACK_START, DEFEAT_WAIT = 30, 220
# Running from it, he heads this far ahead, never farther than INSIDE from
# the arena's centre.
AHEAD, INSIDE = 60.0, 170.0


def places(rows):
    """Every 4th pass: (frame, creature (x, z), its yaw, its motion, player
    (x, y, z), his mode, whether he holds something, camera (x, z), rings)."""
    out = []
    for frame, topic, text in rows:
        if topic == "boss" and text.startswith("murko6 at "):
            w = text.split()
            out.append((frame, (float(w[2]), float(w[4])), int(w[6]), int(w[8]),
                        (float(w[10]), float(w[11]), float(w[12])), int(w[14]), int(w[16]), (float(w[18]), float(w[19])), int(w[21])))
    return out


def bomb_lines(rows, what=None):
    """(frame, what, bomb (x, y, z), state, bomb number) of the bombs' lines."""
    out = []
    for frame, topic, text in rows:
        if topic == "boss" and text.startswith("murko6bomb "):
            w = text.split()
            if what is None or w[1] == what:
                out.append((frame, w[1], (float(w[3]), float(w[4]), float(w[5])), int(w[14]), int(w[16])))
    return out


def states(rows, after=0):
    """(frame, state, hit points) of the creature's state lines."""
    return murko6_strike_run.boss_hp(rows, after)


def flat(a, b):
    return math.hypot(b[0] - a[0], b[1] - a[1])


def stick(player, camera, target):
    """The stick (x, y) that runs from `player` toward `target` seen from
    `camera` (all (x, z)): up runs away from the camera."""
    fx, fz = player[0] - camera[0], player[1] - camera[1]
    n = math.hypot(fx, fz) or 1.0
    fx, fz = fx / n, fz / n
    rx, rz = -fz, fx
    dx, dz = target[0] - player[0], target[1] - player[1]
    d = math.hypot(dx, dz) or 1.0
    up, right = (dx * fx + dz * fz) / d, (dx * rx + dz * rz) / d
    return round(CENTRE + CENTRE * right), round(CENTRE - CENTRE * up)


def stick_lines(sticks):
    out = []
    for frame, x, y in sticks:
        out += ["%d pad 0 axis x %d" % (frame, x), "%d pad 0 axis y %d" % (frame, y)]
    return out


def key_lines(frame, key, held=3):
    return ["%d key %s down" % (frame, key), "%d key %s up" % (frame + held, key)]


class Fight:
    def __init__(self, program, run):
        self.program, self.run = program, run

    def text(self, lines):
        ordered = sorted(lines, key=lambda line: int(line.split()[0]))
        return murko6_run.script_text(0) + "\n".join(ordered) + "\n"

    def play(self, lines, frames, shots=()):
        return play_script(self.program, self.run, self.text(lines), frames, shots, RUN_TIMEOUT)

    def drive(self, lines, start, until, decide):
        """Stick lines from frame `start` to `until`, every few frames the
        stick decide(place, rows, frame) gives from the last place the trace
        knows (None when the drive is done), played again until the sticks
        agree with the run they make; with the frame the drive was done
        (None when it was not by `until`)."""
        sticks = []
        for _ in range(STEER_RUNS):
            rows = self.play(lines + stick_lines(sticks), until + 2)
            known = places(rows)
            fresh, done, frame = [], None, start
            while frame < until:
                seen = [p for p in known if p[0] < frame]
                if not seen:
                    break
                chosen = decide(seen[-1], rows, frame)
                if chosen is None:
                    done = frame
                    break
                fresh.append((frame,) + chosen)
                frame += STEER_EVERY
            fresh.append((done or until, CENTRE, CENTRE))
            differs = [i for i in range(max(len(fresh), len(sticks)))
                       if i >= len(fresh) or i >= len(sticks) or fresh[i][0] != sticks[i][0]
                       or max(abs(fresh[i][1] - sticks[i][1]), abs(fresh[i][2] - sticks[i][2])) > STEER_TOLERANCE]
            if not differs:
                break
            sticks = sticks[:differs[0]] + fresh[differs[0]:]
            if differs[0] < len(sticks):
                print("  the drive from %d differs from %d" % (start, sticks[differs[0]][0]), flush=True)
        else:
            print("the drive from %d did not settle in %d runs" % (start, STEER_RUNS), flush=True)
        return stick_lines(sticks), done

    def steer(self, lines, start, goal, until, within):
        """Runs player 0 toward goal(place, rows, frame), an (x, z) point,
        until he stands on the floor `within` of it."""
        def decide(place, rows, frame):
            target = goal(place, rows, frame)
            player = (place[4][0], place[4][2])
            if flat(player, target) < within and place[4][1] < FLOOR + 2.0:
                return None
            return stick(player, place[7], target)
        return self.drive(lines, start, until, decide)


def after(items, frame):
    return [i for i in items if i[0] > frame]


def arena_point(angle_degrees, radius):
    a = math.radians(angle_degrees)
    return (ARENA[0] + radius * math.cos(a), ARENA[1] + radius * math.sin(a))


def bearing_degrees(point):
    return math.degrees(math.atan2(point[1] - ARENA[1], point[0] - ARENA[0])) % 360.0


def away_from(player, creature):
    """A point to run to from the creature: a little ahead of him, away from
    it or turned to one side or the other, whichever of those still inside
    the arena lies farthest from it: at the edge he runs along it round the
    creature rather than stand against the edge."""
    dx, dz = player[0] - creature[0], player[1] - creature[1]
    n = math.hypot(dx, dz) or 1.0
    best = None
    for turn in (0.0, 30.0, -30.0, 60.0, -60.0, 90.0, -90.0, 120.0, -120.0):
        a = math.atan2(dz / n, dx / n) + math.radians(turn)
        point = (player[0] + AHEAD * math.cos(a), player[1] + AHEAD * math.sin(a))
        if flat(point, ARENA) > INSIDE:
            continue
        if best is None or flat(point, creature) > flat(best, creature) + 1.0:
            best = point
    return best or ARENA


def in_reach(place):
    """The stick that keeps Zibex out of the creature's reach but inside its
    suction's."""
    player = (place[4][0], place[4][2])
    d = flat(place[1], player)
    if d < NEAREST:
        return stick(player, place[7], away_from(player, place[1]))
    if d > FARTHEST:
        return stick(player, place[7], place[1])
    return (CENTRE, CENTRE)


def round_about(final, radius=185.0):
    """A drive along the arena's edge to the bearing `final` (degrees), the
    shorter way round, that stands still there."""
    def decide(place, rows, frame):
        player = (place[4][0], place[4][2])
        turn = (final - bearing_degrees(player) + 180.0) % 360.0 - 180.0
        a = final if abs(turn) <= 8.0 else bearing_degrees(player) + math.copysign(35.0, turn)
        target = arena_point(a, radius)
        if a == final and flat(player, target) < 15.0:
            return (CENTRE, CENTRE)
        return stick(player, place[7], target)
    return decide


class Search:
    """Finds the rounds one stage at a time, each from the trace of a run
    of all the lines found before it."""

    def __init__(self, fight):
        self.fight, self.lines = fight, []

    def play(self, frames, extra=()):
        return self.fight.play(self.lines + list(extra), frames)

    def save(self, note):
        ordered = sorted(self.lines, key=lambda line: int(line.split()[0]))
        (self.fight.run / "bomb-answers.txt").write_text("\n".join(ordered) + "\n")
        print(note, flush=True)

    def flee(self, start, until):
        """Round the edge to the side across the centre from the creature."""
        rows = self.play(start + 2)
        here = [p for p in places(rows) if p[0] <= start][-1]
        sticks, _ = self.fight.drive(self.lines, start, until, round_about(bearing_degrees(here[1]) + 180.0))
        self.lines += sticks

    def dodge_slam(self, slam):
        """Off the slam's landing point once the creature takes off, then a
        jump over its shock ring; with the frame it landed."""
        rows = self.play(slam + 200)
        flying = [p for p in places(rows) if p[0] > slam and p[3] == 7]
        check(flying, "the slam at %d never took off" % slam)
        off = flying[0][0] + 2
        self.flee(off, off + 60)
        rows = self.play(off + 200)
        landed = [p for p in places(rows) if p[0] > off and p[3] == 10]
        check(landed, "the slam from %d never landed" % off)
        land = landed[0]
        d = flat(land[1], (land[4][0], land[4][2]))
        for early in (4, 2, 6, 0, 8):
            jump = land[0] + max(int(d / 11.08) - early, 0)
            rows = self.play(jump + 80, key_lines(jump, "X"))
            if not [p for p in places(rows) if jump - 10 < p[0] < jump + 80 and p[5] == 16]:
                self.lines += key_lines(jump, "X")
                return land[0]
        check(False, "no jump cleared the shock ring of the slam landing at %d" % land[0])

    def dodge_slams(self, slam):
        """Every slam of the leaping slams starting at `slam` dodged; with
        the frame the creature walks again."""
        landed = self.dodge_slam(slam)
        while True:
            rows = self.play(landed + 400)
            walk = [f for f, state, _ in states(rows, slam + 1) if state != SLAM]
            again = [p for p in places(rows) if landed + 10 < p[0] and p[3] == 7]
            if again and (not walk or again[0][0] < walk[0]):
                landed = self.dodge_slam(landed + 10)
                continue
            check(walk, "the slams from %d never ended" % slam)
            return walk[0]

    def take_bomb(self, start, until):
        """A jump as a bomb hops up to Zibex, which knocks it loose; with
        the frame it comes to lie and where."""
        rows = self.play(until)
        for reach in (14.0, 20.0, 9.0, 26.0):
            near = [b for b in bomb_lines(rows, "place") if start < b[0] < until - 60 and b[3] in (2, 3, 4)
                    and flat((b[2][0], b[2][2]), self.player_at(rows, b[0])) < reach]
            if not near:
                continue
            jump = near[0][0]
            tried = self.play(jump + 90, key_lines(jump, "X"))
            lies = [b for b in after(bomb_lines(tried, "lies"), jump)]
            if lies and lies[0][0] < jump + 80:
                self.lines += key_lines(jump, "X")
                return lies[0][0], (lies[0][2][0], lies[0][2][2]), lies[0][4]
        return None

    @staticmethod
    def player_at(rows, frame):
        seen = [p for p in places(rows) if p[0] <= frame]
        return (seen[-1][4][0], seen[-1][4][2]) if seen else (1e9, 1e9)

    def lift(self, lies, at, number):
        """Runs to the lying bomb and lifts it (Z); with the frame."""
        for within in (16.0, 10.0, 22.0, 6.0):
            sticks, arrived = self.fight.steer(self.lines, lies + 2, lambda p, r, f: at, lies + 160, within)
            if arrived is None:
                continue
            tried = sticks + key_lines(arrived, "Z")
            rows = self.play(arrived + 60, tried)
            lifted = [b for b in after(bomb_lines(rows, "lifted"), lies) if b[4] == number]
            if lifted:
                self.lines += tried
                return lifted[0][0]
        return None

    def deliver(self, lifted, until):
        """Carries the bomb to within reach of the creature's suction and
        waits there; with the frame it freezes."""
        sticks, _ = self.fight.drive(self.lines, lifted + 2, until, lambda place, rows, frame: in_reach(place))
        rows = self.play(until, sticks)
        frozen = [f for f, state, _ in states(rows, lifted) if state == FROZEN]
        swallowed = after(bomb_lines(rows, "swallowed"), lifted)
        if frozen and swallowed:
            # The stick lets go once the creature is frozen.
            self.lines += [line for line in sticks if int(line.split()[0]) < frozen[0]]
            self.lines += stick_lines([(frozen[0], CENTRE, CENTRE)])
            return frozen[0]
        return None

    def escape(self, start, until):
        """Runs from the creature until he stands out of its reach; with
        that frame."""
        def decide(place, rows, frame):
            player = (place[4][0], place[4][2])
            if flat(place[1], player) >= NEAREST + 10.0 and place[4][1] < FLOOR + 2.0:
                return None
            return stick(player, place[7], away_from(player, place[1]))
        sticks, done = self.fight.drive(self.lines, start, until, decide)
        self.lines += sticks
        return done

    def chase_bomb(self, start, until):
        """Runs at the nearest bomb hopping on the floor away from the
        creature and jumps at it, which knocks it loose; with the frame it
        comes to lie, where, and its number."""
        def decide(place, rows, frame):
            player = (place[4][0], place[4][2])
            seen = [(b[2][0], b[2][2]) for b in bomb_lines(rows, "place")
                    if frame - 8 <= b[0] < frame and b[3] == 2 and b[2][1] < FLOOR + 10.0]
            far = [b for b in seen if flat(b, place[1]) > 90.0]
            if not far:
                return in_reach(place) if flat(place[1], player) < NEAREST else (CENTRE, CENTRE)
            target = min(far, key=lambda b: flat(b, player))
            if flat(target, player) < 14.0 and place[4][1] < FLOOR + 2.0:
                return None
            return stick(player, place[7], target)
        sticks, arrived = self.fight.drive(self.lines, start, until, decide)
        if arrived is None:
            return None
        for jump in (arrived, arrived + 4, arrived - 4):
            tried = sticks + key_lines(jump, "X")
            rows = self.play(jump + 90, tried)
            lies = after(bomb_lines(rows, "lies"), jump)
            if lies and lies[0][0] < jump + 80:
                self.lines += tried
                return lies[0][0], (lies[0][2][0], lies[0][2][2]), lies[0][4]
        return None

    def keep_in_reach(self, start, until, until_walk=False):
        """Carrying a bomb, keeps out of the creature's reach and inside its
        suction's until it starts an attack (or, `until_walk`, until it
        walks again); with that frame."""
        def decide(place, rows, frame):
            if (last_state(rows, frame)[1] == WALK) == until_walk:
                return None
            return in_reach(place)
        sticks, done = self.fight.drive(self.lines, start, until, decide)
        self.lines += sticks
        return done

    def strike(self, frozen, points):
        """Runs at the frozen creature, jumps, and jumps again in the air,
        homing onto the frozen shell; with the frame it lost a point."""
        for reach in (70.0, 55.0, 85.0, 45.0, 100.0):
            sticks, arrived = self.fight.steer(self.lines, frozen + 4, lambda p, r, f: p[1], frozen + 140, reach)
            if arrived is None:
                continue
            tried = sticks + key_lines(arrived, "X") + key_lines(arrived + 12, "X")
            # The last point shatters the shell, and the creature is only
            # defeated once the shards have flown.
            rows = self.play(arrived + 120 + (DEFEAT_WAIT if points == 1 else 0), tried)
            lost = [(f, hp) for f, state, hp in states(rows, frozen + 1) if hp < points]
            if lost and lost[0][1] == points - 1:
                self.lines += tried
                return lost[0][0]
        return None


def last_state(rows, frame):
    """(frame, state) of the creature's last state line before `frame`."""
    seen = [(f, state) for f, state, _ in states(rows, murko6_run.CONFIRM) if f < frame]
    return seen[-1] if seen else (None, None)


def last_strike(rows):
    """(frame, hit points) of the last strike the creature took, or (None,
    its full points)."""
    out, points = (None, float(HIT_POINTS)), float(HIT_POINTS)
    for f, _, hp in states(rows, murko6_run.CONFIRM):
        if hp < points:
            out, points = (f, hp), hp
    return out


def first_round(s):
    """Zibex runs round the edge away from the creature's first suction,
    knocks loose a bomb that hops up to him and lifts it, carries it past a
    slam (off its landing point, over its shock ring), keeps within the
    suction's reach and out of the creature's, and strikes it once it is
    frozen; with the strike's frame."""
    rows = s.play(murko6_run.CONFIRM + 500)
    walk = [f for f, state, _ in states(rows, murko6_run.CONFIRM) if state == WALK]
    check(walk, "the creature never walked")
    s.flee(walk[0], walk[0] + 254)
    rows = s.play(walk[0] + 800)
    resumed = [f for f, state, _ in states(rows, walk[0] + 1) if state == WALK]
    check(resumed, "the creature's first suction never ended")
    taken = s.take_bomb(resumed[0], resumed[0] + 400)
    check(taken, "no bomb came near enough to knock loose")
    lifted = s.lift(*taken)
    check(lifted, "Zibex did not lift the bomb lying at %s" % (taken[1],))
    s.save("bomb lifted at %d" % lifted)
    rows = s.play(lifted + 600)
    slams = [f for f, state, _ in states(rows, lifted) if state == SLAM]
    if slams:
        s.dodge_slam(slams[0])
        s.save("the slam at %d dodged" % slams[0])
    frozen = s.deliver(lifted + 2, lifted + 900)
    check(frozen, "the carried bomb froze nothing")
    s.save("frozen at %d" % frozen)
    hit = s.strike(frozen, float(HIT_POINTS))
    check(hit, "no strike hurt the creature frozen at %d" % frozen)
    s.save("struck at %d" % hit)
    return hit


def next_state(rows, after, wanted):
    found = [(f, state) for f, state, _ in states(rows, after + 1) if wanted(state)]
    return found[0] if found else (None, None)


def lost_life(rows):
    return len([f for f, topic, text in rows if topic == "stage" and text.startswith("18-")]) > 1


def next_round(s, hit, points):
    """From the strike at `hit` that left the creature `points`: Zibex lifts
    the bomb his strike knocked loose (or one he knocks loose as it hops up
    to him), keeps with it out of the walking creature's reach but inside
    its suction's, dodges its slams, and once the suction starts lets it
    draw him in; then he strikes the frozen shell; with the strike's
    frame."""
    rows = s.play(hit + 400)
    start, _ = next_state(rows, hit - 1, lambda state: state == WALK)
    check(start, "the creature struck at %d never walked again" % hit)
    knocked = [b for b in bomb_lines(rows, "lies") if hit - 40 < b[0] < hit + 120]
    if knocked and points == HIT_POINTS - 1:
        lifted = s.lift(knocked[0][0], (knocked[0][2][0], knocked[0][2][2]), knocked[0][4])
    else:
        away = s.escape(start, start + 300)
        check(away, "Zibex did not get away from the creature walking from %d" % start)
        taken = s.take_bomb(away, away + 300) or s.chase_bomb(away, away + 600)
        check(taken, "no bomb knocked loose after %d" % away)
        lifted = s.lift(*taken)
    check(lifted, "Zibex did not lift a bomb after the strike at %d" % hit)
    s.save("bomb lifted at %d" % lifted)
    return carry_and_strike(s, lifted, points, "Zibex")


def carry_and_strike(s, lifted, points, who):
    """Carrying the bomb lifted at `lifted`, `who` keeps out of the walking
    creature's reach but inside its suction's, dodges its slams, and once a
    suction starts lets it draw him in; then he strikes the frozen shell;
    with the strike's frame."""
    frame = lifted + 2
    while True:
        done = s.keep_in_reach(frame, frame + 1500)
        check(done, "the creature walking from %d never attacked" % frame)
        rows = s.play(done + 400)
        attack, kind = last_state(rows, done + 1)
        # Standing still, he may well be caught later in the attack; that is
        # the dodge's to answer, and it is checked once the attack is over.
        check(not lost_life([r for r in rows if r[0] <= done + ATTACK_START]),
              "%s lost his life keeping away from the creature from %d" % (who, frame))
        if kind == SUCTION:
            frozen, _ = next_state(rows, attack, lambda state: state == FROZEN)
            check(frozen and after(bomb_lines(rows, "swallowed"), attack),
                  "the suction from %d swallowed no bomb" % attack)
            break
        if kind == SLAM:
            frame = s.dodge_slams(max(attack, done - 2))
        else:
            frame = s.keep_in_reach(done + 2, done + 1500, until_walk=True)
            check(frame, "the creature's attack from %d never ended" % attack)
        check(not lost_life(s.play(frame + 2)), "%s lost his life in the attack from %d" % (who, attack))
        s.save("the attack from %d over at %d" % (attack, frame))
    s.save("frozen at %d" % frozen)
    struck = s.strike(frozen, points)
    check(struck, "no strike hurt the creature frozen at %d" % frozen)
    s.save("struck at %d" % struck)
    return struck


def search(fight, kept):
    """The rounds one after another from the kept ones (`kept`, the lines
    of the rounds found before), until the creature has no hit points."""
    s = Search(fight)
    s.lines = list(kept)
    if not kept:
        first_round(s)
    while True:
        end = max(int(line.split()[0]) for line in s.lines)
        hit, points = last_strike(s.play(end + 400))
        if points <= 0:
            break
        check(hit, "the kept rounds struck nothing")
        next_round(s, hit, points)
    return sorted(s.lines, key=lambda line: int(line.split()[0]))


def read_lines(path):
    return [line for line in path.read_text().splitlines() if line and not line.startswith("#")]


def check_round(rows, frozen, points, lifted, hint):
    """The round whose bomb froze the creature at `frozen` with `points`:
    that bomb was lifted, Zibex held it as the suction before drew, it was
    swallowed as the creature froze, and a strike took a point before the
    frozen spell ended; with the suction's frame and the strike's."""
    swallowed = [b for b in bomb_lines(rows, "swallowed") if frozen - 1 <= b[0] <= frozen]
    check(swallowed, "no bomb was swallowed as the creature froze at %d%s" % (frozen, hint))
    number = swallowed[0][4]
    check([b for b in lifted if b[4] == number and b[0] < frozen],
          "the bomb %d swallowed at %d was never lifted%s" % (number, frozen, hint))
    sucking = [f for f, state, _ in states(rows, murko6_run.CONFIRM) if state == SUCTION and f < frozen]
    check(sucking, "no suction before the creature froze at %d%s" % (frozen, hint))
    holding = [p for p in places(rows) if sucking[-1] <= p[0] < frozen and p[3] == 12]
    check(holding and holding[0][6] == 1, "Zibex did not hold the bomb as the suction at %d drew: %s" % (sucking[-1], holding[:1]))
    after_it = [s for s in states(rows, frozen + 1)]
    ends = DEFEATED if points == 1 else WALK
    check(after_it and after_it[0][2] == points - 1 and after_it[0][1] == ends,
          "the creature frozen at %d with %d hit points was not struck before it thawed%s: %s"
          % (frozen, points, hint, after_it[:3]))
    return sucking[-1], after_it[0][0]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    fight = Fight(program, run)
    asked = os.environ.get("ZX_MURKO6_SEARCH", "")
    searching = bool(asked) or not ANSWERS.exists()
    kept = read_lines(ANSWERS) if ANSWERS.exists() and asked != "new" else []
    lines = search(fight, kept) if searching else kept
    hint = "" if searching else " (answers of %s; ZX_MURKO6_SEARCH=1 finds the rounds after them)" % ANSWERS.name
    rounds_played = HIT_POINTS if searching else ROUNDS
    won = rounds_played == HIT_POINTS
    end = max(int(line.split()[0]) for line in lines) + (RESULT_AFTER if won else 60)
    rows = fight.play(lines, end)
    stage = check_stage_started(rows, murko6_run.CONFIRM, "18-0", murko6_run.PACKS, murko6_run.bossmurko6.KINDS)
    starts = [frame for frame, topic, text in rows if topic == "stage" and frame >= stage and text.startswith("18-")]
    check(len(starts) == 1, "Zibex lost his life: the stage started again at %s%s" % (starts[1:], hint))
    lifted = bomb_lines(rows, "lifted")
    frozen = [(f, hp) for f, state, hp in states(rows, stage) if state == FROZEN]
    check([hp for _, hp in frozen] == [float(HIT_POINTS - i) for i in range(rounds_played)],
          "the creature was not frozen once at each of its hit points from %d to %d: %s%s"
          % (HIT_POINTS, HIT_POINTS - rounds_played + 1, frozen, hint))
    rounds = [check_round(rows, f, int(hp), lifted, hint) for f, hp in frozen]
    result = None
    if won:
        defeat = rounds[-1][1]
        result = first_frame(rows, "load", RESULT_PACK, defeat)
        check(result is not None, "no result screen after the defeat at %d%s" % (defeat, hint))
    # The creature drawing him in, with its gauge; the frozen shell, whose
    # frost hides the body's colours, with the gauge, in the first round and
    # the last; the result.
    drawing, shell, last_shell = rounds[0][0] + 34, frozen[0][0] + 33, frozen[-1][0] + 33
    shown = result + RESULT_WAIT if won else None
    fight.play(lines, (shown or last_shell) + 1, shots=tuple(sorted({drawing, shell, last_shell} | ({shown} if won else set()))))
    shares = []
    for frame in (drawing, shell, last_shell):
        picture = read_png(run / ("frame-%06d.png" % frame))[2]
        shares.append((pack_share(picture, range(len(picture)), murko6_run.BODY_PACK),
                       pack_share(picture, murko6_run.GAUGE_ROWS, murko6_run.GAUGE_PACK, columns=murko6_run.GAUGE_COLUMNS)))
        check(shares[-1][1] > 0.1, "frame %d: no life gauge (%.3f)" % (frame, shares[-1][1]))
    check(shares[0][0] > 0.02, "frame %d: the creature is not shown (%.3f)" % (drawing, shares[0][0]))
    ending = "the answers end there"
    if won:
        back = check_result_screen(run, shown, RESULT_BACK)
        ending = "defeated at %d, the result at %d; frame %d (result, %.2f) saved" % (rounds[-1][1], result, shown, back)
    print("PASS: Zibex carried bombs %s (lifted at %s) into the suctions at %s; the creature froze at %s with %s hit "
          "points and was struck each time before it thawed, to %d; %s; frames %d (creature %.2f, gauge %.2f), %d and "
          "%d (frozen shells, gauges %.2f, %.2f) saved"
          % ([b[4] for b in lifted], [b[0] for b in lifted], [r[0] for r in rounds], [f for f, _ in frozen],
             [int(hp) for _, hp in frozen], HIT_POINTS - rounds_played, ending, drawing, shares[0][0], shares[0][1],
             shell, last_shell, shares[1][1], shares[2][1]))


if __name__ == "__main__":
    main(test)
