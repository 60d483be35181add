"""The HUD's common pack (CON_REGULAR and its "_E" twin) drawn for the eye.

Textures 0-9 are the digits, 10 the time separator, 11 the ring icon and
12-19 the life icons of characters 0-7 (each its character number in a
box); the rest stay labelled boxes. The HUD draws digits 16 texels wide, so
a digit or a separator that lands in the wrong place shows on a saved frame.
Written over the packs of the same names after the texture step, with the
same global indexes.
"""
import struct

import textures

HUD_PACKS = ("CON_REGULAR", "CON_REGULAR_E")
SEPARATOR = 10
RING_ICON = 11
RING_GOLD = (255, 200, 0)
PIXEL_ARGB1555 = 0  # the ring icon: clear around the ring and in its hole


def separator_image():
    """A colon: two white 8 x 8 dots on the digits' dark blue."""
    ink, paper = textures.rgb565(*textures.DIGIT_INK), textures.rgb565(*textures.DIGIT_PAPER)
    side = textures.SIDE
    texels = []
    for y in range(side):
        for x in range(side):
            on = 12 <= x < 20 and (6 <= y < 14 or 18 <= y < 26)
            texels.append(ink if on else paper)
    return struct.pack("<%dH" % len(texels), *texels)


def argb1555(r, g, b):
    return 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3


def ring_image():
    """A gold ring in the left part of the picture (radius 6 to 10 around
    texel 11.5, 15.5) on a clear ground: the HUD draws the ring digits
    across the icon's right half, under it."""
    gold = argb1555(*RING_GOLD)
    side = textures.SIDE
    texels = []
    for y in range(side):
        for x in range(side):
            d2 = (x - 11.5) ** 2 + (y - 15.5) ** 2
            texels.append(gold if 36 <= d2 <= 100 else 0)
    return struct.pack("<%dH" % len(texels), *texels)


def pixel_format(k):
    return PIXEL_ARGB1555 if k == RING_ICON else textures.PIXEL_RGB565


def hud_image(name, k):
    if k < 10:
        return textures.digit_image(k)
    if k == SEPARATOR:
        return separator_image()
    if k == RING_ICON:
        return ring_image()
    if 12 <= k < 20:
        return textures.digits_image(name, k - 12)
    return textures.digits_image(name, k)


def hud_pack(name, first_index, count):
    entries = b""
    for k in range(count):
        tex_name = ("%s_%d" % (name, k)).encode()[:27].ljust(28, b"\0")
        fmt = pixel_format(k) | textures.DATA_RECTANGLE << 8
        entries += struct.pack("<H", k) + tex_name + struct.pack("<HHI", fmt, 0x55, first_index + k)
    out = textures.chunk(b"PVMH", struct.pack("<HH", 0x0F, count) + entries)
    for k in range(count):
        header = struct.pack("<BBHHH", pixel_format(k), textures.DATA_RECTANGLE, 0, textures.SIDE, textures.SIDE)
        out += textures.gbix(first_index + k) + textures.chunk(b"PVRT", header + hud_image(name, k))
    return out


def write(system):
    index = textures.GLOBAL_INDEX_BASE
    for name, count, _ in textures.all_packs():
        if name in HUD_PACKS:
            (system / textures.pack_file_name(name)).write_bytes(hud_pack(name, index, count))
        index += count
