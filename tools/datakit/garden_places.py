"""The garden's places: the message sets the sign, the going-out room and the
shop read, long enough for the numbers they ask for (the sign shows hints 90
and 91; the going-out room's texts run 0-36, the shop's 0-26, the item names
reach 105), each text naming its set, language letter and number so a frame
shows which was read; the garden menus' texture pack;
and the progress the road in brings to the garden: Zibex may use the gardens
(event flag 82) and has seen all three (183, 184, 185), so their pads open;
5000 rings banked for the market and 10 emblems, so it sells eggs.
"""
import struct

import garden

SETS = {"MopiDX_Message_Hint": 96, "MopiDX_Message_Odekake": 37, "MopiDX_Message_BlackMarket": 27,
        "MopiDX_Message_Item": 110}
# The shop's messages that carry the price and the item's name: each ends in
# both, so a frame shows which price and which name were given.
FORMATTED = {"MopiDX_Message_BlackMarket": (10, 17, 25)}
# The garden menus' pack: frames, panels and plates of the shop's menu.
MENU_PACK = "al_stg_kinder_ad_tex"
MENU_PACK_INDEX = 0x003CF000
MENU_PACK_TEXTURES = 4
GARDENS_OPEN = [82]
GARDENS_SEEN = [183, 184, 185]
EVENT_FLAGS = 608  # where the game's save record keeps its event flag bits
RING_BANK = 5000
RING_BANK_LOW, RING_BANK_HIGH = 606, 603  # u16 bits 0-15, u8 bits 16-23
EMBLEMS = 10
EMBLEM_FIELD = 576  # 136 bits, lowest first


def message_file(name, language, count):
    """Big-endian offsets ended by 0xFFFFFFFF, then each text."""
    formatted = FORMATTED.get(name, ())
    texts = [("%s %s %d%s" % (name, language, n, " %s %s" if n in formatted else "")).encode() + b"\0"
             for n in range(count)]
    at = 4 * (count + 1)
    table, body = b"", b""
    for text in texts:
        table += struct.pack(">I", at)
        body += text
        at += len(text)
    return table + struct.pack(">I", 0xFFFFFFFF) + body


def add_progress(record):
    """Sets the garden flags in a game save record (a bytearray); the caller
    stores its check afterwards."""
    for flag in GARDENS_OPEN + GARDENS_SEEN:
        record[EVENT_FLAGS + flag // 8] |= 1 << (flag % 8)
    struct.pack_into("<H", record, RING_BANK_LOW, RING_BANK & 0xFFFF)
    record[RING_BANK_HIGH] = RING_BANK >> 16
    for bit in range(EMBLEMS):
        record[EMBLEM_FIELD + bit // 8] |= 1 << (bit % 8)


def write(system):
    import textures
    (system / textures.pack_file_name(MENU_PACK)).write_bytes(
        textures.pvm_file(MENU_PACK, MENU_PACK_INDEX, MENU_PACK_TEXTURES))
    for name, count in SETS.items():
        for letter in garden.LANGUAGES:
            (system / ("%s_%s.bin" % (name, letter))).write_bytes(message_file(name, letter, count))


def check(system, problems):
    for name, count in SETS.items():
        path = system / ("%s_e.bin" % name)
        data = path.read_bytes() if path.is_file() else b""
        if len(data) < 4 * (count + 1):
            problems.append("%s: missing or short" % path.name)
            continue
        last = struct.unpack_from(">I", data, 4 * (count - 1))[0]
        end = data.find(b"\0", last)
        if data[last:end] != ("%s e %d" % (name, count - 1)).encode():
            problems.append("%s: text %d is not its own" % (path.name, count - 1))
    import textures
    if not (system / textures.pack_file_name(MENU_PACK)).is_file():
        problems.append("%s: missing" % textures.pack_file_name(MENU_PACK))
