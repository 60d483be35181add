#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), turns the character to Ryn (Z four times), picks the park's act
1 (Down eight times) and plays it (X). She starts in the forecourt and
walks along +x into the kit's spawn box, which brings the villain's robot:
it drops 70 off the box along +x and 30 up (the box's third angle), spots
her, locks its laser on her and throws its arm at her on its chain.

Ryn answers with recorded moves (`lumifair_robot_answers.txt`): each runs
at the robot (the held keys) and swings (Z every 6 frames) while it stands
and looks for her, until the fifth swing that meets it has taken its
damage to 1.0; then it smokes. `ZX_GRAXROB_SEARCH=1` searches the answers
anew, one hit at a time, from where the trace puts the robot and her when
it has got up from the last hit, and writes the file.

Passes when the trace shows the stage starting with the park's packs, the
robot's spawn (kind 1) at the box's offset from her, the robot spotting her
(sound 804, its state 16), the lock (818) and the arm (807, state 19), five
hits (the first with its sound, 811) with the damage going up by 0.2 to 1.0
and no sixth, and a smoke puff after the fifth and none before; and when saved frames show the robot in its
pack's pictures as the lock closes on her, and the arm out on its
chain with the lock-on ring gone blue (which a frame before the lock
lacks); frames of the laser closing on her and of the arm winding up are
saved beside them.

Usage: lumifair_robot_run.py PROGRAM WORK_FOLDER
"""
import os
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from e2e_support import (DATAKIT, check, fresh_kit_run, main, play_script, prepare_run_folder, press,
                          read_png)
from lumifair_run import ACT1_ROW, RYN_PLACES, script_text as stage_select_text

sys.path.insert(0, str(DATAKIT.parent))
import lumifair  # noqa: E402

ANSWERS = Path(__file__).with_name("lumifair_robot_answers.txt")
SPOTTED, LOCK, ARM, HIT = 804, 818, 807, 811
SPOTTED_STATE, ARM_STATE = 16, 19
HITS = 5
SWING_EVERY, SWING_FOR = 6, 40
RUN_ON = 160                 # frames played past the last answer, for the smoke
RUN_TIMEOUT = 900
# Her direction for each held key, on the ground's x and z, as the forecourt's
# camera stands once it has turned to follow her off the start; and how soon
# and how fast a held key takes her off: after a swing she stands a while
# before she runs.
KEY_DIRECTIONS = {"Down": (-0.27, 1.0), "Right": (0.5, 0.86), "Up": (0.12, -1.0), "Left": (-0.88, 0.46)}
RUN_LENGTHS = (12, 26, 40)   # frames held: she may stand a while after a swing
BATCH = 4                    # search runs at once
WALK_IN = (["Down", "Right"], 905, 925, 925)   # off the start along +x, into the box


def read_answers(path=ANSWERS):
    """(keys, first, last, end) of each recorded answer: keys held from first
    to last, then swings until end (the frame after the hit: a swing more
    and she stands a long while to end it)."""
    out = []
    for line in path.read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            keys, first, last, end = line.split()
            out.append((keys.split("+"), int(first), int(last), int(end)))
    return out


def write_answers(answers, path=ANSWERS):
    lines = ["# Ryn's runs at the robot: keys held, first frame, last frame; swings until the end frame"]
    lines += ["%s %d %d %d" % ("+".join(keys), first, last, end) for keys, first, last, end in answers]
    path.write_text("\n".join(lines) + "\n")


def script(answers):
    lines = [stage_select_text(ACT1_ROW, places=RYN_PLACES).rstrip("\n")]
    for keys, first, last, end in answers:
        for key in keys:
            lines += ["%d key %s down" % (first, key), "%d key %s up" % (last, key)]
        for frame in range(last, end, SWING_EVERY):
            press(lines, frame, "Z")
    return "\n".join(lines) + "\n"


def robot_lines(rows):
    """(frame, what, words) of the robot's trace lines."""
    out = []
    for frame, topic, text in rows:
        words = text.split()
        if topic == "boss" and words[:1] == ["graxrob"]:
            out.append((frame, words[1], words))
    return out


def place(words, name):
    i = words.index(name)
    return tuple(float(w) for w in words[i + 1:i + 4])


def sounds(rows, number):
    return [frame for frame, topic, text in rows if topic == "sound" and text.split()[:2] == ["start", str(number)]]


def frames_of(answers):
    return answers[-1][3] + SWING_FOR + RUN_ON if answers else 1300


def play(program, run, answers, shots=()):
    return play_script(program, run, script(answers), frames_of(answers), shots, RUN_TIMEOUT)


# ---- the search ----

def keys_toward(dx, dz, count=8):
    """The `count` sets of one or two held keys whose directions are nearest
    (dx, dz), nearest first (the camera turns as she goes, so the nearest on
    paper may not be the one that takes her there)."""
    choices = [[k] for k in KEY_DIRECTIONS] + [["Down", "Right"], ["Down", "Left"], ["Up", "Right"], ["Up", "Left"]]
    scored = []
    for keys in choices:
        x = sum(KEY_DIRECTIONS[k][0] for k in keys)
        z = sum(KEY_DIRECTIONS[k][1] for k in keys)
        scored.append(((x * dx + z * dz) / (x * x + z * z) ** 0.5, keys))
    scored.sort(key=lambda c: -c[0])
    return [keys for _, keys in scored[:count]]


def next_answers(rows, answers):
    """Candidate answers for the next hit: from the robot's spotting her
    after the last hit (or its spawn), toward where it stands to fire its
    laser (it charges at her until then), for a few run lengths."""
    lines = robot_lines(rows)
    hits = [f for f, what, _ in lines if what == "hit"]
    after = hits[-1] if hits else 0
    state = lambda n: [(f, w) for f, what, w in lines if f > after and what == "state" and int(w[3]) == n]
    up, laser = state(SPOTTED_STATE), state(SPOTTED_STATE + 1)
    if not up or not laser:
        return []
    frame, words = up[0][0], laser[0][1]
    (rx, _, rz), (px, _, pz) = place(words, "at"), place(words, "player")
    return [answers + [(keys, frame + 1, frame + 1 + run, frame + 1 + run + SWING_FOR)]
            for keys in keys_toward(rx - px, rz - pz, 4) for run in RUN_LENGTHS]


def hits_without_fall(rows):
    """The robot's hits before its first respawn (she fell and the act began again)."""
    lines = robot_lines(rows)
    spawns = [f for f, what, _ in lines if what == "spawn"]
    end = spawns[1] if len(spawns) > 1 else 1 << 30
    return [f for f, what, _ in lines if what == "hit" and f < end]


def search(program, work, kit):
    # The recorded answers are kept as far as they go; the first is her walk
    # into the box.
    answers = read_answers() if ANSWERS.exists() else [WALK_IN]
    for wanted in range(len(answers), HITS + 1):
        runs = []
        for i in range(16):
            run = work / ("search-%d-%d" % (wanted, i))
            prepare_run_folder(run, kit)
            runs.append(run)
        rows = play(program, runs[0], answers)
        check(len(hits_without_fall(rows)) == wanted - 1, "the answers so far give %d hits" % len(hits_without_fall(rows)))
        candidates = next_answers(rows, answers)
        check(candidates, "no getting up after hit %d" % (wanted - 1))
        found = []
        with ThreadPoolExecutor(BATCH) as pool:
            for at in range(0, len(candidates), BATCH):
                batch = list(zip(runs[at:at + BATCH], candidates[at:at + BATCH]))
                results = list(pool.map(lambda c: play(program, c[0], c[1]), batch))
                found = [c for (_, c), r in zip(batch, results) if len(hits_without_fall(r)) >= wanted]
                if found:
                    break
        check(found, "no candidate gave hit %d: %s" % (wanted, [c[-1] for c in candidates]))
        # The swings stop the frame after the hit.
        keys, first, last, _ = found[0][-1]
        hit = hits_without_fall(results[[c for _, c in batch].index(found[0])])[wanted - 1]
        answers = found[0][:-1] + [(keys, first, last, hit + 1)]
        print("hit %d: %s" % (wanted, answers[-1]))
        write_answers(answers)
    return answers


# ---- the frames ----

# The robot's pieces wear the pictures of its pack, "GRAXROB": their dark
# ground in the pack's colour shows the robot; the lock-on ring turns blue
# when the lock lets go as the arm flies (a frame of the robot dropping in
# holds few pixels of that blue).
import textures  # noqa: E402

_, _DARK = textures.colours_of("GRAXROB")
GRAXROB_DARK = ((_DARK >> 11) << 3, ((_DARK >> 5) & 63) << 2, (_DARK & 31) << 3)


def graxrob(r, g, b):
    return max(abs(r - GRAXROB_DARK[0]), abs(g - GRAXROB_DARK[1]), abs(b - GRAXROB_DARK[2])) <= 12


def blue(r, g, b):
    return b > 120 and r < 90 and g < 90 and b - r > 80


ROBOT_PIXELS = 2000
RING_PIXELS = 150
LOCK_WAIT, WIND_UP_WAIT, BEFORE_WAIT = 30, 20, 25
ARM_WAITS = (4, 8, 12)       # the arm's frames: the ring's lines show best in one of them


def count(path, test):
    _, _, rows = read_png(path)
    return sum(1 for row in rows for p in row if test(*p[:3]))


def shots_of(rows):
    """The frames to save: the robot dropping in, the laser closing on her,
    the arm winding up and the arm out on its chain."""
    lines = robot_lines(rows)
    spawn = next(f for f, what, _ in lines if what == "spawn")
    states = lambda n: [f for f, what, w in lines if what == "state" and int(w[3]) == n]
    # The first lock that runs its course: the one before the first throw.
    arm = states(ARM_STATE)[0]
    lock = max(f for f in sounds(rows, LOCK) if f < arm)
    wind_up = max(f for f in states(ARM_STATE - 1) if f < arm)
    shots = {"before": spawn + BEFORE_WAIT, "lock": lock + LOCK_WAIT, "wind-up": wind_up + WIND_UP_WAIT}
    shots.update({"arm %d" % wait: arm + wait for wait in ARM_WAITS})
    return shots


def check_frames(run, shots):
    frame = lambda name: run / ("frame-%06d.png" % shots[name])
    robot = count(frame("lock"), graxrob)
    check(robot >= ROBOT_PIXELS, "frame %d shows %d pixels of the robot's pictures" % (shots["lock"], robot))
    before = count(frame("before"), blue)
    ring, arm = max((count(frame("arm %d" % wait), blue), shots["arm %d" % wait]) for wait in ARM_WAITS)
    check(ring >= RING_PIXELS and ring >= 3 * before,
          "the arm's frames show at most %d pixels of the blue ring of the thrown arm (%d before the lock)" % (ring,
                                                                                                            before))
    print("frames: the robot dropping in at %d; the robot in its pictures (%d pixels) and the lock-on ring at %d; "
          "the wind-up at %d; the arm out on its chain, the ring blue (%d pixels, %d before), at %d" % (
              shots["before"], robot, shots["lock"], shots["wind-up"], ring, before, arm))


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, run = fresh_kit_run(work)
    answers = search(program, work, kit) if os.environ.get("ZX_GRAXROB_SEARCH") else read_answers()
    rows = play(program, run, answers)
    lines = robot_lines(rows)
    for f, what, words in lines:
        if what != "smoke":
            print(f, " ".join(words))
    check_fight(rows, lines)
    # The same answers again, saving the frames the trace names.
    shots = shots_of(rows)
    shot_run = work / "frames"
    prepare_run_folder(shot_run, kit)
    again = play(program, shot_run, answers, sorted(shots.values()))
    check(robot_lines(again) == lines, "the run with frames played otherwise")
    check_frames(shot_run, shots)
    print("PASS: Ryn's spawn box brought the robot; it spotted, locked on and threw its arm; five hits left it smoking")


def check_fight(rows, lines):
    spawns = [(f, w) for f, what, w in lines if what == "spawn"]
    check(spawns, "the spawn box brought no robot")
    frame, words = spawns[0]
    check(words[2:4] == ["kind", "1"], "the box spawned by kind %s" % words[3])
    (rx, ry, rz), (px, py, pz) = place(words, "at"), place(words, "player")
    box = lumifair.ROBOT_BOX
    offset = lumifair.ROBOT_BOX_OFFSET
    expected = (box[0] + ((offset >> 8) & 15) * 10.0, box[1] + ((offset >> 4) & 15) * 10.0, box[2])
    check(max(abs(a - b) for a, b in zip((rx, ry, rz), expected)) < 1.0,
          "the robot came at %s, not at the box's offset %s" % ((rx, ry, rz), expected))
    for number, name in ((SPOTTED, "spotting"), (LOCK, "lock"), (ARM, "arm")):
        check(any(f > frame for f in sounds(rows, number)), "no %s sound (%d) after the spawn" % (name, number))
    hits = [(f, float(w[w.index("damage") + 1])) for f, what, w in lines if what == "hit"]
    check(len(hits) == HITS, "%d hits, not %d: %s" % (len(hits), HITS, hits))
    check([round(d, 1) for _, d in hits] == [0.2, 0.4, 0.6, 0.8, 1.0], "the damage went %s" % hits)
    # The robot stops its sounds at a hit and asks for the hit sound at once:
    # it starts anew at every hit, however soon after the last.
    unheard = [f for f, _ in hits if f not in sounds(rows, HIT)]
    check(not unheard, "no hit sound (%d) at the hits of frames %s" % (HIT, unheard))
    smoke = [f for f, what, _ in lines if what == "smoke"]
    check(any(f > hits[-1][0] for f in smoke), "no smoke after the fifth hit")
    check(not any(f < hits[-1][0] for f in smoke), "smoke before the fifth hit")
    print("fight: the box spawned the robot at %s at frame %d; sounds 804 %s, 818 %s, 807 %s; hits %s; smoke from %d"
          % ((rx, ry, rz), frame, sounds(rows, SPOTTED)[:1], sounds(rows, LOCK)[:1], sounds(rows, ARM)[:1],
             [f for f, _ in hits], min(f for f in smoke if f > hits[-1][0])))


if __name__ == "__main__":
    main(test)
