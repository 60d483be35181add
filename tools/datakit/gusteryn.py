"""Gusteryn's files: its texture packs and the set files of its three acts.

The valley's land, sky and wind models are the program's own; what the kit
gives them is their pictures. The three land packs ("GUSTERYN01" ..
"GUSTERYN03") and the three sky packs are labelled boxes, each picture
showing its number, so a frame shows which texture a ground strip or sky
band drew; the object pack and the enemies' packs are checkerboards in
their names' colours.

The set files place the valley's kinds on the program's grounds
(GusterynGrounds): in act 0 along the road from the start toward the
whirlwind, which stands ahead on the road and drifts to its anchor; an
updraft column, a wind box and a leaf stream stand just off the road, the
snake ("E HEVY ") beside it. Act 1 is a tower of wind boxes, power 8 each,
from the floor inside the whirlwind up past height 2250, where the act
ends. Act 2 holds the goal gem ahead of the place the climb comes out.
"""
import gamefiles
import textures

# Global indexes of this module's textures.
INDEX_BASE = 0x00290000

LAND_PACKS = {"GUSTERYN01": 4, "GUSTERYN02": 4, "GUSTERYN03": 4}
LABELLED_PACKS = dict(LAND_PACKS, GUSTERYN_BACK=6, GUSTERYN_BACK2=3, GUSTERYN_BACK3=3)
OBJECT_PACKS = {"OBJ_GUSTERYN": 81}
ENEMY_PACKS = ["GUSTERYN_Q703", "E_SAI", "E_LEON", "OUM", "KUJA", "FENNORACE", "CINDREL_MEXPLOSION", "TUBA",
               "E_SNAKE", "MOGU", "MURKO_EME", "GOMA", "MURKO_LIFEGAUGE"]

# The valley's object list, in index order (the names the set records' kinds index).
KINDS = [
    "RING   ", "SPRING ", "SPRINGB", "O AXPNL", "O IRONB", "O FeBJG", "O TOGE", "O EME P", "O RELEASE",
    "O SWITCH", "CMN KUSA", "CMN_DRING", "O BALOON", "O ITEMBOX", "Rocket H", "Rocket HS", "Rocket V",
    "Rocket VS", "O JPanel", "O Save Point", "WALL   ", "O_GRING", "C SPHERE", "C CYLINDER", "C CUBE",
    "OTTOTTO", "O OSSRA", "O DYNAMITE", "E SAITO", "E HEVY ", "E LEON ", "E Q-703", "O TORBRI", "O_SETSMO",
    "O_VCROK", "O_CUBES", "O_CUBEM", "O_CUBEL", "O_UKISIM", "O_TANPOPO", "B LEAF ", "WC WIND", "PU WIND",
    "O TURI1", "O YURE", "O BIGFLA", "O POPO", "O POLINE", "O SAKUA", "O SAKUB", "O TREEM", "O SAKUC",
    "O HASIE", "O BROOBJ", "O TURIBR", "O TURIBR2", "O BROCU", "O ISHIA", "O ISHIB", "O HANAA", "O HANAB",
    "O GATE", "O GRASS", "O TATES", "O TATEL", "O HANEA", "O HANEB", "O Q702BR", "O KAZAMI", "O BALL",
    "O BIGFLO", "O STBRID", "O WASI", "O TOROUT", "O GRFLOWERA", "O GRFLOWERB", "O SETIFF", "O MURKOE",
    "O ItemBoxAir", "O SPRING H",
]
assert len(KINDS) == 80


def kind(name):
    return KINDS.index(name)


# The grounds (the program's GusterynGrounds): centre and side.
GROUNDS = {0: ((2900.0, -421.0, -1665.0), 1800.0), 1: ((3254.0, -430.0, -1665.0), 900.0),
           2: ((3254.0, 2300.0, -1665.0), 1800.0)}
START = (2200.0, -421.0, -1665.0)   # act 0's start, facing +x
WHIRLWIND = (2900.0, -421.0, -1665.0)
ACT1_EXIT_HEIGHT = 2250.0
BOX_HEIGHT, BOX_POWER = 200.0, 8
GEM_AHEAD, GEM_TOUCH_SIZE = 150.0, 3.0


def record(name, x, y, z, rotation=(0, 0, 0), parameters=(0.0, 0.0, 0.0)):
    return (kind(name), x, y, z) + tuple(rotation) + tuple(parameters)


def act0_records():
    x0, y, z = START
    out = [record("RING   ", x0 + 60.0 * i, y + 10.0, z) for i in range(1, 6)]
    out += [
        # An updraft column (cycling, radius 40, height 100, power 5) and a
        # wind box (power 6, 80 on a side) just off the road.
        record("WC WIND", x0 + 150.0, y, z + 90.0, (1, 0, 0), (40.0, 100.0, 5.0)),
        record("PU WIND", x0 + 250.0, y + 40.0, z - 90.0, (6, 0, 0), (80.0, 80.0, 80.0)),
        record("B LEAF ", x0 + 100.0, y + 20.0, z + 60.0, (0x1000, 0x4000, 0), (1.5, 0.0, 0.0)),
        record("E HEVY ", x0 + 300.0, y, z + 150.0),
        record("O_TANPOPO", x0 + 200.0, y, z + 40.0),
        record("O POLINE", x0 + 350.0, y, z - 150.0),
        record("O BROCU", x0 + 400.0, y, z + 120.0, (0, 0, 0), (0.0, 0.0, 3.0)),
        record("O BROCU", x0 + 430.0, y, z + 120.0, (0, 0, 0), (2.0, 0.0, 3.0)),
        record("O BROOBJ", x0 + 450.0, y, z - 120.0, (0, 0, 0), (2.0, 0.0, 0.0)),
        record("O KAZAMI", x0 + 500.0, y, z + 200.0, (0, 0, 0), (6.0, 0.0, 0.0)),
        record("O HANEA", x0 + 520.0, y, z - 200.0, (0, 0, 0), (3.0, 0.0, 0.0)),
        record("O_SETSMO", x0 + 560.0, y, z + 250.0),
        record("O TORBRI", x0 + 640.0, y, z - 220.0, (0, 0, 0), (1.0, 0.0, -1.0)),
        record("O_VCROK", x0 + 600.0, y, z + 220.0),
        record("O TOROUT", WHIRLWIND[0], WHIRLWIND[1], WHIRLWIND[2]),
    ]
    return out


def act1_records():
    (x, y, z), _ = GROUNDS[1]
    out = []
    centre = y + BOX_HEIGHT / 2
    while centre - BOX_HEIGHT / 2 < ACT1_EXIT_HEIGHT + 50.0:
        out.append(record("PU WIND", x, centre, z, (BOX_POWER, 0, 0), (120.0, BOX_HEIGHT, 120.0)))
        centre += BOX_HEIGHT - 10.0
    out.append(record("O SETIFF", x, y, z, (0, 0, 0), (0.0, 0.0, 20.0)))
    return out


def act2_records():
    (x, y, z), _ = GROUNDS[2]
    return [
        record("O MURKOE", x + GEM_AHEAD, y, z, (0, 0, 0), (GEM_TOUCH_SIZE, 0.0, 0.0)),
        record("O_CUBES", x - 200.0, y, z + 200.0),
        record("O GATE", x + 400.0, y, z + 300.0, (0, 0, 0), (2.0, 3.0, 0.0)),
        record("O BALL", x - 300.0, y + 20.0, z - 300.0, (0, 0, 0), (2.0, 0.0, 0.0)),
    ]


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
