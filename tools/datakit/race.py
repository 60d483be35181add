"""The race's packs: the race texture list "FENNORACE" (one of the level
object packs of the racing stages) and the villain's vehicle pack
"MRACE_GRAXMOBLE".

The race's result lettering is four pictures of "FENNORACE" side by side:
pictures 3-6 for a win, 7-10 for a loss. Each is a solid colour, gold for the
win's and violet for the loss's, with a dark frame and as many dark bars as
its place in the row (1-4), so a frame shows which lettering was drawn and in
which order; the pictures no lettering uses are grey. The vehicle's pack
(its models are the program's stand-ins, drawn untextured) is four plain
pictures in a green of its own, so a frame that drew them by mistake shows
it.
"""
import struct

SIDE = 32
PIXEL_RGB565 = 1
WIN_COLOUR = (248, 200, 0)
LOSE_COLOUR = (160, 0, 248)
OTHER_COLOUR = (128, 128, 128)
FRAME_COLOUR = (24, 24, 24)
VEHICLE_COLOUR = (0, 200, 96)
WIN_PICTURES = range(3, 7)
LOSE_PICTURES = range(7, 11)
LETTERING_PICTURES = 12


def _rgb565(r, g, b):
    return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3


def lettering_picture(k, side):
    """(pixel format, texels) of picture k of the race texture list."""
    if k in WIN_PICTURES:
        colour, place = WIN_COLOUR, k - WIN_PICTURES.start + 1
    elif k in LOSE_PICTURES:
        colour, place = LOSE_COLOUR, k - LOSE_PICTURES.start + 1
    else:
        colour, place = OTHER_COLOUR, 0
    ink, dark = _rgb565(*colour), _rgb565(*FRAME_COLOUR)
    texels = []
    for y in range(side):
        for x in range(side):
            frame = x < 2 or y < 2 or x >= side - 2 or y >= side - 2
            bar = y >= side - 8 and x >= 4 and (x - 4) // 3 < 2 * place and (x - 4) // 3 % 2 == 0
            texels.append(dark if frame or bar else ink)
    return PIXEL_RGB565, struct.pack("<%dH" % len(texels), *texels)


def vehicle_picture(k, side):
    return PIXEL_RGB565, struct.pack("<H", _rgb565(*VEHICLE_COLOUR)) * (side * side)


# name -> (texture count, painter), for the kit's pack writer.
PAINTED_PACKS = {"FENNORACE": (LETTERING_PICTURES, lettering_picture), "MRACE_GRAXMOBLE": (4, vehicle_picture)}
