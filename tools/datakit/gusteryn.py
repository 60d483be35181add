"""Gusteryn's files: its texture packs and the set files of its three acts.

The valley's land, sky and wind models are the program's own; what the kit
gives them is their pictures. The three land packs ("GUSTERYN01" ..
"GUSTERYN03") and the three sky packs are labelled boxes, each picture
showing its number, so a frame shows which texture a ground strip or sky
band drew; the object pack and the enemies' packs are checkerboards in
their names' colours.

The set files place the valley's kinds on the game's grounds
(GusterynGrounds, read from its rows): in act 0 along the diagonal road from the start to the
whirlwind's anchor (holding forward from the start runs it), past rings,
with the whirlwind drifting in from the side; an updraft column, a wind
box and a leaf stream stand just off the road, the snake ("E HEVY ")
beside it. Act 1 is four towers of wind boxes side by side, power 8 each,
from the floor inside the whirlwind up past height 2250, where the act
ends. Act 2 holds the goal gem ahead of the act's start. Each act has a
chain of jump panels beside its start.
"""
import gamefiles
import textures
import game_tables
import object_lists

# Global indexes of this module's textures.
INDEX_BASE = 0x00290000

LAND_PACKS = {"GUSTERYN01": 4, "GUSTERYN02": 4, "GUSTERYN03": 4}
LABELLED_PACKS = dict(LAND_PACKS, GUSTERYN_BACK=6, GUSTERYN_BACK2=3, GUSTERYN_BACK3=3)
OBJECT_PACKS = {"OBJ_GUSTERYN": 81}
ENEMY_PACKS = ["GUSTERYN_Q703", "E_SAI", "E_LEON", "OUM", "KUJA", "FENNORACE", "CINDREL_MEXPLOSION", "TUBA",
               "E_SNAKE", "MOGU", "MURKO_EME", "GOMA", "MURKO_LIFEGAUGE"]

# The valley's object list, in index order, read from the game's rows (the names the set records' kinds index).
KINDS = object_lists.kinds("gusteryn")


def kind(name):
    return KINDS.index(name)


# The grounds, centre and side, read from the game's rows.
GROUNDS = game_tables.gusteryn_grounds()
# Act 0's start, read from the game's start rows, on its ground: in the
# ground's +x, +z corner, facing the whirlwind's anchor. The camera comes in
# behind the player from +x, +z, so holding forward from the start runs the
# diagonal to the anchor.
START = game_tables.start_floor(game_tables.level("Gusteryn"), 0)
ROAD = (-0.7071068, -0.7071068)    # from the start toward the anchor (x, z)
SIDE = (0.7071068, -0.7071068)     # to the road's right
WHIRLWIND = GROUNDS[0][0]   # drifts from act 0's ground centre to the anchor
ACT1_EXIT_HEIGHT = 2250.0
BOX_HEIGHT, BOX_SIDE, BOX_POWER = 200.0, 200.0, 8
RIDE_RADIUS = 130.0   # the whirlwind carries the player round its axis at this distance
assert RIDE_RADIUS < BOX_SIDE
GEM_AHEAD, GEM_TOUCH_SIZE = 150.0, 3.0
# Each act's chain of jump panels (1, 2, 3, then the end panel 0), a panel
# every JUMP_PANEL_SPACING: in act 0 beside the start, left of the road and
# short of the wind box; in act 1 on the floor beside the wind towers; in act
# 2 to the left of the start, clear of the goal gem ahead.
JUMP_PANEL_SPACING = 50.0
ACT0_JUMP_PANELS = (25.0, -40.0)                 # ahead along the road, to its right (here its left)
ACT1_JUMP_PANELS_OUT = BOX_SIDE + 60.0           # from the towers' axis, along +x
ACT2_JUMP_PANELS = (-80.0, -60.0)                # from the start, x and z


def jump_panels(first, step):
    return gamefiles.jump_panel_chain(kind("O JPanel"), first, step)


def record(name, x, y, z, rotation=(0, 0, 0), parameters=(0.0, 0.0, 0.0)):
    return (kind(name), x, y, z) + tuple(rotation) + tuple(parameters)


def on_road(ahead, side=0.0, height=0.0):
    """A point `ahead` along act 0's road from the start, `side` to its right."""
    x0, y, z0 = START
    return (x0 + ROAD[0] * ahead + SIDE[0] * side, y + height, z0 + ROAD[1] * ahead + SIDE[1] * side)


def act0_records():
    out = [record("RING   ", *on_road(60.0 * i, 0.0, 10.0)) for i in range(1, 6)]
    placed = [
        # An updraft column (cycling, radius 40, height 100, power 5) and a
        # wind box (power 6, 80 on a side) just off the road.
        ("WC WIND", 150.0, 90.0, 0.0, (1, 0, 0), (40.0, 100.0, 5.0)),
        ("PU WIND", 250.0, -90.0, 40.0, (6, 0, 0), (80.0, 80.0, 80.0)),
        ("B LEAF ", 100.0, 60.0, 20.0, (0x1000, 0x4000, 0), (1.5, 0.0, 0.0)),
        ("E HEVY ", 300.0, 150.0, 0.0, (0, 0, 0), (0.0, 0.0, 0.0)),
        ("O_TANPOPO", 200.0, 40.0, 0.0, (0, 0, 0), (0.0, 0.0, 0.0)),
        ("O POLINE", 350.0, -150.0, 0.0, (0, 0, 0), (0.0, 0.0, 0.0)),
        ("O BROCU", 400.0, 120.0, 0.0, (0, 0, 0), (0.0, 0.0, 3.0)),
        ("O BROCU", 430.0, 120.0, 0.0, (0, 0, 0), (2.0, 0.0, 3.0)),
        ("O BROOBJ", 450.0, -120.0, 0.0, (0, 0, 0), (2.0, 0.0, 0.0)),
        ("O KAZAMI", 500.0, 200.0, 0.0, (0, 0, 0), (6.0, 0.0, 0.0)),
        ("O HANEA", 520.0, -200.0, 0.0, (0, 0, 0), (3.0, 0.0, 0.0)),
        ("O_SETSMO", 560.0, 250.0, 0.0, (0, 0, 0), (0.0, 0.0, 0.0)),
        ("O TORBRI", 640.0, -220.0, 0.0, (0, 0, 0), (1.0, 0.0, -1.0)),
        ("O_VCROK", 600.0, 220.0, 0.0, (0, 0, 0), (0.0, 0.0, 0.0)),
        # A hanging bridge across the road's side, well clear of it.
        ("O TURI1", 200.0, -300.0, 0.0, (0, 0x6000, 0), (0.0, 0.0, 0.0)),
        # Further off the left side, out of the whirlwind's reach: the
        # collapsing bridge (its far anchor never reached), the stone bridge
        # and the swaying and two-headed plants.
        ("O TURIBR", 320.0, -420.0, 0.0, (0, 0x6000, 0), (0.0, 0.0, 0.0)),
        ("O STBRID", 460.0, -420.0, 0.0, (0, 0, 0), (0.0, 0.0, 0.0)),
        ("O YURE", 560.0, -420.0, 0.0, (0, 0, 0), (0.0, 0.0, 0.0)),
        ("O POPO", 620.0, -420.0, 0.0, (0, 0, 0), (0.0, 0.0, 0.0)),
        ("O TREEM", 680.0, -420.0, 0.0, (0, 0, 0), (0.0, 0.0, 0.0)),
    ]
    out += [record(name, *on_road(ahead, side, height), rotation, parameters)
            for name, ahead, side, height, rotation, parameters in placed]
    out.append(record("O TOROUT", *WHIRLWIND))
    ahead, side = ACT0_JUMP_PANELS
    out += jump_panels(on_road(ahead, side), (ROAD[0] * JUMP_PANEL_SPACING, 0.0, ROAD[1] * JUMP_PANEL_SPACING))
    return out


def act1_records():
    """Four towers of wind boxes side by side, so that wherever on its ring the
    whirlwind lets the player go (RIDE_RADIUS from the centre), a box lifts him."""
    (x, y, z), _ = GROUNDS[1]
    out = []
    half = BOX_SIDE / 2
    centre = y + BOX_HEIGHT / 2
    while centre - BOX_HEIGHT / 2 < ACT1_EXIT_HEIGHT + 50.0:
        for dx, dz in ((-half, -half), (half, -half), (-half, half), (half, half)):
            out.append(record("PU WIND", x + dx, centre, z + dz, (BOX_POWER, 0, 0), (BOX_SIDE, BOX_HEIGHT, BOX_SIDE)))
        centre += BOX_HEIGHT - 10.0
    out.append(record("O SETIFF", x, y, z, (0, 0, 0), (0.0, 0.0, 20.0)))
    out += jump_panels((x + ACT1_JUMP_PANELS_OUT, y, z - 1.5 * JUMP_PANEL_SPACING), (0.0, 0.0, JUMP_PANEL_SPACING))
    return out


def act2_records():
    (x, y, z), _ = GROUNDS[2]
    return [
        # Ahead of the act's start: the player comes out of the climb facing
        # +z with the camera behind him.
        record("O MURKOE", x, y, z + GEM_AHEAD, (0, 0, 0), (GEM_TOUCH_SIZE, 0.0, 0.0)),
        record("O_CUBES", x - 200.0, y, z + 200.0),
        record("O GATE", x + 400.0, y, z + 300.0, (0, 0, 0), (2.0, 3.0, 0.0)),
        record("O BALL", x + 300.0, y + 20.0, z - 300.0, (0, 0, 0), (2.0, 0.0, 0.0)),
        record("O TURIBR2", x - 400.0, y, z - 200.0),
    ] + jump_panels((x + ACT2_JUMP_PANELS[0], y, z + ACT2_JUMP_PANELS[1]), (0.0, 0.0, JUMP_PANEL_SPACING))


SET_FILES = {"0200": act0_records, "0201": act1_records, "0202": act2_records}


def in_kit(name):
    """The game matches file names without regard to case."""
    return name.upper() in {p.upper() for p in textures.PACKS}


def packs():
    """(name, texture count) of every pack this module writes."""
    out = [(n, c) for n, c in list(LABELLED_PACKS.items()) + list(OBJECT_PACKS.items()) if not in_kit(n)]
    return out + [(n, 4) for n in ENEMY_PACKS if not in_kit(n)]


def write(system):
    index = INDEX_BASE
    for name, count in packs():
        path = system / textures.pack_file_name(name)
        if path.exists():
            continue  # another stage's module wrote it already
        path.write_bytes(textures.pvm_file(name, index, count, name in LABELLED_PACKS))
        index += count
    for stem, records in SET_FILES.items():
        (system / ("set%sZ.bin" % stem)).write_bytes(gamefiles.set_file(records()))


def check(system, problems):
    """Reads this module's packs and set files back (with the kit's checker)."""
    import check as kit_check
    for name, _ in packs():
        path = system / textures.pack_file_name(name)
        if path.exists():
            kit_check.check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)
    for stem in SET_FILES:
        if not (system / ("set%sZ.bin" % stem)).exists():
            problems.append("set%sZ.bin: missing" % stem)
