"""The castle's two fields (levels 29 and 32): their set files, laid out so
that a walk from an act's first entrance meets the field's built kinds
(every act places every kind of its list), the letter puzzle's base, the
machines' elements, the floor beyond the course and the fields saves.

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
import math
import struct

import gamefiles
import libraries
import object_lists
import shapes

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
# The letter puzzle stands at an entrance of its own, away from the road
# (see below), with the villain's door it opens beside it.
INSIDE_PUZZLE = "O TARAI"
PUZZLE_DOOR_VARIANT = 3
INSIDE_EXIT_DESTINATION = 48 + 2  # act 2 of the interior


def inside_kind(name):
    return object_lists.kinds(FIELD, INSIDE_LIST, folder="fields").index(name)


def inside_act1_records():
    records = []
    for i, (name, rx, rz, params) in enumerate(INSIDE_ALONG_ROAD):
        x, z = place(i)
        records.append((inside_kind(name), x, 0.0, z, rx, 0, rz) + params)
    x, y, z = puzzle_centre()
    records.append((inside_kind(INSIDE_PUZZLE), x, y, z, 0, 0, 0, 0.0, 0.0, 0.0))
    dx, dz = PUZZLE_DOOR_LOCAL
    records.append((inside_kind("O GRAXDOOR"), x + dx, y, z + dz, 0, 0, PUZZLE_DOOR_VARIANT, 0.0, 0.0, 0.0))
    x, z = at(EXIT)
    records.append((inside_kind("SCENE CHANGE"), x, 0.0, z, INSIDE_EXIT_DESTINATION, 0, 0x00,
                    EXIT_RADIUS, 2 * EXIT_HALF_HEIGHT, 0.0))
    return records


# ---- act 0: the call pillar and the train ----

# Act 0's entrance 1 stands on the kit's course at (100, 0, 0). The call
# pillar stands there, its button a plate sunk so that its top is a little
# above the ground: the player starts on it and, standing still, calls the
# train. The train's path (motion 0) runs along x at CAR_HEIGHT, its stop
# (STOP_0 along the path) putting car 1 TRAIN_STOP_AHEAD along the road the
# held stick walks from the entrance, so the walk takes him into car 1.
ACT0_STEM = "SK00"
ACT0_ENTRANCE = (100.0, 0.0, 0.0)
BUTTON_HALF = (20.0, 0.5, 20.0)
BUTTON_TOP = 0.5
TRAIN_STOP_AHEAD = 60.0
# The player stands CAR_HEIGHT below a car's origin: inside the car's
# boarding box (local y between -45.3 and -30).
CAR_HEIGHT = 38.0
STOP_0, STOP_1 = 480.0, 1400.0
PATH_BEYOND = 400.0
PATH_FRAMES = 101


def act0_stop():
    x, z = at(TRAIN_STOP_AHEAD)
    return (ACT0_ENTRANCE[0] + x, CAR_HEIGHT, ACT0_ENTRANCE[2] + z)


def train_path(stop, stop_distance):
    """(start, end) of a straight path along +x whose point `stop_distance`
    from its start is `stop`."""
    sx, sy, sz = stop
    return (sx - stop_distance, sy, sz), (sx + PATH_BEYOND, sy, sz)


def act0_records():
    x, y, z = ACT0_ENTRANCE
    station = (kind("O STATION"), x, y + BUTTON_TOP - 2 * BUTTON_HALF[1], z, 0, 0, 0, 0.0, 0.0, 0.0)
    # The train's own place plays no part: its path is world positions.
    sx, _, sz = act0_stop()
    train = (kind("O MONORAIL"), sx, 0.0, sz + 100.0, 0, 0, 0, 0.0, 0.0, 0.0)
    return [station, train]


# The train brings the player into the interior's act 1 at entrance 2 (on
# the course at (200, 0, 0)); the road a held stick walks from there meets
# a ridable lift, and the roads from entrances 3 and 4 the villain's lift
# and the bridge. The last two stand where their library entries put them
# (their set records only spawn them), so the kit's entries carry those
# places.
INSIDE_ENTRANCE_SPACING = 100.0
RIDE_LIFT_ENTRANCE, RIDE_LIFT_AHEAD = 2, 50.0
GRAX_LIFT_ENTRANCE, BRIDGE_ENTRANCE, MEET_AHEAD = 3, 4, 50.0


def on_inside_road(entrance, distance):
    x, z = at(distance)
    return (INSIDE_ENTRANCE_SPACING * entrance + x, 0.0, z)


def inside_meetings():
    x, y, z = on_inside_road(RIDE_LIFT_ENTRANCE, RIDE_LIFT_AHEAD)
    return [(inside_kind("O BLIFT"), x, y, z, 0, 0, 0, 0.0, 0.0, 0.0)]


# The cannon stands on the road from act 0's entrance 2, sunk 1 into the
# deck so that the walk takes Zibex into its mouth: elevation and azimuth
# in its record's angles x and y, its launch speed in scale x.
CANNON_ENTRANCE, CANNON_AHEAD, CANNON_SINK = 2, 50.0, 1.0
CANNON_ELEVATION, CANNON_AZIMUTH, CANNON_SPEED = 0x2000, 0x4000, 5.0


def cannon_place():
    x, z = at(CANNON_AHEAD)
    return (CANNON_ENTRANCE * INSIDE_ENTRANCE_SPACING + x, -CANNON_SINK, z)


# The pier stands on the positive side (x > 0): the way from act 0's
# entrance 0 (the kit's pads at the deck's two levels) reaches its upper
# cylinder. The boat it sets out at the lower level is ranged out like any
# object (410), so the pier stands where it spawns only once the player is
# on that way within reach of the boat.
PIER = (550.0, 570.0, -550.0)


def act0_deck_records():
    x, y, z = cannon_place()
    px, py, pz = PIER
    return act0_records() + [(kind("O TAIHOU"), x, y, z, CANNON_ELEVATION, CANNON_AZIMUTH, 0, CANNON_SPEED, 0.0, 0.0),
                             (kind("O PIER"), px, py, pz, 0, 0, 0, 0.0, 0.0, 0.0)]


# ---- the other acts ----

# Every act of each field builds the same list: acts 2 to 5 (and the
# interior's act 0) place every kind of it along the same road from the
# act's entrance 0, each once, and a scene changer on to the next act. The
# kinds act 1 leaves out come first there, well off the road (a spring or an
# item box on it would hold the walk up): the walk from act 1 goes on into
# act 2 and meets them.
OFF = 90.0
OUTSIDE_MORE = ["O BOAT", "O IKADA", "O PALMBASE", "O POOLWATER", "RING   ", "SPRING ", "SPRINGB", "O ITEMBOX",
                "O EMBLEM", "O PIER"]
INSIDE_MORE = ["Minigame Mogura", "O RESERVOIR", "O BOOSTER", "O GRAXWARP", "O KUROTAMA", "RING   ", "SPRING ",
               "SPRINGB", "O EMBLEM", "O TARAI"]
OUTSIDE_ACTS, INSIDE_ACTS = (2, 3, 4, 5), (0, 2, 3, 4, 5)
PUZZLE_OFF = 200.0


def off_road(i):
    """(x, z) of the i-th kind well off the road."""
    return at(FIRST + STEP * (i // 2), OFF + 20.0 * (i // 2 % 2) if i % 2 else -OFF)


def outside_act_records(act):
    records = []
    for i, name in enumerate(OUTSIDE_MORE):
        x, z = off_road(i)
        records.append((kind(name), x, 0.0, z, 0, 0, 0, 0.0, 0.0, 0.0))
    road = act1_records()
    # The scene changer last: on to the next act (act 5's back to act 1).
    exit_record = road.pop()
    destination = act + 1 if act < 5 else 1
    return records + road + [(exit_record[0],) + exit_record[1:4] + (destination,) + exit_record[5:]]


# Act 3's room, where Ryn holds the bird and Q-702 walks across from
# (140, 0, 43) to (-100, 0, 20) and backs off to z 31: the road's kinds of
# that act stand this much further along -z, clear of the walk (the villain's
# door and the robots' door stood across it and held the robot up).
ROOM_ACT, ROOM_CLEAR_DZ = 3, -70.0
# The castle's upgrade items (the item's number in the first parameter), on
# the interior's road from entrance 0, between the pairs of kinds beside it
# and short of the scene change: Q-702's Laser Blaster and Jet Booster in act
# 3 (the walk along the road meets the Blaster first), Ryn's Long Hammer in
# act 4. A record stands for its character's item only (another's shows one
# of the character's own, or nothing), so each act holds one character's.
# The scenes stand the player on spots of their own, none on an item.
ITEM_ACTS = {3: [(9, 60.0), (10, 95.0)], 4: [(7, 60.0)]}


def item_records(act):
    kind_index = inside_kind("O LevelItem")
    return [(kind_index, at(d)[0], 0.0, at(d)[1], 0, 0, 0, float(item), 0.0, 0.0) for item, d in ITEM_ACTS.get(act, [])]


def inside_act_records(act):
    records = item_records(act)
    for i, name in enumerate(INSIDE_MORE):
        # The puzzle's base reaches 57 from its centre: it stands further off.
        x, z = at(FIRST, -PUZZLE_OFF) if name == INSIDE_PUZZLE else off_road(i)
        records.append((inside_kind(name), x, 0.0, z, 0, 0, 0, 0.0, 0.0, 0.0))
    dz = ROOM_CLEAR_DZ if act == ROOM_ACT else 0.0
    for i, (name, rx, rz, params) in enumerate(INSIDE_ALONG_ROAD):
        x, z = place(i)
        records.append((inside_kind(name), x, 0.0, z + dz, rx, 0, rz) + params)
    x, z = at(EXIT)
    destination = 48 + (act + 1 if act < 5 else 1)
    records.append((inside_kind("SCENE CHANGE"), x, 0.0, z, destination, 0, 0x00,
                    EXIT_RADIUS, 2 * EXIT_HALF_HEIGHT, 0.0))
    return records


SET_FILES = {SET_STEM: (LIST, act1_records), INSIDE_STEM: (INSIDE_LIST, lambda: inside_act1_records() + inside_meetings()),
             ACT0_STEM: (LIST, act0_deck_records)}
SET_FILES.update({"SK%02d" % a: (LIST, lambda a=a: outside_act_records(a)) for a in OUTSIDE_ACTS})
SET_FILES.update({"SK3%d" % a: (INSIDE_LIST, lambda a=a: inside_act_records(a)) for a in INSIDE_ACTS})

# ---- the elements the castle's machines walk ----

ZOR = "___ZOR01_"
PLATE_COLOUR, CAR_COLOUR, DOOR_COLOUR, PILLAR_COLOUR = 0xFFA0A0A8, 0xFF3060C0, 0xFFE0C040, 0xFF808090
# Car: a roof over the boarding floor, its two doors hanging from the roof
# (the first child and its child: the door and its flap).
CAR_ROOF = ((20.0, 2.0, 30.0), (0.0, -4.0, 0.0))
CAR_DOOR = ((1.0, 12.0, 10.0), (20.0, -16.0, 0.0))
CAR_FLAP = ((1.0, 6.0, 10.0), (0.0, -16.0, 0.0))
BOARDING = ((18.0, 0.5, 8.0), (0.0, -CAR_HEIGHT - 0.5, 0.0))
# The pillar stands ahead of the button and off the road, where the camera
# behind a player on the button sees it: clear of the road he walks to the
# train and of the cars' sweep along the path. Its two glows wrap it: the
# first a translucent cyan sleeve over its whole height, the second a magenta
# band low round it, whose first mesh carries the texture u the pillar
# scrolls. A glow drawn from the wrong entry, or drawn while dark, shows in
# the wrong colour or where none should be.
PILLAR_AHEAD, PILLAR_SIDE = 25.0, -15.0
PILLAR = ((3.0, 20.0, 3.0), (at(PILLAR_AHEAD, PILLAR_SIDE)[0], 20.0, at(PILLAR_AHEAD, PILLAR_SIDE)[1]))
GLOW_SLEEVE = ((4.0, 20.5, 4.0), PILLAR[1], 0xFF00FFFF)
GLOW_BAND = ((4.5, 3.0, 4.5), (PILLAR[1][0], 10.0, PILLAR[1][2]), 0xFFFF00FF)


def offset_box(src, key, half, centre, colour):
    """A node of a box model whose points sit round `centre` (the node's own
    place stays the origin: collision copies only the model)."""
    def make():
        name = "sk_%s" % key
        pts, nrm = shapes.box_points(*half)
        pts = [tuple(p[i] + centre[i] for i in range(3)) for p in pts]
        mesh = src.box_mesh()
        radius = sum((abs(c) + h) ** 2 for c, h in zip(centre, half)) ** 0.5
        src.add("V3 %s_p[24] = {%s};\nV3 %s_n[24] = {%s};\nMat %s_m[1] = {{%s, 0, 8, 0, %s}};\n"
                "Mdl %s_mdl = {%s_p, %s_n, 24, &%s, %s_m, 1, 1, {0, 0, 0}, %s, 0};"
                % (name, ", ".join(libraries.vec(p) for p in pts), name, ", ".join(libraries.vec(n) for n in nrm),
                   name, libraries.hexa(colour), libraries.hexa(shapes.MAT_NO_LIGHTING), name, name, name, mesh,
                   name, libraries.num(radius)))
        return name + "_mdl"
    return src.once(("sk box", key), make)


def glow_box(src, key, half, centre, colour):
    """A node of a translucent box round `centre` whose mesh carries texture
    coordinates (one pair a corner of each triangle, u round the box's faces)
    for the program to slide: the glow's alpha follows the pillar's light."""
    def make():
        name = "sk_%s" % key
        pts, nrm = shapes.box_points(*half)
        pts = [tuple(p[i] + centre[i] for i in range(3)) for p in pts]
        tris = shapes.box_triangles()
        corner_uv = {0: (0, 0), 1: (255, 0), 2: (255, 255), 3: (0, 255)}
        uvs = ", ".join("%d, %d" % corner_uv[t % 4] for t in tris)
        radius = sum((abs(c) + h) ** 2 for c, h in zip(centre, half)) ** 0.5
        src.box_mesh()
        src.add("V3 %s_p[24] = {%s};\nV3 %s_n[24] = {%s};\nshort %s_uv[%d] = {%s};\n"
                "Mesh %s_mesh = {0, 12, boxTris, 0, 0, 0, %s_uv, 0};\nMat %s_m[1] = {{%s, 0, 8, 0, %s}};\n"
                "Mdl %s_mdl = {%s_p, %s_n, 24, &%s_mesh, %s_m, 1, 1, {0, 0, 0}, %s, 0};"
                % (name, ", ".join(libraries.vec(p) for p in pts), name, ", ".join(libraries.vec(n) for n in nrm),
                   name, 2 * len(tris), uvs, name, name, name, libraries.hexa(colour),
                   libraries.hexa(shapes.MAT_TRANSLUCENT), name, name, name, name, name, libraries.num(radius)))
        return src.node(name + "_mdl", name=name)
    return src.once(("sk glow", key), make)


def car_tree(src, k):
    def make():
        flap = src.node(offset_box(src, "flap", *CAR_FLAP, DOOR_COLOUR), position=(0.0, 0.0, 0.0),
                        name="sk_car%d_flap" % k)
        door = src.node(offset_box(src, "door", *CAR_DOOR, DOOR_COLOUR), child="&" + flap, name="sk_car%d_door" % k)
        return src.node(offset_box(src, "roof", *CAR_ROOF, CAR_COLOUR), child="&" + door, name="sk_car%d" % k)
    return src.once(("sk car", k), make)


def path_motion(src, k, start, end):
    def make():
        name = "sk_path%d" % k
        src.add("extern Key %s_keys[2];\nKeyRec1 %s_rec = {%s_keys, 2};\n"
                "Key %s_keys[2] = {{0, %r, %r, %r}, {%d, %r, %r, %r}};\nMot %s = {&%s_rec, %d, 1, 1};"
                % ((name, name, name, name) + tuple(start) + (PATH_FRAMES - 1,) + tuple(end)
                   + (name, name, PATH_FRAMES)))
        return name
    return src.once(("sk path", k), make)


ZEV = "___ZEV01O_"
# The ridable lift: a plate whose top stands 0.5 above its set place (its
# node is set 3.0 below it).
RIDE_LIFT = ((15.0, 0.5, 15.0), (0.0, 3.0, 0.0))
# The bridge (its base 14 and deck pieces 16-19) and the villain's lift (24).
BRIDGE_PIECES = {14: ((6.0, 8.0, 6.0), (0.0, 8.0, 0.0)), 16: ((20.0, 1.0, 8.0), (0.0, 60.0, -24.0)),
                 17: ((20.0, 1.0, 8.0), (0.0, 60.0, -8.0)), 18: ((20.0, 1.0, 8.0), (0.0, 60.0, 8.0)),
                 19: ((20.0, 1.0, 8.0), (0.0, 60.0, 24.0))}
GRAX_LIFT = ((18.0, 1.0, 18.0), (0.0, -1.0, 0.0))
LIFT_COLOUR, BRIDGE_COLOUR = 0xFF40A060, 0xFF906030


# ---- the letter puzzle ----

# The puzzle stands on act 1's entrance PUZZLE_ENTRANCE, its centre where the
# player starts. Its base (object 8 drawn, object 9 its collision) is a
# raised floor BASE_TOP above the puzzle's place with a recess RECESS_TOP
# high round each panel, so that a player standing on a panel sinks with it
# to the bottom (the panels' tops stand PANEL_TOP high and sink 3).
PUZZLE_ENTRANCE = 7
BASE_TOP, RECESS_TOP, PANEL_TOP = 6.0, 3.4, 6.5
BASE_HALF, BASE_CELL, FINE_CELL, RECESS_RADIUS, BOWL_RADIUS = 57.0, 6.0, 1.5, 10.3, 10.4
# The panels about the puzzle's centre, in the game's order.
PANEL_OFFSETS = [(0.0, 38.56), (33.39, -19.28), (-33.39, -19.28), (0.0, 19.14), (16.57, -9.57), (-16.57, -9.57)]
BASE_COLOUR, RECESS_COLOUR, RIM_COLOUR, LETTER_COLOUR = 0xFF5878A0, 0xFF202838, 0xFFD08020, 0xFFF0F0E0
# The panel's rim (model 28) and its letter (model 27, drawn 2.0283 higher),
# about the panel's centre 5 above the puzzle: the rim's top is the panel's.
RIM = ((9.0, 0.5, 9.0), (0.0, PANEL_TOP - 5.0 - 0.5, 0.0))
LETTER = ((6.0, 0.2, 6.0), (0.0, PANEL_TOP - 5.0 - 2.0283 + 0.3, 0.0))
# The villain's door of variant 3 stands at the base's edge, within its
# reach of the puzzle's centre.
PUZZLE_DOOR_LOCAL = (0.0, -46.0)
# The washbasin the puzzle drops (an element of the interior's objects).
BASIN_OBJECT = 6


def puzzle_centre():
    return on_inside_road(PUZZLE_ENTRANCE, 0.0)


def recess_height(x, z):
    """The collision's recess: its floor RECESS_TOP high within
    RECESS_RADIUS of a panel, rising to the base's top at BOWL_RADIUS."""
    d = min(math.hypot(x - px, z - pz) for px, pz in PANEL_OFFSETS)
    t = min(1.0, max(0.0, (d - RECESS_RADIUS) / (BOWL_RADIUS - RECESS_RADIUS)))
    return RECESS_TOP + (BASE_TOP - RECESS_TOP) * t


def in_recess(x, z):
    return any((x - px) ** 2 + (z - pz) ** 2 <= RECESS_RADIUS ** 2 for px, pz in PANEL_OFFSETS)


def puzzle_base(src, fine):
    """One model: squares of the base's top, those within RECESS_RADIUS of
    a panel sunk to the recess's floor (its first and second materials).
    The collision's (`fine`) squares are FINE_CELL a side near the panels,
    so that its recesses are round: a player walking at a panel from any
    side meets the panel's edge just past the recess's, before he drops into
    it. The drawn base keeps to BASE_CELL squares, few enough for the
    drawers' vertex buffers."""
    def make():
        points, tris = [], ([], [])
        index = {}

        def point(x, z, y):
            key = (round(x, 3), round(z, 3), round(y, 3))
            if key not in index:
                index[key] = len(points)
                points.append((x, y, z))
            return index[key]

        def square(x0, z0, size):
            x, z = x0 + size / 2, z0 + size / 2
            if fine:
                # The collision's recess is a bowl, so that he climbs out.
                def y(px, pz):
                    return recess_height(px, pz)
                sunk = recess_height(x, z) < BASE_TOP
            else:
                sunk = in_recess(x, z)

                def y(px, pz):
                    return RECESS_TOP if sunk else BASE_TOP
            a, b = point(x0, z0, y(x0, z0)), point(x0 + size, z0, y(x0 + size, z0))
            c, d = point(x0, z0 + size, y(x0, z0 + size)), point(x0 + size, z0 + size, y(x0 + size, z0 + size))
            tris[1 if sunk else 0].extend([a, c, b, b, c, d])
        n = int(round(2 * BASE_HALF / BASE_CELL))
        split = int(round(BASE_CELL / FINE_CELL))
        for i in range(n):
            for j in range(n):
                x0, z0 = -BASE_HALF + i * BASE_CELL, -BASE_HALF + j * BASE_CELL
                near = any(math.hypot(x0 + BASE_CELL / 2 - px, z0 + BASE_CELL / 2 - pz) < BOWL_RADIUS + BASE_CELL
                           for px, pz in PANEL_OFFSETS)
                if fine and near:
                    for u in range(split):
                        for v in range(split):
                            square(x0 + u * FINE_CELL, z0 + v * FINE_CELL, FINE_CELL)
                else:
                    square(x0, z0, BASE_CELL)
        name = "sk_puzzle_base%d" % fine
        src.add("V3 %s_p[%d] = {%s};\nV3 %s_n[%d] = {%s};" % (
            name, len(points), ", ".join(libraries.vec(p) for p in points), name, len(points),
            ", ".join(libraries.vec((0, 1, 0)) for _ in points)))
        meshes = []
        for m, t in enumerate(tris):
            src.add("short %s_t%d[%d] = {%s};" % (name, m, len(t), ", ".join(str(v) for v in t)))
            meshes.append("{%d, %d, %s_t%d, 0, 0, 0, 0, 0}" % (m, len(t) // 3, name, m))
        src.add("Mesh %s_mesh[2] = {%s};" % (name, ", ".join(meshes)))
        src.add("Mat %s_m[2] = {{%s, 0, 8, 0, %s}, {%s, 0, 8, 0, %s}};" % (
            name, libraries.hexa(BASE_COLOUR), libraries.hexa(shapes.MAT_NO_LIGHTING), libraries.hexa(RECESS_COLOUR),
            libraries.hexa(shapes.MAT_NO_LIGHTING)))
        src.add("Mdl %s_mdl = {%s_p, %s_n, %d, %s_mesh, %s_m, 2, 2, {0, %s, 0}, %s, 0};" % (
            name, name, name, len(points), name, name, libraries.num(BASE_TOP),
            libraries.num(BASE_HALF * 2 ** 0.5 + 1.0)))
        return name + "_mdl"
    return src.once(("sk puzzle base", fine), make)


# The pool's water (outside entry 51: three materials) and the reservoir's
# (inside entry 36: one), flat sheets above the floor, each piece wearing one
# whole picture of the water list: the program steps the pictures' numbers,
# so a frame shows which picture the water drew. The pool stands 8 above the
# floor: 1 above it, the far floor showed through it.
WATER_COLOUR = 0xFFFFFFFF
POOL_WATER = (30.0, 8.0, 3)         # half size, height, pieces (one a material)
RESERVOIR_WATER = (40.0, 1.0, 1)


def water_sheet(src, key, half, height, pieces):
    def make():
        name = "sk_%s" % key
        points, meshes, mats = [], [], []
        strip = 2.0 * half / pieces
        for m in range(pieces):
            x0 = -half + m * strip
            base = len(points)
            points += [(x0, height, -half), (x0 + strip, height, -half), (x0, height, half), (x0 + strip, height, half)]
            corners = [0, 2, 1, 1, 2, 3]
            uv = {0: (0, 0), 1: (255, 0), 2: (0, 255), 3: (255, 255)}
            src.add("short %s_t%d[6] = {%s};\nshort %s_uv%d[12] = {%s};" % (
                name, m, ", ".join(str(base + c) for c in corners), name, m,
                ", ".join("%d, %d" % uv[c] for c in corners)))
            meshes.append("{%d, 2, %s_t%d, 0, 0, 0, %s_uv%d, 0}" % (m, name, m, name, m))
            mats.append("{%s, 0, 8, 0, %s}" % (libraries.hexa(WATER_COLOUR),
                                               libraries.hexa(shapes.MAT_NO_LIGHTING | shapes.MAT_TEXTURED)))
        src.add("V3 %s_p[%d] = {%s};\nV3 %s_n[%d] = {%s};" % (
            name, len(points), ", ".join(libraries.vec(p) for p in points), name, len(points),
            ", ".join(libraries.vec((0, 1, 0)) for _ in points)))
        src.add("Mesh %s_mesh[%d] = {%s};\nMat %s_m[%d] = {%s};" % (
            name, pieces, ", ".join(meshes), name, pieces, ", ".join(mats)))
        src.add("Mdl %s_mdl = {%s_p, %s_n, %d, %s_mesh, %s_m, %d, %d, {0, %s, 0}, %s, 0};" % (
            name, name, name, len(points), name, name, pieces, pieces, libraries.num(height),
            libraries.num(half * 2 ** 0.5 + 1.0)))
        return src.node(name + "_mdl", name=name)
    return src.once(("sk water", key), make)


def puzzle_element(src, export, k):
    if export == ZEV + "OBJECTS" and k in (8, 9):
        return src.once(("sk puzzle node", k), lambda: src.node(puzzle_base(src, k == 9), name="sk_puzzle%d" % k))
    if export == ZEV + "MODELS" and k == 28:
        return offset_box(src, "rim", *RIM, RIM_COLOUR)
    if (export, k) in ((ZEV + "MODELS", 27), (ZEV + "OBJECTS", 7)):
        letter = offset_box(src, "letter", *LETTER, LETTER_COLOUR)
        return letter if export.endswith("MODELS") else src.once(
            "sk letter node", lambda: src.node(letter, name="sk_letter_face"))
    return None


def inside_element(src, k):
    if k == 36:
        return water_sheet(src, "reservoir_water", *RESERVOIR_WATER)
    if k in (4, 5):
        return src.once(("sk ride lift", k), lambda: src.node(offset_box(src, "ride_lift", *RIDE_LIFT, LIFT_COLOUR),
                                                               name="sk_ride_lift%d" % k))
    if k in BRIDGE_PIECES:
        place = on_inside_road(BRIDGE_ENTRANCE, MEET_AHEAD)
        return src.once(("sk bridge", k), lambda: src.node(
            offset_box(src, "bridge%d" % k, *BRIDGE_PIECES[k], BRIDGE_COLOUR), position=place, name="sk_bridge%d" % k))
    if k == 24:
        place = on_inside_road(GRAX_LIFT_ENTRANCE, MEET_AHEAD)
        return src.once(("sk grax lift", k), lambda: src.node(
            offset_box(src, "grax_lift", *GRAX_LIFT, LIFT_COLOUR), position=place, name="sk_grax_lift"))
    return None


def element(src, export, k):
    """The C expression of an element the castle's machines walk, or None."""
    own = puzzle_element(src, export, k)
    if own:
        return "&" + own
    if export == ZEV + "OBJECTS":
        own = inside_element(src, k)
        return "&" + own if own else None
    if export == ZOR + "MOTIONS" and k in (0, 1):
        stop = act0_stop() if k == 0 else (ACT0_ENTRANCE[0], CAR_HEIGHT, ACT0_ENTRANCE[2] - 200.0)
        return "&" + path_motion(src, k, *train_path(stop, STOP_0 if k == 0 else STOP_1))
    if export == ZOR + "OBJECTS":
        if k == 51:
            return "&" + water_sheet(src, "pool_water", *POOL_WATER)
        if k in (69, 70):
            return "&" + car_tree(src, k)
        if k in (71, 72):
            return "&" + src.once(("sk car col", k), lambda: src.node(
                offset_box(src, "roof", *CAR_ROOF, CAR_COLOUR), name="sk_carcol%d" % k))
        if k in (73, 74):
            return "&" + src.once(("sk boarding", k), lambda: src.node(
                offset_box(src, "boarding", *BOARDING, PLATE_COLOUR), name="sk_boarding%d" % k))
        if k in (36, 40):
            return "&" + src.once(("sk pillar", k), lambda: src.node(
                offset_box(src, "pillar", *PILLAR, PILLAR_COLOUR), name="sk_pillar%d" % k))
        if k == 38:
            return "&" + glow_box(src, "glow_sleeve", *GLOW_SLEEVE)
        if k == 39:
            return "&" + glow_box(src, "glow_band", *GLOW_BAND)
        if k in (37, 41):
            return "&" + src.once(("sk button", k), lambda: src.node(
                offset_box(src, "button", BUTTON_HALF, (0.0, BUTTON_HALF[1], 0.0), PLATE_COLOUR),
                name="sk_button%d" % k))
    return None


# ---- the save ----

# The fields save: Zibex with the castle's machines in his service (train
# 143, lift 144, key 147) and flags 162 and 163 of his finished journeys.
# A story the game counts finished starts in Vellgrove, so the save keeps
# his last scene (in Orlumbra) ahead and resumes him at act 0's entrance 1
# of the outside field: no scene runs there.
SAVE_FOLDER = "SAVEDATA-skarnhold"
# The same at act 0's entrance 2, on the cannon's road, and at its entrance
# 0, at the top of the deck, above the pier.
CANNON_SAVE_FOLDER = "SAVEDATA-skarnhold-cannon"
PIER_SAVE_FOLDER = "SAVEDATA-skarnhold-pier"
# The same in the interior's act 1 at the letter puzzle's entrance.
PANELS_SAVE_FOLDER = "SAVEDATA-skarnhold-panels"
SAVE_FLAGS = (143, 144, 147, 162, 163)
ZIBEX, LAST_SCENE = 0, 15
OUTSIDE, INSIDE = 29, 32
STORY_STATES, STORY_STATE_SIZE, EVENT_FLAGS, LAST_CHARACTER = 744, 12, 608, 601


def save_record(level=OUTSIDE, act=0, entrance=1):
    import menus  # the record with every story open
    r = bytearray(menus.stories_open_record())
    r[LAST_CHARACTER] = ZIBEX
    # time of day, unused, scene step, scene index, entrance, resume point, awaited level-act (none)
    struct.pack_into("<bBhhHHH", r, STORY_STATES + STORY_STATE_SIZE * ZIBEX, 0, 0, 0, LAST_SCENE, entrance,
                     level << 8 | act, 0xFFFF)
    for flag in SAVE_FLAGS:
        r[EVENT_FLAGS + flag // 8] |= 1 << (flag % 8)
    r[0:4] = struct.pack("<I", gamefiles.crc16_x25(r[4:]))
    return bytes(r)


# Over the letter puzzle the camera stands still, south of it and above,
# looking at its centre: the stick walks the player the same way all over
# the puzzle (up toward -z, right toward +x).
CAMERA_FIXED = 28
PUZZLE_CAMERA_OFFSET = (0.0, 150.0, 130.0)
PUZZLE_CAMERA_HALF = (90.0, 60.0, 90.0)


def puzzle_camera():
    c = puzzle_centre()
    return dict(gamefiles.CAMERA_ZONE, mode=CAMERA_FIXED, centre=c, half=PUZZLE_CAMERA_HALF, target=c,
                position=tuple(c[i] + PUZZLE_CAMERA_OFFSET[i] for i in range(3)))


def write(system):
    for stem, (_, records) in SET_FILES.items():
        (system / ("set%sZ.bin" % stem)).write_bytes(gamefiles.set_file(records()))
    (system / ("cam%sZ.bin" % INSIDE_STEM)).write_bytes(
        gamefiles.cam_file((gamefiles.CAMERA_BASE, gamefiles.CAMERA_ZONE, puzzle_camera())))
    for folder, level, act, entrance in ((SAVE_FOLDER, OUTSIDE, 0, 1), (CANNON_SAVE_FOLDER, OUTSIDE, 0, CANNON_ENTRANCE),
                                         (PIER_SAVE_FOLDER, OUTSIDE, 0, 0), (PANELS_SAVE_FOLDER, INSIDE, 1, PUZZLE_ENTRANCE)):
        saves = system.resolve().parent / folder
        saves.mkdir(parents=True, exist_ok=True)
        (saves / gamefiles.SAVE_NAME).write_bytes(save_record(level, act, entrance))


def check(system, problems):
    """Every record of the module's set files names a built kind of the list."""
    for folder in (SAVE_FOLDER, CANNON_SAVE_FOLDER, PIER_SAVE_FOLDER, PANELS_SAVE_FOLDER):
        save = system.resolve().parent / folder / gamefiles.SAVE_NAME
        if not save.is_file() or len(save.read_bytes()) != gamefiles.SAVE_SIZE:
            problems.append("%s: missing or not %d bytes" % (save, gamefiles.SAVE_SIZE))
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


# ---- the castle's floor ----

# The castle's land is the kit's course with a floor beyond it: the field
# reads no kill plane, so a walk off the course lands on FLOOR_HEIGHT
# instead of falling for ever. Squares of FLOOR_CELL, in pieces of
# FLOOR_BLOCK a side, leave out those under the course.
FLOOR_HEIGHT, FLOOR_CELL, FLOOR_BLOCK = 0.0, 40.0, 200.0
FLOOR_X, FLOOR_Z = (-600.0, 2600.0), (-600.0, 600.0)
FLOOR_SURFACE = "castle floor"
FLOOR_COLOURS = (0xFF4A5A4A, 0xFF3E4C3E)


def under_course(x, z):
    return abs(z) < shapes.COURSE_HALF_WIDTH and shapes.PROFILE[0][0] < x < shapes.WALL_X


def land_pieces():
    shapes.SURFACE_COLOURS.setdefault(FLOOR_SURFACE, FLOOR_COLOURS)
    pieces = []
    per_block = int(FLOOR_BLOCK / FLOOR_CELL)
    x = FLOOR_X[0]
    while x < FLOOR_X[1]:
        z = FLOOR_Z[0]
        while z < FLOOR_Z[1]:
            patches = []
            for j in range(per_block):
                z0 = z + j * FLOOR_CELL
                run = [i for i in range(per_block)
                       if not under_course(x + (i + 0.5) * FLOOR_CELL, z0 + 0.5 * FLOOR_CELL)]
                first = 0
                for k in range(1, len(run) + 1):
                    if k == len(run) or run[k] != run[k - 1] + 1:
                        a, b = x + run[first] * FLOOR_CELL, x + (run[k - 1] + 1) * FLOOR_CELL
                        y = FLOOR_HEIGHT
                        patches.append(shapes.Patch([(a, y, z0), (b, y, z0), (a, y, z0 + FLOOR_CELL),
                                                     (b, y, z0 + FLOOR_CELL)], run[k - 1] + 1 - run[first], 1,
                                                    (0, 1, 0), FLOOR_SURFACE,
                                                    parity=(int(a / FLOOR_CELL) + int(z0 / FLOOR_CELL)) % 2))
                        first = k
            if patches:
                pieces.append(shapes.Piece(patches, shapes.LAND_SOLID | shapes.LAND_DRAWABLE))
            z += FLOOR_BLOCK
        x += FLOOR_BLOCK
    return pieces
