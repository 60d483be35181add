"""The cart race's files (level 35): its texture packs and the set files of
its six acts.

The race's ground and course are the program's own (a flat square under a
ring road round a rectangle; carts start on its south side at x 1513 heading
west). The land pack "LUMITRACK01" is labelled boxes, each picture showing
its number, so a frame shows which texture each row of ground drew; so is
"OBJ_SHAREOBJ", the carts' pack (a cart's number plate shows the pictures of
its ring count's digits), and "OBJ_MINI_CART", the pack of the race's HUD
labels and track objects; the race's other object packs are checkerboards
in their names' colours.

Each act's set file places the race's objects round the loop a scripted
race drives: the program's ring road with its corners rounded outside the
infield's corner walls (south straight from x 1500 west to x 700, a corner
of radius 200 to the west straight at x 500, the north straight from x 700
east to x 1500, the east straight at x 1700). The cart stands at the start
(parked, so the race start seats the player in it), the start signal and the
two robots by the line, the goal zone just ahead of the start with a next
zone round the cart behind it (the driver sits in it until the start, so the
first crossing of the line after the start begins lap one whatever the jump
into the cart touched on its way, and a cart reversing over the line takes
its lap back at once), a previous zone and a next zone on each of the other
sides in driving order (goal, previous, next, previous, next, goal), the sign
boards, rings along the first straight, the two cart panels in the infield
beside the north straight (off the driving line, so that they do not throw a
scripted race off it) and a few of the tunnel's scenery pieces in the middle
of the infield. The zones' three parameters are their half sizes; each zone is thin
along the driving direction and reaches 150 to either side of the loop: read
at a wrong offset a zone moves or shrinks and no lap is counted.
"""
import game_tables
import gamefiles
import textures
import object_lists

# Global indexes of this module's textures.
INDEX_BASE = 0x002D0000

LAND_PACKS = {"LUMITRACK01": 6}
OBJECT_PACKS = {"OBJ_MINI_CART": 100, "E_SARU": 8, "UNI_C_UNIBODY": 4, "E_BOMB": 4, "SUPI_SUPI": 4,
                "UNI_A_UNIBODY": 4, "TOGEBALL_TOGEBALL": 4, "OBJ_SHAREOBJ": 100, "BG_SHAREOBJ": 8}
# These packs show each picture's number: a cart's number plate reads the
# ring count in the digit textures, its body the decal's number; the HUD's
# labels and signs, the sign boards, the robots' eyes and the dial's lamps
# show which texture they took.
LABELLED_OBJECT_PACKS = {"OBJ_SHAREOBJ", "OBJ_MINI_CART"}

# The race's object list, in index order, read from the game's rows (the names the set records' kinds index).
KINDS = object_lists.kinds("lumitrack")


def kind(name):
    return KINDS.index(name)


# The loop's straights (the game's course is the ring road about
# WEST..EAST x SOUTH..NORTH, read from its constants) and the start.
WEST, EAST, SOUTH, NORTH = (game_tables.constant(name, "stages/lumitrack/stage_data.cpp")
                            for name in ("kWest", "kEast", "kSouth", "kNorth"))
LOOP_WEST, LOOP_EAST = 500.0, 1700.0
START = game_tables.vector("kRaceStartPosition", "stages/lumifair/cart/cart.cpp")
# A zone across the loop: thin along the driving direction, wide across it.
ACROSS_X = (10.0, 40.0, 150.0)  # on the south and north sides (driving along x)
ACROSS_Z = (150.0, 40.0, 10.0)  # on the west and east sides (driving along z)
QUARTER = 0x4000


def records():
    r = [(kind("E Cart"),) + START + (0, -QUARTER, 0, 2.0, 1.0, 0.0)]
    middle = (SOUTH + NORTH) / 2
    zones = [("NEXT ZONE", (1500.0, 20.0, SOUTH), (20.0, 40.0, 60.0)),
             ("GOAL ZONE", (1450.0, 20.0, SOUTH), ACROSS_X),
             ("PREVIOUS ZONE", (1100.0, 20.0, SOUTH), ACROSS_X),
             ("NEXT ZONE", (LOOP_WEST, 20.0, middle), ACROSS_Z),
             ("PREVIOUS ZONE", (1100.0, 20.0, NORTH), ACROSS_X),
             ("NEXT ZONE", (LOOP_EAST, 20.0, middle), ACROSS_Z)]
    for name, (x, y, z), size in zones:
        r.append((kind(name), x, y, z, 0, 0, 0) + size)
    r.append((kind("DIAL"), 1470.0, 40.0, SOUTH + 70.0, 0, QUARTER, 0, 0.0, 0.0, 0.0))
    r.append((kind("START ROBOT"), 1480.0, 0.0, SOUTH, 0, QUARTER, 0, -60.0, 0.0, 0.0))
    r.append((kind("GOAL ROBOT"), 1450.0, 0.0, SOUTH, 0, QUARTER, 0, 0.0, 0.0, 80.0))
    for i in range(5):
        r.append((kind("SIGNBOARD%d" % (i + 1)), 1400.0 - 150.0 * i, 0.0, SOUTH - 80.0, 0, 0, 0, 0.0, 0.0, 0.0))
    for i in range(6):
        r.append((kind("RING"), 1350.0 - 80.0 * i, 15.0, SOUTH, 0, 0, 0, 0.0, 0.0, 0.0))
    # The panels in the infield beside the north straight, facing the driving direction (east).
    r.append((kind("O Dash Cart"), 900.0, 0.5, NORTH - 150.0, 0, QUARTER, 0, 6.0, 0.0, 0.0))
    r.append((kind("O Jump Cart"), 1250.0, 0.0, NORTH - 150.0, 0, QUARTER, 0, 8.0, 0.5, 0.0))
    # The tunnel's scenery in the middle of the infield, off every line: a
    # blinking arrow, a scrolling arch, a planet and the rocket.
    middle_z = (SOUTH + NORTH) / 2
    for i, (name, parameters) in enumerate([("ARROW", (0.0, 0.0, 0.0)), ("O ARCH 1", (4.0, 0.0, 0.0)),
                                            ("O PLANET 1", (1.0, 0.0, 0.0)), ("O ROCKET", (0.0, 0.0, 0.0))]):
        r.append((kind(name), 1000.0 + 60.0 * i, 40.0, middle_z, 0, 0, 0) + parameters)
    return r


SET_STEMS = ["MCart%02d" % act for act in range(6)]


def in_kit(name):
    """The game matches file names without regard to case."""
    return name.upper() in {p.upper() for p in textures.PACKS}


def packs():
    """(name, texture count, labelled) of every pack this module writes."""
    out = [(n, c, True) for n, c in LAND_PACKS.items()]
    out += [(n, c, n in LABELLED_OBJECT_PACKS) for n, c in OBJECT_PACKS.items()]
    return [p for p in out if not in_kit(p[0])]


def write(system):
    index = INDEX_BASE
    for name, count, labelled in packs():
        if (system / textures.pack_file_name(name)).exists():
            continue  # another module wrote it under its name
        (system / textures.pack_file_name(name)).write_bytes(textures.pvm_file(name, index, count, labelled))
        index += count
    for stem in SET_STEMS:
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
    for stem in SET_STEMS:
        path = system / ("set%sZ.bin" % stem)
        data = path.read_bytes() if path.exists() else b""
        if len(data) != 32 + 32 * len(records()):
            problems.append("%s: %d bytes" % (path.name, len(data)))
