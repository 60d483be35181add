"""Rushvane's files: its texture packs and the set files of its three acts.

The city's land, skies and object models are the program's own; what the
kit gives them is their pictures. The land packs ("RUSHVANE01" ..
"RUSHVANE03"), the four sky packs, the car pack and the second object pack
(whose pictures carry the names the game's neon, glow, fountain, poster
and panel lists look for) are labelled boxes, each picture showing its
number, so a frame shows which texture each land piece, sky, car or sign
drew; the first object pack is checkerboards in its name's colours.

Each act's set file places kinds of the city's object list beside the act's
road (the game's RushvaneCourses), off the road's middle, so that a run
holding forward from the act's start meets them without being stopped: act 0
(the street from the start toward the act-0 exit point) the street
furniture, lights and rows, and the common kinds further off its side; act 1
(the ledge before the descent) the platforms; act 2 (from the loop's square
toward the goal) the enemies the city's list holds (the drones, the police
car and the spiked balls), the bell and the breakables, and the goal
capsule beside the start, sunk so that its button is at the ground. Together
the three files place every kind of the list the game builds. Each act has a
chain of jump panels beside its start.
"""
import game_tables
import gamefiles
import textures
import object_lists

# Global indexes of this module's textures.
INDEX_BASE = 0x002C0000

LAND_PACKS = {"RUSHVANE01": 8, "RUSHVANE02": 8, "RUSHVANE03": 8}
SKY_PACKS = {"bg_rushvane": 2, "bg_rushvane01": 5, "bg_rushvane02": 10, "bg_rushvane03": 2}
# The pictures of "OBJ_RUSHVANE2" by name, in the order of the game's list
# of that pack (read from its rows): the game's glow, neon, fountain, poster
# and panel lists take them by these names.
NAMED_TEXTURES = game_tables.rows("kObject2Names", "stages/rushvane/stage_data.cpp")
PACK_NAMES = {"OBJ_RUSHVANE2": NAMED_TEXTURES}
LABELLED_PACKS = dict(LAND_PACKS, RUSHVANE_CAR=20, OBJ_RUSHVANE2=len(NAMED_TEXTURES), **SKY_PACKS)
OBJECT_PACKS = {"OBJ_RUSHVANE": 70}
COMMON_PACKS = ["NISEPAT", "FENNORACE", "SUPI_SUPI", "TUBA", "KOAR", "WARA", "USA", "BANB", "UNI_A_UNIBODY",
                "TOGEBALL_TOGEBALL"]

# The city's object list, in index order, read from the game's rows (the names the set records' kinds index).
KINDS = object_lists.kinds("rushvane")


def kind(name):
    return KINDS.index(name)


# What each act places beside its road, in order along it.
STREET = [
    "HIGH RAFT A", "HIGH RAFT C", "O STP4T", "O Bench", "O FENCE", "O POSTER0", "O POSTER1", "O POSTER2", "O SIGN1",
    "O GREEN", "O GREENA", "O GREENB", "O GREEND", "O LAMP01", "O LAMP02", "O PinPin", "O Curb", "O Fence02",
    "O GREENE", "O SIBA01", "O SIBA02", "O GG", "O FF", "O HELIP L", "O TUNAGI", "O RING2", "O StPlant01",
    "O StPlant02", "O Lmpa", "O Tokei", "O Cone1", "O Cone2", "O HYDBASS", "O BAKETU", "O HeliA", "O HeliB",
    "MISSILE", "O FOUNT", "O LAMP", "O CLIGHT", "O NEON1", "O NEON2", "O NEON3", "O NEON4", "O Nbox1", "O Nbox2",
    "O Nbox3", "O Nbox4", "O Post1", "O Post4", "O KANBANA", "O KANBANB", "O ARCADE01", "O ARCADE02", "O ARCADE03",
    "O SLIGHT", "O Antena", "O GFENCE", "O GCURB", "O GFENCE02", "O GPINPIN", "O GFF", "O GRAFTA", "O GRAFTC",
    "O GGRENA", "O GGRENB", "O GGREND", "O GCLIGHT",
]
LEDGE = ["O STP4S", "O FLYST", "O JAMER", "O Escalator1", "O Escalator2", "O GLASS ", "O GLASS2", "O CRANE",
         "O EV   ", "O TurnAsi"]
LOOP = ["SPINA A", "SPINA B", "SPINA C", "E POLICE", "O HW BELL", "O TANKA", "O SIGNB"]
# Parameters of the kinds that read them: rows of 3 + 1 members 30 apart,
# turned a quarter; the slab sinks at 0.5; the step shuttles 40 up and down;
# the sideways spring one unit wide throws 2 faster; the ring group is a
# circle of four, 15 across.
ROW = (2.0, 30.0, 90.0)
SETTINGS = {"O STP4S": (0.5, 0.0, 0.0), "O FLYST": (20.0, 40.0, 0.0), "O TANKA": (25.0, 0.0, 0.0),
            "MISSILE": (3.9, 0.0, 0.0), "O SIGNB": (15.0, 0.0, 0.0), "SPRINGH": (1.0, 2.0, 0.0),
            "O GRING": (4.0, 15.0, 1.0)}
ROWS = ["O GFENCE", "O GCURB", "O GFENCE02", "O GPINPIN", "O GFF", "O GRAFTA", "O GRAFTC", "O GGRENA", "O GGRENB",
        "O GGREND", "O GCLIGHT"]
SETTINGS.update({name: ROW for name in ROWS})

# The common kinds of the list that a run meets off the road's side (the
# goal capsule stands at act 2's goal instead; kinds the program does not
# build are left out).
COMMON = ["SPRING ", "SPRINGB", "O AXPNL", "O IRONB", "O FeBJG", "O TOGE", "O EME P", "O SWITCH", "CMN KUSA",
          "CMN_DRING", "O BALOON", "O ITEMBOX", "Rocket H", "Rocket HS", "Rocket V", "Rocket VS", "O JPanel",
          "O Save Point", "WALL   ", "C SPHERE", "C CYLINDER", "C CUBE", "OTTOTTO", "O OSSRA", "O HINT",
          "O ItemBoxAir", "SPRINGH", "O GRING"]
UNBUILT = ["O BK HINT"]
GOAL = "O RELEASE"
ENEMIES = ["E UNI A", "E UNI B"]

# Each act's road as the game lays it (RushvaneCourses), from the floor under
# the act's start (read from the game's start rows): act 0 a flat street from
# the start through the act-0 exit point, 2600 ahead, the way the camera
# placed behind a new player looks, so holding forward runs it; act 1 the
# tower's ledge (x 1100 down to 500) above the landing floor, where the
# descent starts at once and walks the player (+x start, toward x 20) off its
# edge at x 500; act 2 on the loop's square, where the player comes down on
# the goal.
# Act 0's street is laid from the exit point back along the diagonal (the
# game's rushvane.h and stage_data.cpp constants), the start row standing on
# it; the kit lays its records from the same line, not from the row's
# rounded figures.
DIAGONAL = 0.5 ** 0.5
STARTS = {act: game_tables.start_floor(game_tables.level("Rushvane"), act) for act in range(3)}
EXIT0 = tuple(game_tables.constant("kRushvaneAct0Exit" + axis, "stages/rushvane/rushvane.h") for axis in "XYZ")
EXIT0_AHEAD = game_tables.constant("kAct0ExitAlong", "stages/rushvane/rushvane.h", "stages/rushvane/stage_data.cpp")
STARTS[0] = (EXIT0[0] + EXIT0_AHEAD * DIAGONAL, EXIT0[1], EXIT0[2] + EXIT0_AHEAD * DIAGONAL)
assert all(abs(a - b) < 0.01 for a, b in zip(STARTS[0], game_tables.start_floor(game_tables.level("Rushvane"), 0))), \
    "act 0's start row is off its street"
AHEAD = {0: (-DIAGONAL, -DIAGONAL), 1: (1.0, 0.0), 2: (0.0, 1.0)}
# Along each road, the stretch its objects stand beside: act 0 its street up
# to the exit point, act 1 the ledge round the start, act 2 round the goal.
STRETCH = {0: (150.0, 1900.0), 1: (-80.0, 350.0), 2: (-250.0, 250.0)}
# The goal capsule stands by act 2's start, sunk in the ground so that its
# button (27 to 29.6 above the capsule's origin) is at the ground's height.
# A player who reaches the act at a walk slides on a little onto it (to
# about 7 along and 11 ahead: the button takes him within 12); one who
# starts the act there comes down 18 from it and may go and watch the
# traffic first.
GOAL_AHEAD = 16.0
GOAL_SIDE = -9.0
GOAL_SINK = 28.0
BESIDE = 90.0        # the stage's own kinds, off the road's middle
ROW_BESIDE = 160.0   # rows of four members 30 apart, clear of the road whichever way they lie
COMMON_BESIDE = 300.0  # the common kinds, off the road (within the default range of 400)
ENEMY_BESIDE = 330.0
# Hung or flying kinds stand above the road.
LIFT = {"O HW BELL": 90.0, "O HeliA": 200.0, "O HeliB": 200.0, "MISSILE": 460.0, "O TurnAsi": 85.0}
RING_SPACING = 100.0
# Each act's chain of jump panels (1, 2, 3, then the end panel 0) beside its
# start, between the rings' line and the kinds beside the road: the first
# panel this far ahead, a panel every JUMP_PANEL_SPACING further on, on the
# act's side of the road. In act 2 it keeps to the side away from the goal.
JUMP_PANEL = "O JPanel"
JUMP_PANELS_AHEAD, JUMP_PANEL_SPACING = 20.0, 40.0
JUMP_PANELS_SIDE = {0: -45.0, 1: 45.0, 2: 45.0}


def on_road(act, ahead, side=0.0, height=0.0):
    """A point `ahead` along the act's road from its start, `side` to one side."""
    x0, y, z0 = STARTS[act]
    fx, fz = AHEAD[act]
    return (x0 + fx * ahead - fz * side, y + height, z0 + fz * ahead + fx * side)


def placed(act, name, ahead, side, height=0.0):
    settings = SETTINGS.get(name, (0.0, 0.0, 0.0))
    return (kind(name),) + on_road(act, ahead, side, height) + (0, 0, 0) + settings


def beside(act, names, distance):
    """The kinds spread evenly along the act's stretch, on alternate sides."""
    first, last = STRETCH[act]
    step = (last - first) / max(1, len(names) - 1)
    out = []
    for i, name in enumerate(names):
        side = distance if i % 2 == 0 else -distance
        out.append(placed(act, name, first + step * i, ROW_BESIDE if name in ROWS and side > 0 else
                          -ROW_BESIDE if name in ROWS else side, LIFT.get(name, 0.0)))
    return out


def act_records(act, names, extra=(), extra_beside=COMMON_BESIDE):
    records = [placed(act, "RING   ", RING_SPACING * i, 0.0, 10.0) for i in range(1, 5)]
    fx, fz = AHEAD[act]
    records += gamefiles.jump_panel_chain(kind(JUMP_PANEL), on_road(act, JUMP_PANELS_AHEAD, JUMP_PANELS_SIDE[act]),
                                          (fx * JUMP_PANEL_SPACING, 0.0, fz * JUMP_PANEL_SPACING))
    # A lone panel among the common kinds would be the chain's end, panel 0:
    # the chain above stands for it, and the rest keep their places.
    return records + beside(act, names, BESIDE) + [r for r in beside(act, list(extra), extra_beside)
                                                   if r[0] != kind(JUMP_PANEL)]


# A second missile hangs beside act 0's start, so that one of its glows (at
# the road's height, 150 from its foot) stands some 80 ahead of the start
# and flickers in view of the camera while the player stands there.
MISSILE_AHEAD, MISSILE_SIDE = -26.0, 146.0


def act0_records():
    return act_records(0, STREET, COMMON) + [placed(0, "MISSILE", MISSILE_AHEAD, MISSILE_SIDE, LIFT["MISSILE"])]


def act2_records():
    records = act_records(2, LOOP, ENEMIES, ENEMY_BESIDE)
    x, y, z = on_road(2, GOAL_AHEAD, GOAL_SIDE)
    return records + [(kind(GOAL), x, y - GOAL_SINK, z, 0, 0, 0, 0.0, 0.0, 0.0)]


SET_FILES = {"0400": act0_records, "0401": lambda: act_records(1, LEDGE),
             "0402": act2_records}
# Every kind of the list the program builds is placed in one of the acts.
assert set(STREET + LEDGE + LOOP + COMMON + ENEMIES + [GOAL, "RING   "] + UNBUILT) == set(KINDS)


def in_kit(name):
    """The game matches file names without regard to case."""
    return name.upper() in {p.upper() for p in textures.PACKS}


def packs():
    """(name, texture count, labelled) of every pack this module writes."""
    out = [(n, c, True) for n, c in LABELLED_PACKS.items()] + [(n, c, False) for n, c in OBJECT_PACKS.items()]
    out += [(n, 4, False) for n in COMMON_PACKS]
    return [p for p in out if not in_kit(p[0])]


def write(system):
    index = INDEX_BASE
    for name, count, labelled in packs():
        if (system / textures.pack_file_name(name)).exists():
            continue  # another module wrote it under its name
        (system / textures.pack_file_name(name)).write_bytes(
            textures.pvm_file(name, index, count, labelled, PACK_NAMES.get(name)))
        index += count
    for stem, records in SET_FILES.items():
        (system / ("set%sZ.bin" % stem)).write_bytes(gamefiles.set_file(records()))


def check(system, problems):
    """Reads this module's packs back (with the kit's checker)."""
    import check as kit_check
    for name, _, _ in packs():
        path = system / textures.pack_file_name(name)
        if path.exists():
            kit_check.check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)
