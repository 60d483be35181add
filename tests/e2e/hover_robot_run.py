"""The lock-on fight of a hover robot (Q-703, Q-704), played from the title
through the stage select with Q-702, for the robots' runs.

Each time the robot turns to fire (or lands), Q-702 holds his attack (Z)
while his beam marks the robot and lets go: his volley strikes it. The
holds are found by playing: each run plays the holds found so far, and the
next hold starts the pass after the robot's next turn to fire or landing.
That search takes many runs, so a run plays the holds its robot's answers
file recorded; with ZX_ROBOT_SEARCH=1 (or no answers file) it searches
anew and leaves what it found in the run folder as answers.txt, to be
copied over the recorded ones.

Passes when the trace shows the act starting with the robot's pack and
the gauge's, the robot spawned, a letter sound for each of its title's
letters, its music (track 11), the boss's lines
from its wait (0) to its defeat with its points 5 down to 0, its creature
let go and the result screen after it; and frames show the title's letters from the font's
numbered cells, the robot in its pack's colours with the gauge at the top
right, the blast's ball filling the view in the same pack's colours and
the result screen's back picture. The creature's frame is saved beside
them.
"""
import os
import sys
from dataclasses import dataclass
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, boss_lines, check, check_stage_started, lock_on_script,
                         first_frame, fresh_kit_run, pack_share, play_script, read_png)

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko  # noqa: E402

Q702_PRESSES = 5
HOLD = 21
FIGHT_MUSIC = 11
POINTS = [5.0, 4.0, 3.0, 2.0, 1.0, 0.0]
BOSS_PIXELS = 300
RESULT_BACK, RESULT_WAIT = "SCORE_BACK", 100  # the result's back picture, frames after its load
TITLE_FONT = bossmurko.TITLE_FONTS[1]  # the font's name in text language 0, the settings' language
SEARCH_RUNS = 14


@dataclass
class Robot:
    name: str          # the boss's trace name
    title: str         # the boss's title
    letter_sound: int  # the sound of each of the title's letters in the robot's level
    entry: int         # the act's row in the stage select's list
    stage: str         # "level-act" as the trace names it
    packs: tuple       # packs the act must load
    kind: str          # the object list's entry the set file places
    turns: tuple       # states after which a hold starts (fire, land)
    hit: int           # the hit reaction's state
    defeat: int        # the defeat's state
    first_run: int     # frames of the search's first run
    step: int          # frames each further run plays past the last hold
    timeout: int       # seconds a run may take
    blast_after: int   # frames from the defeat to a frame of the blast's ball
    clear_after: int   # frames from the last hold to past the result screen's load
    answers: Path      # the recorded holds


def confirm_frame(robot):
    return STAGE_SELECT_READY + 4 * robot.entry + 40


def play(program, run, robot, holds, frames, shots=()):
    script = lock_on_script(robot.entry, Q702_PRESSES, holds, HOLD)
    return play_script(program, run, script, frames, shots, robot.timeout)


def defeat_frames(robot, rows):
    return [frame for frame, state, _ in boss_lines(rows, robot.name) if state == robot.defeat]


def search(play_holds, robot, run):
    """Finds the holds that beat the robot by playing: `play_holds`(holds,
    frames) plays them and returns the trace."""
    holds, frames = [], robot.first_run
    for _ in range(SEARCH_RUNS):
        rows = play_holds(holds, frames)
        states = boss_lines(rows, robot.name)
        if defeat_frames(robot, rows):
            break
        after = holds[-1] + HOLD + 30 if holds else 0
        turns = [frame for frame, state, _ in states if state in robot.turns and frame > after]
        check(turns, "%s did not turn to fire after frame %d: %s" % (robot.name, after, states))
        holds.append(turns[0] + 1)
        frames = holds[-1] + robot.step
    (run / "answers.txt").write_text(" ".join(str(h) for h in holds) + "\n")
    return holds


def recorded(robot):
    return [int(word) for word in robot.answers.read_text().split()]


def holds_of(play_holds, robot, run):
    """The recorded holds, or on request (or with none recorded) those a
    search finds; and whether they were searched."""
    searching = bool(os.environ.get("ZX_ROBOT_SEARCH")) or not robot.answers.exists()
    return (search(play_holds, robot, run) if searching else recorded(robot)), searching


def check_beaten(robot, rows, holds, searching):
    """The frames of the boss's defeat lines, which must exist."""
    defeat = defeat_frames(robot, rows)
    check(defeat, "%s was not beaten with the holds %s%s" % (
        robot.name, holds, "" if searching else " of %s; ZX_ROBOT_SEARCH=1 finds new ones" % robot.answers.name))
    return defeat


def fight(args, robot):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    holds, searching = holds_of(lambda h, frames: play(program, run, robot, h, frames), robot, run)
    rows = play(program, run, robot, holds, holds[-1] + robot.clear_after)
    defeat = check_beaten(robot, rows, holds, searching)
    stage = check_stage_started(rows, confirm_frame(robot), robot.stage, robot.packs, [robot.kind])
    check(first_frame(rows, "music", "track %d " % FIGHT_MUSIC, stage) is not None,
          "the fight's music %d was not asked for" % FIGHT_MUSIC)
    states = boss_lines(rows, robot.name)
    letters = [frame for frame, topic, text in rows
               if topic == "sound" and text.startswith("start %d " % robot.letter_sound) and frame >= stage]
    check(len(letters) == len(robot.title), "%d letter sounds (%d), not one a letter of %s: %s"
          % (len(letters), robot.letter_sound, robot.title, letters))
    points = [p for _, _, p in states]
    check(states[0][1] == 0 and robot.defeat in [s for _, s, _ in states],
          "the boss did not go from its wait to its defeat: %s" % states)
    check(sorted(set(points), reverse=True) == POINTS and points == sorted(points, reverse=True),
          "the boss's points did not go 5 down to 0: %s" % states)
    clear = first_frame(rows, "load", "SCORE_", defeat[0])
    check(clear is not None, "no result screen after the defeat at %d" % defeat[0])
    strikes = [frame for frame, state, _ in states if state == robot.hit]
    released = first_frame(rows, "creature", robot.name + " released", defeat[0])
    check(released is not None and released < clear, "%s let no creature go between its defeat at %d and the "
          "result at %d" % (robot.name, defeat[0], clear))

    # The title is whole (every letter shown) from 201 passes after the wake
    # until it fades, past the opening's end: its last frames are read.
    title = [frame for frame, state, _ in states if state != 0][0] - 10
    aim, blast, creature, result = holds[0] + 8, defeat[0] + robot.blast_after, released + 10, clear + RESULT_WAIT
    play(program, run, robot, holds, result + 1, shots=(title, aim, strikes[0] + 1, blast, creature, result))
    own_pack, gauge_pack = robot.packs[0], robot.packs[1]
    title_picture = read_png(run / ("frame-%06d.png" % title))[2]
    half = 16 * len(robot.title)
    title_share = pack_share(title_picture, range(240, 272), TITLE_FONT, range(320 - half, 320 + half))
    check(title_share > 0.8, "frame %d: the title's letters are not shown in %s's colours (%.2f)"
          % (title, TITLE_FONT, title_share))
    picture = read_png(run / ("frame-%06d.png" % aim))[2]
    gauge_share = pack_share(picture, range(48, 80), gauge_pack, range(600 - 5 * 32 - 24, 600))
    boss_pixels = round(pack_share(picture, range(len(picture)), own_pack) * len(picture) * len(picture[0]))
    check(gauge_share > 0.2, "frame %d: the life gauge is not shown (%.2f)" % (aim, gauge_share))
    check(boss_pixels >= BOSS_PIXELS, "frame %d: the robot is not shown in the colours of %s (%d pixels)"
          % (aim, own_pack, boss_pixels))
    ball = read_png(run / ("frame-%06d.png" % blast))[2]
    ball_share = pack_share(ball, range(len(ball)), own_pack)
    check(ball_share > 0.3, "frame %d: the blast's ball is not shown (%.2f)" % (blast, ball_share))
    after = read_png(run / ("frame-%06d.png" % result))[2]
    back_share = pack_share(after, range(len(after)), RESULT_BACK)
    check(back_share > 0.5, "frame %d: the result screen is not shown (%.2f of %s's colours)"
          % (result, back_share, RESULT_BACK))
    print("PASS: %s with Q-702 from frame %d, track %d; letter sounds at %s; the title (%.2f) shows at %d; the holds "
          "%s strike %s at %s; "
          "it is beaten at %d and the result loads at %d; the gauge (%.2f) and the robot (%d pixels) show at %d, the "
          "blast (%.2f) at %d; the creature comes out at %d; the result (%.2f) shows at %d; frames %d (strike) and %d "
          "(creature) saved" % (robot.stage, stage, FIGHT_MUSIC, letters, title_share, title, holds, robot.name,
                                strikes, defeat[0], clear, gauge_share, boss_pixels, aim, ball_share, blast,
                                released, back_share, result, strikes[0] + 1, creature))
