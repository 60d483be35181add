"""Gub's pond on the test stage (level 1, act 0), his own set file of that
stage, and the pictures of his fishing pack.

The pond is a basin along the course's side edge (z from 120), where no
other run goes, with water 34 deep over its floor. Stood 10 from that edge
he has its surface 10 to 170 ahead of him, so the rod's aim marker finds it
within his cast, and a fish swimming out in it stays more than 50 from him.

His set file (Gub's character code, so no other run meets it) is the test
stage's records with the pond's creatures after them: two fish generators
nearer him, a frog farther out and a bubble source on the
floor. Their kinds are the beach's own indexes of its fishing kinds, which
the test stage's list keeps at the same places (tests/support/
kit_stage_kinds.h). The frog notices a lure only within 30 of it, so the
first cast, short, is the fish's; a long cast reaches the frog, whose catch
ends the stage. kit_stage_run --gub stands him at the edge and fishes.
"""
import struct

import gamefiles
import shapes

POND_X = (-80.0, 80.0)
POND_Z = (120.0, 280.0)
POND_FLOOR, POND_WATER = -40.0, -6.0
# Where the run stands him.
GUB_AT = (0.0, 0.0, 110.0)

# The beach's object list holds its fishing kinds here (and the test
# stage's list at the same indexes); "O BUBBLE" is the test stage's own.
BASS_KIND, FROG_KIND, GENE_KIND = 76, 77, 78
BUBBLE_KIND = 28
BASS_AT = (0.0, -25.0, 170.0)
GENE_AT = (-40.0, -25.0, 150.0)
# The frog swims a circle some 25 across beyond its point (it sets out
# along -x), so it keeps within the water and within 30 of the circle's
# middle, (0, 255).
FROG_AT = (0.0, -8.0, 230.0)
BUBBLES_AT = (40.0, -36.0, 170.0)
# (kind, x, y, z, rotation x, y, z, parameters 1-3): a generator's first
# parameter picks its fish's kind from the level's list (1-based: 1 is kind
# 1, 3 is kind 4, the two lightest, whose fights are short); the bubble
# source looks for the floor from 5 above its point.
POND_RECORDS = [
    (BASS_KIND,) + BASS_AT + (0, 0, 0, 1.0, 0.0, 0.0),
    (GENE_KIND,) + GENE_AT + (0, 0x4000, 0, 3.0, 0.0, 0.0),
    (FROG_KIND,) + FROG_AT + (0, 0, 0, 0.0, 0.0, 0.0),
    (BUBBLE_KIND,) + BUBBLES_AT + (0, 0, 0, 0.0, 5.0, 0.0),
]
GUB_SET = "set%sG.bin" % gamefiles.TEST_STAGE_STEM

# The fishing pack's pictures: the HUD's labels and lives icon (0 to 8, the
# banner's halves 6 and 7 among them), the tension gauge's five steps (9 to
# 13), the reel (14) and the splash's eight pictures (15 to 22). Each is one
# colour of its own, exact in 5-6-5, so a frame shows which picture stands
# where. The gauge's pictures are frames: their middle (texels 8 to 23
# across, where the tension bar rises) is transparent.
FISHING_COLOURS = [
    (248, 0, 0), (0, 252, 0), (0, 0, 248), (248, 252, 0), (248, 0, 248), (0, 252, 248), (248, 128, 0),
    (128, 0, 248), (0, 128, 64), (248, 160, 160), (160, 248, 160), (160, 160, 248), (248, 248, 160),
    (160, 248, 248), (96, 48, 0), (64, 64, 64), (200, 200, 200), (128, 128, 0), (0, 128, 128), (128, 0, 64),
    (64, 0, 128), (0, 64, 0), (248, 200, 96),
]
GAUGE_PICTURES = range(9, 14)
GAUGE_WINDOW = (8, 24)


def _argb1555(r, g, b, opaque=True):
    return (0x8000 if opaque else 0) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3


def fishing_picture(k, side):
    """(pixel format, texels) of picture k: 1 (5-6-5) and a solid colour,
    or 0 (1-5-5-5) and a gauge's frame around its transparent window."""
    r, g, b = FISHING_COLOURS[k]
    if k not in GAUGE_PICTURES:
        texel = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
        return 1, struct.pack("<H", texel) * (side * side)
    x0, x1 = GAUGE_WINDOW
    row = [_argb1555(r, g, b, not (x0 <= x < x1)) for x in range(side)]
    return 0, struct.pack("<%dH" % side, *row) * side


def _level(y, surface):
    (x0, x1), (z0, z1) = POND_X, POND_Z
    nu, nv = int((x1 - x0) / shapes.CELL), int((z1 - z0) / shapes.CELL)
    return shapes.Patch([(x0, y, z0), (x1, y, z0), (x0, y, z1), (x1, y, z1)], nu, nv, (0, 1, 0), surface)


def pond_pieces():
    """The pond's floor and its water. Neither is drawn: no other run's
    saved frames change with it."""
    return [shapes.Piece([_level(POND_FLOOR, "pit")], shapes.LAND_SOLID),
            shapes.Piece([_level(POND_WATER, "water")], shapes.LAND_WATER)]


def write(system):
    records = gamefiles.TEST_STAGE_RECORDS + POND_RECORDS
    (system / GUB_SET).write_bytes(gamefiles.set_file(records))
