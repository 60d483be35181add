"""The front end's full-screen pictures drawn for the eye: the maker logo
(BEXULOGO_E), the title (TITLE) and the six control-explanation packs of
the title's character select (TGS_SOUSA_*).

Their textures are 256 x 256 tiles that the screens lay out in rows of
three; each tile is filled with a colour of its own and shows its texture
number in large 5 x 7 digits, so a tile drawn in the wrong place, or the
wrong texture for a place, shows on a saved frame. Written over the packs
of the same names after the texture step, with their global indexes.
"""
import struct

import textures

TILE = 256
TILE_DIMS = 0x88  # 256 x 256
# Pack name -> texture count.
TILE_PACKS = {"BEXULOGO_E": 24, "TITLE": 6}
EXPLANATION_PACKS = ["TGS_SOUSA_Z", "TGS_SOUSA_F", "TGS_SOUSA_R", "TGS_SOUSA_Q", "TGS_SOUSA_G", "TGS_SOUSA_D"]
EXPLANATION_COUNT = 12
# The explanation packs are new to the kit: their global indexes start here.
EXPLANATION_INDEX_BASE = 0x00180000
DIGIT_DOT = 8  # texels per font dot


def tile_colour(name, k):
    """A bright colour per texture number, shifted by the pack's name."""
    light, _ = textures.colours_of(name)
    hues = [(230, 60, 60), (60, 200, 60), (60, 90, 230), (230, 200, 40), (200, 60, 220), (40, 210, 220)]
    r, g, b = hues[k % len(hues)]
    shade = 1.0 if (k // len(hues)) % 2 == 0 else 0.6
    return textures.rgb565(int(r * shade), int(g * shade), int(b * shade)), light


def tile_image(name, k):
    """A 256 x 256 tile: its colour, a 4-texel frame in the pack's colour and
    the number k in white in the middle."""
    fill, frame = tile_colour(name, k)
    ink = textures.rgb565(255, 255, 255)
    text = str(k)
    advance = 6 * DIGIT_DOT
    left = (TILE - (len(text) * advance - DIGIT_DOT)) // 2
    top = (TILE - 7 * DIGIT_DOT) // 2
    row_fill = [fill] * TILE
    rows = []
    for y in range(TILE):
        row = list(row_fill)
        if y < 4 or y >= TILE - 4:
            row = [frame] * TILE
        else:
            row[0:4] = [frame] * 4
            row[TILE - 4:] = [frame] * 4
            dot_row = (y - top) // DIGIT_DOT
            if y >= top and dot_row < 7:
                for i, ch in enumerate(text):
                    pattern = textures.DIGITS_5X7[int(ch)][dot_row]
                    for col, bit in enumerate(pattern):
                        if bit == "1":
                            x0 = left + i * advance + col * DIGIT_DOT
                            row[x0:x0 + DIGIT_DOT] = [ink] * DIGIT_DOT
        rows.append(struct.pack("<%dH" % TILE, *row))
    return b"".join(rows)


def tile_pack(name, first_index, count):
    entries = b""
    for k in range(count):
        tex_name = ("%s_%d" % (name, k)).encode()[:27].ljust(28, b"\0")
        fmt = textures.PIXEL_RGB565 | textures.DATA_RECTANGLE << 8
        entries += struct.pack("<H", k) + tex_name + struct.pack("<HHI", fmt, TILE_DIMS, first_index + k)
    out = textures.chunk(b"PVMH", struct.pack("<HH", 0x0F, count) + entries)
    for k in range(count):
        header = struct.pack("<BBHHH", textures.PIXEL_RGB565, textures.DATA_RECTANGLE, 0, TILE, TILE)
        out += textures.gbix(first_index + k) + textures.chunk(b"PVRT", header + tile_image(name, k))
    return out


def write(system):
    index = textures.GLOBAL_INDEX_BASE
    for name, count, _ in textures.all_packs():
        if name in TILE_PACKS:
            (system / textures.pack_file_name(name)).write_bytes(tile_pack(name, index, count))
        index += count
    index = EXPLANATION_INDEX_BASE
    for name in EXPLANATION_PACKS:
        (system / textures.pack_file_name(name)).write_bytes(tile_pack(name, index, EXPLANATION_COUNT))
        index += EXPLANATION_COUNT
