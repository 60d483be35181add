"""The hub fields' pedestrians: the walkway files the walkers follow, the
floors under them, and the placed standing people ("O PEOPLE").

A Vellgrove or past walkway file is an array of 20-byte points {i32
distance along the path, f32 x and z of the first edge, f32 x and z of the
second edge}; each walkway here is a straight strip WIDTH across, its points
evenly spread along its length, the distances rounded down to whole units
as the field tools store them. A walker's lane runs from the second edge
(lane 0) to the first (lane 5), so a file read at a wrong stride, or its
edges swapped, puts the walkers off the strip's floor, where a frame shows
them standing in the air or not at all.

Orlumbra's "path_ol.bin" is a list of {u32 offset, u32 point count} records
ended by a 0 offset, each naming an array of 12-byte points {x, y, z} in the
file: five small loops beside act 2's first entrance, one walker each.

Every Vellgrove walkway gets a walk floor in its field's land (fields.walks),
so the walkers and a player who follows them stand on ground; the past's
lies on the village's walk.
"""
import math
import struct

import fields
import fields_past
import object_lists

WIDTH = 30.0
FLOOR_MARGIN = 10.0

# (file, act, points, start (x, y, z), heading (x, z), length): Vellgrove's
# act 0 strip crosses 60 in front of the act's second entrance (510, 0, 880),
# which faces -x, so a player started there sees the walkers come and go.
VELLGROVE_WALKWAYS = [
    ("vg_path_o.bin", 0, 59, (450.0, 0.0, 760.0), (0.0, 1.0), 240.0),
    ("vg_path_c.bin", 1, 31, (-60.0, 66.0, 1405.0), (1.0, 0.0), 150.0),
    ("vg_path_s.bin", 3, 66, (155.0, 0.0, 1400.0), (0.0, 1.0), 330.0),
]
# The past's runs beside the village's walk (fields_past), 45 to its left
# from the act's entrance 1 along it, so a player started there sees the
# walkers pace while he stands; the walk's floor carries it.
PAST_WALKWAY_ACROSS = -45.0
PAST_WALKWAY = ("past_path.bin", 0, 72, fields_past.ahead(0.0, PAST_WALKWAY_ACROSS), fields_past.HEADING, 284.0)

ORLUMBRA_PATH_FILE = "path_ol.bin"
# Act 2's first entrance; five loops of six points around points beside it.
ORLUMBRA_CENTRE = (-1094.0, 353.0, 369.0)
ORLUMBRA_LOOPS = [(-30.0, -20.0), (25.0, -25.0), (30.0, 25.0), (-25.0, 30.0), (0.0, 40.0)]
ORLUMBRA_LOOP_POINTS, ORLUMBRA_LOOP_RADIUS = 6, 8.0

# "O PEOPLE": (set-file stem or act, place, facing, model kind, message): one
# beside Vellgrove act 0's second entrance, facing it, and one by Orlumbra act
# 2's entrance; their messages are placed entries of the fields' message files.
PLACED_RANGE_SQ = 0.0  # unset: the game's 410 squared
VELLGROVE_PLACED = [("VG00", (480.0, 0.0, 860.0), 26634, 3, 1)]
ORLUMBRA_PLACED = [(2, (-1060.0, 353.0, 369.0), -0x8000, 2, 0)]


# The townspeople of ___MODEL_VG_PEOPLE_OBJECTS (the walker kinds 0-25): a
# one-node figure standing on its origin, prelit in its kind's colour (the
# walkers draw with their material white), so each kind shows as its own.
WALKER_KINDS = 26
PERSON_HALF, PERSON_AT = (2.5, 5.0, 2.0), (0.0, 5.0, 0.0)


def element(src, export, k):
    """The C expression of a people element, or None for the others."""
    if export != "___MODEL_VG_PEOPLE_OBJECTS" or k >= WALKER_KINDS:
        return None
    import shapes

    def make():
        model = src.box_model(PERSON_HALF, shapes.element_colour(k), prelit=True)
        return src.node(model, PERSON_AT, name="vgperson%d" % k)
    return "&" + src.once(("vg person", k), make)


# A save that resumes Brakklod's story in Vellgrove act 0 at its second
# entrance (his story waits in the past, so no step of a Vellgrove scene
# runs): in a save folder of its own, which a run that wants it copies in.
PEOPLE_SAVE_FOLDER = "SAVEDATA-people"
VELLGROVE, PEOPLE_ACT, PEOPLE_ENTRANCE = 26, 0, 1


def people_save_record():
    import gamefiles
    r = bytearray(fields.past_save_record())
    at = fields.STORY_STATES + fields.STORY_STATE_SIZE * fields.BRAKKLOD
    # time of day, unused, scene step, scene index, then the entrance and the resume point
    struct.pack_into("<HH", r, at + 6, PEOPLE_ENTRANCE, VELLGROVE << 8 | PEOPLE_ACT)
    r[0:4] = struct.pack("<I", gamefiles.crc16_x25(r[4:]))
    return bytes(r)


def walkway_points(start, heading, length, count):
    """The points of a straight strip: distances, first and second edges."""
    x0, y0, z0 = start
    hx, hz = heading
    # The first edge lies to the heading's left, the second to its right.
    lx, lz = -hz, hx
    points = []
    for i in range(count):
        along = length * i / (count - 1)
        cx, cz = x0 + hx * along, z0 + hz * along
        first = (cx + lx * WIDTH / 2, cz + lz * WIDTH / 2)
        second = (cx - lx * WIDTH / 2, cz - lz * WIDTH / 2)
        points.append((int(math.floor(along)), first, second))
    return points


def walkway_file(start, heading, length, count):
    return b"".join(struct.pack("<i4f", d, f[0], f[1], s[0], s[1])
                    for d, f, s in walkway_points(start, heading, length, count))


def orlumbra_loops():
    """The five paths' points, each a closed ring of ORLUMBRA_LOOP_POINTS."""
    cx, cy, cz = ORLUMBRA_CENTRE
    loops = []
    for ox, oz in ORLUMBRA_LOOPS:
        ring = []
        for k in range(ORLUMBRA_LOOP_POINTS):
            a = 2.0 * math.pi * k / ORLUMBRA_LOOP_POINTS
            ring.append((cx + ox + ORLUMBRA_LOOP_RADIUS * math.cos(a), cy, cz + oz + ORLUMBRA_LOOP_RADIUS * math.sin(a)))
        loops.append(ring)
    return loops


def orlumbra_file():
    loops = orlumbra_loops()
    header = 8 * (len(loops) + 1)
    body = bytearray()
    records = bytearray()
    for ring in loops:
        records += struct.pack("<II", header + len(body), len(ring))
        for p in ring:
            body += struct.pack("<3f", *p)
    records += struct.pack("<II", 0, 0)
    return bytes(records + body)


def walks(suffix):
    """The walk floors under the walkways of a field's land table, as
    fields.walks gives them: (start, heading, length, half width)."""
    half = WIDTH / 2 + FLOOR_MARGIN
    if suffix == "VG":
        return [(start, heading, length, half) for _, _, _, start, heading, length in VELLGROVE_WALKWAYS]
    return []


def placed_record(kind_index, at, facing, model, message):
    return (kind_index, at[0], at[1], at[2], model, facing, 0, PLACED_RANGE_SQ, 0.0, float(message))


def set_records(field, stem):
    """The "O PEOPLE" records of a field's set file (Vellgrove by stem,
    Orlumbra by act)."""
    if field == "vellgrove":
        index = object_lists.kinds("vellgrove", "kVellgroveKinds", folder="fields").index("O PEOPLE")
        return [placed_record(index, at, facing, model, message)
                for s, at, facing, model, message in VELLGROVE_PLACED if s == stem]
    index = object_lists.kinds("orlumbra", "kOrlumbraKinds", folder="fields").index("O PEOPLE")
    return [placed_record(index, at, facing, model, message)
            for act, at, facing, model, message in ORLUMBRA_PLACED if act == stem]


def files():
    """(name, bytes) of every path file."""
    for name, _, count, start, heading, length in VELLGROVE_WALKWAYS + [PAST_WALKWAY]:
        yield name, walkway_file(start, heading, length, count)
    yield ORLUMBRA_PATH_FILE, orlumbra_file()


def write(system):
    import gamefiles
    for name, data in files():
        (system / name).write_bytes(data)
    saves = system.resolve().parent / PEOPLE_SAVE_FOLDER
    saves.mkdir(parents=True, exist_ok=True)
    (saves / gamefiles.SAVE_NAME).write_bytes(people_save_record())


def read_orlumbra(data):
    """The paths of a path_ol.bin, read as the game reads it; raises
    ValueError on a record outside the file."""
    paths, at = [], 0
    while True:
        if at + 4 > len(data):
            raise ValueError("the record list runs off the file")
        offset, = struct.unpack_from("<I", data, at)
        if offset == 0:
            return paths
        count, = struct.unpack_from("<I", data, at + 4)
        if offset + 12 * count > len(data):
            raise ValueError("path %d runs off the file" % len(paths))
        paths.append([struct.unpack_from("<3f", data, offset + 12 * k) for k in range(count)])
        at += 8


def check(system, problems):
    for name, _, count, start, heading, length in VELLGROVE_WALKWAYS + [PAST_WALKWAY]:
        path = system / name
        if not path.is_file():
            problems.append("%s: missing" % name)
            continue
        data = path.read_bytes()
        if len(data) != 20 * count:
            problems.append("%s: %d bytes, not %d points" % (name, len(data), count))
            continue
        distances = [struct.unpack_from("<i", data, 20 * i)[0] for i in range(count)]
        if distances != sorted(distances) or distances[-1] != int(math.floor(length)):
            problems.append("%s: distances %s... do not rise to %d" % (name, distances[:3], length))
    path = system / ORLUMBRA_PATH_FILE
    if not path.is_file():
        problems.append("%s: missing" % ORLUMBRA_PATH_FILE)
    else:
        try:
            paths = read_orlumbra(path.read_bytes())
            if len(paths) != len(ORLUMBRA_LOOPS):
                problems.append("%s: %d paths, not %d" % (ORLUMBRA_PATH_FILE, len(paths), len(ORLUMBRA_LOOPS)))
        except (ValueError, struct.error) as error:
            problems.append("%s: %s" % (ORLUMBRA_PATH_FILE, error))
    for stem, at, _, _, message in VELLGROVE_PLACED:
        if message >= fields.FIELDS[1][3]:
            problems.append("O PEOPLE in %s: message %d is not a placed entry" % (stem, message))
