"""The castle's outside deck (level 29): the set file of act 1, laid out so
that a walk from the act's first entrance meets the field's built kinds.

The field's entrances other than act 0's pier stand on the kit's course
(entrance e of an act at (SPACING e, 0, 0), the game's stand-in table), so
act 1's entrance 0 is at the course's start, 200 from the course's -x end.
The field's camera starts behind the player toward +x and +z (as in the
other hub fields), so holding the stick forward walks him along HEADING, away
from it: the kinds stand beside that road in pairs (SIDE to either side of
it), each once, all within spawning range of the entrance, and a scene
changer across the road at EXIT, before the course's edge, sends the player
on to act 2 (entrance 0). Kinds are found by their names in the
game's own object list, so a list that moves a kind moves its record too.
"""
import gamefiles
import object_lists

FIELD = "skarnhold"
LIST = "kOutsideKinds"
SET_STEM = "SK01"
SIDE = 40.0
HEADING = (-0.7071, -0.7071)
# The kinds beside the road, in order; the parameters are the set record's
# three (none but the slot machine's reads them).
ALONG_ROAD = [
    # (name, parameters 1-3)
    ("O PALM",), ("O PARASOL",), ("O BCHAIR",), ("O LIVINGLIGHT",), ("O BOOK1",), ("O BOOK2",), ("O BOOK3",),
    ("O POOL DOOR",), ("O PROPELLER",), ("O DOSEI",), ("O MAST",), ("O AEROLUNE",), ("O LIGHTNING",),
    ("O SLOT", (30.0, 0.0, 0.0)),  # its first pull after 30 frames
    ("O GRAXOLBED",), ("O MOVESEAT",), ("O ELEVATOR",), ("O STATION",), ("O MONORAIL",),
    ("O SK DOOR",), ("O SK DOORS",), ("O SIDELIFT",), ("O VORTALK2",), ("O HBOX",),
    ("O TAIHOU", (5.0, 0.0, 0.0)),  # launch speed 5
    ("O S LIGHT", (256.0, 128.0, 2048.0)),  # phase and yaw steps, pitch swing
    ("O GRAXCAP",), ("O WASHER",), ("O GUNSIGHT",),
]
# The rail seat stands where its rail is, at (-80, 98, 0) for act 1's
# entrance 0, whatever its record says: the record only spawns it.
# The villain's lift stands in its shaft under the gate, off the road (the
# gate's lid is 60 round).
OFF_ROAD = [("O GRAXLIFT", 60.0, 130.0), ("O A GATE", 60.0, 130.0), ("O GRAXSEAT", 60.0, -130.0)]
# The kinds stand in pairs, one each side of the road, FIRST along it and
# then every STEP further.
FIRST, STEP = 10.0, 10.0
# The scene changer across the road: destination act 2 (angle x), entrance 0
# with no condition (angle z), a cylinder of radius 25 and half height 30.
EXIT = 120.0
EXIT_DESTINATION, EXIT_SETTINGS = 2, 0x00
EXIT_RADIUS, EXIT_HALF_HEIGHT = 25.0, 30.0


def at(distance, side=0.0):
    """(x, z) `distance` along the road from the entrance, `side` off it."""
    hx, hz = HEADING
    return (distance * hx - side * hz, distance * hz + side * hx)


def place(i):
    """(x, z) of the i-th kind beside the road."""
    return at(FIRST + STEP * (i // 2), SIDE if i % 2 else -SIDE)


def kind(name):
    return object_lists.kinds(FIELD, LIST, folder="fields").index(name)


def act1_records():
    records = []
    for i, (name, *params) in enumerate(ALONG_ROAD):
        p = params[0] if params else (0.0, 0.0, 0.0)
        x, z = place(i)
        records.append((kind(name), x, 0.0, z, 0, 0, 0) + tuple(p))
    for name, distance, side in OFF_ROAD:
        x, z = at(distance, side)
        records.append((kind(name), x, 0.0, z, 0, 0, 0, 0.0, 0.0, 0.0))
    x, z = at(EXIT)
    records.append((kind("SCENE CHANGE"), x, 0.0, z, EXIT_DESTINATION, 0, EXIT_SETTINGS,
                    EXIT_RADIUS, EXIT_HALF_HEIGHT, 0.0))
    return records


# The interior (level 32) is laid out the same way in its act 1: its kinds
# beside the road, each once, the doors across side roads of their own (a
# door across the road would hold the walk up), and a trigger at EXIT on to
# act 2. Rotation x of a door and its switch is their flag index - 33 (0:
# flag 33); rotation z of a villain's door its variant (1: always opens).
INSIDE_LIST = "kInsideKinds"
INSIDE_STEM = "SK31"
INSIDE_ALONG_ROAD = [
    # (name, rotation x, rotation z, parameters)
    ("O GRAXDOOR", 0, 1, (0.0, 0.0, 0.0)),
    ("O JSWITCH", 0, 0, (0.0, 0.0, 0.0)),
    ("O JDOOR", 0, 0, (0.0, 0.0, 0.0)),
    ("O HAMMERSW", 0, 0, (3.0, 0.0, 0.0)),
    ("O ROTARY", 0, 0, (0.0, 0.0, 0.0)),
    ("O CONTAINER", 0, 0, (0.0, 0.0, 0.0)),
    ("O W ROBO", 0, 0, (20.0, 0.5, 0.5)),
    ("O OSOUJI", 0, 0, (10.0, 10.0, 10.0)),
    ("O BLIFT", 0, 0, (0.0, 0.0, 0.0)),
    ("O BATTEN", 0, 0, (0.0, 0.0, 0.0)),
    ("O HALLDUCT", 0, 0, (0.0, 0.0, 0.0)),
    ("O STATION", 0, 0, (0.0, 0.0, 0.0)),
    ("MONORAIL", 0, 0, (0.0, 0.0, 0.0)),
    # Both stand where the library's entries put them; the record only
    # spawns them.
    ("O BRIDGE", 0, 0, (0.0, 0.0, 0.0)),
    ("O GRAXLIFT", 0, 0, (0.0, 0.0, 0.0)),
]
# The letter puzzle lies off the road (its outer panels reach 48 from its
# centre), so the walk along the road does not step on its panels.
INSIDE_PUZZLE = ("O TARAI", 60.0, -110.0)
INSIDE_EXIT_DESTINATION = 48 + 2  # act 2 of the interior


def inside_kind(name):
    return object_lists.kinds(FIELD, INSIDE_LIST, folder="fields").index(name)


def inside_act1_records():
    records = []
    for i, (name, rx, rz, params) in enumerate(INSIDE_ALONG_ROAD):
        x, z = place(i)
        records.append((inside_kind(name), x, 0.0, z, rx, 0, rz) + params)
    name, distance, side = INSIDE_PUZZLE
    x, z = at(distance, side)
    records.append((inside_kind(name), x, 0.0, z, 0, 0, 0, 0.0, 0.0, 0.0))
    x, z = at(EXIT)
    records.append((inside_kind("SCENE CHANGE"), x, 0.0, z, INSIDE_EXIT_DESTINATION, 0, 0x00,
                    EXIT_RADIUS, 2 * EXIT_HALF_HEIGHT, 0.0))
    return records


SET_FILES = {SET_STEM: (LIST, act1_records), INSIDE_STEM: (INSIDE_LIST, inside_act1_records)}


def write(system):
    for stem, (_, records) in SET_FILES.items():
        (system / ("set%sZ.bin" % stem)).write_bytes(gamefiles.set_file(records()))


def check(system, problems):
    """Every record of the module's set files names a built kind of the list."""
    import struct
    for stem, (array, _) in SET_FILES.items():
        names = object_lists.kinds(FIELD, array, folder="fields")
        path = system / ("set%sZ.bin" % stem)
        if not path.exists():
            problems.append("%s: missing" % path.name)
            continue
        data = path.read_bytes()
        count = struct.unpack_from("<I", data, 0)[0]
        if len(data) < 32 + 32 * count:
            problems.append("%s: %d records do not fit" % (path.name, count))
            continue
        for i in range(count):
            k = struct.unpack_from("<H", data, 32 + 32 * i)[0] & 0x0FFF
            if k >= len(names) or names[k] is None:
                problems.append("%s: record %d names kind %d, which the list does not hold" % (path.name, i, k))
