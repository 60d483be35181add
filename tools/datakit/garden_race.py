"""The garden's entrance hall and race entry: the entrance's picture packs,
the race message set, and the kit child's race skills.

- The entrance packs ("AL_TEX_ENT_COMMON_EN", "_FR", "_JP" and the
  character and title packs of both text families) are labelled pictures,
  each showing its number, so a frame tells which of the entrance's
  pictures a plate drew (the entrance sprite set draws from the first).
- "MopiDX_Message_Race" holds 20 messages in each language ("<set>
  <language letter> <n>", as the garden's other sets read), enough for
  every help text and ticker line the entrance shows (0-16).
- "OBJ_AL_RACE" with 34 numbered pictures (the race's digits, labels,
  pointer and signs, then the eight of a lane's splash, 26-33), the race
  stage's music, track 19, and the results', track 17.
- The garden's bank of slot 1 ("GARDEN_BANK01", which the race stage
  plays from) runs to member 98, its first 48 members as before, so the
  race's sounds 690 (the start) and 605 and 691-698 (the director's calls),
  members 5 and 90-98 of slot 1, play and show in the trace.
- The garden's bank of slot 7 ("GARDEN_BANK07"), the race's calls 1374-1382
  as its members 0-8: the start's 1378 and the goal's 1379 show in the trace.
- "AL_RACE_COURSE", the race course land's own pack: one white picture, the
  water's, which the water's translucent blue colours; read as another
  pack's numbered picture the water shows digits.
- The kit child ("KITCHLD" in the first garden) gets 2000 run points, so it
  enters the race stronger than mode 0's copies of it.
- The race stage's set file ("set4200Z.bin", every character's) places each
  of the 19 kinds of its object list beside the first stretch of course 0,
  from start line A westwards, where the race camera looks first; the kinds
  are found by name in the game's own list rows. Read at a wrong offset, the
  kinds or their places change and the run's spawn lines show it.
"""
import struct
import zlib

import gamefiles
import garden
import object_lists
import textures

INDEX_BASE = 0x00690000

# The race's pictures: 0-9 digits (and lane icons), 10 the clock's
# separator, 7 and 8 the clock's labels, 11-12 the pointer, 20-23 the
# start, goal, result and level-up signs, 26-33 the splash's animation;
# each labelled with its number.
RACE_PACK = "OBJ_AL_RACE"
RACE_PICTURES = 34
RACE_MUSIC = 17
# The race stage's own music, started as the stage is built.
RUNNING_MUSIC = 19

ENTRANCE_PACKS = {
    "AL_TEX_ENT_COMMON_EN": 18, "AL_TEX_ENT_COMMON_FR": 18, "AL_TEX_ENT_COMMON_JP": 18,
    "AL_ENT_CHAR_E_TEX": 8, "AL_ENT_TITLE_E_TEX": 8, "AL_ENT_CHAR_J_TEX": 8, "AL_ENT_TITLE_J_TEX": 8,
}

# The course land's pack: its picture 0 is the water's, plain white.
COURSE_PACK = "AL_RACE_COURSE"
COURSE_PICTURES = 1


def course_picture(k, side):
    return textures.PIXEL_RGB565, struct.pack("<H", 0xFFFF) * (side * side)


textures.PAINTED_PACKS.setdefault(COURSE_PACK, (COURSE_PICTURES, course_picture))


RACE_MESSAGES = "MopiDX_Message_Race"
RACE_MESSAGE_COUNT = 20

STAT_POINTS_AT = 56
STAT_RUN = 2
CHILD_RUN_POINTS = 2000

RACE_BANK = "GARDEN_BANK01"
RACE_BANK_MEMBERS = 99
# The garden's slot 7: the race's calls, sounds 1374-1382 (1378 the start,
# 1379 the goal, 1380 the win, 1381 the ranked loss) as its members 0-8.
CALLS_BANK = "GARDEN_BANK07"
CALLS_BANK_MEMBERS = 9


SET_FILE = "set4200Z.bin"
KINDS = object_lists.kinds("race", folder="garden")

# (name, position, Y turn, parameters): beside course 0's start line A (x
# 160, y 60.5), on its floor behind the line and along the road west of it
# (y rising to 63 at x -131.5), where the race camera looks back at the
# racers coming.
COURSE_PLACEMENTS = [
    ("RING   ", (100.0, 66.0, -39.0), 0, (0.0, 0.0, 0.0)),
    ("ENTRY BUTTON", (185.0, 60.5, 0.0), 0, (0.0, 0.0, 0.0)),
    # Across the road past course 0's goal, where only the longer courses
    # run (a racer busy carrying on course 0 is never sent off): racers that
    # like objects go from there for their lane's toy, a little further on.
    ("ZONE", (-215.0, 51.0, -19.0), 0, (30.0, 0.0, 0.0)),
    ("PALM", (196.0, 60.5, -75.0), 0, (0.0, 0.0, 0.0)),
    ("COCONUT", (188.0, 75.0, -50.0), 0, (0.0, 0.0, 0.0)),
    ("FLAG", (175.0, 60.5, -85.0), 0, (0.0, 0.0, 0.0)),
    ("WHITE FLOWER", (172.0, 60.5, -70.0), 0, (0.0, 0.0, 0.0)),
    ("PURPLE FLOWER", (178.0, 60.5, -72.0), 0, (0.0, 0.0, 0.0)),
    ("START MARK", (158.0, 60.5, -39.0), 0, (0.0, 0.0, 0.0)),
    ("WATERING CAN", (-240.0, 55.0, -9.0), 0, (0.0, 0.0, 0.0)),
    ("BUGLE", (-250.0, 56.0, -5.0), 0, (0.0, 0.0, 0.0)),
    ("SCOOP", (-260.0, 57.0, -1.0), 0, (0.0, 0.0, 0.0)),
    ("SMALL SCREEN", (150.0, 60.5, 15.0), -0x8000, (0.0, 0.0, 0.0)),
    ("ISLET", (235.0, 52.0, -39.0), 0, (0.0, 0.0, 0.0)),
    ("HINT BOX", (195.0, 60.5, -60.0), -0x4000, (0.0, 0.0, 0.0)),
    ("CHEER MOPI", (120.0, 61.0, 12.0), -0x8000, (0.0, 0.0, 0.0)),
    ("BOW MOPI", (192.0, 60.5, -22.0), -0x4000, (0.0, 0.0, 0.0)),
    ("CRACKER", (165.0, 60.5, 12.0), 0, (1.5, 15.0, 0.0)),
    ("BUTTERFLY", (130.0, 68.0, -20.0), 0, (6.0, 10.0, 0.0)),
]


COURSE_LEVELS_AT = 8  # the race block's five course levels


def course_records():
    return [(KINDS.index(name),) + point + (0, ry, 0) + params for name, point, ry, params in COURSE_PLACEMENTS]


def race_message_file(language):
    texts = [("%s %s %d" % (RACE_MESSAGES, language, n)).encode() + b"\0" for n in range(RACE_MESSAGE_COUNT)]
    out, body, at = b"", b"", 4 * (RACE_MESSAGE_COUNT + 1)
    for text in texts:
        out += struct.pack(">I", at)
        body += text
        at += len(text)
    return out + struct.pack(">I", 0xFFFFFFFF) + body


def _child_index(image):
    name = garden.name_bytes(garden.CHILD_NAME)
    for i in range(24):
        at = garden.RECORDS_AT + garden.RECORD_SIZE * i
        if image[at + 18:at + 26] == name:
            return i
    return None


def race_save_image(image):
    """The kit's garden file with the child's run points raised, its check
    stored anew as the garden's kit stores it."""
    f = bytearray(image)
    i = _child_index(f)
    if i is None:
        return bytes(f)
    at = garden.RECORDS_AT + garden.RECORD_SIZE * i + STAT_POINTS_AT + 2 * STAT_RUN
    struct.pack_into("<H", f, at, CHILD_RUN_POINTS)
    # Courses 0-3 run once (level 0 rather than -1): the course list then
    # offers course 4 too.
    for course in range(4):
        f[garden.RACE_AT + COURSE_LEVELS_AT + course] = 0
    for at in garden.CHECK_VALUE_BYTES:
        f[garden.CHECK_AT + at] = 0
    f[garden.CHECK_AT + garden.CHECK_LATE_FILLER] = 0
    value = zlib.crc32(bytes(f)) & 0xFFFFFFFF
    for k, at in enumerate(garden.CHECK_VALUE_BYTES):
        f[garden.CHECK_AT + at] = (value >> (8 * k)) & 0xFF
    f[garden.CHECK_AT + garden.CHECK_LATE_FILLER] = 0xA5
    return bytes(f)


def write(system):
    index = INDEX_BASE
    for name, count in ENTRANCE_PACKS.items():
        (system / textures.pack_file_name(name)).write_bytes(textures.pvm_file(name, index, count, labelled=True))
        index += count
    (system / textures.pack_file_name(RACE_PACK)).write_bytes(
        textures.pvm_file(RACE_PACK, index, RACE_PICTURES, labelled=True))
    index += RACE_PICTURES
    (system / textures.pack_file_name(COURSE_PACK)).write_bytes(
        textures.pvm_file(COURSE_PACK, index, COURSE_PICTURES))
    index += COURSE_PICTURES
    for letter in garden.LANGUAGES:
        (system / ("%s_%s.bin" % (RACE_MESSAGES, letter))).write_bytes(race_message_file(letter))
    import media
    import music
    folder = system / "SoundData" / "BGM" / "WMA"
    folder.mkdir(parents=True, exist_ok=True)
    for number in (RACE_MUSIC, RUNNING_MUSIC):
        track = folder / (music.stem(number) + ".wma")
        if not track.exists() and not media.queued(track):
            media.tone(track, music.pitch(number), music.SECONDS)
    import sounds
    bank_folder = system / "SoundData" / "SE"
    bank_folder.mkdir(parents=True, exist_ok=True)
    (bank_folder / (RACE_BANK + ".dat")).write_bytes(sounds.bank(RACE_BANK, RACE_BANK_MEMBERS))
    (bank_folder / (CALLS_BANK + ".dat")).write_bytes(sounds.bank(CALLS_BANK, CALLS_BANK_MEMBERS))
    (system / SET_FILE).write_bytes(gamefiles.set_file(course_records()))
    kit_image = garden.save_image()
    for folder in ("SAVEDATA", garden.HOTEL_SAVE_FOLDER):
        path = system.resolve().parent / folder / garden.SAVE_NAME
        # Only the kit's own file: a player's is left as it stands.
        if path.is_file() and path.read_bytes() == kit_image:
            path.write_bytes(race_save_image(kit_image))


def check(system, problems):
    import check as kit_check
    kit_check.check_named_packs(system, dict(ENTRANCE_PACKS, **{RACE_PACK: RACE_PICTURES, COURSE_PACK: COURSE_PICTURES}),
                                problems)
    for letter in garden.LANGUAGES:
        path = system / ("%s_%s.bin" % (RACE_MESSAGES, letter))
        if not path.is_file() or path.read_bytes() != race_message_file(letter):
            problems.append("%s: not the race message set of %d" % (path.name, RACE_MESSAGE_COUNT))
    if {name for name, _, _, _ in COURSE_PLACEMENTS} != set(KINDS):
        problems.append("%s: does not place every kind of the race's list once" % SET_FILE)
    path = system / SET_FILE
    if not path.is_file() or path.read_bytes() != gamefiles.set_file(course_records()):
        problems.append("%s: not the race course's %d placements" % (SET_FILE, len(COURSE_PLACEMENTS)))
    import sounds
    bank = system / "SoundData" / "SE" / (RACE_BANK + ".dat")
    if not bank.is_file() or bank.read_bytes() != sounds.bank(RACE_BANK, RACE_BANK_MEMBERS):
        problems.append("%s: not %d members" % (bank.name, RACE_BANK_MEMBERS))
    calls = system / "SoundData" / "SE" / (CALLS_BANK + ".dat")
    if not calls.is_file() or calls.read_bytes() != sounds.bank(CALLS_BANK, CALLS_BANK_MEMBERS):
        problems.append("%s: not %d members" % (calls.name, CALLS_BANK_MEMBERS))
    save = system.resolve().parent / garden.HOTEL_SAVE_FOLDER / garden.SAVE_NAME
    image = save.read_bytes() if save.is_file() else b""
    i = _child_index(image) if image else None
    if i is None or not garden.check_holds(image):
        problems.append("%s: no whole garden file with the kit child" % save)
        return
    at = garden.RECORDS_AT + garden.RECORD_SIZE * i + STAT_POINTS_AT + 2 * STAT_RUN
    if struct.unpack_from("<H", image, at)[0] != CHILD_RUN_POINTS:
        problems.append("%s: the kit child's run points are not %d" % (save.name, CHILD_RUN_POINTS))
