#!/usr/bin/env python3
"""Boots the program on the data kit with a save of a player who has
Torvy's story open and his boss row won (the kit's progress save with
Torvy's last fight cleared), and plays Torvy's boss row of the trial: the
menus' title, the file select (the save is loaded), the main menu's trial
item, the trial menu's second item (the sub-games), Torvy's face (one turn
right of the first), his list's one open row (his boss row, whose series of
fights begins with the Stingrax fight) and its "yes". Then the fight as in
stingrax_hits_run.py: Torvy runs while each burst flies and out from under
each dive, and jumps at the crashed machine three times.

The lines after the opening are those stingrax_trial_answers.txt recorded;
with ZX_STINGRAX_SEARCH=1 (or none recorded) the run searches anew as
stingrax_hits_run.py does.

Passes when the trace shows the trial starting level 20, three hits taking
the machine from 3 points to 0, its defeat and clear, and the boss trial's
result screen "SCORE_BOSS" loaded after it; the first fight of a series
notes its time and leaves the screen after a countdown, and the row goes on
to its second fight, the fourth water fight (17-0), the only stage that
starts after it.

Usage: stingrax_trial_run.py PROGRAM WORK_FOLDER
"""
import struct
import sys
import types
from pathlib import Path

from e2e_support import DATAKIT, check, first_frame, fresh_kit_run, main, modes, play_script, prepare_run_folder, press

import stingrax_hits_run as fight
import stingrax_run

sys.path.insert(0, str(DATAKIT.parent))
import gamefiles  # noqa: E402
import menus  # noqa: E402

TORVY, TORVY_BOSS_ROW = 2, 21
SKIP, TITLE, PICK_FILE, LOAD_FILE = 450, 650, 740, 820
TRIAL_ITEM, CHOOSE_TRIAL, SUB_GAMES_ITEM, CHOOSE_SUB_GAMES = 900, 920, 960, 980
TURN_RIGHT, CHOOSE_FACE, CHOOSE_ROW, YES = 1150, 1200, 1700, 1740
FIGHT_LEVEL, NEXT_LEVEL, RESULT_PACK = "20-0", "17-0 ", "SCORE_BOSS"
COUNTDOWN = 90  # the boss result's 180-pass wait before it leaves, at two passes a frame
OPENING_FRAMES = 2300
ANSWERS = Path(__file__).with_name("stingrax_trial_answers.txt")


def save_record():
    """The kit's progress save with Torvy's boss row won."""
    r = bytearray(menus.progress_record())
    r[menus.STAGE_CLEAR_COUNTS + 43 * TORVY + TORVY_BOSS_ROW] = 1
    r[0:4] = struct.pack("<I", gamefiles.crc16_x25(r[4:]))
    return bytes(r)


def opening_text():
    lines = []
    for frame, key in ((SKIP, "Return"), (TITLE, "Return"), (PICK_FILE, "X"), (LOAD_FILE, "X"), (TRIAL_ITEM, "Down"),
                       (CHOOSE_TRIAL, "X"), (SUB_GAMES_ITEM, "Down"), (CHOOSE_SUB_GAMES, "X"), (TURN_RIGHT, "Right"),
                       (CHOOSE_FACE, "X"), (CHOOSE_ROW, "X"), (YES, "X")):
        press(lines, frame, key)
    return "\n".join(lines) + "\n"


def with_save(folder, system):
    prepare_run_folder(folder, system)
    (folder / "SAVEDATA" / menus.PROGRESS_SAVE).write_bytes(save_record())


# The fight's search and lines, on this opening.
trial_opening = types.SimpleNamespace(
    script_text=opening_text, machine_lines=stingrax_run.machine_lines, FRAMES=OPENING_FRAMES,
    OPENING=stingrax_run.OPENING, FIGHT=stingrax_run.FIGHT,
    RUN_TIMEOUT=stingrax_run.RUN_TIMEOUT,
    play=lambda program, run, frames: play_script(program, run, opening_text(), frames, (), stingrax_run.RUN_TIMEOUT))
fight.opening = trial_opening
fight.prepare_run_folder = with_save


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    (run / "SAVEDATA" / menus.PROGRESS_SAVE).write_bytes(save_record())
    searching, _, rows = fight.recorded_or_found(program, run, ANSWERS, "ZX_STINGRAX_SEARCH")
    trial = [frame for frame, name in modes(rows) if name == "Trial"]
    check(trial, "the trial never started: %s" % modes(rows))
    stage = first_frame(rows, "stage", FIGHT_LEVEL, trial[0])
    check(stage is not None, "the trial did not start the Stingrax fight")
    struck = fight.hits(rows, stage)
    check([p for _, p in struck] == [2.0, 1.0, 0.0], "three hits did not take the machine to 0 (answers%s): %s" % (
        "" if searching else " of %s; ZX_STINGRAX_SEARCH=1 finds new ones" % ANSWERS.name, struck))
    clear = first_frame(rows, "boss", "Stingrax state %d " % fight.CLEARED, struck[-1][0])
    check(clear is not None, "the machine was not cleared after its last hit")
    result = first_frame(rows, "load", RESULT_PACK, clear)
    check(result is not None, "no %s after the clear at frame %d" % (RESULT_PACK, clear))
    later = [(frame, text) for frame, topic, text in rows if topic == "stage" and frame > result]
    check(later and all(text.startswith(NEXT_LEVEL) and frame >= result + COUNTDOWN for frame, text in later),
          "the row did not go on to %s alone, after the boss result's countdown from %d: %s"
          % (NEXT_LEVEL.strip(), result, later))
    print("PASS: the trial's boss row of Torvy started the Stingrax fight at frame %d; Torvy strikes it at %s; it "
          "clears at %d and %s loads at %d; the row goes on to %s at %d"
          % (stage, [f for f, _ in struck], clear, RESULT_PACK, result, NEXT_LEVEL.strip(), later[0][0]))


if __name__ == "__main__":
    main(test)
