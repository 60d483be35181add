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


SET_FILES = {SET_STEM: (LIST, act1_records), INSIDE_STEM: (INSIDE_LIST, lambda: inside_act1_records() + inside_meetings()),
             ACT0_STEM: (LIST, act0_deck_records)}

# ---- the elements the castle's machines walk ----

ZOR = "___ZOR01_"
PLATE_COLOUR, CAR_COLOUR, DOOR_COLOUR, PILLAR_COLOUR = 0xFFA0A0A8, 0xFF3060C0, 0xFFE0C040, 0xFF808090
# Car: a roof over the boarding floor, its two doors hanging from the roof
# (the first child and its child: the door and its flap).
CAR_ROOF = ((20.0, 2.0, 30.0), (0.0, -4.0, 0.0))
CAR_DOOR = ((1.0, 12.0, 10.0), (20.0, -16.0, 0.0))
CAR_FLAP = ((1.0, 6.0, 10.0), (0.0, -16.0, 0.0))
BOARDING = ((18.0, 0.5, 8.0), (0.0, -CAR_HEIGHT - 0.5, 0.0))
PILLAR = ((3.0, 20.0, 3.0), (0.0, 20.0, 30.0))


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


def inside_element(src, k):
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
    if export == ZEV + "OBJECTS":
        own = inside_element(src, k)
        return "&" + own if own else None
    if export == ZOR + "MOTIONS" and k in (0, 1):
        stop = act0_stop() if k == 0 else (ACT0_ENTRANCE[0], CAR_HEIGHT, ACT0_ENTRANCE[2] - 200.0)
        return "&" + path_motion(src, k, *train_path(stop, STOP_0 if k == 0 else STOP_1))
    if export == ZOR + "OBJECTS":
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


def write(system):
    for stem, (_, records) in SET_FILES.items():
        (system / ("set%sZ.bin" % stem)).write_bytes(gamefiles.set_file(records()))
    for folder, entrance in ((SAVE_FOLDER, 1), (CANNON_SAVE_FOLDER, CANNON_ENTRANCE), (PIER_SAVE_FOLDER, 0)):
        saves = system.resolve().parent / folder
        saves.mkdir(parents=True, exist_ok=True)
        (saves / gamefiles.SAVE_NAME).write_bytes(save_record(entrance=entrance))


def check(system, problems):
    """Every record of the module's set files names a built kind of the list."""
    for folder in (SAVE_FOLDER, CANNON_SAVE_FOLDER, PIER_SAVE_FOLDER):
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
