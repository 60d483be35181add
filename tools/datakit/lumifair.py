"""Lumifair's files: its texture packs and the set files of its three acts.

The park's land, sky, coaster track and car are the program's own; what the
kit gives them is their pictures. The three land packs ("LUMIFAIR01" ..
"LUMIFAIR03") and the sky pack ("BG_SHAREOBJ") are labelled boxes, each
picture showing its number, so a frame shows which texture a ground strip
or sky wall drew; the object pack and the enemies' packs are checkerboards
in their names' colours.

The set files place the park's kinds on the program's grounds
(LumifairGrounds). Act 0 is the cart ride's start, with an empty cart parked
ahead of Zibex; the stopper waits at the foot of the long road, past the
run-in rails and short of the ride's end. Act 1 stands the roller
coaster ("O COASTER") on the entrance platform where Zibex starts, so he
boards at once; the coaster's first parameter (plus the base 7.5) is the
train's speed. Rings lie ahead of the end of the track in the park below
and the goal capsule under it, so the ride ends in the clear. Act 2 is the hall of mirrors: Zibex starts between the
facing mirrors 1 and 2 with an item box and rings beside him, all of which
show in them; its own pack ("EFF_CANDLE") holds the candelabras' flames.

The attractions' module, when there is one, adds its own records of each act
to the same file.
"""
import game_tables
import gamefiles
import lumifair_attractions
import textures

# Global indexes of this module's textures.
INDEX_BASE = 0x003A0000

LAND_PACKS = {"LUMIFAIR01": 4, "LUMIFAIR02": 4, "LUMIFAIR03": 4}
LABELLED_PACKS = dict(LAND_PACKS, BG_SHAREOBJ=2)
OBJECT_PACKS = {"OBJ_LUMIFAIR": 80}
# Act 2's own pack: the candelabras' flames, sixteen pictures under the names
# their list reads ("candle01" ..), each showing its number, so a flame drawn
# at the wrong frame or from another list shows.
CANDLE_PACK = "EFF_CANDLE"
CANDLE_NAMES = ["candle%02d" % (k + 1) for k in range(16)]
ENEMY_PACKS = ["E_BUYON", "E_AMENBO", "E_SARU", "KOAR", "WARA", "USA", "ZOU", "BANB", "TOGEBALL_TOGEBALL",
               "E_BOMB"]

# The park's object list, in index order (None: the robot trigger, unnamed).
KINDS = lumifair_attractions.KINDS


def kind(name):
    return KINDS.index(name)


# The acts' start positions, read from the game's start rows, and the places
# its code measures.
ACT0_START, ACT1_START, ACT2_START = (game_tables.start(game_tables.level("Lumifair"), act)[0] for act in range(3))
PARK_Y = 150.0
TRACK_END = game_tables.vector("kCoasterPathEnd", "stages/lumifair/stage_data.h")
COASTER_SPEED_PARAMETER = 7.5      # the train runs at 15 a frame
# The goal capsule stands sunk in the park's ground under the end of the
# track, its button a unit below the surface: a player thrown out of the
# train lands standing on it (the button takes a player 27 to 29.6 above
# the capsule's origin).
CAPSULE = (TRACK_END[0], PARK_Y - 28.0, TRACK_END[2])
# The program's run-in rails lie north from kLumifairRailStart, one point
# a frame for 200 frames, in the yard at the foot of the tunnel's road; the
# ride ends 100 past the stopper.
RIDE_END = game_tables.vector("kCartRideEnd", "stages/lumifair/lumifair.h")
STOPPER = (RIDE_END[0], RIDE_END[1], RIDE_END[2] - 100.0)
# An empty cart parked 80 ahead of the start (Zibex faces +z), its decal 3.
CART = (ACT0_START[0], 5.0, ACT0_START[2] + 80.0)
CART_DECAL, CART_PARKED = 3.0, 1.0
# The tunnel's scenery stands in a row across the start camera's view, which
# looks down on Zibex from behind him toward -x and -z: the row's middle lies
# that way from the start, near enough to fall within the view, and the row
# runs square to it.
SCENERY_MIDDLE = (-90.0, 30.0, -90.0)   # from the start
SCENERY_STEP = (20.0, 0.0, -20.0)         # from one member to the next
# A jelly blob stands between Zibex and the row, left of the row's big
# planets, 65 from the start: within its search range, so it inflates as the
# act begins and starts its slow chase (0.21 a pass at most) in full view.
BUYON = (-60.0, 0.0, -25.0)               # from the start


def record(name, x, y, z, rotation=(0, 0, 0), parameters=(0.0, 0.0, 0.0)):
    return (kind(name), x, y, z) + tuple(rotation) + tuple(parameters)


def act0_records():
    """The cart ride's start, with the space tunnel's scenery and props in a
    row across the start camera's view: arches (a scrolling light, two
    sub-arches swinging 30 degrees), lamps, a search-light pole, a blinking panel, the meteorites
    and planets, a ship that turns to the player, the satellite and the
    rocket, a jelly blob between Zibex and the row, and the stopper at the end of the
    ride."""
    x, y, z = ACT0_START
    out = [record("O RING", x + 60.0 * i, y + 10.0, z) for i in range(1, 5)]
    scenery = [
        ("O ARCH 1", (4.0, 0.0, 0.0)), ("O ARCH 2", (4.0, 12.0, 30.0)), ("O LIGHT 1", (0.0, 0.0, 0.0)),
        ("O LIGHT 2", (0.0, 3.0, 0.0)), ("O POLE", (64.0, 4096.0, 0.0)), ("O PANEL", (0.0, 0.0, 0.0)),
        ("O METEORITE 1", (2.0, 0.0, 0.0)), ("O METEORITE 2", (3.0, 0.0, 0.0)), ("O METEORITE 3", (4.0, 0.0, 0.0)),
        ("O PLANET 1", (1.0, 0.0, 0.0)), ("O PLANET 2", (1.5, 0.0, 0.0)), ("O PLANET 3", (2.0, 0.0, 0.0)),
        ("O SHIP", (0.0, 1.0, 800.0)), ("O SATELLITE", (0.0, 0.0, 0.0)), ("O ROCKET", (0.0, 0.0, 0.0)),
    ]
    (mx, my, mz), (sx, sy, sz) = SCENERY_MIDDLE, SCENERY_STEP
    for i, (name, parameters) in enumerate(scenery):
        k = i - len(scenery) // 2
        out.append(record(name, x + mx + sx * k, y + my + sy * k, z + mz + sz * k, parameters=parameters))
    bx, by, bz = BUYON
    out.append(record("E BUYON", x + bx, y + by, z + bz))
    out.append(record("E CART", *CART, parameters=(CART_DECAL, CART_PARKED, 0.0)))
    # The stopper past the end of the rails, turned to face a cart coming off
    # them.
    out.append(record("O CART STOPPER", *STOPPER, rotation=(0, -0x8000, 0)))
    return out + formation_records(x, z)


# The ring formations and the sideways springs round the cart ride's start.
# The switch lies under Zibex's start (he lands on it: "on only", flag
# RING_SWITCH), and the line and the loop wait for that flag (the low byte of
# their first angle): both appear ring by ring in front of him. The groups
# stand beside the road in both patterns (a row of three, a circle of four).
# A sideways spring stands 50 to each side of the start, its plate facing
# him: a run to either side meets one.
RING_SWITCH = 5
SWITCH_ON_ONLY = 3.0
LINE = ((30.0, 10.0, 40.0), (100.0, 0.0, 0.0))        # 100 long along +x
LOOP = ((-40.0, 0.0, 50.0), (10.0, 40.0, 0.0))        # radius 30, 40 straight up
ROW_GROUP = ((40.0, 10.0, 110.0), (2.0, 20.0, 0.0))
CIRCLE_GROUP = ((-40.0, 10.0, 130.0), (4.0, 15.0, 1.0))
SPRING_SIDE = 50.0
SPRING_WIDTH, SPRING_SPEED = 1.0, 3.0


def formation_records(x, z):
    # The switch stands on the floor, its plate rising 1 over it.
    out = [record("O SWITCH", x, 0.0, z, parameters=(SWITCH_ON_ONLY, float(RING_SWITCH), 0.0))]
    (lx, ly, lz), line = LINE
    out.append(record("O LINE RING", x + lx, ly, z + lz, rotation=(RING_SWITCH, 0, 0), parameters=line))
    (vx, vy, vz), loop = LOOP
    out.append(record("O LINE RING V", x + vx, vy, z + vz, rotation=(RING_SWITCH, 0, 0), parameters=loop))
    for (gx, gy, gz), group in (ROW_GROUP, CIRCLE_GROUP):
        out.append(record("O GROUP RING", x + gx, gy, z + gz, parameters=group))
    for side, yaw in ((SPRING_SIDE, -0x4000), (-SPRING_SIDE, 0x4000)):
        out.append(record("O SPRING H", x + side, 0.0, z, rotation=(0, yaw, 0),
                          parameters=(SPRING_WIDTH, SPRING_SPEED, 0.0)))
    return out


def act1_records():
    x, y, z = ACT1_START
    out = [record("O COASTER", x, y - 11.0, z, parameters=(COASTER_SPEED_PARAMETER, 0.0, 0.0))]
    ex, _, ez = TRACK_END
    out += [record("O RING", ex + 60.0 * i, PARK_Y + 10.0, ez) for i in range(2, 6)]
    out.append(record("O RELEASE BOX", *CAPSULE))
    return out + robot_box_records()


# Ryn meets the villain's robot in act 1. She has no start row in the park:
# she starts at the forecourt's origin. A spawn box (type 2, the low byte of
# its first angle) stands 30 along +x from there, off the rail that leads to
# the hall's door, so a run to the door passes it by and a run along +x
# brings the robot. Its third angle places the robot off the box: bits 12-15
# the direction (0: +x), 8-11 the distance and 4-7 the height, in tens; a
# box read without it would drop the robot 50 over her head instead.
ROBOT_BOX = (30.0, 0.0, 0.0)
ROBOT_BOX_SPAWN = 2
ROBOT_BOX_OFFSET = (0 << 12) | (7 << 8) | (3 << 4)   # 70 along +x, 30 up
ROBOT_BOX_SIZE = (4.0, 4.0, 4.0)                     # half sizes 20 each way


def robot_box_records():
    return [record(None, *ROBOT_BOX, rotation=(ROBOT_BOX_SPAWN, 0, ROBOT_BOX_OFFSET), parameters=ROBOT_BOX_SIZE)]


def act2_records():
    x, y, z = ACT2_START
    out = [record("O ITEMBOX", x + 60.0, y - 16.0, z)]
    out += [record("O RING", x + 30.0 * i, y + 10.0, z - 10.0) for i in range(3, 6)]
    return out


# Each act's chain of jump panels (1, 2, 3, then the end panel 0), a panel
# every JUMP_PANEL_SPACING along +z from its first: beside the cart ride's
# start, left of the parked cart; in the park beside the rings past the end
# of the track; in the hall to the side of the start, away from the item box.
JUMP_PANEL_SPACING = 50.0
JUMP_PANELS_FROM = {0: (ACT0_START[0] - 70.0, 0.0, ACT0_START[2] + 20.0), 1: (TRACK_END[0] + 100.0, PARK_Y, -940.0),
                    2: (ACT2_START[0] - 60.0, 0.0, ACT2_START[2] - 100.0)}


def with_jump_panels(act, records):
    def chain():
        return records() + gamefiles.jump_panel_chain(kind("O JUMP PANEL"), JUMP_PANELS_FROM[act],
                                                      (0.0, 0.0, JUMP_PANEL_SPACING))
    return chain


ACT_RECORDS = {act: with_jump_panels(act, records) for act, records in
               {0: act0_records, 1: act1_records, 2: act2_records}.items()}


# Where the attractions' course (x -200 to 1300, z within 120, the big rides
# up to 520 aside) lies on each act's land: round the cart ride's start, in
# the park beside the run from the end of the track, in the hall beside the
# facing mirrors, short of the ramp to the exit.
ATTRACTION_ORIGINS = {0: (0.0, 0.0, 0.0), 1: (-700.0, PARK_Y, -1450.0), 2: (0.0, 0.0, 150.0)}


def set_records(act):
    """The records of an act's set file: ours, then the attractions'."""
    records = [gamefiles.set_record(*r) for r in ACT_RECORDS[act]()]
    records += list(lumifair_attractions.records(act, origin=ATTRACTION_ORIGINS[act]))
    return records


def set_file(act):
    records = set_records(act)
    return gamefiles.struct.pack("<I", len(records)) + bytes(28) + b"".join(records)


def in_kit(name):
    """The game matches file names without regard to case."""
    return name.upper() in {p.upper() for p in textures.PACKS}


def packs():
    """(name, texture count) of every pack this module writes."""
    out = [(n, c) for n, c in list(LABELLED_PACKS.items()) + list(OBJECT_PACKS.items()) if not in_kit(n)]
    out += [(CANDLE_PACK, len(CANDLE_NAMES))]
    return out + [(n, 4) for n in ENEMY_PACKS if not in_kit(n)]


def write(system):
    index = INDEX_BASE
    for name, count in packs():
        path = system / textures.pack_file_name(name)
        if path.exists():
            continue  # another module wrote it already
        if name == CANDLE_PACK:
            path.write_bytes(textures.pvm_file(name, index, count, True, CANDLE_NAMES))
        else:
            path.write_bytes(textures.pvm_file(name, index, count, name in LABELLED_PACKS))
        index += count
    for act in ACT_RECORDS:
        (system / ("set03%02dZ.bin" % act)).write_bytes(set_file(act))


def check(system, problems):
    """Reads this module's packs and set files back (with the kit's checker)."""
    import check as kit_check
    for name, _ in packs():
        path = system / textures.pack_file_name(name)
        if path.exists():
            kit_check.check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)
    for act in ACT_RECORDS:
        path = system / ("set03%02dZ.bin" % act)
        if not path.exists():
            problems.append("%s: missing" % path.name)
            continue
        data = path.read_bytes()
        count = int.from_bytes(data[:4], "little")
        if len(data) != 32 + 32 * count:
            problems.append("%s: %d records in %d bytes" % (path.name, count, len(data)))
