"""Aerolune's files: its texture packs, music and the set files of its three acts.

The fortress's decks, cloud sea and part models are the program's own; what
the kit gives them is their pictures. The three land packs ("AEROLUNE01" ..
"AEROLUNE03") are labelled boxes, each picture showing its number, so a
frame shows which texture a deck piece drew; the object pack "OBJ_AEROLUNE"
(214 pictures, the count the stage draws from) is checkerboards.

Each act's set file places kinds of the fortress's object list along the
act's deck (the game's AeroluneDecks, read from its rows), beside the line
a run holding forward from the act's start takes: act 0 the deck parts, the
air kinds, the handrail and ladder, a hang pole and, off the line, the poles,
the footholds and the machines that carry a player (crane, lift, escalator,
launch cannon), with "NEXT
ACT" across the deck's end; act 1 the rest of the parts, the duct and a container that drifts off and
"NEXT ACT" at its end, past the breaking point at z 0; act 2 the fences
and a sliding container beside the run and the goal capsule "O RELEASE" toward -x from the start,
past x 225, where the deck rolls and pulls the player its way. Act 0 also
holds the guns that wake as he passes (the mortar and the fire-ball turrets
turned to his line), the hanging gun and scripted gun 1 by the footholds,
and the swinging arm with its follow-on ride; act 1 the large gun, far to
the side its volleys fly from, and a hanging gun high over the run near
its start, a crate lying beside the run before it; act 2 the tilting room's two strips with
their loose things and lever, and the cargo hold's row of hatches, which
spill cargo as the deck rolls. Loose crates lie beside the run near each
large gun, for a player to throw down its barrel, and act 0 holds a launch
lift of its own besides the one a walkway carries. Every kind of the list
the game builds is placed.
"""
import struct

import game_tables
import gamefiles
import object_lists
import textures

# Global indexes of this module's textures.
INDEX_BASE = 0x002E0000

LAND_PACKS = {"AEROLUNE01": 4, "AEROLUNE02": 4, "AEROLUNE03": 4}
OBJECT_PACKS = {"OBJ_AEROLUNE": 214}
# The object pack's pictures the sky domes draw (the game's row): a clear
# blue over the cloud sea and a dusky violet under it, so a frame shows the
# sky, and which dome, where the checkerboards would show a wrong picture.
SKY_DOME_TEXTURES = game_tables.rows("kSkyDomeTextures", "stages/aerolune/stage_data.h")
SKY_COLOURS = ((110, 170, 240), (90, 70, 130))


def object_picture(k, side):
    if k in SKY_DOME_TEXTURES:
        colour = textures.rgb565(*SKY_COLOURS[SKY_DOME_TEXTURES.index(k)])
        return textures.PIXEL_RGB565, struct.pack("<H", colour) * (side * side)
    return textures.PIXEL_RGB565, textures.image("OBJ_AEROLUNE", k)


textures.PAINTED_PACKS.setdefault("OBJ_AEROLUNE", (OBJECT_PACKS["OBJ_AEROLUNE"], object_picture))
TRACKS = (81, 82)

# The fortress's object list, in index order, read from the game's rows.
KINDS = object_lists.kinds("aerolune")
# The kinds the game builds: the rows that name a routine.
BUILT = object_lists.built("aerolune")


def kind(name):
    return KINDS.index(name)


LEVEL = game_tables.level("Aerolune")
STARTS = {act: game_tables.start_floor(LEVEL, act) for act in range(3)}
# Each act's deck as the game lays it: a floor from one end to the other.
DECKS = game_tables.rows("AeroluneDecks", "stages/aerolune/stage_data.cpp")
# Forward along each act's deck from its start (x, z).
DIAGONAL = 0.5 ** 0.5
AHEAD = {0: (-DIAGONAL, -DIAGONAL), 1: (-DIAGONAL, -DIAGONAL), 2: (-1.0, 0.0)}
BESIDE = 150.0       # the kinds stand this far off the run's line, on alternate sides
RING_SPACING = 100.0

# Act 0 runs 3400 along its deck to its end at z 900, through the interior
# (x > 211, z < 3570: the gallery beside it hides there).
ACT0 = ["W_WALL", "TRAIL", "T_COLLI", "HOMING", "EDGE_0", "BRANCH_L", "BRANCH_S", "POLE_S", "POLE_L", "BASE_L",
        "REST_6", "REST_45", "BLOCK_0", "BLOCK_1", "BLOCK_2", "BLOCK_3", "BLOCK_4", "BLOCK_5", "COVER", "SCREW",
        "LAUNCHER", "BLOCK_6", "BLOCK_7", "FLAP01", "FLAP02", "SND_ENG", "HANG_B",
        "O RANE A", "O RANE B", "O_VENT", "O_DECAL", "O MEKA", "UNTEI", "RADDER"]
# Act 1 runs from its start over z 0, where the deck starts breaking behind
# the player, to its end.
ACT1 = ["RAIL_L", "RAIL_S", "LANTERN", "TOWER_I", "REST_9", "COLD FAN", "CARRIER", "CARRIER2", "CARRIER3",
        "CTRLTOWER", "SCOPE", "EDGE", "LA", "LB", "LC", "STOP", "O RANE C", "O RANE D", "O RANE E", "O ANA A",
        "O ANA B", "O TUTU", "DUCT_0", "O D CON"]
# The silhouettes show on the cloud sea only within 200 above it: they are
# placed there, below the deck (the cloud sea lies 1350 below the deck pivot).
SHADOWS = ["S_WING", "S_MAP", "S_OBJ", "S_ENG"]
# The walkway that carries a launch lift stands off the deck's line, its
# lift facing the run, near enough to the act's start (within the 1000 its
# lift wakes at) for its robots to come while the player waits there. A
# signal light pulses only 1400 or more under the deck's pivot, farther than its 1200 of range from a player on the deck:
# the one placed here hangs under the deck's start within its range, red,
# pulsing by 0x400 a pass, 24 across, and stays dark up there.
LIFT_WALKWAY, LIFT_WALKWAY_AHEAD, LIFT_WALKWAY_SIDE = "O RANE F", 600.0, 200.0
SIGNAL, SIGNAL_ROTATION, SIGNAL_COLOUR = "O_SIGNAL", (0x400, 24 * 16, 0), (1.0, 0.2, 0.2)
SIGNAL_DEPTH = 1100.0
CLOUD_SEA_DEPTH = 1350.0
DECK_BOB = 120.0
STRETCH = {0: (200.0, 3000.0), 1: (100.0, 3200.0)}
NEXT_ACT_AHEAD = {0: 3400.0, 1: 4150.0}
HANG_POLE_AHEAD, HANG_POLE_SIDE = 600.0, 120.0
# Act 2 starts past x 225, where the deck rolls and its low side pulls the
# player toward -x; the goal capsule stands on that way, sunk so that its
# button is at the deck's height.
GOAL = "O RELEASE"
# The camera comes into act 2 from act 1's end, on the -x side of him: he
# runs toward it, bending a little toward -z as it swings; the capsule
# stands on that way, past where the deck rolled, before the roll returns.
GOAL_AHEAD, GOAL_SIDE, GOAL_SINK = 900.0, 90.0, 28.0


def on_deck(act, ahead, side=0.0, height=0.0):
    x0, y, z0 = STARTS[act]
    fx, fz = AHEAD[act]
    return (x0 + fx * ahead - fz * side, y + height, z0 + fz * ahead + fx * side)


def record(name, point, rotation=(0, 0, 0), parameters=(1.0, 0.0, 0.0)):
    return (kind(name),) + tuple(point) + tuple(rotation) + tuple(parameters)


# The poles a player would catch stand well off the
# run's line (a pole catches whoever runs into it); the large one, which is
# placed only within the default 400 of the player, 250 off it (its
# cylinder reaches 108).
POLES, POLES_SIDE_FAR, POLES_STRETCH = ["CYL_S", "TANK_H", "TOP_0"], 450.0, (700.0, 2100.0)
POLES_SIDE = {"TOP_0": 250.0}
# The machines that carry a player stand off the run's line too, the
# crane's hooks sweeping 210 round it; the lift's head stands above the
# deck by the depth its platform rests at, so that the platform lies on it.
MACHINES, MACHINES_SIDE, MACHINES_STRETCH = ["O_CRANE", "O SKY EV", "O ESCALATOR"], 500.0, (1000.0, 2600.0)
LIFT_HEAD = 214.32
MACHINE_HEIGHTS = {"O SKY EV": LIFT_HEAD}
# The footholds and cylinders stand off the run's line in act 0, outside
# the interior (they run only while the outer deck is shown), each with its
# number for the cannons.
FOOTHOLDS, FOOTHOLDS_SIDE, FOOTHOLDS_STRETCH = ["EDGE_1", "TALAP_0", "CONNECT_0", "TALAP_1", "CYL_0", "CYL_1",
                                                "CYL_2"], 320.0, (300.0, 2700.0)
CONTAINER, CONTAINER_AHEAD, CONTAINER_SIDE = "O CON", 700.0, -350.0
# The launch cannon swallows whoever touches it: off the line near act 0's
# interior.
LAUNCH_CANNON, LAUNCH_AHEAD, LAUNCH_SIDE = "CANNON_S", 2900.0, -500.0
# The fences lie along act 2's run beside it: solid while the deck is level,
# rails to ride once it has rolled past them.
FENCES, FENCES_SIDE, FENCES_STRETCH = ["FENCE_L", "FENCE_M", "FENCE_S"], 150.0, (200.0, 600.0)

# The guns of act 0 stand off the run's line: the mortar and the fire-ball
# turrets near enough to wake as he passes (they turn to the line), the
# hanging gun above the footholds' stretch and scripted gun 1 beside them.
# Act 1's large gun stands far to the side away from where its volleys
# land: they go toward +z and +-x, the deck runs toward -x and -z.
TOWARD_LINE = {1: -0x2000, -1: 0x6000}
GUNS0 = [("CANNON_M", 1200.0, 250.0, 0.0, (1.0, 0.0, 0.0)), ("CANNON_S1", 1500.0, 260.0, 0.0, (1.0, 0.0, 0.0)),
         ("CANNON_S2", 1800.0, -260.0, 0.0, (1.0, 0.0, 0.0)), ("CANNON_H2", 2300.0, 700.0, 300.0, (3.0, 0.0, 0.0)),
         ("CANNON_B", 2500.0, -700.0, 200.0, (1.0, 0.0, 0.0))]
GUN1 = ("CANNON_H", 1600.0, -800.0)
# Loose crates beside the run near each large gun, for a player to throw
# down its barrel: (act, ahead, side).
CRATE = "O CRATE"
CRATES = [(0, 2250.0, 200.0), (0, 2350.0, 200.0), (1, 1500.0, -200.0), (1, 1700.0, -200.0)]
# A hanging gun high over act 1's run near its start, its barrel pointing
# straight down while it has nothing to aim at: a crate thrown along the
# run under it goes into the barrel's line more than 300 below the gun. The
# crate lies a little ahead of the start, beside the run's line.
HANGING_GUN = ("CANNON_H2", 195.0, 40.0, 500.0, (4.0, 0.0, 0.0))
UNDER_GUN_CRATE = (1, 150.0, 35.0)
CRATES.append(UNDER_GUN_CRATE)
# A launch lift standing on its own beside act 0's run, its robots flying
# the straight way (third parameter -10 or below).
LONE_LIFT, LONE_LIFT_AHEAD, LONE_LIFT_SIDE = "E ACLIFT", 1100.0, -260.0
# The swinging arm and its follow-on ride lie off the run's line (a ride
# takes whoever comes within 10 of its points), within the 410 they are
# placed in, the arm's hinge 150 above the deck with its gangway reaching
# out along +z, the follow-on below the deck.
HANG_ARM = ("HANG_A", 2000.0, 340.0)
HANG_FOLLOW_ON = ("HANG_C", 2000.0, 350.0, -290.0)
# Act 2's tilting room: two strips of the deck beside his run (z -440 to
# -370 and 370 to 440, x 0 to 600) with its loose things, the lever beside
# them; the cargo hold's row of hatches past them, on the far side of the
# capsule. Parameters: a robot's two beat lengths, the strip by the third's sign.
TILT_ROOM = [("O ROBO A", (300.0, -405.0), (40.0, 20.0, -1.0)), ("O ROBO B", (300.0, 405.0), (60.0, 60.0, 1.0)),
             ("O BUKET", (150.0, -410.0), (0.0, 0.0, -1.0)), ("O BOX", (450.0, -405.0), (0.0, 0.0, -1.0)),
             ("O UEKI", (450.0, 405.0), (0.0, 0.0, 1.0)), ("O LEVER", (100.0, 300.0), (0.0, 0.0, 0.0))]
CHAMBER = ("O CHAMBR", (-300.0, 380.0))

# Act 1's deck breaks behind the player once he is past z 0 (3818 along
# the run); its pieces fall some 250 frames later, when the front has risen
# to the deck. Just past that point begins a stretch of the run, up to past
# the act's "NEXT ACT", in which the camera stands ahead of the player, up
# above the deck, and looks back at him over the pieces: a player who stops
# there watches them fall, and runs on toward the camera. The stretch is the
# diagonal of the camera's box, which begins past z 0 so that the deck
# breaks under the camera that follows him.
LOOK_BACK, LOOK_BACK_HEIGHT = (3830.0, 4300.0), 200.0
LOOK_BACK_CAMERA_AHEAD, LOOK_BACK_CAMERA_UP = 4250.0, 150.0


def look_back_zone():
    (x0, y, z0), (x1, _, z1) = (on_deck(1, a) for a in LOOK_BACK)
    centre = ((x0 + x1) / 2, y, (z0 + z1) / 2)
    return dict(gamefiles.CAMERA_ZONE, centre=centre, half=(abs(x1 - x0) / 2, LOOK_BACK_HEIGHT, abs(z1 - z0) / 2),
                target=centre, position=on_deck(1, LOOK_BACK_CAMERA_AHEAD, 0.0, LOOK_BACK_CAMERA_UP))


# Behind act 0's start, toward the deck's near end: a player who walks
# back there is watched by a camera standing out over the cloud sea beyond
# the end, above the deck, so that the deck with him on it fills the upper
# rows and the sea below the end the lower ones. The sea lies 1350 under
# the deck's pivot and shows only as near as the act's view range reaches
# (2200 at the default clip level): the camera looks steeply down. The box
# stays clear of the start and of what stands ahead of it (the jump panels
# draw only within 500 of the camera): the act's own camera follows a
# player there. The game's camera mode 24 stands at `position`, watches the
# player and gives the camera back when he leaves the box (mode 23, the
# same watch, keeps it until another zone takes it).
CAMERA_MODE_WATCH_IN_BOX = 24
SEA_VIEW_AHEAD, SEA_VIEW_HALF = -200.0, (100.0, 200.0, 100.0)
SEA_VIEW_BEHIND, SEA_VIEW_UP = -560.0, 450.0


def sea_view_zone():
    centre = on_deck(0, SEA_VIEW_AHEAD)
    return dict(gamefiles.CAMERA_ZONE, mode=CAMERA_MODE_WATCH_IN_BOX, centre=centre, half=SEA_VIEW_HALF,
                target=centre, position=on_deck(0, SEA_VIEW_BEHIND, 0.0, SEA_VIEW_UP))


CAMERA_FILES = {"0600": (gamefiles.CAMERA_BASE, sea_view_zone()),
                "0601": (gamefiles.CAMERA_BASE, look_back_zone())}

# Parameters of the kinds that read them: the wind area is an upright post
# 30 round and 40 high; every part draws at its own size (1.0); a walkway
# with a negative second parameter gives way as the player nears it (the
# others stand); the vent falls back by 8 and opens by 16 a pass; the
# decal draws picture 5 at its own size.
PARAMETERS = {"T_COLLI": (0.0, 20.0, 40.0), "O RANE B": (0.0, -1.0, 0.0), "O RANE D": (0.0, -1.0, 0.0),
              "O_VENT": (8.0, 16.0, 0.0), "O_DECAL": (5.0, 1.0, 0.0)}
# Turns of the kinds that read them: "CYL_S" spins by its z turn.
ROTATIONS = {"CYL_S": (0, 0, 300)}
# The walkway sections lie on the deck, their tops a step above it.
WALKWAY_STEP = 10.0
HEIGHTS = {n: WALKWAY_STEP for n in ("O RANE A", "O RANE B", "O RANE C", "O RANE D", "O RANE E", "O RANE F",
                                     "O ANA A", "O ANA B")}


def beside(act, names):
    first, last = STRETCH[act]
    step = (last - first) / max(1, len(names) - 1)
    return [record(n, on_deck(act, first + step * i, BESIDE if i % 2 == 0 else -BESIDE, HEIGHTS.get(n, 0.0)),
                   rotation=ROTATIONS.get(n, (0, 0, 0)), parameters=PARAMETERS.get(n, (1.0, 0.0, 0.0)))
            for i, n in enumerate(names)]


# Each act's chain of jump panels (1, 2, 3, then the end panel 0) beside
# its start, clear of the run's line: the first panel this far ahead, a
# panel every JUMP_PANEL_SPACING further on.
JUMP_PANELS_AHEAD, JUMP_PANELS_SIDE, JUMP_PANEL_SPACING = 20.0, -70.0, 40.0


def rings(act):
    fx, fz = AHEAD[act]
    chain = gamefiles.jump_panel_chain(kind("O JPanel"), on_deck(act, JUMP_PANELS_AHEAD, JUMP_PANELS_SIDE),
                                       (fx * JUMP_PANEL_SPACING, 0.0, fz * JUMP_PANEL_SPACING))
    return chain + [record("RING   ", on_deck(act, RING_SPACING * i, 0.0, 10.0), parameters=(0.0, 0.0, 0.0))
            for i in range(1, 5)]


def next_act(act):
    return record("NEXT ACT", on_deck(act, NEXT_ACT_AHEAD[act]), parameters=(0.0, 0.0, 0.0))


def act0_records():
    out = rings(0) + beside(0, ACT0) + [next_act(0)]
    out.append(record("HANGPOLE", on_deck(0, HANG_POLE_AHEAD, HANG_POLE_SIDE), parameters=(0.0, 0.0, 0.0)))
    # The silhouettes fly under the deck's start, just above the cloud sea.
    x, y, z = STARTS[0]
    sea = DECKS[0][0][1] + DECK_BOB - CLOUD_SEA_DEPTH + 100.0
    out += [record(n, (x + 300.0 * (i - 1.5), sea, z - 400.0)) for i, n in enumerate(SHADOWS)]
    out.append(record(SIGNAL, (x, DECKS[0][0][1] - SIGNAL_DEPTH, z - 400.0), SIGNAL_ROTATION, SIGNAL_COLOUR))
    out.append(record(LIFT_WALKWAY, on_deck(0, LIFT_WALKWAY_AHEAD, LIFT_WALKWAY_SIDE, WALKWAY_STEP)))
    out.append(record(LONE_LIFT, on_deck(0, LONE_LIFT_AHEAD, LONE_LIFT_SIDE), parameters=(0.0, 0.0, -10.0)))
    first, last = POLES_STRETCH
    out += [record(n, on_deck(0, first + (last - first) * i / (len(POLES) - 1),
                              POLES_SIDE.get(n, POLES_SIDE_FAR) * (1 if i % 2 else -1)),
                   rotation=ROTATIONS.get(n, (0, 0, 0))) for i, n in enumerate(POLES)]
    first, last = FOOTHOLDS_STRETCH
    out += [record(n, on_deck(0, first + (last - first) * i / (len(FOOTHOLDS) - 1),
                              FOOTHOLDS_SIDE if i % 2 else -FOOTHOLDS_SIDE), parameters=(float(i + 2), 0.0, 0.0))
            for i, n in enumerate(FOOTHOLDS)]
    out.append(record(LAUNCH_CANNON, on_deck(0, LAUNCH_AHEAD, LAUNCH_SIDE)))
    for name, ahead, side, height, params in GUNS0:
        out.append(record(name, on_deck(0, ahead, side, height), rotation=(0, TOWARD_LINE[1 if side > 0 else -1], 0),
                          parameters=params))
    out.append(record(HANG_ARM[0], on_deck(0, HANG_ARM[1], HANG_ARM[2], 150.0)))
    out.append(record(HANG_FOLLOW_ON[0], on_deck(0, HANG_FOLLOW_ON[1], HANG_FOLLOW_ON[2], HANG_FOLLOW_ON[3] + 150.0)))
    first, last = MACHINES_STRETCH
    out += [record(n, on_deck(0, first + (last - first) * i / (len(MACHINES) - 1),
                              MACHINES_SIDE if i % 2 else -MACHINES_SIDE, MACHINE_HEIGHTS.get(n, 0.0)))
            for i, n in enumerate(MACHINES)]
    return out + crates(0)


def crates(act):
    return [record(CRATE, on_deck(act, ahead, side), parameters=(0.0, 0.0, 0.0))
            for a, ahead, side in CRATES if a == act]


def act1_records():
    name, ahead, side = GUN1
    gun, ahead2, side2, height, params = HANGING_GUN
    hanging = record(gun, on_deck(1, ahead2, side2, height), parameters=params)
    return rings(1) + beside(1, ACT1) + [next_act(1), record(name, on_deck(1, ahead, side)), hanging] + crates(1)


def act2_records():
    first, last = FENCES_STRETCH
    fences = [record(n, on_deck(2, first + (last - first) * i / (len(FENCES) - 1), FENCES_SIDE if i % 2 else -FENCES_SIDE))
              for i, n in enumerate(FENCES)]
    # A container in the widest slot (its first parameter 20 or more), off
    # the run, sliding as the deck pitches under him.
    fences.append(record(CONTAINER, on_deck(2, CONTAINER_AHEAD, CONTAINER_SIDE), parameters=(25.0, 0.0, 0.0)))
    y = STARTS[2][1]
    fences += [record(n, (x, y, z), parameters=p) for n, (x, z), p in TILT_ROOM]
    fences.append(record(CHAMBER[0], (CHAMBER[1][0], y, CHAMBER[1][1])))
    return rings(2) + fences + [record(GOAL, on_deck(2, GOAL_AHEAD, GOAL_SIDE, -GOAL_SINK), parameters=(0.0, 0.0, 0.0))]


# Every kind the game builds is placed in one of the acts.
PLACED = set(ACT0 + ACT1 + SHADOWS + ["RING   ", "NEXT ACT", "HANGPOLE", "O JPanel", GOAL, SIGNAL, LIFT_WALKWAY] + POLES
             + MACHINES + FENCES + FOOTHOLDS + [CONTAINER, LAUNCH_CANNON] + [g[0] for g in GUNS0] + [GUN1[0]]
             + [HANG_ARM[0], HANG_FOLLOW_ON[0], CRATE, LONE_LIFT]
             + [t[0] for t in TILT_ROOM] + [CHAMBER[0]])
COMMON_UNPLACED = set(KINDS[:28])  # the common kinds and helpers: other stages place them
assert set(BUILT) - COMMON_UNPLACED <= PLACED, sorted(set(BUILT) - COMMON_UNPLACED - PLACED)

SET_FILES = {"0600": act0_records, "0601": act1_records, "0602": act2_records}


def in_kit(name):
    """The game matches file names without regard to case."""
    return name.upper() in {p.upper() for p in textures.PACKS}


def packs():
    out = [(n, c, True) for n, c in LAND_PACKS.items()] + [(n, c, False) for n, c in OBJECT_PACKS.items()]
    return [p for p in out if not in_kit(p[0])]


def write(system):
    index = INDEX_BASE
    for name, count, labelled in packs():
        path = system / textures.pack_file_name(name)
        if path.exists():
            continue  # another module wrote it under its name
        path.write_bytes(textures.pvm_file(name, index, count, labelled))
        index += count
    for stem, records in SET_FILES.items():
        (system / ("set%sZ.bin" % stem)).write_bytes(gamefiles.set_file(records()))
    # Act 2 keeps the camera file every level has.
    for stem, entries in CAMERA_FILES.items():
        (system / ("cam%sZ.bin" % stem)).write_bytes(gamefiles.cam_file(entries))


def check(system, problems):
    """Reads this module's packs back and checks its set files are there."""
    import check as kit_check
    for name, _, _ in packs():
        path = system / textures.pack_file_name(name)
        if path.exists():
            kit_check.check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)
    for stem in SET_FILES:
        if not (system / ("set%sZ.bin" % stem)).exists():
            problems.append("set%sZ.bin: missing" % stem)
