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
import struct

import front_end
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
