"""Vellgrove's placed objects: the set records that put the field's own kinds
where a player started at an entrance meets them.

Every record stands by an entrance of its act (the game's own entrance table,
read from its rows), so the kit's pad under that entrance is under it too,
and its kind is looked up by name in the field's object list: a kind moved in
the list, or a set file read at a wrong record size, puts the wrong object
(or none) where a run looks for it.

- Act 4, entrance 0 (the stage select's start): the hotel cabin stands with
  its inner spot on the entrance, so a player started there waits inside it
  and is taken to the garden; the view and city-roads cabins and the shaft
  platform stand in sight beside it, the hotel's front door, locked, and a
  row of the still props behind.
- Act 0, entrance 0: the elevator box stands over the entrance, its floor
  under the player, so it closes on him and sends him down to act 3; the
  hotel's pool door stands beside it, near enough to open for him.
- Act 3, entrance 2 (where the box arrives): the passive outer box behind him.

The records of acts 3 and 4 follow the journey's exits in the same file
(fields.journey_records), whose order the journey keeps.
"""
import math
import struct

import fields
import gamefiles
import object_lists

# The still props, in a row behind act 4's entrance.
PROP_NAMES = ["O POLE", "O KOMONOBIN", "O KOMONOEXIT", "O KOMONOISUA", "O KOMONOISUB", "O KOMONOKEIKOTO",
              "O KOMONORMLT", "O SIGNAL", "O S1 CHAIR", "O S2 KASEKI", "O S2 RADIO", "O S2 ROBOT", "O S2 FRAME",
              "O LFTESURI", "O S2 AOROBOT", "O S2 BOXFUTA", "O S2 BOXMI", "O SYOUKAKI", "O POOLCHAIR", "O PARASOL"]
PROP_ROW_BEHIND, PROP_SPACING = 70.0, 10.0
CLOCK_BEHIND = 120.0
PLANET_ASIDE = 90.0
KIND_NAMES = PROP_NAMES + ["O BCLOCK", "O WAKUSEI", "O HOTEL ELE", "O TENBOU ELE", "O RUSHVANE ELE", "O ELEBOX IN", "O ELEBOX OUT", "O ELEVATOR",
              "O HOTEL FRONT", "O HOTEL POOL"]
# The cabins' inner spot lies this far behind their doorway.
CABIN_INNER_SPOT = 18.0
# The elevator box's floor is one unit thick and 24 deep behind its doors;
# the box stands half a unit under the pad, so its floor's top is just above.
BOX_DEPTH, BOX_FLOOR = 24.0, 1.0
BOX_SINK = 0.5
# The platform's top stop is 47 above its low one, and the kit's entrance
# stands at its low stop.
PLATFORM_SHAFT = 47.0
# The pool door stands this far beside act 0's entrance, past the box's side.
POOL_DOOR_ASIDE = 16.0


def kind(name):
    return object_lists.kinds("vellgrove", "kVellgroveKinds", folder="fields").index(name)


def front(point, yaw, distance):
    """The point `distance` from `point` toward the front of an object of yaw
    `yaw` (a 16-bit angle): its front lies along (sin, cos), so a cabin's
    inner spot is 18 back from the cabin."""
    a = yaw * 2.0 * math.pi / 65536.0
    return (point[0] + distance * math.sin(a), point[1], point[2] + distance * math.cos(a))


def record(name, at, yaw=0, params=(0.0, 0.0, 0.0)):
    return (kind(name), at[0], at[1], at[2], 0, yaw, 0) + tuple(params)


def placements():
    """{set-file stem: [set records]} of the field's own kinds."""
    act4 = fields.entrance(4, 0)
    act0 = fields.entrance(0, 0)
    act3 = fields.entrance(3, 2)
    x4, y4, z4 = act4
    return {
        "VG04": [
            # The doorway faces +z: the inner spot, 18 back from it, is the entrance.
            record("O HOTEL ELE", front(act4, 0, CABIN_INNER_SPOT)),
            record("O TENBOU ELE", (x4 + 70.0, y4, z4 + 20.0)),
            record("O RUSHVANE ELE", (x4 - 70.0, y4, z4 + 20.0)),
            # Its top stop 47 up, by the entrance, the player far from its low stop.
            record("O ELEVATOR", (x4 + 45.0, y4 + PLATFORM_SHAFT, z4 - 60.0)),
            # Locked for a story that has not reached the hotel: it stays shut.
            record("O HOTEL FRONT", (x4, y4, z4 - 45.0)),
            # The big clock, well behind the props.
            record("O BCLOCK", (x4, y4, z4 + CLOCK_BEHIND)),
            record("O WAKUSEI", (x4 + PLANET_ASIDE, y4, z4 + CLOCK_BEHIND)),
        ] + [record(name, (x4 + PROP_SPACING * (k - len(PROP_NAMES) / 2), y4, z4 + PROP_ROW_BEHIND))
             for k, name in enumerate(PROP_NAMES)],
        "VG00": [
            # The floor's middle (12 behind the doorway) over the entrance.
            record("O ELEBOX IN", (act0[0], act0[1] - BOX_SINK, act0[2] + BOX_DEPTH / 2)),
            # The pool door, open to every story but one, across beside the
            # box, within the 20 that opens it.
            record("O HOTEL POOL", (act0[0] + POOL_DOOR_ASIDE, act0[1], act0[2]), yaw=0x4000),
        ],
        "VG03": [
            record("O ELEBOX OUT", (act3[0] - 40.0, act3[1], act3[2])),
        ],
    }


def set_records(stem):
    """The whole set file of a stem: the journey's exits first, then ours."""
    import fields_people  # the standing people
    return fields.journey_records(stem) + placements().get(stem, []) + fields_people.set_records("vellgrove", stem)


def write(system):
    for stem in placements():
        (system / ("set%sZ.bin" % stem)).write_bytes(gamefiles.set_file(set_records(stem)))


def check(system, problems):
    for stem, ours in placements().items():
        path = system / ("set%sZ.bin" % stem)
        if not path.is_file():
            problems.append("%s: missing" % path.name)
            continue
        data = path.read_bytes()
        count = struct.unpack_from("<I", data)[0]
        want = set_records(stem)
        if count != len(want) or len(data) != 32 + 32 * count:
            problems.append("%s: %d records, not %d" % (path.name, count, len(want)))
            continue
        kinds = [struct.unpack_from("<H", data, 32 + 32 * i)[0] for i in range(count)]
        if kinds != [r[0] for r in want]:
            problems.append("%s: kinds %s, not %s" % (path.name, kinds, [r[0] for r in want]))
    for name in KIND_NAMES:
        if name not in object_lists.built("vellgrove", "kVellgroveKinds", folder="fields"):
            problems.append("%s: not built in Vellgrove's object list" % name)
