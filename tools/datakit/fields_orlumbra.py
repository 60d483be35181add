"""Orlumbra's placed objects and the saves that meet them.

The field's set files place its kinds where a run meets them: act 0 puts
the train's middle car round entrance 4, so a player who starts there stands
in the car, and the raft beside the platform (entrance 0, where the stage
select starts the field, stays clear); act 1 puts the updraft back to
act 0 round its entrance 0 and the whirlwind in view of it; act 0's
entrance 1, where that updraft lands, holds coded entrance 4, which takes
Zibex on to act 2 at entrance 4; every act holds a mine cart of route 1 and
a door on its rails. Act 0 also lays out, beside the train on the far side
from the raft, the Dor Arizo (key kind 0) with its lock between it and the
Glacimor door, a second key (the Vevi Rorez) with no lock of its kind, the
kill switch, a green gem and the master gem; and on the pad round entrance 0
(where the stage select and the city's train start the field) a second Dor
Arizo right ahead of the player with a lock of its kind, a Glacimor door
further along and, in its doorway, the coded entrance to the ice stage, and
beside that walk the statue, the heap of rocks, both dig places, a monkey
cage, the big bed, the egg stand and an ambient sound. Act 2 places the sand
over the entrance by entrance 3.

The field's library gets the elements its objects walk (the heap of rocks'
two piece trees and the gate set's sphere row among them): the train car
(object 7: a floor with the roof and the back wall below it, so a player
stands inside),
the door action 10 on it, the raft's action 34 on a raft-sized box and the
lamp gate's lamp tree (object 58: six lamp nodes, each with a child).
Each is a size and colour of its own, so a car drawn from the wrong element
shows as a small box.

A save beside the kit's (in a folder of its own, as the past's) resumes
Zibex's story in Orlumbra act 0 at entrance 4 with his train service
(flag 161) and his raft (flag 163) open.
"""
import math
import struct

import gamefiles
import object_lists
import shapes

KINDS = object_lists.kinds("orlumbra", "kOrlumbraKinds", folder="fields")

# Entrances of the field (the game's table): act 0's 1 and 4, act 1's 0.
ACT0_ENTRANCE1 = (-630.0, 220.0, 780.0)
ACT0_ENTRANCE4 = (1614.0, 0.0, -57.0)
ACT1_ENTRANCE0 = (-15.0, 7.0, -11.0)

# The car's floor stands this far above the train's place, so a player on it
# is inside the car's box (above its base, below 24).
CAR_FLOOR = 2.0
CAR_HALF = (48.0, 12.0, 14.0)
# The floor's top stands a little above the entrance's pad, so the two do not
# share a plane.
FLOOR_ABOVE_PAD = 0.1
# The train stands along +x; its middle car has entrance 4 30 from its middle.
TRAIN = (ACT0_ENTRANCE4[0] - 30.0, ACT0_ENTRANCE4[1] - CAR_FLOOR + FLOOR_ABOVE_PAD, ACT0_ENTRANCE4[2])
RAFT = (ACT0_ENTRANCE4[0], ACT0_ENTRANCE4[1] - 5.0, ACT0_ENTRANCE4[2] + 80.0)
# The updraft stands round act 1's entrance 0, the whirlwind 70 away.
UPDRAFT = ACT1_ENTRANCE0
WHIRLWIND = (ACT1_ENTRANCE0[0] + 70.0, ACT1_ENTRANCE0[1], ACT1_ENTRANCE0[2])
# Coded entrance 4 round act 0's entrance 1: radius 30, half height 40.
CODE_ACT2 = 4
CODE_RADIUS, CODE_HALF_HEIGHT = 30.0, 40.0

TRAIN_FLAG, RAFT_FLAG = 161, 163
# A mine cart and its door, away from the entrances.
CART, CART_DOOR, CART_ROUTE = (300.0, 0.0, 300.0), (300.0, 0.0, 360.0), 1.0

# Beside the train, away from the raft: a key, its lock, the door it opens.
KEYS_Z = ACT0_ENTRANCE4[2] - 150.0
DOR_ARIZO = (ACT0_ENTRANCE4[0] - 40.0, ACT0_ENTRANCE4[1] + 2.0, KEYS_Z)
VEVI_ROREZ = (ACT0_ENTRANCE4[0] - 80.0, ACT0_ENTRANCE4[1] + 2.0, KEYS_Z)
GLACIMOR_LOCK = (ACT0_ENTRANCE4[0] + 20.0, ACT0_ENTRANCE4[1], KEYS_Z)
GLACIMOR_DOOR = (ACT0_ENTRANCE4[0] + 20.0, ACT0_ENTRANCE4[1], KEYS_Z - 120.0)
KILL_SWITCH = (ACT0_ENTRANCE4[0] + 80.0, ACT0_ENTRANCE4[1] + 2.0, KEYS_Z)
MURKO_GEM = (ACT0_ENTRANCE4[0] + 120.0, ACT0_ENTRANCE4[1], KEYS_Z)
MASTER_GEM = (ACT0_ENTRANCE4[0] - 120.0, ACT0_ENTRANCE4[1] + 20.0, KEYS_Z)
GEM_COLOUR = 2.0


# Round act 0's entrance 0, where the stage select starts the field, on the
# pad floor laid there (x -100 to 100, z 1100 to 1300 at its height): the
# walk with a key. Zibex starts facing along START_HEADING (his entrance's
# angle, 36864); the Dor Arizo lies just ahead of him, its lock further on
# and the Glacimor door beyond it, so he lifts the key where he stands, walks
# a few steps toward the lock and puts it down within its reach.
ACT0_ENTRANCE0 = (-9.0, 213.0, 1200.0)
START_HEADING = (-0.3827, -0.9239)
WALK_KEY_AHEAD, WALK_LOCK_AHEAD, WALK_DOOR_AHEAD = 5.0, 42.0, 85.0
# In the doorway, coded entrance 1 takes Zibex on to the ice stage: a
# narrow cylinder just before the door's plane, WALK_GLACIMOR_AHEAD along the
# walk, which only a player who walks on from the lock to the open door meets.
CODE_GLACIMOR, WALK_GLACIMOR_AHEAD, GLACIMOR_RADIUS = 1, 77.0, 10.0
# The lock and the door face back along the walk (their yaw is the start's).
START_YAW = 36864 - 65536  # as the set record's signed angle


def ahead(distance, height=0.0):
    return (ACT0_ENTRANCE0[0] + START_HEADING[0] * distance, ACT0_ENTRANCE0[1] + height,
            ACT0_ENTRANCE0[2] + START_HEADING[1] * distance)


# The kinds beside the walk, each a (name, place, rotation x, parameters):
# the statue, the heap of rocks (its box's foot on the floor), the two dig
# places, the second monkey cage hanging above the floor (the nearest target
# of his light dash from the pad), the big bed, the
# egg stand (its pedestal is drawn 150 to its left and 177 behind it, so it
# stands back from the pad and its pedestal on it) and an ambient sound.
FLOOR = ACT0_ENTRANCE0[1]
# The cage Zibex may burst (his cage flag is the second cage's).
CAGE_IDENTIFIER = 1.0
CAGE = (20.0, FLOOR + 10.0, 1140.0)
BESIDE_THE_WALK = [
    ("O BRAKKLOD STUTUE", (60.0, FLOOR, 1130.0), 0, (0.0, 0.0, 0.0)),
    ("O BLOCK ENTRY", (70.0, FLOOR + 4.24, 1180.0), 0, (0.0, 0.0, 0.0)),
    ("O DIG PLACE1", (-70.0, FLOOR, 1130.0), 0, (0.0, 0.0, 0.0)),
    ("O DIG PLACE2", (-85.0, FLOOR, 1170.0), 0, (0.0, 0.0, 0.0)),
    ("O MONKEY CAGE", CAGE, 0, (CAGE_IDENTIFIER, 0.0, 0.0)),
    ("O BIG BED", (-75.0, FLOOR, 1105.0), 0, (0.0, 0.0, 0.0)),
    ("O SE", (0.0, FLOOR, 1150.0), 6, (0.0, 100.0, 0.0)),
]
# Act 2: the sand over the entrance stands where its own routine puts it,
# by entrance 3; its record lies there too.
SAND_ENTRY = (-1583.5, 59.61, -65.08)


# ---- the walks that start from saves ----
# Each save resumes Zibex's story at an entrance of the field (the game's own
# table gives its place). The field's camera starts toward +x and +z of him
# whichever way he faces, so a held "up" takes him along UP_HEADING (a
# 16-bit angle: x along its sine, z along its cosine); a walk's kinds stand
# along it from there, `side` to his right (the heading's local +x). The land
# lays a walk floor along each (WALK_LENGTH long, WALK_HALF_WIDTH each side).
UP_HEADING = 40960
WALK_LENGTH, WALK_HALF_WIDTH = 260.0, 60.0


def entrance(act, number):
    """(x, y, z) of an Orlumbra entrance, from the game's table."""
    import cpp_tables
    import object_lists as lists
    source = cpp_tables.strip_comments((lists.ROOT / "fields" / "field_environment.cpp").read_text())
    x, y, z, _ = cpp_tables.table(source, "kOrlumbra%d" % act, names={})[number]
    return (float(x), float(y), float(z))


def along(start, distance, side=0.0, height=0.0, heading=UP_HEADING):
    x, y, z = start
    a = 2.0 * math.pi * heading / 65536.0
    return (x + distance * math.sin(a) + side * math.cos(a), y + height, z + distance * math.cos(a) - side * math.sin(a))


def signed_angle(heading):
    heading %= 65536
    return heading - 65536 if heading >= 32768 else heading


# The updraft to act 1: act 0's entrance 3 with "O CHG CAVE" a few steps
# ahead; he walks into it, it lifts him for 21 frames and sends him to act 1
# at entrance 0 (where the updraft back to act 0 stands).
CAVE_ACT, CAVE_ENTRANCE, CAVE_AHEAD = 0, 3, 45.0
# The whirlwind: act 0's entrance 2 with the Vevi Rorez (key kind 1) at his
# feet, its lock ahead, and the whirlwind standing over the lock's front
# high enough that its closed whirl (half height 10) leaves a player on the
# floor alone; once the lock seats the key the open tunnel (half height 100)
# takes him up and on to Gusteryn.
WIND_ACT, WIND_ENTRANCE = 0, 2
WIND_KEY_AHEAD, WIND_LOCK_AHEAD, WIND_AHEAD, WIND_HEIGHT = 5.0, 42.0, 30.0, 30.0
VEVI_ROREZ_KIND = 1.0
# The egg stand: act 3's entrance 3; the stand turned so its slider stands
# ahead of him a little to his right, the egg on it, the lifting part
# further right behind the egg. He walks into the slider, the stand pushes
# the egg off to his left (the stand's +z) and it falls to the water
# (height -27) and drifts to its resting spot (75.4, -38.5).
EGG_ACT, EGG_ENTRANCE, EGG_SLIDER_AHEAD, EGG_SLIDER_SIDE, EGG_SLIDER_HEIGHT = 3, 3, 45.0, 15.0, 3.0
# The lamp gate: act 2's entrance 1; the gate stands to his right with its
# face toward the walk, its six lamps (object 58) in a row along the walk
# LAMP_OUT in front of the face: lamp 0 behind his start, lamps 1-4 ahead of
# him 35 apart, lamp 5 well beyond them, at the height of a walking
# player's middle. The lamps are solid: he stops against each and jumps
# over it to the next, so a walk from the start touches lamps 1, 2, 3 and 4
# once each.
LAMPS_ACT, LAMPS_ENTRANCE = 2, 1
LAMP_ALONG = (-30.0, 30.0, 65.0, 100.0, 135.0, 230.0)
GATE_ALONG = 80.0
# The kinds no walk meets stand in two galleries in front of the camera
# where a save starts: in act 3 at entrance 0 the doors, switches, stands,
# ladders and greenery, on a grid GALLERY_STEP apart, GALLERY_COLUMNS across
# the walk and rows ahead from GALLERY_AHEAD; and in act 2 at entrance 3, by
# the sand over the entrance, the base's entrance, its walkway and the parked
# aeroplane, which show only there and only once Zibex's base flag (157) is
# set, which that save sets.
GALLERY_ACT, GALLERY_ENTRANCE = 3, 0
GALLERY_AHEAD, GALLERY_STEP, GALLERY_COLUMNS = 40.0, 32.0, 3
GALLERY = [("O ITEM STAND", (0.0, 0.0, 0.0)), ("O ISLAND DOOR", (0.0, 0.0, 0.0)), ("O GRAXOL DOOR", (0.0, 0.0, 0.0)),
           ("O SAND SWITCH", (0.0, 0.0, 0.0)), ("O CINDREL DOOR", (0.0, 0.0, 0.0)), ("O LADDER", (0.0, 0.0, 0.0)),
           ("O LONG LADDER", (0.0, 0.0, 0.0)), ("O BUTTERFLY", (0.0, 0.0, 0.0)), ("O PALM", (0.0, 0.0, 0.0)),
           ("O TREE", (0.0, 0.0, 0.0)), ("O GRASS", (0.0, 0.0, 0.0)), ("O BIG GRASS", (0.0, 0.0, 0.0)),
           ("O W LEAF1", (0.0, 0.0, 0.0)), ("O W BOARD", (0.0, 0.0, 0.0))]
BASE_ACT, BASE_ENTRANCE, BASE_FLAG = 2, 3, 157
BASE_GALLERY = ["O FORGEMAW", "O FORGEWAY", "O VORTALK2"]
# The saves: (folder, act, entrance, flags).
CAVE_SAVE, WIND_SAVE, EGG_SAVE, LAMPS_SAVE, GALLERY_SAVE, BASE_SAVE = (
    "SAVEDATA-orlumbra-cave", "SAVEDATA-orlumbra-wind", "SAVEDATA-orlumbra-egg", "SAVEDATA-orlumbra-lamps",
    "SAVEDATA-orlumbra-gallery", "SAVEDATA-orlumbra-base")
WALK_SAVES = [(CAVE_SAVE, CAVE_ACT, CAVE_ENTRANCE, ()), (WIND_SAVE, WIND_ACT, WIND_ENTRANCE, ()),
              (EGG_SAVE, EGG_ACT, EGG_ENTRANCE, ()), (LAMPS_SAVE, LAMPS_ACT, LAMPS_ENTRANCE, ()),
              (GALLERY_SAVE, GALLERY_ACT, GALLERY_ENTRANCE, ()), (BASE_SAVE, BASE_ACT, BASE_ENTRANCE, (BASE_FLAG,))]


def gallery_place(start, k):
    column = k % GALLERY_COLUMNS - (GALLERY_COLUMNS - 1) / 2.0
    return along(start, GALLERY_AHEAD + GALLERY_STEP * (k // GALLERY_COLUMNS), GALLERY_STEP * column)


def walks():
    """The walk floors, as fields.walks gives them: (start, heading (x, z),
    length, half width), one from each save's entrance."""
    a = 2.0 * math.pi * UP_HEADING / 65536.0
    return [(entrance(act, number), (math.sin(a), math.cos(a)), WALK_LENGTH, WALK_HALF_WIDTH)
            for _, act, number, _ in WALK_SAVES]


def frame_place(origin, yaw, local):
    """A point given in the frame of an object at `origin` turned by `yaw`
    (its x goes (cos, -sin), its z (sin, cos))."""
    a = 2.0 * math.pi * yaw / 65536.0
    x, y, z = local
    return (origin[0] + x * math.cos(a) + z * math.sin(a), origin[1] + y, origin[2] - x * math.sin(a) + z * math.cos(a))


def egg_stand_place():
    """The stand's place and yaw that put its slider where the walk meets it."""
    slider = along(entrance(EGG_ACT, EGG_ENTRANCE), EGG_SLIDER_AHEAD, EGG_SLIDER_SIDE, EGG_SLIDER_HEIGHT)
    yaw = signed_angle(UP_HEADING - 16384)  # its x along the walk, its z to his left
    at = frame_place((0.0, 0.0, 0.0), yaw, SLIDER_AT)
    return (slider[0] - at[0], slider[1] - at[1], slider[2] - at[2]), yaw


def gate_place():
    """The lamp gate's place and yaw: its x along the walk, its face (+z)
    toward it, LAMP_OUT from the walk's line."""
    start = entrance(LAMPS_ACT, LAMPS_ENTRANCE)
    return along(start, GATE_ALONG, LAMP_OUT), signed_angle(UP_HEADING - 16384)


def walk_records(act):
    records = []
    if act == CAVE_ACT:
        records.append(record("O CHG CAVE", along(entrance(CAVE_ACT, CAVE_ENTRANCE), CAVE_AHEAD)))
    if act == WIND_ACT:
        start = entrance(WIND_ACT, WIND_ENTRANCE)
        records += [record("O HANDY KEY", along(start, WIND_KEY_AHEAD, height=2.0), params=(VEVI_ROREZ_KIND, 0.0, 0.0)),
                    record("O LOCK", along(start, WIND_LOCK_AHEAD), ry=signed_angle(UP_HEADING + 32768),
                           params=(VEVI_ROREZ_KIND, 0.0, 0.0)),
                    record("O CHG GUSTERYN", along(start, WIND_AHEAD, height=WIND_HEIGHT))]
    if act == EGG_ACT:
        at, yaw = egg_stand_place()
        records.append(record("O EGG STAND", at, ry=yaw))
    if act == GALLERY_ACT:
        start = entrance(GALLERY_ACT, GALLERY_ENTRANCE)
        records += [record(name, gallery_place(start, k), params=params) for k, (name, params) in enumerate(GALLERY)]
    if act == BASE_ACT:
        start = entrance(BASE_ACT, BASE_ENTRANCE)
        records += [record(name, gallery_place(start, k)) for k, name in enumerate(BASE_GALLERY)]
    if act == LAMPS_ACT:
        at, yaw = gate_place()
        records.append(record("O HIDDEN GATE", at, ry=yaw))
    return records


# Act 1's shrine, where the great gem rests before Brakklod's story opens.
SHRINE_GEM = (-2.9, -162.18, 2149.59)


def record(kind, at, rx=0, ry=0, params=(0.0, 0.0, 0.0)):
    return (KINDS.index(kind),) + tuple(at) + (rx, ry, 0) + tuple(params)


def set_records(act):
    # Every act: the cart of route 1 (which every character may ride) and a
    # door on its rails.
    cart = [record("O TOROKKO", CART, params=(CART_ROUTE, 0.0, 0.0)), record("O TOROKKO DOOR", CART_DOOR)]
    if act == 0:
        keys = [record("O HANDY KEY", DOR_ARIZO), record("O HANDY KEY", VEVI_ROREZ, params=(1.0, 0.0, 0.0)),
                record("O LOCK", GLACIMOR_LOCK), record("O GLACIMOR DOOR", GLACIMOR_DOOR),
                record("O KILL SWITCH", KILL_SWITCH), record("O MURKO EMERALD", MURKO_GEM, params=(GEM_COLOUR, 0.0, 0.0)),
                record("O VUVODU ZEDOZAD", MASTER_GEM)]
        walk = [record("O HANDY KEY", ahead(WALK_KEY_AHEAD, 2.0)),
                record("O LOCK", ahead(WALK_LOCK_AHEAD), ry=START_YAW),
                record("O GLACIMOR DOOR", ahead(WALK_DOOR_AHEAD), ry=START_YAW),
                record("O SCENECHG", ahead(WALK_GLACIMOR_AHEAD), rx=CODE_GLACIMOR,
                       params=(GLACIMOR_RADIUS, CODE_HALF_HEIGHT, 0.0))]
        beside = [record(name, at, rx=rx, params=params) for name, at, rx, params in BESIDE_THE_WALK]
        return [record("O TRAIN", TRAIN), record("O IKADA", RAFT),
                record("O SCENECHG", ACT0_ENTRANCE1, rx=CODE_ACT2, params=(CODE_RADIUS, CODE_HALF_HEIGHT, 0.0))] + \
            cart + keys + walk + beside
    if act == 1:
        return [record("O CHG CAVE2", UPDRAFT), record("O CHG GUSTERYN", WHIRLWIND),
                record("O VUVODU ZEDOZAD", SHRINE_GEM)] + cart
    if act == 2:
        return cart + [record("O SAND ENTRY", SAND_ENTRY)]
    return cart


# The upgrade items found in the field, (item, place): each where its scene
# stands the character who takes it, on a pad of its own (shapes.FIELD_POINTS),
# in act 0 and well over 400 from its entrance 0, so that each spawns only
# as the player comes near: the stage select's start never walks onto one.
UPGRADES = [(2, (-1662.0, -366.0, 2200.0)), (4, (-789.0, 100.25, 904.0)), (5, (1367.87, 417.0, -40.0)),
            (6, (1300.0, -1.56, -290.0)), (8, (0.55, 12.79, 0.15)), (11, (1305.05, 120.42, -705.03)),
            (12, (-951.0, 28.0, 255.0))]


def upgrade_records(act):
    """The upgrade items of an act: the item's number in the first parameter."""
    if act != 0:
        return []
    return [record("O LevelItem", at, params=(float(item), 0.0, 0.0)) for item, at in UPGRADES]


def all_records(act):
    return set_records(act) + walk_records(act) + upgrade_records(act)


# ---- the library's elements ----

CAR_COLOUR, ROOF_COLOUR, RAFT_COLOUR = 0xFF2E6FB8, 0xFF9AB8D8, 0xFF8A5A2A
DOOR_ACTION, RAFT_ACTION, CAR_OBJECT = 10, 34, 7


def car(src):
    """The car's floor, with its roof and its back wall (the doors' side is
    open) as the floor's child and the child's sibling, placed from the
    floor's middle."""
    def make():
        wall = src.node(src.box_model((CAR_HALF[0], CAR_HALF[1], 1.0), CAR_COLOUR),
                        position=(0.0, CAR_FLOOR / 2.0 + CAR_HALF[1], -CAR_HALF[2]), name="ol_car_wall")
        roof = src.node(src.box_model((CAR_HALF[0], 1.0, CAR_HALF[2]), ROOF_COLOUR),
                        position=(0.0, CAR_FLOOR / 2.0 + 2.0 * CAR_HALF[1] + 1.0, 0.0), sibling="&" + wall,
                        name="ol_car_roof")
        return src.node(src.box_model((CAR_HALF[0], CAR_FLOOR / 2.0, CAR_HALF[2]), CAR_COLOUR),
                        position=(0.0, CAR_FLOOR / 2.0, 0.0), child="&" + roof, name="ol_car")
    return src.once("ol car", make)


LAMP_COLOUR, LAMPS_OBJECT = 0xFFE0D040, 58
# Six lamps in a row along the gate's x, LAMP_OUT in front of its face and
# LAMP_HEIGHT up (a walking player's middle), each a node whose child carries
# the lamp's last step out of the face; the tree's root sits a little above
# the gate's origin, so a lamp placed without the root's, the node's or the
# child's offset stands out of the row.
LAMP_HEIGHT, LAMP_OUT, LAMP_TIP, LAMPS_ROOT_UP = 6.0, 25.0, 4.0, 1.0


def lamps(src):
    def make():
        sibling = "0"
        for k in reversed(range(6)):
            tip = src.node(src.box_model((0.5, 0.5, 0.5), LAMP_COLOUR), position=(0.0, 0.0, LAMP_TIP),
                           name="ol_lamp_tip%d" % k)
            lamp = src.node(src.box_model((1.0, 1.0, 1.0), LAMP_COLOUR),
                            position=(LAMP_ALONG[k] - GATE_ALONG, LAMP_HEIGHT - LAMPS_ROOT_UP, LAMP_OUT - LAMP_TIP),
                            child="&" + tip, sibling=sibling, name="ol_lamp%d" % k)
            sibling = "&" + lamp
        return src.node(src.box_model((0.5, 0.5, 0.5), LAMP_COLOUR), position=(0.0, LAMPS_ROOT_UP, 0.0), child=sibling,
                        name="ol_lamps")
    return src.once("ol lamps", make)


# The heap of rocks: object 48 holds 14 pieces and object 49 four more, each
# piece the tree's child or the sibling of the one before, spread over the
# heap's box (30 x 4.24 x 17 about its top); the gate set's object 67 holds
# its six sphere centres the same way, 160 apart along its bridge. Walked
# wrongly (the root taken for a piece, a sibling missed), the heap shows a
# gap or a piece at its middle.
ROCK_COLOUR, HEAP_OBJECTS = 0xFF7A6A5A, {48: 14, 49: 4}
GATE_SPHERES_OBJECT, GATE_SPHERES, GATE_SPHERE_STEP = 67, 6, 160.0


def piece_row(src, k, count, place, half, colour):
    def make():
        sibling = "0"
        for i in reversed(range(count)):
            sibling = "&" + src.node(src.box_model(half, colour), position=place(i), sibling=sibling,
                                     name="ol_obj%d_piece%d" % (k, i))
        return src.node(src.box_model((0.1, 0.1, 0.1), colour), child=sibling, name="ol_obj%d" % k)
    return src.once(("ol pieces", k), make)


def heap_place(k):
    count = HEAP_OBJECTS[k]
    return lambda i: (-13.0 + 26.0 * i / max(count - 1, 1), -3.0 + 1.2 * (i % 3), -4.0 + 8.0 * (i % 2))


# The egg stand (object 68): the pedestal at the stand's place, the slider
# the egg sits on as its child and the part that lifts as the child's
# sibling, both 150 to the left and 177 behind the pedestal as the stand's
# egg point is. The slider's top is the egg point's height less a little;
# the lifting part stands behind the egg along the stand's z and higher,
# out of the way of a player who walks up to the slider from its side.
EGG_STAND_OBJECT = 68
STAND_COLOUR, SLIDER_COLOUR, LIFT_COLOUR = 0xFF6A7A9A, 0xFFC06030, 0xFF30A0A0
SLIDER_AT, SLIDER_HALF = (-150.0, 46.0, -177.0), (23.0, 9.0, 28.0)
LIFT_AT, LIFT_HALF = (-150.0, 62.0, -212.0), (15.0, 12.5, 28.5)


def egg_stand(src):
    def make():
        lift = src.node(src.box_model(LIFT_HALF, LIFT_COLOUR), position=LIFT_AT, name="ol_stand_lift")
        slider = src.node(src.box_model(SLIDER_HALF, SLIDER_COLOUR), position=SLIDER_AT, sibling="&" + lift,
                          name="ol_stand_slider")
        return src.node(src.box_model((12.0, 20.0, 12.0), STAND_COLOUR), child="&" + slider, name="ol_stand")
    return src.once("ol egg stand", make)


# The monkey cage's parts, each an object of its own placed by its offset:
# the floor (39) lifted a little in the cage, thirteen bars (27-37, 41, 40)
# on a ring round it with the door (38) in the ring's last place, the roof
# (42) and the hook (43) above, and the monkey's place (44). Offsets of the
# bars, door, roof and hook are from the floor's. A part drawn from the wrong
# object or offset shows as a bar out of the ring or a ring of boxes at the
# cage's middle.
CAGE_BODY, CAGE_DOOR, CAGE_ROOF, CAGE_HOOK, CAGE_MONKEY = 39, 38, 42, 43, 44
CAGE_BARS = (27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 41, 40)
CAGE_FLOOR_COLOUR, CAGE_BAR_COLOUR, CAGE_DOOR_COLOUR, CAGE_ROOF_COLOUR = 0xFF5A4A2A, 0xFFB09A50, 0xFF8A3A20, 0xFF6A6A30
CAGE_FLOOR_AT, CAGE_RING, CAGE_BAR_HALF = (0.0, 1.0, 2.0), 10.5, (0.5, 6.5, 0.5)


def cage_part(src, k):
    def ring(place):
        a = 2.0 * math.pi * place / 14.0
        return (CAGE_RING * math.sin(a), CAGE_BAR_HALF[1], CAGE_RING * math.cos(a))

    def make():
        if k == CAGE_BODY:
            return src.node(src.box_model((11.0, 0.5, 11.0), CAGE_FLOOR_COLOUR), position=CAGE_FLOOR_AT, name="ol_cage_floor")
        if k in CAGE_BARS:
            return src.node(src.box_model(CAGE_BAR_HALF, CAGE_BAR_COLOUR), position=ring(CAGE_BARS.index(k)),
                            name="ol_cage_bar%d" % k)
        if k == CAGE_DOOR:
            return src.node(src.box_model((2.5, 6.5, 0.3), CAGE_DOOR_COLOUR), position=ring(13), name="ol_cage_door")
        if k == CAGE_ROOF:
            return src.node(src.box_model((11.5, 0.5, 11.5), CAGE_ROOF_COLOUR), position=(0.0, 13.0, 0.0),
                            name="ol_cage_roof")
        if k == CAGE_HOOK:
            return src.node(src.box_model((0.6, 3.0, 0.6), CAGE_ROOF_COLOUR), position=(0.0, 16.5, 0.0),
                            name="ol_cage_hook")
        return src.node(src.box_model((0.1, 0.1, 0.1), CAGE_FLOOR_COLOUR), position=(0.0, 0.5, 0.0),
                        name="ol_cage_monkey_place")
    return src.once(("ol cage", k), make)


def action(src, k, node):
    def make():
        src.add("Act ol_act%d = {&%s, &%s};" % (k, node, src.element_motion(k)))
        return "ol_act%d" % k
    return src.once(("ol action", k), make)


# The Glacimor door's frame (object 23): the door draws it and stands it as
# land at the door's own place, not at its node's, so it is a threshold plate
# flat on the floor across the opening, over which a player walks once the
# two wings (objects 25 and 26, each 21 across from the middle, their boxes
# the door's own) have slid apart. Each wing's node stands where the closed
# wing's box does.
DOOR_FRAME_OBJECT, DOOR_WINGS = 23, (25, 26)
DOOR_OPENING_HALF, DOOR_HEIGHT, DOOR_DEPTH_HALF, THRESHOLD_HALF = 42.5, 48.5, 4.0, 0.05
DOOR_FRAME_COLOUR, DOOR_WING_COLOUR = 0xFF5A6E8C, 0xFFB8E0F0


def door_frame(src):
    return src.once("ol door frame", lambda: src.node(
        src.box_model((DOOR_OPENING_HALF, THRESHOLD_HALF, DOOR_DEPTH_HALF), DOOR_FRAME_COLOUR), name="ol_door_frame"))


def door_wing(src, k):
    sign = -1.0 if k == DOOR_WINGS[0] else 1.0
    return src.once(("ol door wing", k), lambda: src.node(
        src.box_model((DOOR_OPENING_HALF / 2.0, DOOR_HEIGHT / 2.0, 2.0), DOOR_WING_COLOUR),
        position=(sign * DOOR_OPENING_HALF / 2.0, DOOR_HEIGHT / 2.0, 2.625), name="ol_door_wing%d" % k))


# Act 2's scrolling scenery: the five models the field's scroller slides
# (elements of the model export, in the order the game binds them), each a
# textured box that the land table draws round act 2's entrance 0 at head
# height, so that two frames of the act show their pictures slid.
SCROLL_MODELS = (19, 20, 21, 22, 18)
SCROLL_AROUND = (-1094.0, 353.0, 369.0)
SCROLL_HALF, SCROLL_RING, SCROLL_RISE = 10.0, 45.0, 14.0
SCROLL_COLOUR = 0xFFFFFFFF


def scroll_model(src, k):
    """A box whose faces each show the whole picture 0 of the land's list."""
    import libraries  # its record writers (libraries reads this module in turn)

    def make():
        name = "ol_scroll%d" % k
        points, normals = shapes.box_points(SCROLL_HALF, SCROLL_HALF, SCROLL_HALF)
        tris = shapes.box_triangles()
        corner = [(0, 0), (255, 0), (255, 255), (0, 255)]
        uvs = [corner[i % 4] for i in tris]
        src.add("V3 %s_p[24] = {%s};\nV3 %s_n[24] = {%s};\nshort %s_t[36] = {%s};\nshort %s_uv[72] = {%s};" % (
            name, ", ".join(libraries.vec(p) for p in points), name, ", ".join(libraries.vec(n) for n in normals),
            name, ", ".join(str(i) for i in tris), name, ", ".join("%d, %d" % uv for uv in uvs)))
        src.add("Mesh %s_mesh = {0, 12, %s_t, 0, 0, 0, %s_uv, 0};\nMat %s_m[1] = {{%s, 0, 8, 0, %s}};" % (
            name, name, name, name, libraries.hexa(SCROLL_COLOUR),
            libraries.hexa(shapes.MAT_NO_LIGHTING | shapes.MAT_TEXTURED)))
        src.add("Mdl %s_mdl = {%s_p, %s_n, 24, &%s_mesh, %s_m, 1, 1, {0, 0, 0}, %s, 0};" % (
            name, name, name, name, name, libraries.num(SCROLL_HALF * 3 ** 0.5)))
        return name + "_mdl"
    return src.once(("ol scroll", k), make)


def scroll_places():
    """(model element, centre) of the five boxes, on a ring round act 2's entrance 0."""
    places = []
    for i, k in enumerate(SCROLL_MODELS):
        a = 2 * math.pi * i / len(SCROLL_MODELS)
        places.append((k, (SCROLL_AROUND[0] + SCROLL_RING * math.cos(a), SCROLL_AROUND[1] + SCROLL_RISE,
                           SCROLL_AROUND[2] + SCROLL_RING * math.sin(a))))
    return places


def element(src, export, k):
    """The C expression of an element this field's objects walk, or None."""
    if export == "___DOZ02_MODELS" and k in SCROLL_MODELS:
        return "&" + scroll_model(src, k)
    if export == "___DOZ02_OBJECTS" and k == DOOR_FRAME_OBJECT:
        return "&" + door_frame(src)
    if export == "___DOZ02_OBJECTS" and k in DOOR_WINGS:
        return "&" + door_wing(src, k)
    if export == "___DOZ02_OBJECTS" and k == CAR_OBJECT:
        return "&" + car(src)
    if export == "___DOZ02_OBJECTS" and k == LAMPS_OBJECT:
        return "&" + lamps(src)
    if export == "___DOZ02_OBJECTS" and k in HEAP_OBJECTS:
        return "&" + piece_row(src, k, HEAP_OBJECTS[k], heap_place(k), (2.0, 1.5, 2.0), ROCK_COLOUR)
    if export == "___DOZ02_OBJECTS" and k == EGG_STAND_OBJECT:
        return "&" + egg_stand(src)
    if export == "___DOZ02_OBJECTS" and k in CAGE_BARS + (CAGE_BODY, CAGE_DOOR, CAGE_ROOF, CAGE_HOOK, CAGE_MONKEY):
        return "&" + cage_part(src, k)
    if export == "___DOZ02_OBJECTS" and k == GATE_SPHERES_OBJECT:
        return "&" + piece_row(src, k, GATE_SPHERES, lambda i: (0.0, 20.0, 40.0 + GATE_SPHERE_STEP * i), (0.5, 0.5, 0.5),
                               ROCK_COLOUR)
    if export == "___DOZ02_ACTIONS" and k == DOOR_ACTION:
        return "&" + action(src, k, car(src))
    if export == "___DOZ02_ACTIONS" and k == RAFT_ACTION:
        raft = src.once("ol raft", lambda: src.node(src.box_model((26.0, 4.0, 21.4), RAFT_COLOUR),
                                                      position=(0.0, -1.45, 0.0), name="ol_raft"))
        return "&" + action(src, k, raft)
    return None


# ---- the save ----

SAVE_FOLDER = "SAVEDATA-orlumbra"
# A second save resumes him on the pad round act 0's entrance 0 with the
# light dash he has earned: its two charge steps (flags 141, 142) and its
# aim at the nearest target (159).
PAD_SAVE_FOLDER = "SAVEDATA-orlumbra-pad"
LIGHT_DASH_FLAGS = (141, 142, 159)
ZIBEX, ORLUMBRA, SCENE, ENTRANCE = 0, 33, 2, 4
STORY_STATES, STORY_STATE_SIZE, EVENT_FLAGS, LAST_CHARACTER = 744, 12, 608, 601


def save_record(entrance=ENTRANCE, flags=(TRAIN_FLAG, RAFT_FLAG), act=0):
    import menus  # the record with every story open
    r = bytearray(menus.stories_open_record())
    r[LAST_CHARACTER] = ZIBEX
    # time of day, unused, scene step, scene index, entrance, resume point, awaited level-act (none)
    struct.pack_into("<bBhhHHH", r, STORY_STATES + STORY_STATE_SIZE * ZIBEX, 0, 0, 0, SCENE, entrance,
                     ORLUMBRA << 8 | act, 0xFFFF)
    for flag in flags:
        r[EVENT_FLAGS + flag // 8] |= 1 << (flag % 8)
    r[0:4] = struct.pack("<I", gamefiles.crc16_x25(r[4:]))
    return bytes(r)


def write(system):
    for act in range(4):
        (system / ("setOL%02dZ.bin" % act)).write_bytes(gamefiles.set_file(own_and_people(act)))
    saves = system.resolve().parent / SAVE_FOLDER
    saves.mkdir(parents=True, exist_ok=True)
    (saves / gamefiles.SAVE_NAME).write_bytes(save_record())
    pad = system.resolve().parent / PAD_SAVE_FOLDER
    pad.mkdir(parents=True, exist_ok=True)
    (pad / gamefiles.SAVE_NAME).write_bytes(save_record(0, LIGHT_DASH_FLAGS))
    for folder, act, number, flags in WALK_SAVES:
        saves = system.resolve().parent / folder
        saves.mkdir(parents=True, exist_ok=True)
        (saves / gamefiles.SAVE_NAME).write_bytes(save_record(number, flags, act))


def own_and_people(act):
    import fields_people  # the standing people
    return all_records(act) + fields_people.set_records("orlumbra", act)


def check(system, problems):
    for act in range(4):
        path = system / ("setOL%02dZ.bin" % act)
        if not path.is_file():
            problems.append("%s: missing" % path.name)
            continue
        data = path.read_bytes()
        count, = struct.unpack_from("<I", data, 0)
        if count != len(own_and_people(act)) or len(data) != 32 + 32 * count:
            problems.append("%s: %d records in %d bytes" % (path.name, count, len(data)))
    for folder in (SAVE_FOLDER, PAD_SAVE_FOLDER) + tuple(w[0] for w in WALK_SAVES):
        save = system.resolve().parent / folder / gamefiles.SAVE_NAME
        if not save.is_file() or len(save.read_bytes()) != gamefiles.SAVE_SIZE:
            problems.append("%s: missing or not %d bytes" % (save, gamefiles.SAVE_SIZE))
