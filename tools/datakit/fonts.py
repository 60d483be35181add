"""The two font files: fontdata1.bin (single-byte codes 32-255) and
fontdata0.bin (double-byte glyphs).

A glyph is 88 bytes, of which the first 72 are drawn: 24 rows of 3 bytes,
24 pixels a row, the leftmost pixel in the high bit of the row's first byte.
The kit draws its own 5 x 7 letters, each pixel a 3 x 3 block, so a glyph
is 15 pixels wide and 21 high with a one-row margin above.
"""

GLYPH_BYTES = 88
ROWS = 24
ROW_BYTES = 3
SINGLE_BYTE_START = 0xB10  # code 32 in fontdata1.bin
SINGLE_BYTE_CODES = 224    # codes 32-255
DOUBLE_BYTE_START = 16     # glyph 0 in fontdata0.bin
DOUBLE_BYTE_GLYPHS = 1200  # room for the glyphs the program keeps apart (809, 1180, 1181)
SCALE = 3

# 5 x 7 letters, '#' set. Lower case letters use the capitals' shapes.
LETTERS = {
    " ": ["     "] * 7,
    "!": ["  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "],
    '"': [" # # ", " # # ", "     ", "     ", "     ", "     ", "     "],
    "'": ["  #  ", "  #  ", "     ", "     ", "     ", "     ", "     "],
    "(": ["   # ", "  #  ", " #   ", " #   ", " #   ", "  #  ", "   # "],
    ")": [" #   ", "  #  ", "   # ", "   # ", "   # ", "  #  ", " #   "],
    "+": ["     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "],
    ",": ["     ", "     ", "     ", "     ", "  #  ", "  #  ", " #   "],
    "-": ["     ", "     ", "     ", "#####", "     ", "     ", "     "],
    ".": ["     ", "     ", "     ", "     ", "     ", "     ", "  #  "],
    "/": ["    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "],
    ":": ["     ", "  #  ", "     ", "     ", "     ", "  #  ", "     "],
    "?": [" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "],
    "0": [" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "],
    "1": ["  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "2": [" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"],
    "3": ["#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "],
    "4": ["   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "],
    "5": ["#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "],
    "6": ["  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "],
    "7": ["#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "],
    "8": [" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "],
    "9": [" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "],
    "A": [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "B": ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "],
    "C": [" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "],
    "D": ["#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "],
    "E": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    "F": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "],
    "G": [" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"],
    "H": ["#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "I": [" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "J": ["  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "],
    "K": ["#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"],
    "L": ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    "M": ["#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"],
    "N": ["#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"],
    "O": [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "P": ["#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "],
    "Q": [" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"],
    "R": ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    "S": [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    "U": ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "V": ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "],
    "W": ["#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "],
    "X": ["#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"],
    "Y": ["#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "],
    "Z": ["#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"],
}
# Codes without a letter of their own: an open box, so that missing text shows.
BOX = ["#####", "#   #", "#   #", "#   #", "#   #", "#   #", "#####"]


def glyph(rows5x7):
    bits = [[0] * 24 for _ in range(ROWS)]
    for r, row in enumerate(rows5x7):
        for c, ch in enumerate(row):
            if ch == "#":
                for dy in range(SCALE):
                    for dx in range(SCALE):
                        bits[1 + r * SCALE + dy][c * SCALE + dx] = 1
    out = bytearray(GLYPH_BYTES)
    for r in range(ROWS):
        for c in range(24):
            if bits[r][c]:
                out[r * ROW_BYTES + c // 8] |= 0x80 >> (c % 8)
    return bytes(out)


def letter(code):
    ch = chr(code)
    if ch in LETTERS:
        return LETTERS[ch]
    if ch.upper() in LETTERS and ch.isascii():
        return LETTERS[ch.upper()]
    return BOX


def single_byte_font():
    head = bytes(SINGLE_BYTE_START)
    return head + b"".join(glyph(letter(32 + i)) for i in range(SINGLE_BYTE_CODES))


def double_byte_font():
    box = glyph(BOX)
    return bytes(DOUBLE_BYTE_START) + box * DOUBLE_BYTE_GLYPHS


def write(system):
    (system / "fontdata0.bin").write_bytes(double_byte_font())
    (system / "fontdata1.bin").write_bytes(single_byte_font())


if __name__ == "__main__":
    # fonts.py --write FOLDER: the two font files alone, for the unit tests
    # that lay text out as the game does on the kit.
    import sys
    from pathlib import Path
    if len(sys.argv) != 3 or sys.argv[1] != "--write":
        sys.exit("usage: fonts.py --write FOLDER")
    folder = Path(sys.argv[2])
    folder.mkdir(parents=True, exist_ok=True)
    write(folder)
