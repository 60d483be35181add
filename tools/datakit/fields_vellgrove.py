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

The field's model library also carries the set pieces the level routine
draws (element): Jackorra's neon front of act 1 (the sign, three facades and
the lamp board with its ten lamps) standing ahead of act 1's first entrance,
the two sign lamps of act 5, and the water's two texture lists, each long
enough for the numbers the water draws with, its entries taking the single
textures in turn so that neighbouring numbers show different pictures.

The records of acts 3 and 4 follow the journey's exits in the same file
(fields.journey_records), whose order the journey keeps. The carried
things, fittings and fences (ITEMS) follow the other kinds of their acts,
and two saves resume Zibex with the flags of his walk by the egg stand and
on the boat.
"""
import math
import struct

import fields
import gamefiles
import object_lists

# The still props, in a row behind act 4's entrance.
PROP_NAMES = ["O POLE", "O KOMONOBIN", "O KOMONOEXIT", "O KOMONOISUA", "O KOMONOISUB", "O KOMONOKEIKOTO",
              "O KOMONORMLT", "O SIGNAL", "O S1 CHAIR", "O S2 KASEKI", "O S2 RADIO", "O S2 ROBOT", "O S2 FRAME",
              "O LFTESURI", "O S2 AOROBOT", "O S2 BOXFUTA", "O S2 BOXMI", "O SYOUKAKI", "O POOLCHAIR", "O PARASOL",
              "O S1SOLT", "O S1KNBN", "O S1DNTO", "O ELEKANBAN", "O GAITOU"]
PROP_ROW_BEHIND, PROP_SPACING = 70.0, 10.0
CLOCK_BEHIND = 120.0
PLANET_ASIDE = 90.0
# The train car's floor stands this far above the car's place.
TRAIN_FLOOR = 1.0
# The story gates, the station's train and the street doors: where they
# stand from an entrance of their act (number, offset).
GATES = {
    "VG04": [("O OFFICE DOOR", 0, (150.0, 0.0, -20.0)), ("O STATION BACK", 0, (-150.0, 0.0, -20.0)),
             # Its wall runs 300 either side: well away from the entrance.
             ("O OFFICE BARRICADE", 0, (130.0, 0.0, -150.0))],
    "VG01": [("O JACKORRA DOOR", 0, (40.0, 0.0, -60.0)), ("O JACKORRA BUTTON", 0, (-40.0, 10.0, -60.0)),
             # Orlumbra's train brings Zibex to entrance 3: he arrives on the
             # middle car's floor (one unit up), inside its boarding box.
             ("O TRAIN", 3, (0.0, -TRAIN_FLOOR, 0.0))],
    "VG03": [("O BARRICADDE", 0, (60.0, 0.0, -60.0))],
    # The street doors in a row ahead of act 2's entrance (the back door
    # opens in act 2 only).
    "VG02": [(name, 0, (-120.0 + 40.0 * k, 0.0, -80.0)) for k, name in enumerate(
        ["O LFBDOOR", "O LFADOOR", "O LFINDOOR", "O KARTDOOR", "O URADOOR", "O SHOP1DOOR", "O SHOP2DOOR"])]
    + [("O STDOOR", 0, (0.0, 0.0, -160.0))],
}
GATE_ACTS = {"VG04": 4, "VG01": 1, "VG03": 3, "VG02": 2}

# The carried things, fittings and fences, (name, act, entrance, offset from
# it, yaw, parameters), each on the pad round its entrance (50 each way) and
# clear of the ways the other runs walk.
# - Act 2's entrance 0 (the stage select's start, its camera looking toward
#   -z and -x): the small fittings between him and the street doors (the
#   hidden door on switch 3 for 120 frames, a key block with its key 10
#   aside, the container of the player's size, the power box and the
#   membership card); Gub's container and the tall fence behind him.
# - Act 0's entrance 2: the egg stand at the place the egg is taken (the
#   game's own), the real egg on the floor on the way to it (the stacked
#   fence, across the way ahead, starts down while the stand is empty), a
#   fake egg beside the player, the shutter and the heavy block.
# - Act 3's entrance 1: the boat under the player (its deck top a step over
#   the entrance's height, so it is still above the pad once his weight
#   sinks it); its entrance 0 the mannequin and the employee card behind the
#   way the journey leaves.
# - Act 1's entrance 0 the ice key; act 5's the kart pass and the park's two
#   animated signs (act 5 is the only act they show in).
EGG_STAND_AT = (428.5, 677.5)
# The real egg lies on the floor on his way from the entrance toward the
# stand, where he walks into it, lifts it and carries it on to the stand.
REAL_EGG_AT = (-20.0, 0.0, 4.0)
BOAT_DECK_TOP, BOAT_STEP = 2.0, 1.5
ITEMS = [
    ("O HIDDENDOOR", 2, 0, (-30.0, 0.0, -45.0), 0, (3.0, 120.0, 0.0)),
    ("O KEYBLOCK", 2, 0, (10.0, 0.0, -20.0), 0, (10.0, 0.0, 0.0)),
    ("O CONTAINER", 2, 0, (-45.0, 0.0, -5.0), 0, (0.0, 0.0, 0.0)),
    ("O CONTAINER", 2, 0, (-40.0, 0.0, 30.0), 0, (1.0, 0.0, 0.0)),
    ("O POWERBOX", 2, 0, (-8.0, 0.0, -18.0), 0, (0.0, 0.0, 0.0)),
    ("O MOPICARD", 2, 0, (-20.0, 0.0, -22.0), 0, (0.0, 0.0, 0.0)),
    ("O M SAKU", 2, 0, (0.0, 0.0, 40.0), 0, (0.0, 0.0, 0.0)),
    ("O EGGSTAND", 0, 2, None, 0, (0.0, 0.0, 0.0)),
    ("O REALEGG", 0, 2, REAL_EGG_AT, 0, (0.0, 0.0, 0.0)),
    ("O FAKEEGG", 0, 2, (14.0, 0.0, -16.0), 0, (0.0, 0.0, 0.0)),
    ("O S2SAKU", 0, 2, (0.0, 0.0, -40.0), 0x4000, (0.0, 0.0, 0.0)),
    ("O RVBSHUTTER", 0, 2, (36.0, 0.0, -30.0), 0, (0.0, 0.0, 0.0)),
    ("O ROTYU", 0, 2, (-40.0, 0.0, -30.0), 0, (0.0, 0.0, 0.0)),
    ("O BOAT", 3, 1, (0.0, BOAT_STEP - BOAT_DECK_TOP, 0.0), 0, (0.0, 0.0, 0.0)),
    ("O MANNEQUIN", 3, 0, (30.0, 0.0, 25.0), 0, (0.0, 0.0, 0.0)),
    ("O CARD", 3, 0, (-30.0, 0.0, 25.0), 0, (0.0, 0.0, 0.0)),
    ("O KEYICE", 1, 0, (20.0, 0.0, 20.0), 0, (0.0, 0.0, 0.0)),
    ("O KARTPASS", 5, 0, (20.0, 0.0, 20.0), 0, (0.0, 0.0, 0.0)),
    ("O LFKANBAN", 5, 0, (-30.0, 0.0, -40.0), 0, (0.0, 0.0, 0.0)),
    ("O KARTKANBAN", 5, 0, (30.0, 0.0, -40.0), 0, (0.0, 0.0, 0.0)),
]
KIND_NAMES = [item[0] for item in ITEMS] + PROP_NAMES + ["O BCLOCK", "O WAKUSEI", "O HOTEL ELE", "O TENBOU ELE", "O RUSHVANE ELE", "O ELEBOX IN", "O ELEBOX OUT", "O ELEVATOR",
              "O HOTEL FRONT", "O HOTEL POOL"] + [name for gates in GATES.values() for name, _, _ in gates]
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


# ---- the set pieces in the model library ----

# The animated signs' pack: they show its pictures 4-9.
SIGN_PACK, SIGN_PICTURES = "VG_LFINS", 10
NEON_EXPORT, SIGN_EXPORT, TEXLISTS = "___DAD00VG01_OBJECTS", "___DAD00VG05_OBJECTS", "___DAD00_TEXLISTS"
NEON_SIGN, FACADES, LAMP_BOARD = 110, (111, 112, 113), 114
SIGN_LAMPS = (100, 101)
# Texture list entries 3 and 4: the water of acts 3 and 4 draws with
# textures up to 176 and 82.
WATER_TEXLISTS = {3: 177, 4: 83}
NEON_LAMPS, LAMP_SPACING = 10, 6.0
# The front stands this far ahead of act 1's first entrance, across the view.
NEON_AHEAD = 90.0
NEON_COLOURS = {NEON_SIGN: 0xFFFF40C0, 111: 0xFF4060A0, 112: 0xFF5070B0, 113: 0xFF6080C0, LAMP_BOARD: 0xFF303030}
LAMP_COLOUR, SIGN_LAMP_COLOURS = 0xFFFFE060, (0xFFFF8020, 0xFF20C0FF)


def neon_place(offset):
    x, y, z = fields.entrance(1, 0)
    return (x + offset[0], y + offset[1], z - NEON_AHEAD + offset[2])


def element(src, export, k, names):
    """The C expression of a set-piece element of the field's library, or None."""
    if export == TEXLISTS and k in WATER_TEXLISTS:
        count = WATER_TEXLISTS[k]
        def make():
            src.add("TexEntry vgWaterNames%d[%d] = {%s};" % (k, count, ", ".join(
                '{"%s", 0, 0}' % names[i % len(names)] for i in range(count))))
            src.add("Tex vgWater%d = {vgWaterNames%d, %d};" % (k, k, count))
            return "vgWater%d" % k
        return "&" + src.once(("vg water", k), make)
    if export == NEON_EXPORT and k == LAMP_BOARD:
        def make():
            lamps = "0"
            for i in reversed(range(NEON_LAMPS)):
                lamps = "&" + src.node(src.box_model((2.0, 2.0, 1.0), LAMP_COLOUR),
                                       position=((i - (NEON_LAMPS - 1) / 2) * LAMP_SPACING, 0.0, 1.5),
                                       sibling=lamps, name="vg_lamp%d" % i)
            return src.node(src.box_model((32.0, 4.0, 1.0), NEON_COLOURS[k]), position=neon_place((0.0, 40.0, 0.0)),
                            child=lamps, name="vg_lamp_board")
        return "&" + src.once(("vg board", k), make)
    if export == NEON_EXPORT and k in NEON_COLOURS:
        places = {NEON_SIGN: (0.0, 52.0, 0.0), 111: (-40.0, 20.0, -4.0), 112: (0.0, 20.0, -4.0), 113: (40.0, 20.0, -4.0)}
        halves = {NEON_SIGN: (24.0, 5.0, 1.0), 111: (18.0, 20.0, 2.0), 112: (18.0, 20.0, 2.0), 113: (18.0, 20.0, 2.0)}
        return "&" + src.once(("vg neon", k), lambda: src.node(src.box_model(halves[k], NEON_COLOURS[k]),
                                                                position=neon_place(places[k]), name="vg_neon%d" % k))
    if export == SIGN_EXPORT and k in SIGN_LAMPS:
        colour = SIGN_LAMP_COLOURS[SIGN_LAMPS.index(k)]
        return "&" + src.once(("vg sign lamp", k), lambda: src.node(src.box_model((3.0, 3.0, 1.0), colour),
                                                                     name="vg_sign_lamp%d" % k))
    return None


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
            # A second Rushvane cabin with its inner spot on entrance 3, where
            # the Rushvane save resumes him.
            record("O RUSHVANE ELE", front(fields.entrance(4, RUSHVANE_ENTRANCE), 0, CABIN_INNER_SPOT)),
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


def gate_records(stem):
    out = []
    for name, number, (dx, dy, dz) in GATES[stem]:
        x, y, z = fields.entrance(GATE_ACTS[stem], number)
        out.append(record(name, (x + dx, y + dy, z + dz)))
    return out


def item_records():
    """{stem: records} of the carried things, fittings and fences."""
    out = {}
    for name, act, number, offset, yaw, params in ITEMS:
        x, y, z = fields.entrance(act, number)
        if offset is None:
            at = (EGG_STAND_AT[0], y, EGG_STAND_AT[1])
        else:
            at = (x + offset[0], y + offset[1], z + offset[2])
        out.setdefault("VG%02d" % act, []).append(record(name, at, yaw, params))
    return out


# The upgrade items found in the city, (set-file stem, item, place): each
# where its scene stands the character who takes it, on a pad of its own
# (shapes.FIELD_POINTS), well over 400 from the act's entrance 0, so that
# it spawns only as the player comes near: the stage select's start never
# walks onto it.
UPGRADES = [("VG05", 0, (-305.0, 45.0, 1541.0)), ("VG05", 1, (505.0, -91.9, 858.0)),
            ("VG03", 3, (697.92, 47.99, 1255.25))]


def upgrade_records():
    """{stem: records} of the upgrade items: the item's number in the first
    parameter."""
    out = {}
    for stem, item, at in UPGRADES:
        out.setdefault(stem, []).append(record("O LevelItem", at, params=(float(item), 0.0, 0.0)))
    return out


def all_placements():
    """{stem: records}: the kinds above, the story gates, the carried
    things, fittings and fences, then the upgrade items."""
    out = placements()
    for stem in GATES:
        out[stem] = out.get(stem, []) + gate_records(stem)
    for stem, records in list(item_records().items()) + list(upgrade_records().items()):
        out[stem] = out.get(stem, []) + records
    return out


# Saves that resume Zibex in the city with the flags of his walk there (the
# street barricade down 128, the story's steps 129, 135, 137, the employee
# card delivered 140, the train 161 and the boat 162): his second scene,
# waiting at its third step for the beach's clear (nothing runs by itself),
# at act 0's entrance 2 by the egg stand, at act 3's entrance 1 on the
# boat, and at act 4's entrance 3 in a Rushvane cabin (open to him with flag
# 140).
SAVE_FOLDER = "SAVEDATA-vellgrove"
BOAT_SAVE_FOLDER = "SAVEDATA-vellgrove-boat"
WALK_FLAGS = (128, 129, 135, 137, 140, 161, 162)
ZIBEX, SCENE, SCENE_STEP, VELLGROVE = 0, 1, 2, 26
STORY_STATES, STORY_STATE_SIZE, EVENT_FLAGS = 744, 12, 608


def save_record(act, number):
    r = bytearray(gamefiles.save_record())
    # time of day, unused, scene step, scene index, entrance, resume point, awaited level-act (none)
    struct.pack_into("<bBhhHHH", r, STORY_STATES + STORY_STATE_SIZE * ZIBEX, 0, 0, SCENE_STEP, SCENE, number,
                     VELLGROVE << 8 | act, 0xFFFF)
    for flag in WALK_FLAGS:
        r[EVENT_FLAGS + flag // 8] |= 1 << (flag % 8)
    r[0:4] = struct.pack("<I", gamefiles.crc16_x25(r[4:]))
    return bytes(r)


RUSHVANE_SAVE_FOLDER = "SAVEDATA-vellgrove-rushvane"
RUSHVANE_ENTRANCE = 3
SAVES = {SAVE_FOLDER: (0, 2), BOAT_SAVE_FOLDER: (3, 1), RUSHVANE_SAVE_FOLDER: (4, RUSHVANE_ENTRANCE)}


# Mission mode starts Zibex at act 3's entrance 0, where his first mission
# ("the mannequin") lies: a save with his story cleared (flag 72, which
# opens mission mode and his face in its character select), and the
# mission's files for act 3. The start card stands on the entrance, so he
# touches it as the act starts; once it runs, the mannequin (the field's
# own kind, from the act's object list) lies beside him and the goal, which
# takes the mannequin brought to it, where the walk of the kit's mission run
# (tests/e2e/vellgrove_walk.py) sets it down. Mission kinds: the
# start card 0 and the goal 1 of the mission object list.
MISSION_SAVE_FOLDER = "SAVEDATA-vellgrove-mission"
# The mannequin draws the townspeople's object 12 (fields_people).
MANNEQUIN_OBJECT = 12
ZIBEX_CLEARED = 72
MISSION, MISSION_STEM = 0, "2603Z"
MISSION_START_CARD, MISSION_GOAL = 0, 1
STAGE_LIST, MISSION_LIST = 0, 1
WHILE_NOT_RUNNING, WHILE_RUNNING = 0, 1
GOAL_LINKED_BROUGHT = 2
CARD_LIFT = 6.0
MANNEQUIN_ASIDE = (-20.0, 0.0, 0.0)
GOAL_ASIDE = (-61.7, 0.0, 22.9)
NO_LINK, MISSION_TABLE = 0xFFFF, 0x8000


def mission_placements():
    """(list selector, kind, offset from act 3's entrance 0, state, argument
    bytes, linked placement) of the mannequin's mission."""
    # A link names a record of the act's set file, or with MISSION_TABLE
    # one of these.
    mannequin = MISSION_TABLE | 1
    return [
        (MISSION_LIST, MISSION_START_CARD, (0.0, CARD_LIFT, 0.0), WHILE_NOT_RUNNING, (0, 0, 0, 0), NO_LINK),
        (STAGE_LIST, kind("O MANNEQUIN"), MANNEQUIN_ASIDE, WHILE_RUNNING, (0, 0, 0, 0), NO_LINK),
        (MISSION_LIST, MISSION_GOAL, GOAL_ASIDE, WHILE_RUNNING, (GOAL_LINKED_BROUGHT, 0, 0, 0), mannequin),
    ]


def mission_files():
    """The mission's set file and parameter file: 32-byte headers, then
    32-byte placements (as a set file's records) and 12-byte parameters."""
    x, y, z = fields.entrance(3, 0)
    placements = mission_placements()
    records = bytearray(32)
    struct.pack_into("<h", records, 0, len(placements))
    params = bytearray(32)
    for selector, kind_number, (dx, dy, dz), state, args, link in placements:
        records += struct.pack("<H3h3f3f", kind_number, 0, 0, 0, x + dx, y + dy, z + dz, 1.0, 1.0, 1.0)
        params += struct.pack(">BBBB4BHBB", MISSION, state, selector, 0, *args, link, 0, 0)
    return bytes(records), bytes(params)


def mission_save_record():
    r = bytearray(gamefiles.save_record())
    r[EVENT_FLAGS + ZIBEX_CLEARED // 8] |= 1 << (ZIBEX_CLEARED % 8)
    r[0:4] = struct.pack("<I", gamefiles.crc16_x25(r[4:]))
    return bytes(r)


def set_records(stem):
    """The whole set file of a stem: the journey's exits first, then ours."""
    import fields_people  # the standing people
    return (fields.journey_records(stem) + all_placements().get(stem, []) +
            fields_people.set_records("vellgrove", stem))


# Brakklod's own set file of act 4 (his file code "D"): the city's without
# the Rushvane cabin on entrance 3, which stands there for Zibex's save
# alone. Brakklod sees Graxol with the piece right beside that spot, and
# the scene's camera passes where the cabin's walls would be.
BRAKKLOD_FILES = {"VG04": "setVG04D.bin"}


def brakklod_set_records(stem):
    cabin = record("O RUSHVANE ELE", front(fields.entrance(4, RUSHVANE_ENTRANCE), 0, CABIN_INNER_SPOT))
    return [r for r in set_records(stem) if r != cabin]


def write(system):
    for stem in all_placements():
        (system / ("set%sZ.bin" % stem)).write_bytes(gamefiles.set_file(set_records(stem)))
    for stem, name in BRAKKLOD_FILES.items():
        (system / name).write_bytes(gamefiles.set_file(brakklod_set_records(stem)))
    for folder, (act, number) in SAVES.items():
        saves = system.resolve().parent / folder
        saves.mkdir(parents=True, exist_ok=True)
        (saves / gamefiles.SAVE_NAME).write_bytes(save_record(act, number))
    records, params = mission_files()
    (system / ("SetMi%s.bin" % MISSION_STEM)).write_bytes(records)
    (system / ("PrmMi%s.bin" % MISSION_STEM)).write_bytes(params)
    saves = system.resolve().parent / MISSION_SAVE_FOLDER
    saves.mkdir(parents=True, exist_ok=True)
    (saves / gamefiles.SAVE_NAME).write_bytes(mission_save_record())


def check(system, problems):
    for stem, name in BRAKKLOD_FILES.items():
        want = brakklod_set_records(stem)
        if len(want) != len(set_records(stem)) - 1:
            problems.append("%s: the Rushvane cabin on act 4's entrance 3 is not left out" % name)
        if not (system / name).is_file() or (system / name).read_bytes() != gamefiles.set_file(want):
            problems.append("%s: missing or not the city's set without the Rushvane cabin" % name)
    for stem, ours in all_placements().items():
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
    for folder, (act, number) in SAVES.items():
        save = system.resolve().parent / folder / gamefiles.SAVE_NAME
        if not save.is_file() or save.read_bytes() != save_record(act, number):
            problems.append("%s: missing or not Zibex's walk in 26-%d" % (save, act))
    records, params = mission_files()
    for name, data in (("SetMi%s.bin" % MISSION_STEM, records), ("PrmMi%s.bin" % MISSION_STEM, params)):
        if not (system / name).is_file() or (system / name).read_bytes() != data:
            problems.append("%s: missing or not the mannequin's mission" % name)
    pack = system / (SIGN_PACK + ".PVM")
    if not pack.is_file() or struct.unpack_from("<H", pack.read_bytes(), 10)[0] < SIGN_PICTURES:
        problems.append("%s: missing or short of the animated signs' %d pictures" % (pack.name, SIGN_PICTURES))
    for name in KIND_NAMES + ["O LevelItem"]:
        if name not in object_lists.built("vellgrove", "kVellgroveKinds", folder="fields"):
            problems.append("%s: not built in Vellgrove's object list" % name)
