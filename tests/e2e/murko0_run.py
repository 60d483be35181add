#!/usr/bin/env python3
"""Boots the program on the data kit, opens the stage select from the title
(hold A+S), picks the first water fight (Down 37 times, X) with Zibex and
plays it: he stands still while the fight opens (the creature's name is
typed letter by letter, the orbit camera turns a quarter turn around it, the
life gauge fills and the creature comes walking), then, every 50 frames,
steps toward the creature (Up, which the fight camera behind him turns
toward it), jumps and jumps again in the air: the homing attack at the
creature's head.

Passes when the trace shows the fight's stage starting with the boss's own
pack and the gauge's pack loaded and nothing unbound, a spawn of every kind
of the level's object list, six letter sounds (331) for "Murko 0", the
fight's music (track 20) asked for after the title began, the boss's trace
lines going from the opening camera's wait to the walk, three hits (each a
line of the hit action with the points it had: 3, 2 and 1) and the end of
the last melt at 0 points, then the act's result screen's packs; and saved
frames show the title's first four letters at the screen's middle in the
colours of the font the game reads in its text language 0 ("b32ascii_j"),
the gauge at the top right in its pack's colours, the boss's body in the
colours of its own pack "MURKO0" (nothing else draws from that pack) and
the result screen over its background's colours.

Usage: murko0_run.py PROGRAM WORK_FOLDER
"""
import sys
from pathlib import Path

from e2e_support import (DATAKIT, STAGE_SELECT_READY, check, choose_stage_select_entry, first_frame, fresh_kit_run,
                          main, modes, pack_share, press, read_png, read_trace, run_program)

sys.path.insert(0, str(DATAKIT.parent))
import bossmurko  # noqa: E402

ENTRY = 37  # the first water fight in the stage select's list
CONFIRM = STAGE_SELECT_READY + 4 * ENTRY + 10
FRAMES = 2200
TITLE_SIZE = 7          # "Murko 0": six letters and a space
LETTER_SOUND = 331
FIGHT_MUSIC = bossmurko.TRACK
OWN_PACK, GAUGE_PACK = "MURKO0", bossmurko.GAUGE_PACK[0]
TITLE_FONT = bossmurko.TITLE_FONTS[1]  # the font's name in text language 0, the settings' language
RUN_TIMEOUT = 480
BOSS_PIXELS = 2000      # the body, 16 x 20 units, seen from the fight camera
# The attacks: from a little after the walk begins (about frame 1134), a step
# toward the creature, a jump and the homing attack, every 50 frames.
ATTACK_FROM, ATTACK_EVERY, STEP_FRAMES, HOMING_AFTER = 1150, 50, 8, 12
HIT_ACTION = 7
RESULT_PACK, RESULT_BACK = "SCORE_", "SCORE_BACK"
RESULT_WAIT = 100       # frames from the result's packs to its frame


def attack(lines, start, end):
    """Appends the attacks from frame `start` to `end`: every 50 frames a
    step toward the creature, a jump and the homing attack."""
    for frame in range(start, end, ATTACK_EVERY):
        lines += ["%d key Up down" % frame, "%d key Up up" % (frame + STEP_FRAMES)]
        press(lines, frame + STEP_FRAMES, "X")
        press(lines, frame + STEP_FRAMES + HOMING_AFTER, "X")


def hits_of(states):
    """The hit action's trace lines as (frame, points the creature had)."""
    return [(frame, float(text.split()[-1])) for frame, text in states if text.startswith("murko0 state %d " % HIT_ACTION)]


def script_text():
    lines = []
    choose_stage_select_entry(lines, ENTRY, CONFIRM)
    attack(lines, ATTACK_FROM, FRAMES)
    return "\n".join(lines) + "\n"


def boss_states(rows, after):
    return [(frame, text) for frame, topic, text in rows if topic == "boss" and frame >= after]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    # A first run finds when the fight starts; the frames are taken from it.
    script = run / "input.txt"
    script.write_text(script_text())
    run_program(program, run, FRAMES, [], script, timeout=RUN_TIMEOUT, graphics="recording")
    rows = read_trace(run)
    entered = {name: frame for frame, name in modes(rows)}
    check("StoryStage" in entered and entered["StoryStage"] > CONFIRM,
          "no stage started after the choice: %s" % modes(rows))
    stage = entered["StoryStage"]
    loads = [text for frame, topic, text in rows if topic == "load" and frame >= stage]
    for pack in (OWN_PACK, GAUGE_PACK):
        check(pack in loads, "the fight did not load %s: %s" % (pack, loads))
    spawned = {text for frame, topic, text in rows if topic == "spawn" and frame >= stage}
    missing = [name.rstrip() for name in bossmurko.KINDS if name.rstrip() not in spawned]
    check(not missing, "kinds of level 15 never spawned: %s" % missing)
    letters = [frame for frame, topic, text in rows
               if topic == "sound" and text.startswith("start %d " % LETTER_SOUND) and frame >= stage]
    check(len(letters) == TITLE_SIZE - 1, "%d letter sounds, not %d: %s" % (len(letters), TITLE_SIZE - 1, letters))
    music = first_frame(rows, "music", "track %d " % FIGHT_MUSIC, stage)
    check(music is not None and music > letters[0] - 60, "the fight's music %d was not asked for: %s"
          % (FIGHT_MUSIC, music))
    states = boss_states(rows, stage)
    walk = [frame for frame, text in states if text.startswith("murko0 state 2 ")]
    check(any(text.startswith("murko0 state 1 ") for _, text in states) and walk,
          "the boss did not go from the opening to the walk: %s" % states)

    # Three hits, each traced as the hit action starts with the points the
    # creature had, and the last melt's end at 0 points.
    hits = hits_of(states)
    check([hp for _, hp in hits] == [3.0, 2.0, 1.0, 0.0] and hits[0][0] > ATTACK_FROM,
          "the creature was not hit down to 0 points: %s" % states)
    result = first_frame(rows, "load", RESULT_PACK, hits[-1][0])
    check(result is not None, "no result screen after the last hit at frame %d" % hits[-1][0])

    # Frames: the title while its letters show, the gauge and the boss as the
    # walk begins, before the first attack, and the result screen.
    title_shot = letters[3] + 2
    gauge_shot = walk[0] + 6
    result_shot = result + RESULT_WAIT
    check(gauge_shot < ATTACK_FROM and result_shot < FRAMES,
          "the walk (frame %d) or the result (frame %d) came too late for the frames" % (walk[0], result))
    run_program(program, run, FRAMES, [title_shot, gauge_shot, result_shot], script, timeout=RUN_TIMEOUT)
    title = read_png(run / ("frame-%06d.png" % title_shot))[2]
    gauge = read_png(run / ("frame-%06d.png" % gauge_shot))[2]
    after = read_png(run / ("frame-%06d.png" % result_shot))[2]
    # The title: centred, 7 x 32 pixels wide from x = 208, 32 high at y = 240;
    # four letters ("Murk") show two frames after the fourth letter's sound.
    title_share = pack_share(title, range(240, 272), TITLE_FONT, range(208, 336))
    # The gauge: three points of 32 pixels and the caps left of x = 600, at y = 48.
    gauge_share = pack_share(gauge, range(48, 80), GAUGE_PACK, range(600 - 3 * 32 - 24, 600))
    boss_pixels = round(pack_share(gauge, range(len(gauge)), OWN_PACK) * len(gauge) * len(gauge[0]))
    check(boss_pixels >= BOSS_PIXELS, "frame %d: the boss is not shown in the colours of %s (%d pixels)"
          % (gauge_shot, OWN_PACK, boss_pixels))
    check(title_share > 0.8, "frame %d: the title's letters are not shown in %s's colours (%.2f)"
          % (title_shot, TITLE_FONT, title_share))
    check(gauge_share > 0.2, "frame %d: the life gauge is not shown (%.2f)" % (gauge_shot, gauge_share))
    back_share = pack_share(after, range(len(after)), RESULT_BACK)
    check(back_share > 0.5, "frame %d: the result screen is not shown (%.2f of %s's colours)"
          % (result_shot, back_share, RESULT_BACK))
    print("PASS: the first water fight starts with its packs, every kind placed, %d letter sounds, track %d, "
          "the walk at frame %d, hits at frames %s, the result at %d; the title (%.2f), the gauge (%.2f), the "
          "boss (%d pixels) and the result (%.2f) show"
          % (len(letters), FIGHT_MUSIC, walk[0], [f for f, _ in hits], result, title_share, gauge_share, boss_pixels,
             back_share))


if __name__ == "__main__":
    main(test)
