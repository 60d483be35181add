#!/usr/bin/env python3
"""Boots the program on the data kit with the kit's progress save alone in
its save folder and plays Zibex's boss row of the trial, fight after fight:
the menus as murko0_trial_run.py takes them (the main menu's trial, the
sub-games, Zibex, his boss row and its "yes"), then the first water fight
as in that run (a step, a jump and the homing attack every 50 frames), and
once its result has noted the time and left, the row's second fight, the
machine over the sea, as stingrax_hits_run.py plays it with Torvy: Zibex
runs while each burst flies and out from under each dive, and jumps at the
crashed machine (a jump and, a few frames on, the homing attack) until it is
struck, three times.

The game's random numbers carry on from one fight of the row into the next,
so the answers of a fight's own run do not hold inside the row: the lines
after the first fight's are those zibex_boss_row_answers.txt recorded; with
ZX_ZIBEX_ROW_SEARCH=1 (or none recorded) the run searches anew as
stingrax_hits_run.py does and leaves the lines in the run folder as
answers.txt (ZX_STINGRAX_FROM=FILE goes on from a search that stopped part
of the way).

Passes when the trace shows the trial starting level 15, the creature hit
down to 0, the boss result noting fight 0's time and leaving, the row
starting the machine over the sea (20-0) after its countdown, three hits
taking the machine from 3 points to 0, its clear, the boss result noting
fight 1's time, and the row going on to its third fight, the fourth water
fight (17-0), the only stage after it (nobody plays it: it may begin again).

Usage: zibex_boss_row_run.py PROGRAM WORK_FOLDER
"""
import sys
import types
from pathlib import Path

from e2e_support import DATAKIT, check, first_frame, fresh_kit_run, main, modes, play_script, prepare_run_folder

import murko0_run
import murko0_trial_run as row_start
import stingrax_hits_run as fight
import stingrax_run

sys.path.insert(0, str(DATAKIT.parent))
import menus  # noqa: E402

# The first fight's attacks end with its result: its last hit comes some 10
# frames before the result's packs load.
FIRST_FIGHT_END = 2830
LEVELS = ["15-0", "20-0", "17-0"]
OPENING_FRAMES = 3550   # past the machine's opening in the row's second fight
ZIBEX_HURT_SOUND = 1233
ANSWERS = Path(__file__).with_name("zibex_boss_row_answers.txt")


def opening_text():
    """The menus and the first fight's attacks."""
    text = row_start.script_text()
    lines = [e for e in text.splitlines() if int(e.split()[0]) < row_start.ATTACK_FROM]
    murko0_run.attack(lines, row_start.ATTACK_FROM, FIRST_FIGHT_END)
    return "\n".join(lines) + "\n"


def with_save(folder, system):
    prepare_run_folder(folder, system)
    kit_save = Path(system).resolve().parent / "SAVEDATA" / menus.PROGRESS_SAVE
    (folder / "SAVEDATA" / menus.PROGRESS_SAVE).write_bytes(kit_save.read_bytes())


# The machine's search and lines, on the row's opening and with Zibex's
# hurt sound.
fight.opening = types.SimpleNamespace(
    script_text=opening_text, machine_lines=stingrax_run.machine_lines, FRAMES=OPENING_FRAMES,
    OPENING=stingrax_run.OPENING, FIGHT=stingrax_run.FIGHT, RUN_TIMEOUT=stingrax_run.RUN_TIMEOUT,
    OWN_PACK=stingrax_run.OWN_PACK, MACHINE_PIXELS=stingrax_run.MACHINE_PIXELS,
    play=lambda program, run, frames: play_script(program, run, opening_text(), frames, (), stingrax_run.RUN_TIMEOUT))
fight.prepare_run_folder = with_save
fight.HURT_SOUND = ZIBEX_HURT_SOUND


def stages(rows, after):
    return [(frame, text) for frame, topic, text in rows if topic == "stage" and frame > after]


def fight_times(rows):
    return [(frame, text) for frame, topic, text in rows if topic == "result" and text.startswith("boss fight ")]


def test(args):
    program, work = Path(args[0]), Path(args[1])
    kit, run = fresh_kit_run(work)
    with_save(run, kit)
    searching, _, rows = fight.recorded_or_found(program, run, ANSWERS, "ZX_ZIBEX_ROW_SEARCH")
    trial = [frame for frame, name in modes(rows) if name == "Trial"]
    check(trial, "the trial never started: %s" % modes(rows))
    started = stages(rows, trial[0])
    # Nobody plays the third fight: it may begin again once Zibex is lost.
    levels = [text.split()[0] for _, text in started]
    check(levels[:len(LEVELS)] == LEVELS and set(levels[len(LEVELS):]) <= {LEVELS[-1]},
          "the row did not play the first water fight, the machine over the sea and then the fourth water fight "
          "(answers%s): %s" % ("" if searching else " of %s; ZX_ZIBEX_ROW_SEARCH=1 finds new ones" % ANSWERS.name,
                               started))
    first_hits = murko0_run.hits_of(murko0_run.boss_states(rows, started[0][0]))
    check([hp for _, hp in first_hits] == [3.0, 2.0, 1.0, 0.0], "the creature was not hit down to 0: %s" % first_hits)
    struck = fight.hits(rows, started[1][0])
    check([p for _, p in struck] == [2.0, 1.0, 0.0], "three hits did not take the machine to 0: %s" % struck)
    clear = first_frame(rows, "boss", "Stingrax state %d " % fight.CLEARED, struck[-1][0])
    check(clear is not None, "the machine was not cleared after its last hit")
    times = fight_times(rows)
    check([text.split()[2] for _, text in times] == ["0", "1"], "the boss result did not note two fights: %s" % times)
    for (noted, _), (next_stage, text) in zip(times, started[1:]):
        check(next_stage >= noted + row_start.COUNTDOWN,
              "%s started within the boss result's countdown from %d" % (text, noted))
    check(first_hits[-1][0] < times[0][0] < started[1][0] and clear <= times[1][0] < started[2][0],
          "the fights' results do not stand between the fights: %s, %s" % (times, started))
    print("PASS: Zibex's boss row: %s; the creature hit at %s; the machine struck at %s (points %s), cleared at %d; "
          "the boss result notes %s; then %s" % (started[:2], [f for f, _ in first_hits], [f for f, _ in struck],
                                                 [p for _, p in struck], clear, times, started[2]))


if __name__ == "__main__":
    main(test)
