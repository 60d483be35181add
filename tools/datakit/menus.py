"""The menus' full-size pictures and the save files the file select lists.

The title screen's band, frame, character art and logo (ava_title_cmn_small,
ava_gtitle0_e, ava_gtitle0), the main menu's backdrop (ava_title_back_e) and
the menu background (ava_back) are 256 x 256 tiles, each in a colour of its
own and showing its picture number, so a picture drawn in the wrong place
shows on a saved frame. The file select's pack (ava_filesel, ava_filesel_e)
holds the 24 pictures its story icons number. Written over the packs of the
same names after the texture step.

Beside the kit's fresh save (gamefiles.SAVE_NAME) go a save with progress,
one whose check sum is wrong and one whose name has no number: the file
select lists the first two and leaves the others alone. A save of one of
these names that is already there is never replaced. The records a run
writes into its own save folder are here too: every story open, and all
emblems won with the robot double open on the trial ring.
"""
import struct

import front_end
import gamefiles
import textures

MENU_INDEX_BASE = 0x00190000
TILE_PACKS = {"ava_title_cmn_small": 21, "ava_gtitle0_e": 10, "ava_gtitle0": 11, "ava_title_back_e": 8,
              "ava_back": 4}
FILE_SELECT_PACKS = {"ava_filesel": 24, "ava_filesel_e": 24}

PROGRESS_SAVE = "ZibexDX02.zbx"
DAMAGED_SAVE = "ZibexDX03.zbx"
UNNUMBERED_SAVE = "ZibexDXab.zbx"
# The progress save: 7 hours 5 minutes played, Torvy played last, Zibex's
# and Torvy's stories open, Zibex's finished, his first two stages open (so
# trial play and mission mode are offered), his last boss cleared (so the
# trial's boss row offers his series of fights, from the first water fight)
# and 21 emblems (so the console).
PROGRESS_FRAMES = (7 * 60 + 5) * 3600
PROGRESS_LAST_CHARACTER = 2
PROGRESS_FLAGS = [65, 66, 72]
ZIBEX_BOSS_ROW = 22  # the level of Zibex's boss row in the trial's list
PROGRESS_OPEN_LEVELS = [(0, 1), (0, 2), (0, ZIBEX_BOSS_ROW)]  # (character, level)
PROGRESS_EMBLEMS = 21
EMBLEM_FIELD = 576
STAGE_CLEAR_COUNTS = 840
EVENT_FLAGS = 608


def progress_record(open_levels=PROGRESS_OPEN_LEVELS):
    r = bytearray(gamefiles.save_record())
    r[4:8] = struct.pack("<I", PROGRESS_FRAMES)
    r[601] = PROGRESS_LAST_CHARACTER
    for flag in PROGRESS_FLAGS:
        r[EVENT_FLAGS + flag // 8] |= 1 << (flag % 8)
    for character, level in open_levels:
        r[STAGE_CLEAR_COUNTS + 43 * character + level] = 1
    for bit in range(PROGRESS_EMBLEMS):
        r[EMBLEM_FIELD + bit // 8] |= 1 << (bit % 8)
    r[0:4] = struct.pack("<I", gamefiles.crc16_x25(r[4:]))
    return bytes(r)


# The progress save with Zibex's ice stage open as well: his sub-game list
# then offers the board run down its slope (the ice stage's act 2) first,
# before his boss row.
ICE_STAGE = 8


def board_run_open_record():
    return progress_record(PROGRESS_OPEN_LEVELS + [(0, ICE_STAGE)])


# Every character's story open (their flags 65-70), none of them begun or
# finished, Zibex played last: the character select offers all six faces and
# each one's "start" begins his story at its first scene.
STORY_OPEN_FLAGS = range(65, 71)


def stories_open_record():
    r = bytearray(gamefiles.save_record())
    r[601] = 0
    for flag in STORY_OPEN_FLAGS:
        r[EVENT_FLAGS + flag // 8] |= 1 << (flag % 8)
    r[0:4] = struct.pack("<I", gamefiles.crc16_x25(r[4:]))
    return bytes(r)


# All 130 emblems won, which opens the robot double on the trial ring, and
# Zibex's first three stages in story order open (the beach, the wind valley
# and the level after it), so the trial's stage list offers the beach and the
# wind valley to Zibex and to his robot double. Zibex's own records of the
# wind valley (his second stage record) are ones a clear would beat: a score
# of 1, the slowest time and no rings, so a clear that wrongly counted as his
# would show in them.
ALL_EMBLEMS = 130
ROBOT_DOUBLE_OPEN_LEVELS = (1, 2, 9)
BEST_SCORES, BEST_TIMES, MOST_RINGS = 8, 136, 260
ZIBEX_WIND_VALLEY_RECORD = 1
ZIBEX_WIND_VALLEY_SCORE = 1


def robot_double_record():
    r = bytearray(gamefiles.save_record())
    r[601] = 0
    for bit in range(ALL_EMBLEMS):
        r[EMBLEM_FIELD + bit // 8] |= 1 << (bit % 8)
    for level in ROBOT_DOUBLE_OPEN_LEVELS:
        r[STAGE_CLEAR_COUNTS + level] = 1
    at = ZIBEX_WIND_VALLEY_RECORD
    r[BEST_SCORES + 4 * at:BEST_SCORES + 4 * at + 4] = struct.pack("<i", ZIBEX_WIND_VALLEY_SCORE)
    r[BEST_TIMES + 3 * at:BEST_TIMES + 3 * at + 3] = bytes((99, 59, 59))
    r[MOST_RINGS + 2 * at:MOST_RINGS + 2 * at + 2] = struct.pack("<h", 0)
    r[0:4] = struct.pack("<I", gamefiles.crc16_x25(r[4:]))
    return bytes(r)


def damaged_record():
    r = bytearray(progress_record())
    r[900] ^= 0x10
    return bytes(r)


def write_saves(save_folder):
    save_folder.mkdir(parents=True, exist_ok=True)
    for name, data in ((PROGRESS_SAVE, progress_record()), (DAMAGED_SAVE, damaged_record()),
                       (UNNUMBERED_SAVE, gamefiles.save_record())):
        path = save_folder / name
        if not path.exists():
            path.write_bytes(data)


def write(system):
    index = MENU_INDEX_BASE
    for name, count in TILE_PACKS.items():
        (system / textures.pack_file_name(name)).write_bytes(front_end.tile_pack(name, index, count))
        index += count
    for name, count in FILE_SELECT_PACKS.items():
        (system / textures.pack_file_name(name)).write_bytes(textures.pvm_file(name, index, count, labelled=True))
        index += count
    write_saves(system.resolve().parent / "SAVEDATA")
