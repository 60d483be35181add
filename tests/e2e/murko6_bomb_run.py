#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select, picks the sixth
water fight with Zibex (as murko6_run.py does) and plays the stick and keys
of murko6_bomb_answers.txt, found by playing: he runs round the arena's edge
away from the creature's first suction, jumps at a bomb the villain's
vehicle dropped as it hops up to him, which knocks it loose, runs to where
it lies and lifts it (Z); carrying it he runs off a slam's landing point and
jumps its shock ring, then keeps out of the walking creature's reach but
inside its suction's, which draws him into its mouth with the bomb: the
creature swallows it and freezes, and he runs at the frozen shell, jumps
and jumps again in the air, homing onto it. With ZX_MURKO6_SEARCH=1 (or no
answers file) it searches anew and leaves what it found in the run folder
as bomb-answers.txt.

Passes when the trace shows the fight's stage (18-0) starting once after
the choice with its packs and every kind placed, a bomb lifted ("murko6bomb
lifted"), Zibex holding it as the next suction (state 5) draws, that bomb
swallowed and the creature frozen (12) at once at its full 4 hit points,
and a strike taking it to 3 before the frozen spell ends. A frame of the
suction shows the creature and its life gauge, a frame of the frozen shell
the gauge.

Usage: murko6_bomb_run.py PROGRAM WORK_FOLDER
"""
import math
import os
from pathlib import Path

from e2e_support import check, check_stage_started, fresh_kit_run, main, pack_share, play_script, read_png

import murko6_run
import murko6_strike_run

ANSWERS = Path(__file__).with_name("murko6_bomb_answers.txt")
CENTRE = 32767
ARENA = (0.0, -385.0)
FLOOR = 744.0
WALK, SUCTION, FROZEN = 2, 5, 12
HIT_POINTS = 4
RUN_TIMEOUT = 900
STEER_EVERY, STEER_RUNS, STEER_TOLERANCE = 4, 8, 1500
# Carrying a bomb, Zibex keeps this far from the walking creature: out of
# its reach, inside its suction's.
NEAREST, FARTHEST = 120.0, 200.0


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


def away_from(creature, radius=190.0):
    """The point of the arena's edge across its centre from the creature."""
    return arena_point(bearing_degrees(creature) + 180.0, radius)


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
        jump over its shock ring."""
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
                return
        check(False, "no jump cleared the shock ring of the slam landing at %d" % land[0])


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
        def decide(place, rows, frame):
            player = (place[4][0], place[4][2])
            d = flat(place[1], player)
            if d < NEAREST:
                return stick(player, place[7], away_from(place[1]))
            if d > FARTHEST:
                return stick(player, place[7], place[1])
            return (CENTRE, CENTRE)
        sticks, _ = self.fight.drive(self.lines, lifted + 2, until, decide)
        rows = self.play(until, sticks)
        frozen = [f for f, state, _ in states(rows, lifted) if state == FROZEN]
        swallowed = after(bomb_lines(rows, "swallowed"), lifted)
        if frozen and swallowed:
            # The stick lets go once the creature is frozen.
            self.lines += [line for line in sticks if int(line.split()[0]) < frozen[0]]
            self.lines += stick_lines([(frozen[0], CENTRE, CENTRE)])
            return frozen[0]
        return None

    def strike(self, frozen, points):
        """Runs at the frozen creature, jumps, and jumps again in the air,
        homing onto the frozen shell; with the frame it lost a point."""
        for reach in (70.0, 55.0, 85.0, 45.0, 100.0):
            sticks, arrived = self.fight.steer(self.lines, frozen + 4, lambda p, r, f: p[1], frozen + 140, reach)
            if arrived is None:
                continue
            tried = sticks + key_lines(arrived, "X") + key_lines(arrived + 12, "X")
            rows = self.play(arrived + 120, tried)
            lost = [(f, hp) for f, state, hp in states(rows, frozen + 1) if hp < points]
            if lost and lost[0][1] == points - 1:
                self.lines += tried
                return lost[0][0]
        return None


def search(fight):
    """The first round: Zibex runs round the edge away from the creature's
    first suction, knocks loose a bomb that hops up to him and lifts it,
    carries it past a slam (off its landing point, over its shock ring),
    keeps within the suction's reach and out of the creature's, and strikes
    it once it is frozen."""
    s = Search(fight)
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
    slams = [f for f, state, _ in states(rows, lifted) if state == 6]
    if slams:
        s.dodge_slam(slams[0])
        s.save("the slam at %d dodged" % slams[0])
    frozen = s.deliver(lifted + 2, lifted + 900)
    check(frozen, "the carried bomb froze nothing")
    s.save("frozen at %d" % frozen)
    hit = s.strike(frozen, float(HIT_POINTS))
    check(hit, "no strike hurt the creature frozen at %d" % frozen)
    s.save("struck at %d" % hit)
    return sorted(s.lines, key=lambda line: int(line.split()[0]))


def read_lines(path):
    return [line for line in path.read_text().splitlines() if line and not line.startswith("#")]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    fight = Fight(program, run)
    searching = bool(os.environ.get("ZX_MURKO6_SEARCH")) or not ANSWERS.exists()
    lines = search(fight) if searching else read_lines(ANSWERS)
    hint = "" if searching else " (answers of %s; ZX_MURKO6_SEARCH=1 finds new ones)" % ANSWERS.name
    end = max(int(line.split()[0]) for line in lines) + 60
    rows = fight.play(lines, end)
    stage = check_stage_started(rows, murko6_run.CONFIRM, "18-0", murko6_run.PACKS, murko6_run.bossmurko6.KINDS)
    starts = [frame for frame, topic, text in rows if topic == "stage" and frame >= stage]
    check(len(starts) == 1, "Zibex lost his life: the stage started again at %s%s" % (starts[1:], hint))
    lifted = bomb_lines(rows, "lifted")
    check(lifted, "Zibex never lifted a bomb%s" % hint)
    seen = states(rows, lifted[0][0])
    sucking = [f for f, state, _ in seen if state == SUCTION]
    check(sucking, "no suction after the bomb was lifted at %d%s" % (lifted[0][0], hint))
    holding = [p for p in places(rows) if sucking[0] <= p[0] and p[3] == 12]
    check(holding and holding[0][6] == 1, "Zibex did not hold the bomb as the suction drew: %s" % holding[:1])
    swallowed = [b for b in bomb_lines(rows, "swallowed") if b[0] > sucking[0] and b[4] == lifted[0][4]]
    check(swallowed, "the carried bomb %d was not swallowed%s" % (lifted[0][4], hint))
    after_swallow = [s for s in seen if s[0] >= swallowed[0][0]]
    check(after_swallow and after_swallow[0][1] == FROZEN and after_swallow[0][0] <= swallowed[0][0] + 1
          and after_swallow[0][2] == HIT_POINTS, "the swallowed bomb did not freeze the creature: %s" % after_swallow[:3])
    frozen = after_swallow[0][0]
    struck = [s for s in seen if s[0] > frozen]
    check(struck and struck[0][2] == HIT_POINTS - 1 and struck[0][0] < frozen + 165,
          "the frozen creature was not struck before it thawed%s: %s" % (hint, struck[:3]))
    # The creature drawing him in, with its gauge; the frozen shell, whose
    # frost hides the body's colours, with the gauge.
    drawing, shell = sucking[0] + 34, frozen + 33
    fight.play(lines, shell + 1, shots=(drawing, shell))
    shares = []
    for frame in (drawing, shell):
        picture = read_png(run / ("frame-%06d.png" % frame))[2]
        shares.append((pack_share(picture, range(len(picture)), murko6_run.BODY_PACK),
                       pack_share(picture, murko6_run.GAUGE_ROWS, murko6_run.GAUGE_PACK, columns=murko6_run.GAUGE_COLUMNS)))
        check(shares[-1][1] > 0.1, "frame %d: no life gauge (%.3f)" % (frame, shares[-1][1]))
    check(shares[0][0] > 0.02, "frame %d: the creature is not shown (%.3f)" % (drawing, shares[0][0]))
    print("PASS: Zibex lifted bomb %d at %d, held it as the suction drew at %d; swallowed at %d, the creature "
          "frozen at %d with %d hit points and struck to %g at %d; frames %d (creature %.2f, gauge %.2f) and %d "
          "(frozen shell, gauge %.2f) saved"
          % (lifted[0][4], lifted[0][0], sucking[0], swallowed[0][0], frozen, HIT_POINTS, struck[0][2], struck[0][0],
             drawing, shares[0][0], shares[0][1], shell, shares[1][1]))


if __name__ == "__main__":
    main(test)
