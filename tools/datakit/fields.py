"""The hub fields' own files: the pedestrians' message files of Orlumbra,
Vellgrove and the past, and the nine packs of field-map pictures.

A message file is laid out as the field tools build it: a count of the
placed people's entries, the address of the entry table, then the table
(count + the field's walker entries, 8 bytes each), the code strings, the
texts and the page lists, every address absolute from the field's build
base. Each text names its file and its entry ("vg z e 3"), and every
third entry has two alternatives, so a file read at the wrong base, or an
entry taken from the wrong place, shows in the text a pedestrian says.

A map pack holds twelve numbered 256 x 256 tiles: 0-5 the Japanese
picture, 6-11 the others', so a picture of the wrong language reads wrong
on a saved frame.
"""
import math
import struct

import front_end
import gamefiles
import object_lists
import textures

INDEX_BASE = 0x00340000

# (prefix, build base, walker entries, placed people, slot letters)
FIELDS = [
    ("ol", 0x0CB4A000, 5, 4, "zlfdrqg"),
    ("vg", 0x0CB46000, 36, 6, "zlfdrqg"),
    ("past", 0x0CB4A000, 20, 3, "zfdrqg"),
]
LANGUAGES = "jefsg"
MESSAGE_BUFFER = 49152

END_SCRIPT = 0xFFFF
NEXT_ALTERNATIVE = 0xFFFE

# Where the game puts a player who enters a field, by the land-table suffix
# of the field's library (all acts of a field share one course): each gets a
# pad of floor (shapes.field_pads), so a player started there stands on land.
ENTRANCE_POINTS = {
    "VG": [(270, 4, 277), (510, 0, 880), (475, 0, 636),
           (15, 66, 1365), (-610, 0, 914), (-444, 0, 1510), (-109, 140, 1196),
           (397, -55, 994),
           (62.7, 0, 1454.3), (451, 0, 1016), (400, 45, 1459), (-152, 0, 1685), (587, 50, 1772), (451, 12, 1370),
           (156, 10, 1862),
           (-380, 0, 1856), (-280, 0, 1681), (-474, 0, 2052), (-370, 0, 1635), (-380, 0, 1700), (-380, 0, 1665),
           (668.6, 50, 1772), (794, 50, 1772), (757, 50, 1726)],
    # Skarnhold outside act 0's pier; the field's other entrances stand on the course.
    "SK": [(0, 700, -1000)],
    "OL": [(-9, 213, 1200), (-630, 220, 780), (-144, 66, 22), (645, 250, -155), (1614, 0, -57), (28, 80, 220),
           (-108, 65, 1143), (-64, -400, 1256),
           (-15, 7, -11), (-1900, -354, 1628), (-1297, 27, 312),
           (-1094, 353, 369), (-517, 0, -909), (-508, 15, -1450), (-1514, 40, -70), (70, 0, -1642),
           (0, 108, 143), (0, 108, -146), (142, 108, -15), (0, 0, -146)],
    "PAST": [(0, 10, 1400), (0, 100, -800), (219, -30, 1777), (0, -71, 820)],
}

# The road a held stick takes through Vellgrove: each leg starts at an
# entrance (by act and entrance, the game's own table read from its rows) and
# runs straight along the heading (x, z) a held "up" takes the player there,
# away from where the field's camera starts (in act 3 behind him toward +x
# and +z whatever way he faces; in act 4, come from act 3, toward +x and -z).
# A "SCENE CHANGE" box stands across each leg EXIT_AHEAD along, sending the
# player on to (level, entrance, act); the land lays a walk floor under
# every leg (shapes.field_pads), from the start to WALK_LENGTH along, well
# past the box. Act 3's exit leads to act 4's entrance 1, act 4's from there
# to the beach (level 1), whose act the game picks by the character.
VELLGROVE = 26
BEACH = 1
JOURNEY = [
    # (set-file stem, act, entrance, heading, destination level, entrance, act)
    ("VG03", 3, 0, (-0.7071, -0.7071), VELLGROVE, 1, 4),
    ("VG04", 4, 1, (-0.828, 0.561), BEACH, 0, 0),
    # Act 4 entered at entrance 1 from a save (Zibex's second scene): the
    # camera starts as in act 3, behind him toward +x and +z.
    ("VG04", 4, 1, (-0.7071, -0.7071), BEACH, 0, 0),
]
# Legs on the field's own ground, which lay no walk floor: after the garden
# the hotel cabin lets him out at act 4's entrance 4, where up held walks him
# along (-0.7071, -0.7071) into a box that takes him to act 1's entrance 3,
# the station, where the city's train stands.
STATION = 3
GROUND_LEGS = [("VG04", 4, 4, (-0.7071, -0.7071), VELLGROVE, STATION, 1)]
EXIT_AHEAD = 80.0
# The box's three parameters: its half sizes are (parameter + 2) x 5, so 25
# each way, from 10 below its base to 40 above.
EXIT_SIZE = 3.0
WALK_LENGTH, WALK_HALF_WIDTH = 200.0, 50.0


def ahead(point, heading, distance):
    """The point `distance` from `point` along a heading (x, z)."""
    return (point[0] + distance * heading[0], point[1], point[2] + distance * heading[1])


def entrance(act, number):
    """(x, y, z) of a Vellgrove entrance, from the game's table."""
    import cpp_tables
    source = cpp_tables.strip_comments((object_lists.ROOT / "fields" / "field_environment.cpp").read_text())
    x, y, z, _ = cpp_tables.table(source, "kVellgrove%d" % act, names={})[number]
    return (float(x), float(y), float(z))


def destination_code(level, number, act):
    """A scene change's rotation z: level in bits 8-15, entrance 4-7, act 0-3."""
    return level << 8 | number << 4 | act


def journey_records(stem):
    """The set records of a stem's legs: the exit box across each."""
    scene_change = object_lists.kinds("vellgrove", "kVellgroveKinds", folder="fields").index("SCENE CHANGE")
    records = []
    for leg_stem, act, number, heading, level, to_number, to_act in JOURNEY + GROUND_LEGS:
        if leg_stem != stem:
            continue
        x, y, z = ahead(entrance(act, number), heading, EXIT_AHEAD)
        records.append((scene_change, x, y, z, 0, 0, destination_code(level, to_number, to_act),
                        EXIT_SIZE, EXIT_SIZE, EXIT_SIZE))
    return records


def walks(suffix):
    """The walk floors of a field's land table, as (start, heading, length,
    half width): one along each leg of the journey."""
    import fields_people  # the pedestrians' walkways
    if suffix == "PAST":
        import fields_past
        return fields_past.walks() + fields_people.walks(suffix)
    if suffix == "OL":
        import fields_orlumbra
        return fields_orlumbra.walks() + fields_people.walks(suffix)
    if suffix != "VG":
        return fields_people.walks(suffix)
    return [(entrance(act, number), heading, WALK_LENGTH, WALK_HALF_WIDTH) for _, act, number, heading, _, _, _ in JOURNEY] \
        + fields_people.walks(suffix)


# A save that resumes Brakklod's story in the past: every story open, his at
# its third scene, which waits in the past (level 34) act 0 at entrance 1.
# It goes into a save folder of its own beside the kit's, so the file select
# of the other runs never lists it; a run that wants it copies it in.
PAST_SAVE_FOLDER = "SAVEDATA-past"
BRAKKLOD = 3
PAST, PAST_ACT, PAST_ENTRANCE, PAST_SCENE = 34, 0, 1, 2
STORY_STATES, STORY_STATE_SIZE = 744, 12
# The save's record of the scenes seen (one bit each, from the first byte's
# lowest): a resume point in the past is saved after Brakklod has come to
# there (event 0x084), so its step passes over that scene.
EVENT_SEEN_FLAGS, COMES_TO_IN_THE_PAST = 672, 0x084


def past_save_record():
    import menus  # the record with every story open
    r = bytearray(menus.stories_open_record())
    # time of day, unused, scene step, scene index, entrance, resume point, awaited level-act (none)
    struct.pack_into("<bBhhHHH", r, STORY_STATES + STORY_STATE_SIZE * BRAKKLOD, 0, 0, 0, PAST_SCENE, PAST_ENTRANCE,
                     PAST << 8 | PAST_ACT, 0xFFFF)
    r[EVENT_SEEN_FLAGS + COMES_TO_IN_THE_PAST // 8] |= 1 << (COMES_TO_IN_THE_PAST % 8)
    r[0:4] = struct.pack("<I", gamefiles.crc16_x25(r[4:]))
    return bytes(r)


MAP_PACKS = ["map_vg", "map_sk_a", "map_sk_b", "map_sk_h", "map_ol_s", "map_ol_a", "map_ol_j", "map_past_s",
             "map_past_e"]
MAP_PICTURES = 12


def message_file(prefix, base, walkers, placed, slot, language):
    """The bytes of one message file."""
    count = placed + walkers
    table = 8
    body = bytearray(table + 8 * count)
    struct.pack_into("<II", body, 0, placed, base + table)
    for entry in range(count):
        alternatives = 2 if entry % 3 == 2 else 1
        script_at = len(body)
        codes = [NEXT_ALTERNATIVE] * (alternatives - 1) + [END_SCRIPT]
        body += struct.pack("<%dH" % len(codes), *codes)
        texts = []
        for alt in range(alternatives):
            label = "%s %s %s %d" % (prefix, slot, language, entry)
            if alternatives > 1:
                label += " %s" % "ab"[alt]
            texts.append(len(body))
            body += label.encode() + b"\0"
        while len(body) % 4:
            body += b"\0"
        pages_at = len(body)
        for text_at in texts:
            body += struct.pack("<II", base + text_at, 0)
        struct.pack_into("<II", body, table + 8 * entry, base + script_at, base + pages_at)
    assert len(body) <= MESSAGE_BUFFER
    return bytes(body)


def message_files():
    """(name, bytes) of every message file."""
    for prefix, base, walkers, placed, letters in FIELDS:
        for slot in letters:
            for language in LANGUAGES:
                name = "%s_mes_%s_%s.bin" % (prefix, slot, language)
                yield name, message_file(prefix, base, walkers, placed, slot, language)


def write(system):
    saves = system.resolve().parent / PAST_SAVE_FOLDER
    saves.mkdir(parents=True, exist_ok=True)
    (saves / gamefiles.SAVE_NAME).write_bytes(past_save_record())
    for stem in sorted({leg[0] for leg in JOURNEY}):
        (system / ("set%sZ.bin" % stem)).write_bytes(gamefiles.set_file(journey_records(stem)))
    for name, data in message_files():
        (system / name).write_bytes(data)
    index = INDEX_BASE
    for pack in MAP_PACKS:
        (system / textures.pack_file_name(pack)).write_bytes(front_end.tile_pack(pack, index, MAP_PICTURES))
        index += MAP_PICTURES


def read_message_file(data, base, walkers):
    """The texts of a message file by entry, read the way the game reads it;
    raises ValueError on an address outside the file."""
    def at(address, need):
        offset = (address - base) & 0xFFFFFFFF
        if offset + need > len(data):
            raise ValueError("address %#x outside the file" % address)
        return offset

    placed, table = struct.unpack_from("<II", data, 0)
    table = at(table, 8 * (placed + walkers))
    entries = []
    for entry in range(placed + walkers):
        script, pages = struct.unpack_from("<II", data, table + 8 * entry)
        p = at(script, 2)
        groups = 1
        while True:
            if p + 2 > len(data):
                raise ValueError("entry %d: its script runs off the file" % entry)
            code, = struct.unpack_from("<H", data, p)
            if code == END_SCRIPT:
                break
            if code == NEXT_ALTERNATIVE:
                groups += 1
            p += 2
        texts = []
        w = at(pages, 4)
        while groups:
            if w + 4 > len(data):
                raise ValueError("entry %d: its page list runs off the file" % entry)
            word, = struct.unpack_from("<I", data, w)
            w += 4
            if word == 0:
                groups -= 1
                continue
            t = at(word, 1)
            texts.append(data[t:data.index(b"\0", t)].decode())
        entries.append(texts)
    return entries


def check(system, problems):
    for prefix, base, walkers, placed, letters in FIELDS:
        for slot in letters:
            for language in LANGUAGES:
                name = "%s_mes_%s_%s.bin" % (prefix, slot, language)
                path = system / name
                if not path.is_file():
                    problems.append("%s: missing" % name)
                    continue
                data = path.read_bytes()
                if len(data) > MESSAGE_BUFFER:
                    problems.append("%s: %d bytes, larger than the field's buffer" % (name, len(data)))
                    continue
                try:
                    entries = read_message_file(data, base, walkers)
                except (ValueError, struct.error) as error:
                    problems.append("%s: %s" % (name, error))
                    continue
                if entries[0] != ["%s %s %s 0" % (prefix, slot, language)]:
                    problems.append("%s: entry 0 reads %r" % (name, entries[0]))
    for pack in MAP_PACKS:
        if not (system / textures.pack_file_name(pack)).is_file():
            problems.append("%s: missing" % textures.pack_file_name(pack))
    save = system.resolve().parent / PAST_SAVE_FOLDER / gamefiles.SAVE_NAME
    if not save.is_file():
        problems.append("%s: missing" % save.name)
    else:
        data = save.read_bytes()
        story = struct.unpack_from("<bBhhHHH", data, STORY_STATES + STORY_STATE_SIZE * BRAKKLOD)
        if len(data) != gamefiles.SAVE_SIZE or struct.unpack_from("<I", data)[0] != gamefiles.crc16_x25(data[4:]):
            problems.append("%s: not a whole save record" % save)
        elif story[3:6] != (PAST_SCENE, PAST_ENTRANCE, PAST << 8 | PAST_ACT):
            problems.append("%s: Brakklod's story resumes at %r" % (save, story))
        elif not data[EVENT_SEEN_FLAGS + COMES_TO_IN_THE_PAST // 8] >> (COMES_TO_IN_THE_PAST % 8) & 1:
            problems.append("%s: Brakklod has not yet come to in the past" % save)
    for stem in sorted({leg[0] for leg in JOURNEY}):
        data = (system / ("set%sZ.bin" % stem)).read_bytes()
        if struct.unpack_from("<I", data)[0] < len(journey_records(stem)):
            problems.append("set%sZ.bin: its exits are missing" % stem)
