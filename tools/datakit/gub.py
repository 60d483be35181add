"""Gub's pond on the test stage (level 1, act 0): a basin along the course's
side edge (z from 120), where no other run goes, with water 34 deep over its
floor. Stood 10 from that edge he has its surface 10 to 170 ahead of him,
so the rod's aim marker finds it within his cast, and a fish swimming out in
it stays more than 50 from him. kit_stage_run --gub stands him at
the edge, puts a fish generator and a frog in the water, and fishes.
"""
import shapes

POND_X = (-80.0, 80.0)
POND_Z = (120.0, 280.0)
POND_FLOOR, POND_WATER = -40.0, -6.0
# Where the run stands him, and where it puts the fish and the frog.
GUB_AT = (0.0, 0.0, 110.0)
FISH_AT = (0.0, -25.0, 190.0)
FROG_AT = (10.0, -8.0, 205.0)


def _level(y, surface):
    (x0, x1), (z0, z1) = POND_X, POND_Z
    nu, nv = int((x1 - x0) / shapes.CELL), int((z1 - z0) / shapes.CELL)
    return shapes.Patch([(x0, y, z0), (x1, y, z0), (x0, y, z1), (x1, y, z1)], nu, nv, (0, 1, 0), surface)


def pond_pieces():
    """The pond's floor and its water. Neither is drawn: no other run's
    saved frames change with it."""
    return [shapes.Piece([_level(POND_FLOOR, "pit")], shapes.LAND_SOLID),
            shapes.Piece([_level(POND_WATER, "water")], shapes.LAND_WATER)]
