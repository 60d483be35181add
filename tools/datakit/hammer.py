"""The hammer game's files: the machine's board pictures and level 0's set files.

The machine's texture list (the castle library's first texture list, bound to
level 0's stage-object pack "MOGURATATAKI") holds the board's 36 characters:
pictures 0-9 the digits and 10-35 the letters A-Z, each white 5 x 7 dots on
black (the board adds them onto its panel, so the black stays unseen); the
same pictures are also single files named as the list names them. A board
that takes its characters from the wrong pictures spells other words on a
saved frame.

Level 0's set files (acts 0 and 1) place the machine (kind 1 of the level's
list, "Minigame Mogura") under Ryn's start, so that she stands on it among its
targets, two rings beside it, and an invisible solid cube under them all as the
floor.
"""
import struct

import fonts
import gamefiles
import textures

# Global indexes of this module's textures.
INDEX_BASE = 0x002E0000
PACK = "MOGURATATAKI"
CHARACTERS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
# The library's list of that pack holds this many entries (libraries.py).
BOARD_TEXTURES = len(CHARACTERS)
INK = (255, 255, 255)
PAPER = (0, 0, 0)
DOT = 4

# Kinds of level 0's object list.
RING, MACHINE, CUBE = 0, 1, 2
# Ryn plays standing on the machine, among its targets: it stands under her
# start, its top (12.8 high) level with it.
MACHINE_AT = (0.0, -13.0, 0.0)
# Level 0 has no land of the program's own: the players stand on an invisible
# solid cube (the level's "C CUBE"), its top at height 0.
# The game adds 10 to each of a collider's three sizes: these make a box 400
# wide and 20 deep.
FLOOR_SIZES = (190.0, 0.0, 190.0)
FLOOR_HALF_DEPTH = 10.0
FLOOR_TOP = MACHINE_AT[1]
SET_STEMS = ["0000", "0001"]


def glyph(ch):
    if ch.isdigit():
        return [row.replace("1", "#").replace("0", " ") for row in textures.DIGITS_5X7[int(ch)]]
    return fonts.LETTERS[ch]


def character_image(ch):
    """A 32 x 32 picture of one board character."""
    rows = glyph(ch)
    ink, paper = textures.rgb565(*INK), textures.rgb565(*PAPER)
    side = textures.SIDE
    left, top = (side - 5 * DOT) // 2, (side - 7 * DOT) // 2
    texels = []
    for y in range(side):
        for x in range(side):
            col, row = (x - left) // DOT, (y - top) // DOT
            on = x >= left and y >= top and col < 5 and row < 7 and rows[row][col] == "#"
            texels.append(ink if on else paper)
    return struct.pack("<%dH" % len(texels), *texels)


def board_pack():
    flags = 0x0F
    entries = b""
    for k in range(BOARD_TEXTURES):
        tex_name = ("mogura_%d" % k).encode().ljust(28, b"\0")
        fmt = textures.PIXEL_RGB565 | textures.DATA_RECTANGLE << 8
        entries += struct.pack("<H", k) + tex_name + struct.pack("<HHI", fmt, 0x55, INDEX_BASE + k)
    out = textures.chunk(b"PVMH", struct.pack("<HH", flags, BOARD_TEXTURES) + entries)
    for k, ch in enumerate(CHARACTERS):
        out += textures.gbix(INDEX_BASE + k) + textures.pvrt(character_image(ch))
    return out


def set_records():
    x, y, z = MACHINE_AT
    return [(CUBE, 0.0, FLOOR_TOP - FLOOR_HALF_DEPTH, 0.0, 0, 0, 0) + FLOOR_SIZES,
            (MACHINE, x, y, z, 0, 0, 0, 0.0, 0.0, 0.0),
            (RING, x + 60.0, y + 10.0, z, 0, 0, 0, 0.0, 0.0, 0.0),
            (RING, x - 60.0, y + 10.0, z, 0, 0, 0, 0.0, 0.0, 0.0)]


def write(system):
    (system / textures.pack_file_name(PACK)).write_bytes(board_pack())
    # The library's list names its pictures; each is also a file of its own.
    for k, ch in enumerate(CHARACTERS):
        (system / ("mogura_%d.pvr" % k)).write_bytes(textures.gbix(INDEX_BASE + k) + textures.pvrt(character_image(ch)))
    for stem in SET_STEMS:
        (system / ("set%sZ.bin" % stem)).write_bytes(gamefiles.set_file(set_records()))


def check(system, problems):
    """Reads the board pack back (with the kit's checker)."""
    import check as kit_check
    path = system / textures.pack_file_name(PACK)
    if path.exists():
        kit_check.check_pack(path, problems)
    else:
        problems.append("%s: missing" % path.name)
