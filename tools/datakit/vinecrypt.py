"""Vinecrypt's files: its texture packs, the set and camera files of its three acts.

The ruin's land, sky and water are the program's own; what the kit gives them
is their pictures. The three land packs ("VINECRYPT01" .. "VINECRYPT03") are
labelled boxes, each picture showing its number, so a frame shows which
texture a road strip or a water square drew: act 0's water animates through
pictures 47-60 and act 1's through 68-81, so those packs hold 61 and 82
pictures. The object pack ("OBJ_VINECRYPT") is a checkerboard in its name's
colours; the act-1 sky ("BG_RUIN") holds the four pictures the game names
("vinecrypt2_nbg2", "vinecrypt2_nbg4", "vinecrypt2_nbg3", "vinecrypt2_nbg"),
and act 2's water list ("VNC_WATER") its fourteen ("vnc_wt00" .. "vnc_wt13"),
each a solid colour from deep blue to green so a frame shows the frame drawn.

The set files place the ruin's kinds along its roads (VinecryptRoads, read
from the game's rows), each act's road running straight the way the camera
first looks: holding forward from each act's start runs it. Act 0 runs low
past the giant snake's pool and the water snake, the blue switches, the side door
and the markers, then up past the three-switch door to the exit spot that
leads to act 1. Acts 1 and 2 run on along the line the camera looks down
when the act before ends: act 1 past the mirrors, torch, pillar, light cone
and fog switch beside the road to its exit spot, act 2 past blue switches
to the clear marker.
"""
import math
import struct

import game_tables
import gamefiles
import object_lists
import textures

# Global indexes of this module's textures.
INDEX_BASE = 0x00420000

LAND_PACKS = {"VINECRYPT01": 61, "VINECRYPT02": 82, "VINECRYPT03": 4}
OBJECT_PACK, OBJECT_TEXTURES = "OBJ_VINECRYPT", 32
SKY_PACK = "BG_RUIN"
SKY_NAMES = ["vinecrypt2_nbg2", "vinecrypt2_nbg4", "vinecrypt2_nbg3", "vinecrypt2_nbg"]
WATER_PACK = "VNC_WATER"
WATER_NAMES = ["vnc_wt%02d" % k for k in range(14)]
# The wall panels' six pictures, labelled with their numbers: a panel shows
# picture 1 while its phase is active, 0 otherwise.
PANEL_PACK, PANEL_TEXTURES = "VNC_PANEL", 6


def water_colour(k):
    """Water picture k: deep blue at 0, turning to green by 13."""
    return (16, 40 + 15 * k, 200 - 10 * k)


def water_picture(k, side):
    r, g, b = water_colour(k)
    return textures.PIXEL_RGB565, struct.pack("<H", textures.rgb565(r, g, b)) * (side * side)


def sky_colour(k):
    """Sky picture k: four pale greens, one a wall."""
    return (120 + 20 * k, 200, 150 + 10 * k)


def sky_picture(k, side):
    r, g, b = sky_colour(k)
    return textures.PIXEL_RGB565, struct.pack("<H", textures.rgb565(r, g, b)) * (side * side)


textures.PAINTED_PACKS.setdefault(WATER_PACK, (len(WATER_NAMES), water_picture))
textures.PAINTED_PACKS.setdefault(SKY_PACK, (len(SKY_NAMES), sky_picture))

# The ruin's object list, in index order, read from the game's rows.
KINDS = object_lists.kinds("vinecrypt")


def kind(name):
    return KINDS.index(name)


STAGE_FILES = ("stages/vinecrypt/stage_data.cpp",)
# The road pieces, (act, from, to, width), read from the game's rows (a
# piece of soft ground names a fifth item).
ROAD_ROWS = game_tables.rows("VinecryptRoads", *STAGE_FILES)
ROADS = [(act, tuple(a), tuple(b), width) for act, a, b, width, *_ in ROAD_ROWS]
# The pieces of soft ground, (act, from, to, width): where Brakklod digs.
SOFT_GROUND = [(act, tuple(a), tuple(b), width) for act, a, b, width, *soft in ROAD_ROWS if soft == ["true"]]


def pieces(act):
    return [r for r in ROADS if r[0] == act]


def along(act, distance, side=0.0, height=0.0):
    """The point `distance` along the act's road from its first piece's
    start (on to the pieces after it), `side` to the left of it, `height`
    above it."""
    for _, a, b, _ in pieces(act):
        dx, dy, dz = b[0] - a[0], b[1] - a[1], b[2] - a[2]
        length = (dx * dx + dz * dz) ** 0.5
        if distance <= length:
            t = distance / length
            return (round(a[0] + dx * t - dz / length * side, 2), round(a[1] + dy * t + height, 2),
                    round(a[2] + dz * t + dx / length * side, 2))
        distance -= length
    raise ValueError("past the end of act %d's road" % act)


def facing(act, turn):
    """The yaw (16-bit, signed) of the act's road, down it, turned by `turn`."""
    _, a, b, _ = pieces(act)[0]
    yaw = round(math.atan2(b[0] - a[0], b[2] - a[2]) * 32768 / math.pi) + turn
    return (yaw + 0x8000) % 0x10000 - 0x8000


def record(name, point, rotation=(0, 0, 0), parameters=(0.0, 0.0, 0.0)):
    return (kind(name),) + tuple(point) + tuple(rotation) + tuple(parameters)


def rings(act, distances, height=10.0):
    return [record("RING   ", along(act, d, 0.0, height)) for d in distances]


# Each act's player starts 100 along its road.
def act0_records():
    out = rings(0, range(200, 900, 60))
    out += [
        # The blue switches beside the road, one of each kind, ids 0-3.
        record("AokiSwitch", along(0, 250.0, 80.0), parameters=(0.0, 0.0, 0.0)),
        record("AokiSwitch", along(0, 300.0, -80.0), parameters=(1.0, 1.0, 0.0)),
        record("AokiSwitch", along(0, 500.0, 80.0), parameters=(2.0, 2.0, 120.0)),
        record("AokiSwitch", along(0, 550.0, -80.0), parameters=(3.0, 3.0, 0.0)),
        # The side door and the markers at the road's edge.
        record("O SW DOOR X", along(0, 400.0, 110.0)),
        record("O Dou1", along(0, 600.0, 100.0)),
        record("O Dou2", along(0, 620.0, -100.0)),
        # The water snake swims its circle in the pool beside the road.
        record("E HEVY", along(0, 450.0, 300.0, -10.0)),
        # A phase switch by the road's right edge and two wall panels at its
        # left edge facing the road (a quarter turn from it): rotation x holds a panel's
        # active phases (bits 0-3) and its route (bits 4-6).
        record("O TSWITCH", along(0, 700.0, -90.0)),
        record("O TPANEL", along(0, 720.0, 125.0, 30.0), rotation=(0x15, facing(0, 0x4000), 0)),
        record("O TPANEL", along(0, 780.0, 125.0, 30.0), rotation=(0x4A, facing(0, 0x4000), 0)),
        # The snake pool's water surface, placed where it stands (it moves
        # itself there wherever it is placed), with its three float switches.
        record("O Suimen", (5599.5, -2679.0, 1355.0)),
        # The three-switch door stands at the road's edge before the exit.
        record("O SW DOOR", along(0, 1500.0, 110.0)),
        # Grass beside the road: three tufts that sway, undergrowth that
        # throws up leaves; cliff grass at the edge.
        record("KusaA", along(0, 820.0, 60.0)),
        record("KusaB", along(0, 850.0, -60.0)),
        record("KusaC", along(0, 880.0, 60.0)),
        record("Shitakusa", along(0, 910.0, -60.0)),
        record("GakeKusa", along(0, 940.0, 125.0, 20.0), rotation=(0, facing(0, -0x6000), 0)),
        # Snake statues with a fire in the mouth either side, the snake gate
        # and a standing fire off to the right, a waterfall stood up (turned
        # about x) and a tap on the left.
        record("HebiZou", along(0, 1000.0, 90.0), rotation=(0, facing(0, -0x4000), 0)),
        record("HebiZouL", along(0, 1050.0, -90.0)),
        record("HebiZouR", along(0, 1100.0, 90.0)),
        record("HebiGate", along(0, 1150.0, 260.0)),
        record("O FIRE", along(0, 1200.0, 80.0), parameters=(0.0, 2.0, 0.0)),
        record("O TAKI", along(0, 1250.0, -110.0, 60.0), rotation=(0x4000, facing(0, 0x8000), 0)),
        record("O TAP", along(0, 1300.0, 100.0, 30.0), rotation=(0, facing(0, 0), 0)),
    ]
    out += rings(0, range(1000, 1600, 80))
    return out


def act1_records():
    out = rings(1, range(150, 300, 40))
    # The light puzzle by the road: a hand mirror (MY ID 1, AIM ID 2) and the
    # things that wait on it; the fog switch and the light.
    out += [
        record("O FOG_SW", along(1, 150.0, 110.0)),
        record("O RLIGHT", along(1, 200.0, -110.0)),
        record("O RMIRROR", along(1, 250.0, -100.0, 6.0), parameters=(1.0, 2.0, 0.0)),
        record("O BIGMR", along(1, 400.0, 100.0), parameters=(0.0, 2.0, 0.0)),
        record("O_MRSNA", along(1, 450.0, 90.0), parameters=(0.0, 2.0, 0.0)),
        record("O HOGHASIRA", along(1, 500.0, -110.0, 120.0), parameters=(0.0, 2.0, 0.0)),
        record("O FOG_LI", along(1, 550.0, 90.0, 120.0), parameters=(0.0, 1.0, 0.0)),
    ]
    return out


def act2_records():
    out = rings(2, range(150, 600, 60))
    out += [
        record("AokiSwitch", along(2, 250.0, 80.0), parameters=(0.0, 4.0, 0.0)),
        record("AokiSwitch", along(2, 350.0, -80.0), parameters=(1.0, 5.0, 0.0)),
        # The ruin's solid pieces beside the floor's line: footholds, wall
        # footholds, the common foothold and the jump board to the left,
        # pillars and small ruins to the right.
        record("Ashiba01", along(2, 300.0, 250.0, 40.0)),
        record("Ashiba02", along(2, 360.0, 250.0, 60.0)),
        record("Ashiba03", along(2, 420.0, 250.0, 80.0)),
        record("Ashikabe01", along(2, 300.0, 350.0, 40.0), rotation=(0, facing(2, -0x2000), 0)),
        record("Ashikabe02", along(2, 420.0, 350.0, 40.0), rotation=(0, facing(2, -0x2000), 0)),
        record("UkiUki", along(2, 480.0, 250.0, 30.0)),
        record("VinecryptJumpdai", along(2, 540.0, 250.0)),
        record("Hasira1", along(2, 300.0, -250.0, 115.0)),
        record("Hasira2", along(2, 360.0, -250.0, 109.0)),
        record("Sekicyuu", along(2, 420.0, -250.0, 16.0)),
        record("Terasu", along(2, 480.0, -250.0, 6.5)),
        # The traps beside the floor's line. Spike stands hang 30 up, 50 to
        # the side, near enough for the run to set them off: they go down
        # 22 (speed -2 past a limit of -20), one comes back, one stays.
        record("TogedaiUD", along(2, 160.0, 50.0, 30.0), parameters=(-20.0, -2.0, 0.0)),
        record("TogedaiD", along(2, 180.0, -50.0, 30.0), parameters=(-20.0, -2.0, 0.0)),
        record("Gate", along(2, 200.0, 150.0), rotation=(0, facing(2, -0x4000), 0)),
        record("Toge", along(2, 220.0, -150.0)),
        # The bow, 200 to the right, shoots away from the line (a quarter turn):
        # arrows live 60 passes, the first 30 passes after it comes, three
        # a burst.
        record("BurningBow", along(2, 240.0, -200.0, 10.0), rotation=(0, facing(2, 0x4000), 0),
               parameters=(60.0, 30.0, 3.0)),
        record("O RNDBOX", along(2, 280.0, 120.0)),
        record("O R DBOX", along(2, 320.0, -120.0)),
        # The drum turns about its axis (world x) 300 to the left, three
        # horns a ring.
        record("O RRAF", along(2, 380.0, 300.0, 60.0), parameters=(0.0, 3.0, 0.0)),
        # A pile to break, a pile on the line that bursts when touched, the
        # turning cube (speed 0x400, pausing 30 passes) to the side.
        record("O BROOBJ", along(2, 430.0, 70.0)),
        record("HakoAF", along(2, 470.0, 0.0)),
        record("TurnCube", along(2, 520.0, -180.0, 40.0), rotation=(0x400, 0, 0), parameters=(30.0, 0.0, 0.0)),
        record("O CLROBJ", along(2, 600.0, 0.0, 10.0)),
    ]
    return out


SET_FILES = {"0700": act0_records, "0701": act1_records, "0702": act2_records}

# Act 0's last straight passes the giant snake's pool, 700 from
# the snake, which swims while the player is within 800 of it. Along that
# stretch a still camera hangs over the pool's near side, behind the road's
# point nearest the snake, looking down the road's way (so the player's
# forward stays down the road) and steeply down onto the water, where the
# snake swims round, within the act's fog.
SNAKE_CENTRE = (5207.0, -2557.0, 1197.0)
POOL_WATCH_ZONE = ((5590.0, -2450.0, 1792.0), (260.0, 150.0, 230.0))
POOL_WATCH_BEHIND, POOL_WATCH_ASIDE, POOL_WATCH_HEIGHT = 450.0, 500.0, 250.0
# The snake swims at the water's level.
SNAKE_WATER = -2680.0
# The still camera of the rank above the road's path camera (so it takes
# the view from it), at its place looking at its target.
CAMERA_MODE_STILL_OVER_PATH = 30


def pool_watch_camera():
    """The camera zone over the stretch by the pool (see above)."""
    _, a, b, _ = pieces(0)[-1]
    length = math.hypot(b[0] - a[0], b[2] - a[2])
    dx, dz = (b[0] - a[0]) / length, (b[2] - a[2]) / length
    # The road's point nearest the snake, and the way across to it (sx, sz).
    t = (SNAKE_CENTRE[0] - a[0]) * dx + (SNAKE_CENTRE[2] - a[2]) * dz
    sx, sz = SNAKE_CENTRE[0] - (a[0] + dx * t), SNAKE_CENTRE[2] - (a[2] + dz * t)
    across = math.hypot(sx, sz)
    x = a[0] + dx * (t - POOL_WATCH_BEHIND) + sx / across * POOL_WATCH_ASIDE
    z = a[2] + dz * (t - POOL_WATCH_BEHIND) + sz / across * POOL_WATCH_ASIDE
    y = a[1] + POOL_WATCH_HEIGHT
    # It looks down at the water abreast of the snake.
    target = (x + dx * POOL_WATCH_BEHIND, SNAKE_WATER, z + dz * POOL_WATCH_BEHIND)
    centre, half = POOL_WATCH_ZONE
    return dict(gamefiles.CAMERA_ZONE, mode=CAMERA_MODE_STILL_OVER_PATH, centre=centre, half=half,
                target=tuple(round(v, 1) for v in target), position=(round(x, 1), round(y, 1), round(z, 1)))


# Off the road's pool side, the walk down to the door and float switches
# round the pool lies under the same still camera, a box along the stretch
# before the bend (its yaw turns local x down the stretch) that starts clear
# of the road's edge, so the road keeps its own cameras; a player on the
# walk has the stick turned one way all the while.
POOL_WALK_ALONG, POOL_WALK_ACROSS, POOL_WALK_DEPTH = (-50.0, 900.0), (135.0, 850.0), (-2750.0, -2350.0)


def pool_walk_camera():
    """The pool watch's still camera over the walk (see above)."""
    _, a, b, _ = pieces(0)[13]
    length = math.hypot(b[0] - a[0], b[2] - a[2])
    dx, dz = (b[0] - a[0]) / length, (b[2] - a[2]) / length
    # The pool side of the stretch: its way turned a quarter to the right.
    sx, sz = dz, -dx
    u, v = sum(POOL_WALK_ALONG) / 2, sum(POOL_WALK_ACROSS) / 2
    centre = (a[0] + dx * u + sx * v, sum(POOL_WALK_DEPTH) / 2, a[2] + dz * u + sz * v)
    half = ((POOL_WALK_ALONG[1] - POOL_WALK_ALONG[0]) / 2, (POOL_WALK_DEPTH[1] - POOL_WALK_DEPTH[0]) / 2,
            (POOL_WALK_ACROSS[1] - POOL_WALK_ACROSS[0]) / 2)
    # A zone's local x runs along (cos yaw, -sin yaw).
    yaw = round(math.atan2(-dz, dx) * 32768 / math.pi) % 0x10000
    watch = pool_watch_camera()
    return dict(watch, rot=(0, yaw), centre=tuple(round(c, 1) for c in centre), half=half)


CAMERA_FILES = {"0700": (gamefiles.CAMERA_BASE, pool_watch_camera(), pool_walk_camera())}


def in_kit(name):
    """The game matches file names without regard to case."""
    return name.upper() in {p.upper() for p in textures.PACKS}


def packs():
    """(name, texture count, labelled, names) of every pack this module writes."""
    out = [(n, c, True, None) for n, c in LAND_PACKS.items()]
    out += [(OBJECT_PACK, OBJECT_TEXTURES, False, None), (SKY_PACK, len(SKY_NAMES), False, SKY_NAMES),
            (WATER_PACK, len(WATER_NAMES), False, WATER_NAMES), (PANEL_PACK, PANEL_TEXTURES, True, None)]
    return [p for p in out if not in_kit(p[0])]


def write(system):
    index = INDEX_BASE
    for name, count, labelled, names in packs():
        path = system / textures.pack_file_name(name)
        path.write_bytes(textures.pvm_file(name, index, count, labelled, names))
        index += count
    for stem, records in SET_FILES.items():
        (system / ("set%sZ.bin" % stem)).write_bytes(gamefiles.set_file(records()))
        # Elsewhere the camera follows the player on these roads.
        cameras = CAMERA_FILES.get(stem, (gamefiles.CAMERA_BASE,))
        (system / ("cam%sZ.bin" % stem)).write_bytes(gamefiles.cam_file(cameras))


def check(system, problems):
    """Reads this module's packs and set files back (with the kit's checker)."""
    import check as kit_check
    for name, _, _, _ in packs():
        path = system / textures.pack_file_name(name)
        if path.exists():
            kit_check.check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)
    for stem in SET_FILES:
        for prefix in ("set", "cam"):
            if not (system / ("%s%sZ.bin" % (prefix, stem))).exists():
                problems.append("%s%sZ.bin: missing" % (prefix, stem))
