#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the second water fight (Down 38 times), turns the
character to Brakklod (Z twice) and plays it (X) until the creature is
beaten and the result screen loads.

He answers what the creature does, each answer found by playing: every run
plays the answers found so far, reads the trace for the creature's next
line after the last one answered and adds the answer to it, so the script
hangs on no fixed frame:
- into the ball (state 10) and out of it after a hit (the core, state 4):
  he runs round the circle's edge (Left, the camera behind him looking at
  the creature) until the ball turns back (the next state line);
- a walk (state 2): he runs away and round (Down and Left) and
  stops where the creature, walking on for the passes its line gives, ends
  its walk 32-44 from him (its "walking" lines), close enough for the swing
  and out of its arm's reach;
- the rest after a swing (its "rest" line, which gives where it stands and
  faces): he runs round it to its side, away from the hands in front and
  behind, then straight at it, and jumps where its "near" lines first put
  him 16 from it: his jump lands on its head;
- a strike (state 3): he backs away from the core for 30 frames;
- the puddle (state 15): he jumps and glides round until the creature
  moves on.

Passes when the trace shows the fight's stage (16-0) starting first after
the choice with its own packs, the hall's and the gauge's loaded and nothing
unbound, a spawn of every kind of the level's object list (the rings, the
table, the chandelier), the fight's music (track 20), the boss's opening
(18, 1, 10, 14, 11, 2), its points going 4, 3, 2, 1, 0 through its strikes
without the fight starting again, and the result screen's packs loaded
after the last strike; and a frame as the first walk begins shows the gauge
at the top right in its pack's colours, the creature in the colours of its
own pack "MURKO2" and the hall in those of "LM_MURKO2"; a frame 30 after the
first strike shows its gems over the puddle (a thousand pixels of the gems'
dark colour, which the frame of the strike, the hall and the melting body
filling it, does not show). Frames of the strike and of the result are saved
beside it for a reader.

Usage: murko2_run.py PROGRAM WORK_FOLDER
"""
import math
import os
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, check_stage_started, choose_stage_select_entry,
                          first_frame, fresh_kit_run, main, pack_share, press, read_png, read_trace, run_program)

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko  # noqa: E402
import bossmurko2  # noqa: E402
import textures  # noqa: E402

ENTRY = 38  # the second water fight in the stage select's list
BRAKKLOD_PRESSES = 2
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 30
FIRST_RUN = 1800
FIGHT_MUSIC = 20
OWN_PACK, HALL_PACK, GAUGE_PACK, EFFECT_PACK = "MURKO2", "LM_MURKO2", bossmurko.GAUGE_PACK[0], "MURKO2_EFFECT"
RUN_TIMEOUT = 900
TRIES = 90
BOSS_PIXELS = 800      # its head over the player, who stands before its body
OPENING = [18, 1, 10, 14, 11, 2]
ANSWERED = {2, 3, 4, 10, 15}
# The answers the last search found, as their script was written: the search
# plays the fight some seventy times, far too long for every test run, so a
# run plays these and only ZX_MURKO2_SEARCH=1 searches anew (it leaves the
# script it found in the run folder as answers.txt, to be copied over these).
ANSWERS = Path(__file__).with_name("murko2_answers.txt")
LONG = 400             # an answer held until the run shows where it ends
# The walk ends this far from him: the swing reaches him, the arm strike does not come.
WALK_END = (32.0, 44.0)
JUMP_AT = 16.0
GEM_WAIT = 30          # frames from a strike to its gems standing over the puddle
WALK_SPEED = 0.2       # the creature's walk per pass
GEM_PIXELS = 1000
HUD_ROWS = 90          # the clock, the rings and the gauge above this row
GEM_NEAR = 6           # how far from the gems' own colour a pixel may be


def gem_pixels(picture):
    """The pixels below the HUD in the dark colour of "MURKO_EMERALD": the
    gems draw their pictures unlit, so that colour reaches the screen as it
    is, and the hall, its light and the creature's lavender melt, which
    share the gems' light colour's hue, come nowhere near it."""
    want, hall = (rgb_of(textures.colours_of(pack)[1]) for pack in ("MURKO_EMERALD", HALL_PACK))
    check(apart(want, hall) > 2 * GEM_NEAR, "the gems' dark colour %s is no longer apart from the hall's %s" % (want, hall))
    return sum(1 for row in picture[HUD_ROWS:] for pixel in row if apart(pixel, want) <= GEM_NEAR)


def rgb_of(colour):
    """A kit texel's 5-6-5 colour as the screen's 8-bit channels."""
    return (colour >> 11) << 3, ((colour >> 5) & 0x3F) << 2, (colour & 0x1F) << 3


def apart(one, other):
    return max(abs(a - b) for a, b in zip(one, other))


def boss_lines(rows):
    """(frame, words) of the creature's trace lines."""
    return [(frame, text.split()) for frame, topic, text in rows if topic == "boss" and text.startswith("murko2 ")]


def states(rows):
    """(frame, state, points) of its state lines."""
    return [(f, int(w[2]), float(w[4])) for f, w in boss_lines(rows) if w[1] == "state"]


def place(words):
    """A walk, walking or rest line: (passes, creature x z, facing, player x z)."""
    return int(words[3]), (float(words[5]), float(words[6])), int(words[8]), (float(words[10]), float(words[11]))


def events(rows):
    """The lines the player answers, in order: (frame, what)."""
    out = []
    for f, w in boss_lines(rows):
        if w[1] == "state" and int(w[2]) in ANSWERED:
            out.append((f, int(w[2])))
        elif w[1] == "rest":
            out.append((f, "rest"))
    return out


class Fight:
    def __init__(self):
        self.answers = []  # (frame, what)
        self.ends = {}     # frame of an answer -> the frame its keys let go
        self.rows = []

    def line(self, frame):
        return next(w for f, w in boss_lines(self.rows) if f == frame and w[1] == "rest")

    def keys(self, frame, what):
        end = self.ends.get(frame, frame + LONG)
        if what in (10, 4):
            return [("Left", frame + 12, end)]
        if what == 15:
            return [("X", frame + 40, frame + 43), ("X", frame + 52, end), ("Left", frame + 40, end)]
        if what == 3:
            return [("Down", frame + 1, frame + 31)]
        if what == 2:
            return [("Down", frame + 1, end), ("Left", frame + 1, end)]
        # The rest: round to its side, then at it; the jump where he comes near.
        _, b, yaw, p = place(self.line(frame))
        r = math.hypot(p[0] - b[0], p[1] - b[1])
        bearing = math.degrees(math.atan2(p[1] - b[1], p[0] - b[0]))
        facing = yaw * 360.0 / 65536
        turn = min(((side - bearing + 180) % 360 - 180 for side in (facing + 90, facing - 90)), key=abs)
        circle = int((abs(turn) * math.pi / 180 * r + 5) / 1.9)
        out, at = [], frame + 1
        if circle > 2:
            out.append(("Right" if turn < 0 else "Left", at, at + circle))
            at += circle
        jump = self.ends.get(frame)
        if jump is None:
            return out + [("Up", at, frame + 88)]
        return out + [("Up", at, jump + 2), ("X", jump, jump + 3)]

    def script(self):
        lines = []
        choose_stage_select_entry(lines, ENTRY, CONFIRM)
        for i in range(BRAKKLOD_PRESSES):
            press(lines, STAGE_SELECT_READY + 4 * ENTRY + 10 + 4 * i, "Z")
        for i, (frame, what) in enumerate(self.answers):
            cut = self.answers[i + 1][0] if i + 1 < len(self.answers) else 10 ** 9
            for key, a, b in self.keys(frame, what):
                if min(b, cut) > a:
                    lines += ["%d key %s down" % (a, key), "%d key %s up" % (min(b, cut), key)]
        return "\n".join(lines) + "\n"

    def settle(self):
        """Fixes where the latest answer's keys let go, from the run just
        played; true when it did (the next run plays it so)."""
        if not self.answers:
            return False
        frame, what = self.answers[-1]
        if frame in self.ends:
            return False
        later = [f for f, _ in events(self.rows) if f > frame + 1] + [f for f, s, _ in states(self.rows) if f > frame + 1]
        if what in (10, 4, 15):
            wanted = (11, 2, 3, 12, 13) if what != 15 else (2, 3, 7, 10, 12, 13, 16, 17)
            after = [f for f, s, _ in states(self.rows) if f > frame + 1 and s in wanted]
            if not after:
                return False
            self.ends[frame] = after[0]
        elif what == 2:
            end = min(later) if later else 10 ** 9
            values = []
            for f, w in boss_lines(self.rows):
                if w[1] == "walking" and frame < f < end:
                    passes, b, _, p = place(w)
                    values.append((f, math.hypot(p[0] - b[0], p[1] - b[1]) - WALK_SPEED * passes))
            good = [f for f, v in values if WALK_END[0] <= v <= WALK_END[1]]
            if good:
                self.ends[frame] = good[0]
            elif values:
                self.ends[frame] = max(values, key=lambda fv: fv[1] if fv[1] <= WALK_END[1] else -fv[1])[0]
            else:
                self.ends[frame] = frame + 1
        elif what == "rest":
            near = [f for f, w in boss_lines(self.rows)
                    if w[1] == "near" and frame < f < frame + 90 and float(w[2]) <= JUMP_AT]
            self.ends[frame] = near[0] if near else frame + 80
        else:
            return False
        return True


def play(program, run, fight, frames, shots=()):
    script = run / "input.txt"
    script.write_text(fight.script())
    run_program(program, run, frames, list(shots), script, timeout=RUN_TIMEOUT, graphics=None if shots else "recording")
    fight.rows = read_trace(run)
    return fight.rows


class Recorded:
    """A fight played from a written script."""

    def __init__(self, text):
        self.text, self.rows = text, []
        self.answers = [line for line in text.splitlines() if " down" in line]

    def script(self):
        return self.text


def script_text():
    """The stage select's choice of the fight with Brakklod and the recorded
    answers that beat it (the scene harness plays the way to its exit scene)."""
    return ANSWERS.read_text()


def recorded_win(program, run):
    fight = Recorded(ANSWERS.read_text())
    last_key = max(int(line.split()[0]) for line in fight.text.splitlines() if line[:1].isdigit())
    rows = play(program, run, fight, last_key + LONG)
    beaten = [f for f, s, hp in states(rows) if s == 3 and hp <= 0.0]
    check(beaten, "the recorded answers of %s no longer beat the creature (its last lines: %s); ZX_MURKO2_SEARCH=1 "
          "finds new ones" % (ANSWERS.name, states(rows)[-6:]))
    return fight, beaten[0]


def win(program, run):
    fight, frames = Fight(), FIRST_RUN
    for _ in range(TRIES):
        rows = play(program, run, fight, frames)
        beaten = [f for f, s, hp in states(rows) if s == 3 and hp <= 0.0]
        if beaten:
            return fight, beaten[0]
        if fight.settle():
            continue
        stages = [f for f, topic, text in rows if topic == "stage" and f > CONFIRM and text.startswith("16-")]
        restart = stages[1] if len(stages) > 1 else 10 ** 9
        last = fight.answers[-1][0] if fight.answers else 0
        coming = [(f, what) for f, what in events(rows) if last < f < restart]
        check(coming or restart > 10 ** 8, "Brakklod was beaten at frame %d: %s" % (restart, states(rows)[-12:]))
        if not coming:
            frames += LONG
            continue
        fight.answers.append(coming[0])
        frames = max(frames, coming[0][0] + 2 * LONG)
    raise AssertionError("the creature was not beaten in %d runs: %s" % (TRIES, states(fight.rows)))


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    if os.environ.get("ZX_MURKO2_SEARCH"):
        fight, beaten = win(program, run)
        (run / "answers.txt").write_text(fight.script())
    else:
        fight, beaten = recorded_win(program, run)
    rows = play(program, run, fight, beaten + 400)
    stage = check_stage_started(rows, CONFIRM, "16-0", (OWN_PACK, HALL_PACK, GAUGE_PACK, EFFECT_PACK, "MURKO_SURFACE",
                                                     "MURKO_EFFECT", "MURKO_EMERALD"), bossmurko2.KINDS)
    # After the result the story goes on to the field: only the fight's own
    # starts count.
    stages = [(frame, text) for frame, topic, text in rows if topic == "stage" and frame > CONFIRM and text.startswith("16-")]
    check(len(stages) == 1, "the fight restarted: %s" % stages)
    check(first_frame(rows, "music", "track %d " % FIGHT_MUSIC, stage - 10) is not None,
          "the fight's music %d was not asked for" % FIGHT_MUSIC)
    seen = states(rows)
    check([s for _, s, _ in seen[:len(OPENING)]] == OPENING,
          "the boss did not go from the opening through the ball to the walk: %s" % seen[:12])
    strikes = [(f, hp) for f, s, hp in seen if s == 3]
    points = [hp for _, _, hp in seen]
    check([hp for _, hp in strikes] == [4.0, 3.0, 2.0, 1.0, 0.0] and points == sorted(points, reverse=True),
          "the creature's points did not go 4, 3, 2, 1, 0 through its strikes: %s" % strikes)
    result = first_frame(rows, "load", "SCORE_RESULT", strikes[-1][0])
    check(result is not None, "no result screen after the last strike at %d" % strikes[-1][0])

    walk = seen[len(OPENING) - 1][0]
    gauge_shot, strike_shot, result_shot = walk + 6, strikes[0][0] + 2, result + 150
    # The first strike's two gems rise from the melting body, each showing
    # its own picture's number (frames 0-2 and 3-5), for a reader.
    gem_shot = strikes[0][0] + GEM_WAIT
    play(program, run, fight, result_shot + 1, shots=(gauge_shot, strike_shot, gem_shot, result_shot))
    gauge = read_png(run / ("frame-%06d.png" % gauge_shot))[2]
    # The gauge: four points of 32 pixels and the caps left of x = 600, at y = 48.
    gauge_share = pack_share(gauge, range(48, 80), GAUGE_PACK, range(600 - 4 * 32 - 24, 600))
    boss_pixels = round(pack_share(gauge, range(len(gauge)), OWN_PACK) * len(gauge) * len(gauge[0]))
    hall_share = pack_share(gauge, range(len(gauge)), HALL_PACK)
    check(boss_pixels >= BOSS_PIXELS, "frame %d: the boss is not shown in the colours of %s (%d pixels)"
          % (gauge_shot, OWN_PACK, boss_pixels))
    check(gauge_share > 0.2, "frame %d: the life gauge is not shown (%.2f)" % (gauge_shot, gauge_share))
    check(hall_share > 0.1, "frame %d: the hall is not shown (%.2f of %s's colours)" % (gauge_shot, hall_share, HALL_PACK))
    gems = [gem_pixels(read_png(run / ("frame-%06d.png" % frame))[2]) for frame in (strike_shot, gem_shot)]
    check(gems[1] >= GEM_PIXELS and gems[0] < GEM_PIXELS // 4,
          "no gem drawn in frame %d after the strike (%d pixels in the gems' dark colour; %d in frame %d of the strike)"
          % (gem_shot, gems[1], gems[0], strike_shot))
    print("PASS: Brakklod beats the second water fight: its packs, every kind placed, track %d, the opening to the "
          "walk at frame %d, strikes at %s, the result at %d after %d key presses; the gauge (%.2f), the boss (%d pixels) "
          "and the hall (%.2f) show; the gems in frame %d (%d pixels, %d in the strike's)"
          % (FIGHT_MUSIC, walk, [f for f, _ in strikes], result, len(fight.answers), gauge_share, boss_pixels,
             hall_share, gem_shot, gems[1], gems[0]))


if __name__ == "__main__":
    main(test)
