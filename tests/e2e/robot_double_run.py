#!/usr/bin/env python3
"""Boots the program on the data kit with one save that has won all 130
emblems (which opens the robot double on the trial ring) and Zibex's first
stages open, and plays a trial as the robot double: the menus' title, the
file select (the file is loaded), the main menu's trial item, the trial
menu's stages, the character select turned left from the first face to the
seventh (the robot double), the trial's stage list one down to the wind
valley and its "yes"; the valley is played through as in its own run
(forward into the whirlwind, its ride into act 1, whose wind boxes lift the
player into act 2, forward into the goal gem), the result screen counts, the
stage's clear writes the save and the game returns to the menus.

Passes when the trace shows the trial starting the valley with the robot
double's model pack, the three acts' land packs in order, the result screen
and the return to the menus; and the save file, read field by field, holds
a check sum that matches, the robot double's emblem word with exactly the
valley's clear emblem (the emblem the result screen evaluates first, whose
mission every clear passes), the emblem field still with its 130 emblems and
byte for byte as before, and every record table of Zibex's (best scores,
times and ring counts of his stages, the best-value tables, the race and
boss records) byte for byte as the kit wrote them: the kit's record of
Zibex's valley is one any clear beats, so a clear counted as his shows.

The run reads no pictures: it draws into the recording device.

Usage: robot_double_run.py PROGRAM WORK_FOLDER
"""
import struct
import sys
from pathlib import Path

from e2e_support import DATAKIT, check, fresh_kit_run, main, modes, press, read_trace, run_program

sys.path.insert(0, str(DATAKIT.parent))
import menus  # noqa: E402
from gamefiles import crc16_x25  # noqa: E402  (the save record's CRC, as the kit writes it)

SAVE_NAME = "ZibexDX01.zbx"

# The menus: the movie is skipped; the menus open on frame 453 and their
# title takes Return after its fade-in; the file select's first X picks the
# cursor's file, the second loads it; the main menu's second item (Down,
# X) opens the trial menu, whose first item is the stages.
SKIP, TITLE, PICK_FILE, LOAD_FILE = 450, 650, 740, 820
TRIAL_ITEM, CHOOSE_TRIAL, CHOOSE_STAGES = 900, 920, 980
# The character select (open from frame 1011) takes input once its ring has
# come in: Left turns from the first face to the seventh, X chooses it.
TURN_LEFT, CHOOSE_FACE = 1150, 1200
# The trial's stage list (open from frame 1508): Down to its second entry,
# the wind valley, X, and X again for the question's "yes".
STAGE_DOWN, CHOOSE_STAGE, YES = 1680, 1700, 1740
# The stage starts some 45 frames after the "yes". Forward from act 0's start
# into the whirlwind, let go during the ride (act 1's wind boxes lift him with
# nothing held), then forward in act 2 into the goal gem.
STAGE_START = 1785
ACT0_RUN = (STAGE_START + 30, STAGE_START + 380)
ACT2_RUN = (STAGE_START + 730, STAGE_START + 830)
# The result screen counts, evaluates and leaves some 420 frames after the
# gem; the menus come back before this.
FRAMES = 3100

ROBOT_PACK = "METALZIBEX"
LAND_PACKS = ["GUSTERYN01", "GUSTERYN02", "GUSTERYN03"]
RESULT_PACK = "SCORE_ACT"
WIND_VALLEY = 2

# Emblems of the robot double's trial: bit (level - 1) x 3 + m of its word,
# m 0-2 the stage's three missions; the result screen evaluates the highest
# mission not yet won, and mission 2 is passed by every clear.
CLEAR_MISSION = 2
EMBLEM_COUNT = 130


def robot_double_bit(level, mission):
    return (level - 1) * 3 + mission


# ---- the save record, as the game's files hold it ----

RECORD_SIZE = 1392
# (name, offset, size) of the fields this run reads; all little-endian.
ZIBEX_RECORD_FIELDS = [
    ("best scores", 8, 4 * 32),            # i32 per stage record
    ("best times", 136, 3 * 23),           # {minutes, seconds, frames}
    ("most rings", 260, 2 * 32),           # i16 per stage record
    ("best-value tables", 324, 4 * 12),    # four tables of three u32
    ("snowboard tables", 372, 2 * 12),
    ("sandboard tables", 396, 2 * 12),
    ("hammer-game scores", 420, 12),
    ("race records", 432, 6 * 15),
    ("boss times", 522, 6 * 9),
]
EMBLEM_FIELD = ("emblem field", 576, 17)  # bit i in byte i / 8, lowest bit first
ROBOT_DOUBLE_WORD = 1388                  # u32


class SaveRecord:
    def __init__(self, data):
        check(len(data) == RECORD_SIZE, "the save holds %d bytes, not %d" % (len(data), RECORD_SIZE))
        self.data = data
        self.stored_crc = struct.unpack_from("<I", data, 0)[0]
        self.robot_double_emblems = struct.unpack_from("<I", data, ROBOT_DOUBLE_WORD)[0]

    def field(self, field):
        _, offset, size = field
        return self.data[offset:offset + size]

    def crc_holds(self):
        return self.stored_crc == crc16_x25(self.data[4:])

    def emblem_count(self):
        return sum(bin(b).count("1") for b in self.field(EMBLEM_FIELD))


def script_text():
    lines = ["# to the main menu, the file loaded"]
    for frame, key in ((SKIP, "Return"), (TITLE, "Return"), (PICK_FILE, "X"), (LOAD_FILE, "X")):
        press(lines, frame, key)
    lines.append("# trial, stages; the seventh face; the wind valley, yes")
    for frame, key in ((TRIAL_ITEM, "Down"), (CHOOSE_TRIAL, "X"), (CHOOSE_STAGES, "X"), (TURN_LEFT, "Left"),
                       (CHOOSE_FACE, "X"), (STAGE_DOWN, "Down"), (CHOOSE_STAGE, "X"), (YES, "X")):
        press(lines, frame, key)
    lines.append("# the valley: into the whirlwind, and in act 2 into the gem")
    for start, end in (ACT0_RUN, ACT2_RUN):
        lines += ["%d key Up down" % start, "%d key Up up" % end]
    return "\n".join(lines) + "\n"


def test(args):
    program, work = Path(args[0]), Path(args[1])
    _, run = fresh_kit_run(work)
    before = SaveRecord(menus.robot_double_record())
    check(before.crc_holds() and before.emblem_count() == EMBLEM_COUNT and before.robot_double_emblems == 0,
          "the kit's save does not hold %d emblems and an empty robot-double word" % EMBLEM_COUNT)
    save = run / "SAVEDATA" / SAVE_NAME
    save.write_bytes(before.data)
    script = work / "input.txt"
    script.write_text(script_text())
    run_program(program, run, FRAMES, [], script, timeout=480, graphics="recording")
    rows = read_trace(run)
    sequence = modes(rows)

    trial = [frame for frame, name in sequence if name == "Trial" and frame > YES]
    check(trial, "no trial started after the stage's yes: %s" % sequence)
    loads = [(frame, text) for frame, topic, text in rows if topic == "load" and frame >= trial[0]]
    lands = [(frame, text) for frame, text in loads if text in LAND_PACKS]
    check([text for _, text in lands] == LAND_PACKS, "the valley's acts loaded %s" % lands)
    result = [frame for frame, text in loads if text == RESULT_PACK and frame > lands[-1][0]]
    check(result, "no result screen after act 2 began")
    # The menus' ring loads the robot double's pack too: the stage's own load counts.
    check(any(text == ROBOT_PACK for frame, text in loads if frame <= lands[0][0]),
          "the valley started without the %s pack" % ROBOT_PACK)
    back = [frame for frame, name in sequence if name == "Menus" and frame > result[0]]
    check(back, "the game did not return to the menus after the result: %s" % sequence)

    after = SaveRecord(save.read_bytes())
    check(after.crc_holds(), "the saved record's check sum does not match")
    expected = 1 << robot_double_bit(WIND_VALLEY, CLEAR_MISSION)
    check(after.robot_double_emblems == expected, "the robot double's emblem word is %#x, not %#x"
          % (after.robot_double_emblems, expected))
    check(after.emblem_count() == EMBLEM_COUNT, "the emblem field holds %d emblems" % after.emblem_count())
    for field in [EMBLEM_FIELD] + ZIBEX_RECORD_FIELDS:
        changed = [field[1] + i for i, (a, b) in enumerate(zip(before.field(field), after.field(field))) if a != b]
        check(not changed, "the trial changed Zibex's %s (bytes %s)" % (field[0], changed))
    print("PASS: the robot double cleared the wind valley in a trial; its emblem word is %#x and Zibex's "
          "emblems and records are as they were" % after.robot_double_emblems)


if __name__ == "__main__":
    main(test)
