"""The past field's own data: its set files, placing every scenery, fire,
smoke, lamp and sound kind beside the walk a save's player takes; the
pictures of its effect pack (fire, flames, smoke, sparks and the lamps'
glow); and the save that resumes Zibex's story at his second scene.

The walk: Brakklod's save (fields.past_save_record) starts him in act 0 at
entrance 1, (0, 100, -800), the camera just above him toward +x and +z, so
a held "up" takes him toward -x and -z; a floor runs from there WALK_LENGTH
along that way. The kinds stand in pairs on both sides of it, the fires and
smoke nearest the entrance, so that frames taken as he starts show them; the
fall tree stands on the walk, where he passes within its reach and it falls.
At the walk's end a scene change (slot 1) takes him to the act's entrance 0,
(0, 10, 1400), within 300 of the point his visit waits for.

The effect pack's pictures are ARGB 4444 images on a clear ground: the
fire's sixteen, numbered by a notch that climbs with the picture (a fire
shown at the wrong frame, or from another pack, looks wrong), the flames'
eight, the smoke's four grey puffs, the sparks' eight and the glow.
"""
import math
import struct

import gamefiles
import object_lists

PAST = 34
ENTRANCE = (0.0, 100.0, -800.0)  # act 0, entrance 1
HEADING = (-0.7071, -0.7071)
WALK_LENGTH, WALK_HALF_WIDTH = 360.0, 120.0
# The point Brakklod's visit waits for and its reach.
VISIT_POINT, VISIT_REACH = (0.0, 10.0, 1165.0), 300.0

EFFECT_PACK = "EFF_PAST"
FIRE_PICTURES, FLAME_PICTURES, SMOKE_PICTURES, SPARK_PICTURES = 16, 8, 4, 8
EFFECT_PICTURES = FIRE_PICTURES + FLAME_PICTURES + SMOKE_PICTURES + SPARK_PICTURES + 1
PIXEL_ARGB4444 = 2
FIRE_COLOUR = (15, 15, 9, 2)   # a, r, g, b in 4 bits
FLAME_COLOUR = (15, 15, 6, 1)
SMOKE_COLOUR = (10, 9, 9, 9)
SPARK_COLOUR = (15, 15, 15, 8)
GLOW_COLOUR = (12, 15, 13, 8)

# Zibex's second scene, waiting at its third step for the beach's clear:
# Vellgrove act 4, entrance 1, time of day 0. Only Zibex is open, so the
# clear's unlock of Torvy is announced.
SCENE1_SAVE_FOLDER = "SAVEDATA-scene1"
ZIBEX, SCENE1, SCENE1_STEP, SCENE1_ENTRANCE = 0, 1, 2, 1
VELLGROVE, SCENE1_ACT = 26, 4
STORY_STATES, STORY_STATE_SIZE = 744, 12


def _argb4444(a, r, g, b):
    return a << 12 | r << 8 | g << 4 | b


def _disc(side, cx, cy, radius, colour, soft=False):
    """Texels of a disc on a clear ground; a soft one fades to its edge."""
    texels = []
    for y in range(side):
        for x in range(side):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if d > radius:
                texels.append(0)
                continue
            a, r, g, b = colour
            if soft:
                a = max(1, int(a * (1.0 - d / radius)))
            texels.append(_argb4444(a, r, g, b))
    return texels


def effect_picture(k, side):
    """Picture k of the effect pack: (pixel format, texels)."""
    if k < FIRE_PICTURES:
        # A flame tongue over a base, its tip notched at a height that climbs with k.
        texels = _disc(side, side / 2, side * 0.65, side * 0.3, FIRE_COLOUR)
        tip = side * 0.35 - k * side * 0.02
        for y in range(side):
            for x in range(side):
                if abs(x + 0.5 - side / 2) < side * 0.08 and tip <= y < side * 0.35:
                    texels[y * side + x] = _argb4444(*FIRE_COLOUR)
        notch = int(side - 2 - k * (side - 4) / FIRE_PICTURES)
        for x in range(2, 6):
            texels[notch * side + x] = _argb4444(15, 15, 15, 15)
    elif k < FIRE_PICTURES + FLAME_PICTURES:
        n = k - FIRE_PICTURES
        texels = _disc(side, side / 2, side / 2, side * (0.45 - 0.04 * n), FLAME_COLOUR, soft=True)
    elif k < FIRE_PICTURES + FLAME_PICTURES + SMOKE_PICTURES:
        n = k - FIRE_PICTURES - FLAME_PICTURES
        texels = _disc(side, side / 2 + n, side / 2 - n, side * 0.45, SMOKE_COLOUR, soft=True)
    elif k < EFFECT_PICTURES - 1:
        texels = _disc(side, side / 2, side / 2, side * 0.2, SPARK_COLOUR)
    else:
        texels = _disc(side, side / 2, side / 2, side * 0.5, GLOW_COLOUR, soft=True)
    return PIXEL_ARGB4444, struct.pack("<%dH" % len(texels), *texels)


def ahead(distance, across=0.0):
    """A point of the walk: `distance` along it, `across` to its right."""
    x, y, z = ENTRANCE
    return (x + distance * HEADING[0] + across * HEADING[1], y, z + distance * HEADING[1] - across * HEADING[0])


def walks():
    """The walk floor of the past's land table: (start, heading, length, half width)."""
    return [(ENTRANCE, HEADING, WALK_LENGTH, WALK_HALF_WIDTH)]


def facing_start(distance, across):
    """The facing (16-bit angle) of a person at a point of the walk that
    turns it toward the walk's start, as the game's talk test reads it."""
    x, _, z = ahead(distance, across)
    a16 = int(math.atan2(ENTRANCE[0] - x, ENTRANCE[2] - z) * 65536 / (2 * math.pi))
    return (a16 + 0x4000 + 0x8000) % 0x10000 - 0x8000


# The person a run talks to: 16 to the start's +x, the way the player faces
# as he lands there (the entrance's angle 0), within its talk reach and
# behind the way ahead.
TALKER = (-11.3137, -11.3137)


def _index(name):
    return object_lists.kinds("past", "kPastKinds", folder="fields").index(name)


# (kind, distance along the walk, across it, rotation x, rotation y, parameters)
PLACEMENTS = [
    # Fires and smoke round the start: a fire on each side, a ring of flames,
    # the smoke over a fire and a smoking ruin.
    ("O FIRE", 50, 40, 0, 0, (1.5, 2.0, 0)),
    ("O FIRE", 50, -40, 0, 0, (1.5, 2.0, 0)),
    ("O BURNING", 80, 60, 4096, 2048, (12.0, 0.6, 0)),
    ("O FIRESMOKE", 50, 40, 0, 0, (0, 0, 0)),
    ("O SMOKE", 80, -60, 0, 0, (0, 0, 0)),
    ("O BRKLAMP", 100, 40, 0, 0, (0, 0, 0)),
    ("O BRKLAMP", 100, -40, 0, 0, (0, 0, 0)),
    ("O SOUND", 30, 0, 3, 0, (0, 80, 0)),
    # Then the scenery in pairs.
    ("O PALM", 120, 70, 0, 0, (0, 0, 0)),
    ("O TREE", 120, -70, 0, 0, (0, 0, 0)),
    ("O SHIDA", 140, 40, 0, 0, (0, 0, 0)),
    ("O SOTETSU", 140, -40, 0, 0, (0, 0, 0)),
    ("O FALL TREE", 165, 8, 0, 0, (0, 0, 0)),
    ("O SNAKE", 165, -60, 0, 0, (0, 0, 0)),
    ("O WELL", 195, 100, 0, 0, (0, 0, 0)),
    ("O BRKTREE", 195, -80, 0, 0, (0, 0, 0)),
    ("O BRKDOOR", 215, 70, 0, 0, (0, 0, 0)),
    ("O PYSTAIRS", 240, 110, 0, 0, (0, 0, 0)),
    ("O BIGSTAIRS", 240, -130, 0, 0, (0, 0, 0)),
    ("O M EMERALD", 265, 60, 0, 0, (0, 0, 0)),
    ("O C EMERALD", 265, -40, 2, 0, (0, 0, 0)),
    ("O C EMERALD", 280, -40, 9, 0, (0, 0, 0)),
    # The village's people ("O PEOPLE": rotation x the kind, rotation y the
    # facing, parameters the squared range (0: the game's own), unused, the
    # hint): the first beside the start, facing it, for a talk before the
    # walk; two more either side of the fires.
    ("O PEOPLE", TALKER[0], TALKER[1], 0, facing_start(*TALKER), (0, 0, 0)),
    ("O PEOPLE", 45, 22, 1, facing_start(45, 22), (0, 0, 1)),
    ("O PEOPLE", 45, -22, 2, facing_start(45, -22), (0, 0, 2)),
    # The way back to the act's entrance 0, across the walk's end.
    ("C SCENECHG", 300, 0, 1, 0, (30, 30, 0)),
]


# Acts 1 and 2, by the river, which the stage select starts at entrance 0
# (the game's own row): fires, smoke, a lamp and trees stand round it on
# every side, so a frame of the act's first moments shows them whichever way
# the camera looks.
RIVER_ENTRANCE = (219.0, -30.0, 1777.0)
RIVER_PLACEMENTS = [
    # (kind, x and z from the entrance, rotation x, parameters)
    ("O FIRE", (45, 0), 0, (1.5, 2.0, 0)),
    ("O FIRE", (-45, 0), 0, (1.5, 2.0, 0)),
    ("O FIRESMOKE", (0, 45), 0, (0, 0, 0)),
    ("O FIRE", (0, -45), 0, (1.5, 2.0, 0)),
    ("O BRKLAMP", (32, 32), 0, (0, 0, 0)),
    ("O BRKLAMP", (-32, -32), 0, (0, 0, 0)),
    ("O PALM", (-60, 60), 0, (0, 0, 0)),
    ("O TREE", (60, -60), 0, (0, 0, 0)),
    ("O SOUND", (0, 20), 3, (0, 80, 0)),
]


def river_records():
    ex, ey, ez = RIVER_ENTRANCE
    return [(_index(name), ex + dx, ey, ez + dz, rx, 0, 0, *params) for name, (dx, dz), rx, params in RIVER_PLACEMENTS]


def set_records(act):
    if act in (1, 2):
        return river_records()
    if act != 0:
        return []
    records = []
    for name, along, across, rx, ry, params in PLACEMENTS:
        x, y, z = ahead(along, across)
        records.append((_index(name), x, y, z, rx, ry, 0, *params))
    return records


def scene1_save_record():
    r = bytearray(gamefiles.save_record())
    # time of day, unused, scene step, scene index, entrance, resume point, awaited level-act (none)
    struct.pack_into("<bBhhHHH", r, STORY_STATES + STORY_STATE_SIZE * ZIBEX, 0, 0, SCENE1_STEP, SCENE1,
                     SCENE1_ENTRANCE, VELLGROVE << 8 | SCENE1_ACT, 0xFFFF)
    r[0:4] = struct.pack("<I", gamefiles.crc16_x25(r[4:]))
    return bytes(r)


def write(system):
    for act in range(3):
        (system / ("setPast%02dZ.bin" % act)).write_bytes(gamefiles.set_file(set_records(act)))
    saves = system.resolve().parent / SCENE1_SAVE_FOLDER
    saves.mkdir(parents=True, exist_ok=True)
    (saves / gamefiles.SAVE_NAME).write_bytes(scene1_save_record())


def check(system, problems):
    data = (system / "setPast00Z.bin").read_bytes() if (system / "setPast00Z.bin").is_file() else b""
    if len(data) < 4 or struct.unpack_from("<I", data)[0] != len(PLACEMENTS):
        problems.append("setPast00Z.bin: the village's kinds are missing")
    placed = {name for name, *_ in PLACEMENTS}
    for name in object_lists.built("past", "kPastKinds", folder="fields"):
        if name not in placed and not name.startswith(("RING", "SPRING", "O AXPNL")):
            problems.append("setPast00Z.bin: no %s beside the walk" % name)
    import fields
    placed_texts = [f for f in fields.FIELDS if f[0] == "past"][0][3]
    for name, along, across, kind, _, params in PLACEMENTS:
        if name == "O PEOPLE" and not (0 <= params[2] < placed_texts and 0 <= kind < 3):
            problems.append("setPast00Z.bin: O PEOPLE at %d, %d speaks hint %d as kind %d" % (along, across, params[2], kind))
    save = system.resolve().parent / SCENE1_SAVE_FOLDER / gamefiles.SAVE_NAME
    if not save.is_file():
        problems.append("%s: missing" % save)
        return
    data = save.read_bytes()
    story = struct.unpack_from("<bBhhHHH", data, STORY_STATES + STORY_STATE_SIZE * ZIBEX)
    if len(data) != gamefiles.SAVE_SIZE or struct.unpack_from("<I", data)[0] != gamefiles.crc16_x25(data[4:]):
        problems.append("%s: not a whole save record" % save)
    elif story[2:6] != (SCENE1_STEP, SCENE1, SCENE1_ENTRANCE, VELLGROVE << 8 | SCENE1_ACT):
        problems.append("%s: Zibex's story resumes at %r" % (save, story))
