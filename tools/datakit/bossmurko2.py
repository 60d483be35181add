"""The second water fight's files (level 16): its own packs and the set file
of the hall.

The hall, the creature's body and the effect models are the program's own;
the kit gives them their pictures. "MURKO2" (the body, its arm, water, core
and droplets), "LM_MURKO2" (the hall: floor, pillars, walls, the chandelier
and the table) and "MURKO2_EFFECT" (49 pictures: the flash, sparkles, spray
and the rings, which use 25-48) are labelled pictures in their own colours,
each showing its number, so a frame shows which pack and which picture drew.
The shared packs of the water fights ("MURKO_SURFACE", "MURKO_EFFECT",
"MURKO_EMERALD", "MURKO_LIFEGAUGE" and the title's font) are bossmurko's.

The set file ("set1600Z.bin") places every kind of the level's object list:
a circle of rings round the hall's centre, inside the circle the fight keeps
the player in, a wider one along that circle's edge (where a fighter runs
round the bouncing ball), five rings where he starts (so that he holds rings from the
first pass, as a fighter who reached the creature would), the table beside
the player's start and the chandelier
hanging low enough over the floor that a jump reaches it. Read at a wrong
offset, the chandelier hangs in the floor or the ceiling's dark.
"""
import math

import gamefiles
import object_lists
import textures

INDEX_BASE = 0x00520000

PACKS = {"MURKO2": 12, "LM_MURKO2": 8, "MURKO2_EFFECT": 49}
RING_TEXTURES = range(25, 49)   # the three rings' pictures of MURKO2_EFFECT

KINDS = object_lists.kinds("murko/form2", folder="bosses")

LEASH_RADIUS = 86.0     # the fight keeps the player this close to the centre
RING_CIRCLE = 45.0
EDGE_CIRCLE, EDGE_RINGS = 80.0, 16   # along the circle's edge, where a fighter runs from the ball
TABLE = (35.0, 0.0, 55.0)
CHANDELIER = (-40.0, 30.0, 30.0)   # its flames 3 below, its shape 12 below
START = (0.0, 3.0, 45.0)           # the fighters' start (its level's row)


def kind(name):
    return KINDS.index(name)


def record(name, point, ry=0, parameters=(0.0, 0.0, 0.0)):
    return (kind(name),) + tuple(point) + (0, ry, 0) + tuple(parameters)


def hall_records():
    # A few rings where the fighter starts: he holds them from the first pass.
    out = [record("RING___", (START[0] + dx, START[1] + 4.0, START[2] + dz)) for dx, dz in ((0, 0), (3, 0), (-3, 0), (0, -3), (0, 3))]
    for i in range(8):
        a = 2 * math.pi * i / 8
        out.append(record("RING___", (round(RING_CIRCLE * math.cos(a), 2), 10.0, round(RING_CIRCLE * math.sin(a), 2))))
    for i in range(EDGE_RINGS):
        a = 2 * math.pi * (i + 0.5) / EDGE_RINGS
        out.append(record("RING___", (round(EDGE_CIRCLE * math.cos(a), 2), 5.0, round(EDGE_CIRCLE * math.sin(a), 2))))
    out.append(record("TABLE__", TABLE, 0x2000))
    out.append(record("CHAND__", CHANDELIER))
    return out


def write(system):
    index = INDEX_BASE
    for name, count in PACKS.items():
        (system / textures.pack_file_name(name)).write_bytes(textures.pvm_file(name, index, count, labelled=True))
        index += count
    (system / "set1600Z.bin").write_bytes(gamefiles.set_file(hall_records()))


def check(system, problems):
    """Reads this module's packs and set file back (with the kit's checker)."""
    import check as kit_check
    for name in PACKS:
        path = system / textures.pack_file_name(name)
        if path.exists():
            kit_check.check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)
    path = system / "set1600Z.bin"
    if not path.exists():
        problems.append("set1600Z.bin: missing")
        return
    placed = {KINDS[r[0]] for r in hall_records()}
    if set(KINDS) - placed:
        problems.append("set1600Z.bin: kinds of level 16 are not placed: %s" % sorted(set(KINDS) - placed))
    for r in hall_records():
        if math.hypot(r[1], r[3]) >= LEASH_RADIUS:
            problems.append("set1600Z.bin: %s at (%g, %g) is outside the fight's circle" % (KINDS[r[0]], r[1], r[3]))
