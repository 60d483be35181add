"""Cindrel's files: its texture packs, the set and camera files of its three acts.

The volcano's land, sky, lava and rock piles are the program's own; what the
kit gives them is their pictures. The three land packs ("CINDREL01" ..
"CINDREL03") are labelled boxes, each picture showing its number, so a frame
shows which texture a road strip drew; the object pack ("OBJ_CINDREL", 90
textures: the sky, the clouds, the rafts, the piles) is a checkerboard in its
name's colours; the lava's pack ("YOUGAN_ANIM", 12) holds one solid colour a
picture, from deep red to yellow, so a frame shows the lava and the pace of
its animation.

The set files place the volcano's kinds along its roads (CindrelRoads, read
from the game's rows): holding forward from each act's start runs the road.
Act 0 runs along the top of the climb past the rock piles, over the lava
sea, to the pulley at the cliff's edge (the game's own cable carries him
down) and on along the floor, past a "MagmaCnt" and lava pools,
to the spot that leads on to act 1. Act 1 goes on along the same line: a
"MagmaCnt" that raises the lava sea, lava pools with rafts beside the road,
then lamps, graves and burning skulls, then the clear marker. Act 2 runs
along the volcano's floor, past a ladder, a vent, the rocking bridge, the
lid, the pulsing decorations and grass, to its clear marker. Act 0's floor
also holds the stage's props, machines and the rock formation.
"""
import struct

import game_tables
import gamefiles
import object_lists
import textures

# Global indexes of this module's textures.
INDEX_BASE = 0x002A0000

LAND_PACKS = {"CINDREL01": 4, "CINDREL02": 4, "CINDREL03": 4}
OBJECT_PACK, OBJECT_TEXTURES = "OBJ_CINDREL", 90
LAVA_PACK, LAVA_TEXTURES = "YOUGAN_ANIM", 12


def lava_colour(k):
    """Lava picture k: red at 0, turning to yellow by 11."""
    return (255, 24 + 20 * k, 16)


def lava_picture(k, side):
    r, g, b = lava_colour(k)
    return textures.PIXEL_RGB565, struct.pack("<H", textures.rgb565(r, g, b)) * (side * side)


textures.PAINTED_PACKS.setdefault(LAVA_PACK, (LAVA_TEXTURES, lava_picture))

# The volcano's object list, in index order, read from the game's rows.
KINDS = object_lists.kinds("cindrel")


def kind(name):
    return KINDS.index(name)


STAGE_FILES = ("stages/cindrel/stage_data.cpp",)
# The roads, (act, from, to, width), read from the game's rows.
ROADS = [(act, tuple(a), tuple(b), width) for act, a, b, width in game_tables.rows("CindrelRoads", *STAGE_FILES)]
# The sea's fixed centre and resting height, read from the game's constants.
LAVA_SEA = tuple(float(game_tables.constant(name, "stages/cindrel/lava.h"))
                 for name in ("kLavaSeaX", "kLavaRest", "kLavaSeaZ"))
LAVA_TARGET, LAVA_SPEED = 200.0, 0.5  # what the road's trigger asks of it
TRIGGER_SIZE = 40.0                   # the trigger's box: this + 10 each way
RAFT_HEIGHT = 130.0


def road(act, index=0):
    return [r for r in ROADS if r[0] == act][index]


def along(act, distance, side=0.0, height=0.0, index=0):
    """A point `distance` along the act's road from its start (its index-th
    piece), `side` to the left of it, `height` above it."""
    _, a, b, _ = road(act, index)
    dx, dy, dz = b[0] - a[0], b[1] - a[1], b[2] - a[2]
    length = (dx * dx + dz * dz) ** 0.5
    t = distance / length
    return (round(a[0] + dx * t - dz / length * side, 2), round(a[1] + dy * t + height, 2),
            round(a[2] + dz * t + dx / length * side, 2))


def jump_panels(act):
    """A chain of jump panels (1, 2, 3, then the end panel) along the act's
    road from a little ahead of its start, at the road's left edge."""
    first = along(act, 100.0, -100.0)
    second = along(act, 150.0, -100.0)
    step = tuple(round(b - a, 2) for a, b in zip(first, second))
    return gamefiles.jump_panel_chain(kind("O JPanel"), first, step)


def record(name, x, y, z, rotation=(0, 0, 0), parameters=(0.0, 0.0, 0.0)):
    return (kind(name), x, y, z) + tuple(rotation) + tuple(parameters)


def trigger(point):
    return record("MagmaCnt", *point, parameters=(TRIGGER_SIZE, LAVA_TARGET, LAVA_SPEED))


def raft(point):
    """A raft on the lava sea under the point."""
    return record("O MASIBA", point[0], RAFT_HEIGHT, point[2])


def beside(act, first, step, kinds, side=170.0, index=0):
    """One record of each (name, rotation, parameters) every `step` along
    the act's road from `first`, left and right of it in turn, `side` out,
    where a player holding forward passes them."""
    out = []
    for i, (name, rotation, parameters, extra, *height) in enumerate(kinds):
        sign = 1.0 if i % 2 == 0 else -1.0
        out.append(record(name, *along(act, first + step * i, sign * (side + extra), sum(height), index=index),
                          rotation=rotation, parameters=parameters))
    return out


NONE, FLAT = (0, 0, 0), (0.0, 0.0, 0.0)
HAMMER_YAW = (0, 0x6000, 0)   # its head toward the road, from the left of it
# The volcano's props, lights and machines along act 0's floor; the two
# swinging machines and the rock formation stand further out, where their
# reach stays off the road. The hammer stands raised on its post, turned so
# that its head comes down just inside the road's edge (its ground, where
# its shadow falls), clear of a runner in the middle. (name, rotation,
# parameters, extra side[, height]).
ACT0_PROPS = [
    ("O SAKU", NONE, FLAT, 0.0), ("O SAKU2", NONE, FLAT, 0.0), ("O ROUYA", NONE, FLAT, 20.0),
    ("MT_TBOX", NONE, (1.0, 1.0, 1.0), 0.0), ("MT_TSAKU", NONE, FLAT, 0.0), ("MT_SOTO", NONE, FLAT, 0.0),
    ("O PIPEI", NONE, FLAT, 0.0), ("O PIPEL", NONE, FLAT, 0.0), ("O PIPEBOX", NONE, FLAT, 0.0),
    ("O HAKA", NONE, FLAT, 0.0), ("O CHAIR", NONE, FLAT, 0.0), ("O SIGNBOARD", NONE, FLAT, 0.0),
    ("O TREE1", NONE, FLAT, 0.0), ("O TREE2", NONE, FLAT, 0.0), ("o_komokosu", NONE, (1.0, 1.0, 1.0), 0.0),
    ("O RELAY P", NONE, FLAT, 0.0), ("Ex Rock", NONE, FLAT, 0.0), ("O VENT", NONE, FLAT, 0.0),
    ("O GEAR", NONE, FLAT, 60.0), ("OGL", NONE, FLAT, 40.0),
    ("O HANMA", HAMMER_YAW, (1.0, 0.2, 60.0), 59.0, 60.0), ("O HATAKI", NONE, (4.0, 200.0, 2.0), 110.0),
    ("O DEKA", NONE, FLAT, 90.0),
]
ACT1_LIGHTS = [
    ("O LAMP1", NONE, FLAT, 0.0), ("O LAMP2", (40, 0, 0), (0.2, 0.6, 1.0), 0.0),
    ("O LIGHT", NONE, FLAT, 0.0), ("O LIGHTB", NONE, FLAT, 0.0), ("O GRAVE", NONE, (0.0, 0.0, 3.0), 0.0),
    ("O BONEHEAD", NONE, (1.0, 1.0, 0.0), 0.0), ("O BONESTICK", NONE, (0.0, 0.0, 1.0), 0.0),
]
ACT2_MECHANISMS = [
    ("O HAGO", NONE, FLAT, 30.0), ("O Futa", NONE, FLAT, 0.0), ("Syuujin b", (0, 0, 10), FLAT, 0.0),
    ("Syuujin r", (0, 0, 10), FLAT, 0.0), ("Syuujin g", (0, 0, 10), FLAT, 0.0),
]


BRIDGE_YAW = 0x6000   # the bridges run along the roads, beside them


def bridges(act, names):
    """Suspension bridges beside the act's road, left and right."""
    return [record(name, *along(act, 100.0, 200.0 if i % 2 == 0 else -200.0, 0.0), rotation=(0, BRIDGE_YAW, 0))
            for i, name in enumerate(names)]


def act0_records():
    out = [record("RING   ", *along(0, 60.0 * i, 0.0, 10.0)) for i in range(1, 5)]
    out += [
        record("o_yougan", *LAVA_SEA),
        # On the floor below the cliff, on the road.
        trigger(along(0, 900.0, 0.0, 20.0, index=1)),
        # Lava pools beside the floor's road, in view ahead of the player.
        record("O MYOUGAN", *along(0, 450.0, 240.0, 1.0, index=1)),
        record("O MYOUGAN", *along(0, 2300.0, -240.0, 1.0, index=1)),
    ]
    out += [record("RING   ", *along(0, 300.0 * i, 0.0, 10.0, index=1)) for i in range(1, 9)]
    # Beside the road below the cliff, left and right in turn, clear of it;
    # the flame jet past the pulley cable's foot, where he runs again.
    out += [
        record("O PROPELLER", *along(0, 300.0, 110.0, 30.0, index=1), parameters=(40.0, 10.0, 0x400)),
        record("o_honoo", *along(0, 1250.0, -110.0, 0.0, index=1), rotation=(0, 0x4000, 0)),
        record("O BREAKSTEP", *along(0, 700.0, 110.0, 8.0, index=1), parameters=(1.0, 2.0, 0.0)),
        record("O ASIBA1", *along(0, 1100.0, -110.0, 0.0, index=1), parameters=(1.0, 0.0, 0.0)),
        record("O BLOW", *along(0, 1300.0, 60.0, 0.0, index=1)),
        record("O BLOW2", *along(0, 1400.0, -60.0, 0.0, index=1)),
    ]
    out += beside(0, 1480.0, 42.0, ACT0_PROPS, index=1)
    # Bats roosting just off the road, close enough to wake as he passes.
    out += [record("O Bat", *along(0, d, side, 30.0, index=1)) for d, side in ((1000.0, 30.0), (1200.0, -30.0))]
    return out + jump_panels(0)


def act1_records():
    return [
        # The sea itself lies far behind; its record sits by the road, where
        # the act's player brings it in range (it keeps its own place).
        record("o_yougan", *along(1, 100.0, 0.0, -270.0)),
        trigger(along(1, 350.0, 0.0, 20.0)),
        # Lava pools beside the road with a raft on each.
        record("O MYOUGAN", *along(1, 600.0, 330.0, -270.0)),
        record("O MYOUGAN", *along(1, 800.0, -330.0, -270.0)),
        raft(along(1, 600.0, 330.0)),
        raft(along(1, 800.0, -330.0)),
        record("O CLROBJ", *along(1, 1300.0, 0.0, 10.0)),
    ] + [record("RING   ", *along(1, 150.0 * i, 0.0, 10.0)) for i in range(1, 8)] + jump_panels(1) + \
        beside(1, 900.0, 50.0, ACT1_LIGHTS) + bridges(1, ("O TURI1", "O TURI2"))


def act2_records():
    return [record("RING   ", *along(2, 150.0 * i, 0.0, 10.0)) for i in range(2, 5)] + [
        # A ladder standing beside the road, its rungs climbing from the floor.
        record("o_untei1", *along(2, 400.0, 110.0, 0.0), rotation=(0x4000, 0, 0)),
        # Rocks and a pole at the road's edges.
        record("O ZAKO", *along(2, 250.0, 120.0, 0.0), parameters=(0.5, 0.5, 1.0)),
        record("O ZAKO_B", *along(2, 300.0, -120.0, 0.0), parameters=(1.0, 0.5, 2.0)),
        record("O BPOLE", *along(2, 350.0, -115.0, 0.0), parameters=(0.0, 0.0, 1.0)),
        # A vent close enough to the road to wake as the player runs past.
        record("O Erupt", *along(2, 550.0, -95.0, 0.0)),
        record("O CLROBJ", *along(2, 700.0, 0.0, 10.0)),
    ] + jump_panels(2) + beside(2, 380.0, 50.0, ACT2_MECHANISMS) + bridges(2, ("O TURI3", "O TURI4")) + [
        # A spider on its thread above the road's edge, one crawling on the road.
        record("Mtn SpiderA", *along(2, 150.0, 30.0, 40.0)),
        record("Mtn SpiderB", *along(2, 300.0, -40.0, 2.0)),
    ] + [
        # Grass on the road itself, which sways as he runs through it.
        record("O MT KUSA", *along(2, d, 0.0, 0.0)) for d in (220.0, 480.0, 640.0)]


SET_FILES = {"0500": act0_records, "0501": act1_records, "0502": act2_records}


def in_kit(name):
    """The game matches file names without regard to case."""
    return name.upper() in {p.upper() for p in textures.PACKS}


def packs():
    """(name, texture count, labelled) of every pack this module writes."""
    out = [(n, c, True) for n, c in LAND_PACKS.items()]
    out += [(OBJECT_PACK, OBJECT_TEXTURES, False), (LAVA_PACK, LAVA_TEXTURES, False)]
    return [p for p in out if not in_kit(p[0])]


def write(system):
    index = INDEX_BASE
    for name, count, labelled in packs():
        path = system / textures.pack_file_name(name)
        path.write_bytes(textures.pvm_file(name, index, count, labelled))
        index += count
    for stem, records in SET_FILES.items():
        (system / ("set%sZ.bin" % stem)).write_bytes(gamefiles.set_file(records()))
        # The camera follows the player everywhere on these roads.
        (system / ("cam%sZ.bin" % stem)).write_bytes(gamefiles.cam_file((gamefiles.CAMERA_BASE,)))


def check(system, problems):
    """Reads this module's packs and set files back (with the kit's checker)."""
    import check as kit_check
    for name, _, _ in packs():
        path = system / textures.pack_file_name(name)
        if path.exists():
            kit_check.check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)
    for stem in SET_FILES:
        for prefix in ("set", "cam"):
            if not (system / ("%s%sZ.bin" % (prefix, stem))).exists():
                problems.append("%s%sZ.bin: missing" % (prefix, stem))
