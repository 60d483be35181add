"""Dunmarro's files: its texture packs and the set file of the sandboard run.

The hill's land, sky and models are the program's own (DunmarroGroundHeight:
a flat start pad, a slope down along +x dropping 0.3 a unit for 4000
units, a flat foot); what the kit gives them is their pictures. The land
pack "SANDBOARD01" and the sky pack "BG_SANDBOARD" are labelled boxes, each
picture showing its number, so a frame shows which band of the slope drew;
the object and effect packs are checkerboards in their names' colours.

The set file ("setSBoard00Z.bin", act 1 shares the course) places rows of
score gates across the top of the slope, every 300 units, each row seven
gates side by side facing down the hill, so a board riding down passes one
gate of each row whatever line it takes; rings between the rows; the
course's other kinds beside the rows (|z| >= 400); and a row of frogs
across the slope near its foot, one of which the board touches; and a
chain of jump panels beside the start.
Read at a wrong offset, the gates turn side-on or leave the hill and no
gate scores.
"""
import math

import game_tables
import gamefiles
import textures
import object_lists

INDEX_BASE = 0x002A0000

LAND_PACKS = {"SANDBOARD01": 4, "BG_SANDBOARD": 2}
# The spray and the sand clouds are pictures 0-7 and 0-15 of "EFF_SANDBOARD".
OBJECT_PACKS = {"OBJ_SANDBOARD": 12, "EFF_SANDBOARD": 24, "gub_kaeru": 4, "BOARD_SCORE": 12}
# The trick chain draws the digits 0-9 and the multiply sign (picture 12)
# of Q-702's time pack: the kit's pack grows to 13 labelled pictures, so a
# frame shows the chain's count.
WIDER_PACKS = {"Q702TIME": 13}

# The run's object list, in index order, read from the game's rows (the names the set records' kinds index).
KINDS = object_lists.kinds("dunmarro")

# The hill's slope: its length along x and the height it loses a unit (the
# game's own constants, read from its source).
SLOPE_LENGTH, SLOPE_DROP = (game_tables.constant(name, "stages/dunmarro/stage_data.h")
                            for name in ("kDunmarroSlopeLength", "kDunmarroSlopeDrop"))
GATE_ROWS, GATE_FIRST, GATE_SPACING = 5, 400.0, 300.0
ROW_GATES, ROW_PITCH = 7, 70.0       # a gate is 60 wide
FACING_DOWNHILL = 0x4000             # a gate's face looks along z until turned
BESIDE = 400.0
# A row of frogs across the slope low down, 80 apart: each touch reaches
# (2 + 1) x 14 = 42 about its frog, so the row's reaches meet and a board
# riding down touches one whatever line it takes, while a frog is seen
# before it is touched.
FROG_AHEAD, FROG_TOUCH_SIZE = -300.0, 2.0
FROGS, FROG_PITCH = 7, 80.0
# A chain of jump panels (1, 2, 3, then the end panel 0) down the slope
# beside the board's start, short of the first row of gates and off the
# board's line, each panel tilted to lie on the slope (a turn about z
# by minus the slope's angle, in 16-bit angle units).
JUMP_PANELS_FROM, JUMP_PANEL_SPACING, JUMP_PANELS_BESIDE = 210.0, 50.0, -100.0
SLOPE_TILT = -round(math.atan(SLOPE_DROP) * 65536 / (2 * math.pi))


def kind(name):
    return KINDS.index(name)


def ground(x):
    """The hill's height at x (as the game's DunmarroGroundHeight gives it)."""
    return 0.0 if x <= 0.0 else -SLOPE_DROP * min(x, SLOPE_LENGTH)


def record(name, x, z, lift=0.0, rotation=(0, 0, 0), parameters=(0.0, 0.0, 0.0)):
    return (kind(name), x, ground(x) + lift, z) + tuple(rotation) + tuple(parameters)


def course_records():
    out = []
    for i in range(GATE_ROWS):
        x = GATE_FIRST + GATE_SPACING * i
        for k in range(ROW_GATES):
            z = (k - (ROW_GATES - 1) / 2) * ROW_PITCH
            # Gates stand 44 high about their centre: the board passes through.
            out.append(record("SAND GATE", x, z, 44.0, (0, FACING_DOWNHILL, 0)))
        out.append(record("RING   ", x + GATE_SPACING / 2, 0.0, 10.0))
    # The course's own kinds beside the line, alternating sides: pillars rise
    # 60 (a cloud ring) and 6 (silent), or sink 30; rocks at 1.5 times size.
    beside = [
        ("BIG CACTUS A", (0.0, 0.0, 0.0)), ("BIG CACTUS B", (0.0, 0.0, 0.0)), ("BIG CACTUS C", (0.0, 0.0, 0.0)),
        ("SMALL CACTUS A", (0.0, 0.0, 0.0)), ("SMALL CACTUS B", (0.0, 0.0, 0.0)), ("ROCK", (0.0, 0.0, -15.0)),
        ("ROCKY HEAD", (0.0, 0.0, 0.0)), ("PILLAR S", (0.0, 60.0, 0.0)), ("PILLAR M", (0.0, 6.0, 0.0)),
        ("PILLAR L", (40.0, -30.0, 0.0)), ("SNAKE STATUE", (0.0, 0.0, -20.0)), ("SAND JUMP", (0.0, 0.0, 0.0)),
    ]
    for i, (name, parameters) in enumerate(beside):
        side = BESIDE if i % 2 == 0 else -BESIDE
        out.append(record(name, GATE_FIRST + 250.0 * i, side, 0.0, (0, 0, 0), parameters))
    for k in range(FROGS):
        z = (k - (FROGS - 1) / 2) * FROG_PITCH
        out.append(record("O SFROG ", SLOPE_LENGTH + FROG_AHEAD, z, 0.0, (0, 0, 0), (FROG_TOUCH_SIZE, 0.0, 0.0)))
    x = JUMP_PANELS_FROM
    out += gamefiles.jump_panel_chain(kind("O JPanel"), (x, ground(x), JUMP_PANELS_BESIDE),
                                      (JUMP_PANEL_SPACING, -SLOPE_DROP * JUMP_PANEL_SPACING, 0.0), (0, 0, SLOPE_TILT))
    return out


SET_FILES = {"SBoard00": course_records, "SBoard01": course_records}


def in_kit(name):
    """The game matches file names without regard to case."""
    return name.upper() in {p.upper() for p in textures.PACKS}


def packs():
    """(name, texture count, labelled) of every pack this module writes."""
    own = [(n, c, n in LAND_PACKS) for n, c in list(LAND_PACKS.items()) + list(OBJECT_PACKS.items()) if not in_kit(n)]
    return own + [(n, c, True) for n, c in WIDER_PACKS.items()]


def write(system):
    index = INDEX_BASE
    for name, count, labelled in packs():
        path = system / textures.pack_file_name(name)
        if path.exists() and name not in WIDER_PACKS:
            continue  # another stage's module wrote it already
        path.write_bytes(textures.pvm_file(name, index, count, labelled))
        index += count
    for stem, records in SET_FILES.items():
        (system / ("set%sZ.bin" % stem)).write_bytes(gamefiles.set_file(records()))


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
        if not (system / ("set%sZ.bin" % stem)).exists():
            problems.append("set%sZ.bin: missing" % stem)
