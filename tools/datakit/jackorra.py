"""Jackorra's files: its four texture packs, the ball counter's picture, the
set and camera files of its four acts.

The gambling hall's land is the program's own; what the kit gives it is its
pictures. The hall's land draws with "OBJ_JACKORRA8" and the tables' with
"OBJ_JACKORRA2": both are labelled boxes, each picture showing its number,
so a frame shows which picture a floor drew (the first table's lamps blink
between pictures 6-15 of "OBJ_JACKORRA2"). The hall's object pack
("OBJ_JACKORRA9") and the tables' ("OBJ_JACKORRA_E") are boxes in their
names' colours. "hyoji_balls_e" is the ball counter's icon: a picture of
its own, so a frame of a table shows the counter in the top right.

The set files place the stage's kinds (read from the game's object list)
where holding forward meets them: act 0 has the gold pile and wall beside
the way, rings on the way from the first
entry point (the view starts looking toward -x and -z, and forward runs
that way over the hall's first floor) and the goal gem at its end, and a
second gem at the end of the road from the table's return point (238, -70,
-101); act 1 rings
the same way from its start; the first table rings on the ball's way toward its drain;
the second table's roll passes ten heaps of ten rings, so a ball that drains
three times leaves with 100 or more.
"""
import struct

import game_tables
import gamefiles
import object_lists
import textures

# Global indexes of this module's textures.
INDEX_BASE = 0x00790000

LAND_PACKS = {"OBJ_JACKORRA8": 16, "OBJ_JACKORRA2": 16}
# The hall's object pack holds the sign's eight frames at 140-147, and is
# labelled: each decoration shows its own picture number.
OBJECT_PACKS = {"OBJ_JACKORRA9": 148, "OBJ_JACKORRA_E": 32}
LABELLED_OBJECT_PACKS = {"OBJ_JACKORRA9"}
BALLS_TEXTURE = "hyoji_balls_e"

# The stage's object list, in index order, read from the game's rows.
KINDS = object_lists.kinds("jackorra")
BUILT = object_lists.built("jackorra")

STAGE_FILES = ("stages/jackorra/stage_data.cpp",)
RIDE_FILES = ("stages/jackorra/rides.cpp",)
# The floors (act, min x, min z, max x, max z, y), read from the game's rows.
FLOORS = [tuple(row) for row in game_tables.rows("JackorraFloors", *STAGE_FILES)]
ACTS = {"Hall": 0, "LowerArea": 1, "TableA": 2, "TableB": 3}


def floor_act(row):
    act = row[0]
    if isinstance(act, str):
        return ACTS[act.split("::")[-1]]
    return int(act)


def floors(act):
    return [r[1:] for r in FLOORS if floor_act(r) == act]


def kind(name):
    return KINDS.index(name)


def record(name, point, rotation=(0, 0, 0), parameters=(0.0, 0.0, 0.0)):
    return (kind(name),) + tuple(point) + tuple(rotation) + tuple(parameters)


GEM_TOUCH_SIZE = 3.0
RING_HEIGHT = 10.0
# The hall's roads: the one from the first entry point and the one from the
# table's return point, each run along +x.
FIRST_ROAD, TABLE_ROAD = 0, 1
GEM_BEFORE_END = 60.0


def along_x(act, road, x):
    min_x, min_z, max_x, max_z, y = floors(act)[road]
    return (x, y, round((min_z + max_z) / 2, 2))


def road_end(act, road):
    min_x, min_z, max_x, max_z, y = floors(act)[road]
    return max_x


def rings_at(points, height=RING_HEIGHT):
    return [record("RING   ", (x, round(y + height, 2), z)) for x, y, z in points]


def gem(act, road):
    x, y, z = along_x(act, road, road_end(act, road) - GEM_BEFORE_END)
    return record("O MURKOE", (x, y, z), parameters=(GEM_TOUCH_SIZE, 0.0, 0.0))


# The first entry point and the way forward runs from it.
FIRST_ENTRY = (75.0, 270.0)
FORWARD = (-0.7071, -0.7071)
GEM_AHEAD = 560.0


LOWER_START = (19.0, 2849.74)


def ahead(distance, act=0, start=FIRST_ENTRY):
    min_x, min_z, max_x, max_z, y = floors(act)[0]
    return (round(start[0] + FORWARD[0] * distance, 2), y, round(start[1] + FORWARD[1] * distance, 2))


# Across the way forward, to its right and left.
ACROSS = (0.7071, -0.7071)
# The gold wall's half sizes, less the 10 the game adds.
WALL_SIZE = (30.0, 30.0, 5.0)


def beside(distance, side):
    x, y, z = ahead(distance)
    return (round(x + ACROSS[0] * side, 2), y, round(z + ACROSS[1] * side, 2))


# The hall's decorations, every one the game builds, on both sides of the
# way forward from the first entry point, clear of it: the lit flowers with
# parameter 1 = 1 (lit), the roulette turning 2 degrees a pass more, the
# frame-stepping ones changing frame every 10 passes, the fountains
# scrolling 1 a pass and the turning sign turning 1 degree a pass.
DECORATIONS = [name for name in BUILT if KINDS.index(name) in range(16, 53)]
DECORATION_PARAMETERS = {"O FLOWERAL": (1.0, 0.0, 0.0), "O FLOWERBL": (1.0, 0.0, 0.0), "O RLT": (2.0, 0.0, 0.0),
                         "O MIZUA": (0.0, 0.0, 1.0), "O MIZUB": (0.0, 0.0, 1.0), "O CFO": (1.0, 0.0, 8.0)}
FRAME_PITCH = (0.0, 0.0, 8.0)
FRAME_STEPPING = {"O YUKH", "O RLTI", "O KBB", "O KBR", "O KB1", "O KB2", "O KB3", "O KB4", "O TDENKI", "O SDFUTIR",
                  "O SDFUTIB", "O NEOKAB"}
# The others keep their own size: the scaled and sorted ones grow with
# their parameters.
NO_PARAMETERS = (0.0, 0.0, 0.0)
DECORATION_FIRST, DECORATION_STEP, DECORATION_SIDE = 60.0, 12.0, 55.0


def decoration_records():
    out = []
    for k, name in enumerate(DECORATIONS):
        side = DECORATION_SIDE if k % 2 == 0 else -DECORATION_SIDE
        out.append(record(name, beside(DECORATION_FIRST + DECORATION_STEP * k, side),
                          parameters=DECORATION_PARAMETERS.get(
                              name, FRAME_PITCH if name in FRAME_STEPPING else NO_PARAMETERS)))
    return out


# Farther from the way: the ring machine and the ring drum (the machine turning 2 degrees a pass, its
# pictures stepping every 10 passes), the two rimmed platforms and the three
# invisible collision shapes.
MACHINE_PARAMETERS = (0.0, 2.0, 8.0)
# The ring drum beside it turns 3 degrees a pass, its pictures every 6.
DRUM_PARAMETERS = (0.0, 3.0, 5.0)
SHAPE_SIZES = (5.0, 10.0, 5.0)


def machine_records():
    out = [record("O 6SLOT2", beside(130.0, -110.0), parameters=MACHINE_PARAMETERS),
           record("O 6SLOT", beside(160.0, -110.0), parameters=DRUM_PARAMETERS),
           # Zibex's own statue, showing the look of his gold.
           record("O ZIBZ", beside(560.0, -130.0)),
           record("O KDANL", beside(200.0, -120.0)), record("O KDANM", beside(430.0, 120.0))]
    # The mirror ball hangs over the road's side, turning 3 degrees a pass.
    x, y, z = beside(240.0, 130.0)
    out.append(record("O MB", (x, y + 150.0, z), parameters=(1.0, 0.0, 0.0)))
    # A crystal spinning beside the road.
    out.append(record("O CRYSTAL", beside(280.0, 70.0)))
    # The four slot lamps in a row across the road's far side, blinking at
    # half a frame, a frame, and two frames a pass.
    out += [record(name, beside(320.0 + 20.0 * i, 60.0), parameters=(0.0, step, 0.0))
            for i, (name, step) in enumerate((("O SLB", 0.5), ("O SLG", 1.0), ("O SLR", 2.0), ("O SLY", 1.0)))]
    # A particle jet blowing straight up off the road's side, a hurting
    # sphere of 6 over it.
    x, y, z = beside(400.0, 90.0)
    out += [record("O FL", (x, y, z), parameters=(0.0, 2.0, 0.0)),
            record("O DMGSPHERE", (x, y + 20.0, z), parameters=(6.0, 0.0, 0.0))]
    for k, name in enumerate(("O CCYL2", "O CCAP", "O CRECT2")):
        out.append(record(name, beside(470.0 + 30.0 * k, -110.0), parameters=SHAPE_SIZES))
    return out


# Three guide points on the way, numbered 1 to 3 (trigger radius 15): the
# first sends the player on to the second, that one to the third, where the
# steering ends. Two lamps past the decorations, on for up to 30 passes and
# off for up to 30.
GUIDE_RADIUS = 15.0
GUIDES = ((1, 20.0), (2, 80.0), (3, 140.0))
LAMP_TIMES = (30.0, 30.0, 0.0)


def guide_and_lamp_records():
    out = [record("O LETSGO", ahead(d), parameters=(GUIDE_RADIUS, float(n), 0.0)) for n, d in GUIDES]
    out += [record("O LHTG", beside(510.0, 55.0), parameters=LAMP_TIMES),
            record("O LHTR", beside(530.0, -55.0), parameters=LAMP_TIMES)]
    # A steam and a dust emitter blowing up beside the way, a puff every
    # sixth pass (the pitch in rotation x): speed 0.3, spread 0.1, size 1.
    return out + [record(name, beside(d, 45.0), rotation=(EMIT_PITCH, 0, 0), parameters=(0.3, 0.1, 0.9))
                  for name, d in (("O WSR", 250.0), ("O WSR2", 380.0))]


EMIT_PITCH = 4


# The four circling runners beside the way, each running 3 degrees a pass
# round an ellipse of radius 20 stretched half again along x; the launcher
# (a rim of 10, throwing straight up its own axis at 1.5 + 0.5), the mud's
# keeper and a drain that takes a player standing within 12 of it, all
# clear of the way so that holding forward passes them.
RUNNER_PARAMETERS = (3.0, 20.0, 0.5)
RUNNERS = (("O KAIZS", 160.0, 70.0), ("O KAIZC", 220.0, -70.0), ("O KAIZB", 290.0, 75.0), ("O KAIZA", 340.0, -75.0))


def runner_and_mud_records():
    out = [record(name, beside(d, side), parameters=RUNNER_PARAMETERS) for name, d, side in RUNNERS]
    return out + [record("O HOSIN", beside(400.0, 90.0), parameters=(5.0, 0.0, 0.5)),
                  record("O MUD", beside(20.0, 60.0)),
                  record("O MUDOUT", beside(420.0, -90.0), parameters=(12.0, 0.0, 0.0))]


# A water tank of 40 drops and a swarm of 30 flies beside the way, each a
# box of half sizes 15, 30, 15 (the count in rotation z's low byte); the
# tank stands on the floor, the swarm a little above it.
TANK_SIZE = (15.0, 30.0, 15.0)


def swarm_records(tank=None, swarm=None):
    (x, y, z), (fx, fy, fz) = tank or beside(180.0, -45.0), swarm or beside(300.0, 45.0)
    return [record("O SUITEKI", (x, y + TANK_SIZE[1], z), rotation=(0, 0, 40), parameters=TANK_SIZE),
            record("O HAE", (fx, fy + 40.0, fz), rotation=(0, 0, 30), parameters=TANK_SIZE)]


# The lower area and the tables have their tank and flies too, off the way
# (neither has a shape: a ball passes through them).
SWARMS_ELSEWHERE = {1: (ahead(200.0, 1, LOWER_START), ahead(320.0, 1, LOWER_START)),
                    2: ((-100.0, 0.0, -150.0), (-60.0, 0.0, -150.0)),
                    3: ((-650.0, -240.0, -120.0), (-610.0, -240.0, -120.0))}


# The golden statue stands off the way, its foot on the floor (its blocks
# reach 222 below its point); its six fragments and its box round it show
# once it is broken.
STATUE_FOOT = 210.0


def statue_records():
    x, y, z = beside(260.0, -130.0)
    out = [record("O KZIBEXZO", (x, y + STATUE_FOOT, z))]
    out += [record("O HAHEN%d" % (k + 1), beside(230.0 + 12.0 * k, -95.0)) for k in range(6)]
    out.append(record("O ZIBZCOL", (x, y + 20.0, z), parameters=(40.0, 0.0, 0.0)))
    # A hook over the floor beside the way, its bar 50 up.
    hx, hy, hz = beside(470.0, 80.0)
    return out + [record("O FOOK", (hx, hy + 50.0, hz))]


# The neon sign stands across the way past the gem, facing back along it
# (its front 140 before its point); its -x ornament turns 2 degrees a pass,
# its +x one 3, its patterns change every 10 passes. A floor fan (column of
# radius 50, half height 40, number 1) beside the way, where the player runs
# past it and the camera sees its flakes; each act's land keeper at its
# start.
NEON_AHEAD, NEON_FACING_BACK = 760.0, 0x2000
NEON_PARAMETERS = (2.0, 3.0, 8.0)
FAN_PARAMETERS = (40.0, 30.0, 1.0)


def neon_fan_and_keeper_records():
    return [record("O NEON K", ahead(NEON_AHEAD), rotation=(0, NEON_FACING_BACK, 0), parameters=NEON_PARAMETERS),
            record("O FANFAN", beside(105.0, 80.0), parameters=FAN_PARAMETERS),
            record("O TIKEIANIM", ahead(10.0))]


# Past the gem, off the way: a teleport pot to each table (trigger radius
# 10 + parameter 2).
POTS = ((3, beside(620.0, 90.0)), (4, beside(620.0, -90.0)))
POT_REACH = 6.0


def pot_records():
    return [record("O TELEPOT", point, parameters=(float(act), POT_REACH, 0.0)) for act, point in POTS]


# Number boards 1 and 2 (showing the gold) on both sides of the way, and
# board 0 (rolling a random number whenever hit) near the first.
COUNTERS = ((1, beside(220.0, 150.0)), (2, beside(420.0, -150.0)), (0, beside(300.0, 150.0)))


def counter_records():
    out = [record("O HYOUJIKI", point, parameters=(float(n), 0.0, 0.0)) for n, point in COUNTERS]
    # A spinning coin, twice its width, standing 15 up beside the way.
    x, y, z = beside(180.0, 60.0)
    return out + [record("O KINKA", (x, y + 15.0, z), parameters=(1.0, 0.0, 0.0))]


# The three automatic doors standing open-sided beside the way, near enough
# that the entrance door and the staff door open as the player runs past,
# the wide door farther out.
DOORS = (("O TSDOOR", beside(110.0, -42.0)), ("O SRDOOR", beside(175.0, 40.0)), ("O KKDOOR", beside(330.0, -75.0)))


def door_records():
    return [record(name, point) for name, point in DOORS]


# The signboards along the far side of the way: the slot sign turning its
# top a degree a pass and its middle two the other way, the card sign's top
# three, the lit board running its animation at half a frame a pass; their
# pictures step every 4, 2 or 1 passes.
BOARDS = (("O SLOTKAN", 195.0, (1.0, -2.0, 2.0)), ("O CARDKAN", 305.0, (3.0, 0.0, 0.0)),
          ("O M1FNEO", 385.0, (0.0, 0.0, -1.0)), ("O KBS", 425.0, (0.0, 0.0, 2.0)),
          ("O KBC", 540.0, (0.0, -0.5, 0.0)))
BOARD_SIDE = -95.0


def board_records():
    return [record(name, beside(d, BOARD_SIDE), parameters=p) for name, d, p in BOARDS]


# The lion lies well off the way, facing away from it, near enough that a
# runner on the way sets it slamming and far enough that no slam throws him.
LION_AWAY = 0x6000


def lion_records():
    return [record("O LION", beside(300.0, 250.0), rotation=(0, LION_AWAY, 0))]


# On the way back from the tables to the second gem: switch 1, then the
# ring hand turned to face along the way, its barrier across the way past
# it until the gold reaches 400.
HAND_SWITCH_X, HAND_X, HAND_FACING_ON = 520, 560, 0x4000


def hand_records():
    return [record("O SWITCH", along_x(0, TABLE_ROAD, HAND_SWITCH_X), parameters=(0.0, 1.0, 0.0)),
            record("O HAND", along_x(0, TABLE_ROAD, HAND_X), rotation=(0, HAND_FACING_ON, 0)),
            # One more beside the first way, facing away from it, its
            # barrier off the way: no switch starts it.
            record("O HAND", beside(520.0, 200.0), rotation=(0, LION_AWAY, 0))]


# The moving pillar and the turning wheels, well out on the far side of
# the way: the pillar from frame 5, the wheels 40 up, turning at speeds 1 to
# 6, odd and even directions alike.
TURNERS = ("O KAZB", "O KAZC", "O KAZD", "O KAZE", "O KAZF", "O KAZG")
TURNER_SIDE = -185.0


def turner_records():
    out = [record("O KAZA", beside(140.0, TURNER_SIDE), parameters=(5.0, 0.0, 0.0))]
    for k, name in enumerate(TURNERS):
        x, y, z = beside(280.0 + 55.0 * k, TURNER_SIDE)
        out.append(record(name, (x, y + 40.0, z), parameters=(float(k), float(k + 1), 0.0)))
    return out


# The two lit signs, near either end of the way: their pictures step every
# 4 passes, their lights run by 3 and -5 a pass while a pot teleports.
def light_sign_records():
    return [record("O TENSS", beside(100.0, -170.0), parameters=(0.0, 3.0, 2.0)),
            record("O TENSC", beside(560.0, 150.0), parameters=(0.0, -5.0, 2.0))]


# A shutter of each kind standing open beside the way, the same group.
def shutter_records():
    return [record("O SHAT1", beside(150.0, -60.0), parameters=(0.0, 0.0, 1.0)),
            record("O SHAT2", beside(640.0, 40.0), parameters=(0.0, 0.0, 1.0))]


# The gear, its top a little above the floor near the first entry, off the
# way, turning (27 + 2.707 x 4) a pass.
def gear_records():
    x, y, z = beside(40.0, -120.0)
    return [record("O HAGURUMA", (x, y + 4.0, z), parameters=(1.0, 4.0, 0.0))]


# The three turning tubes on the near side of the way, clear of it and of
# the rest, each turning the odd or even way at its own speed.
TUBES = (("O TUTUA", 80.0, (1.0, 2.0, 0.0)), ("O TUTUB", 150.0, (2.0, 4.0, 0.0)), ("O TUTUC", 370.0, (1.0, 6.0, 0.0)))
TUBE_SIDE = 140.0


def tube_records():
    return [record(name, beside(d, TUBE_SIDE), parameters=p) for name, d, p in TUBES]


# The shower on the floor on the near side of the way, clear of it.
def shower_records():
    return [record("O SHWR", beside(500.0, 140.0))]


# Past the gem: the lid over the way with switch 2 before it, and the arm
# beside them.
LID_SWITCH = 2.0


def lid_and_arm_records():
    return [record("O SWITCH", ahead(600.0), parameters=(0.0, LID_SWITCH, 0.0)),
            record("O MANF", ahead(630.0), parameters=(0.0, 0.0, LID_SWITCH)),
            record("O SARM", beside(650.0, -60.0))]


def act0_records():
    out = rings_at([ahead(d) for d in range(100, 500, 60)]) + decoration_records() + machine_records()
    out += pot_records() + counter_records() + door_records() + board_records()
    out += lion_records() + hand_records() + turner_records()
    out += light_sign_records() + shutter_records() + gear_records() + lid_and_arm_records()
    out += tube_records() + shower_records()
    out += guide_and_lamp_records() + runner_and_mud_records() + swarm_records() + statue_records()
    out += neon_fan_and_keeper_records()
    # The gold pile and the wall beside the way: the wall stands (no gold is
    # banked) without closing it.
    out += [record("O KIN", beside(250.0, 160.0)), record("O KINWALL", beside(350.0, -150.0), parameters=WALL_SIZE)]
    out += [record("O MURKOE", ahead(GEM_AHEAD), parameters=(GEM_TOUCH_SIZE, 0.0, 0.0)), gem(0, TABLE_ROAD)]
    out += rings_at([along_x(0, TABLE_ROAD, x) for x in range(320, 760, 70)])
    return out + table_road_heap()


# A heap of 300 rings past switch 1, where a ball back from the second table
# with its 100 rings walks toward the hand: it banks them past 400 and the
# barrier goes.
TABLE_ROAD_HEAP, RINGS_IN_THE_ROAD_HEAP = (539.3, -119.4), 300


def table_road_heap():
    x, z = TABLE_ROAD_HEAP
    return rings_at([(x, along_x(0, TABLE_ROAD, x)[1], z)] * RINGS_IN_THE_ROAD_HEAP)


# The ladder back to the hall, one wide, beside the lower area's way a
# little past its start and clear of it, a face toward the way: a climb to
# 120 up it leaves for the hall.
LADDER_AHEAD, LADDER_SIDE, LADDER_YAW = 60.0, 70.0, -0x2000


def ladder_records():
    x, y, z = ahead(LADDER_AHEAD, 1, LOWER_START)
    at = (round(x + ACROSS[0] * LADDER_SIDE, 2), y, round(z + ACROSS[1] * LADDER_SIDE, 2))
    return [record("O HASGO", at, rotation=(0, LADDER_YAW, 0), parameters=(1.0, 0.0, 0.0))]


def act1_records():
    out = rings_at([ahead(d, 1, LOWER_START) for d in range(100, 650, 80)]) + swarm_records(*SWARMS_ELSEWHERE[1])
    return out + [record("O TIKEIANIM", ahead(10.0, 1, LOWER_START))] + ladder_records()


# The first table's ball starts at (137, 25, 64) and rolls toward +z.
TABLE_A_ROLL_X = 137.0


# The flippers over the first table's drain, a pair on each side of the
# table's middle line (x 9, where the normal view looks) with room between
# them for a ball and the centre post (the plain pair nearer the drain, the
# "x" pair above them).
FLIPPER_MIDDLE_X, FLIPPER_GAP = 9.0, 45.0
FLIPPER_ROWS = ((150.0, ("FlipperL", "FlipperR")), (110.0, ("FlipperLx", "FlipperRx")))


def flipper_records():
    out = []
    for z, (left, right) in FLIPPER_ROWS:
        out += [record(left, (FLIPPER_MIDDLE_X - FLIPPER_GAP, 0.0, z)),
                record(right, (FLIPPER_MIDDLE_X + FLIPPER_GAP, 0.0, z))]
    return out


# The table camera at the normal view's target, its parameters the view's
# position, looking up the table from behind its drain.
TABLE_CAMERA = record("CC3", (9.0, -33.0, 26.0), parameters=(9.0, 120.0, 204.0))
# The kickers stand in the table's middle, clear of the ball's first roll
# down the right side: three bumpers in a triangle, the pair's parent (its
# two bumpers stand at z -80 and -36.5 whatever its own z), the slings
# above the flippers, the outlane kickers beside them with their lane posts
# 40 up the table, and the centre post between the flippers. Bumpers and
# slings throw at 2 plus up to 1 more than the ball came.
KICK = (0.0, 1.0, 2.0)


def kicker_records():
    out = [record("Bumper1", p, parameters=KICK) for p in ((0.0, 0.0, -40.0), (40.0, 0.0, -80.0), (-40.0, 0.0, -80.0))]
    out += [record("Bumper2", (70.0, 0.0, 0.0)), record("SlingL", (-60.0, 0.0, 90.0), parameters=KICK),
            record("SlingR", (60.0, 0.0, 90.0), parameters=KICK)]
    return out + [record("StoperL", (-100.0, 0.0, 130.0)), record("StoperR", (100.0, 0.0, 130.0)),
                  record("StoperC", (9.0, 0.0, 150.0))]


# The lanes: the row of three across the table's top, the single lane on
# the left; the turning floor pieces beside the bumpers.
def lane_records():
    return [record("Tuuka", (0.0, 0.0, -140.0)), record("RightLane", (-100.0, 0.0, 40.0)),
            record("RollUpR", (-80.0, 0.0, -20.0)), record("RollUpL", (-80.0, 0.0, -120.0)),
            record("RollDownL", (40.0, 0.0, 40.0))]


# The drop-target banks on the table's middle, the gates at its top with
# the glass wall behind them, a coin cannon on each side.
def target_records():
    return [record("Dtarget", (-50.0, 0.0, -60.0)), record("Dtarget2", (60.0, 0.0, -50.0)),
            record("ShoogaiL", (-40.0, 0.0, -150.0)), record("ShoogaiR", (40.0, 0.0, -150.0)),
            record("KuroKabe", (0.0, 0.0, -165.0)), record("HoudaiL", (-120.0, 0.0, 0.0)),
            record("HoudaiR", (100.0, 0.0, -110.0))]


# The lamp field, placed at the table's origin (its lamps stand at their
# own places on it), and the die beside the left lane.
def lamp_records():
    return [record("AkaAoMido", (0.0, 0.0, 0.0)), record("Saico", (-110.0, 10.0, -100.0)),
            record("Neon", (9.0, 40.0, -170.0)), record("PianTama", (-30.0, 0.0, 110.0)),
            record("Tanemono", (-100.0, 0.0, -160.0))]


# The launcher just up the table from the ball's start: Up rolls the ball
# onto it and it shoots the ball up the right side (toward -z) at 4 plus up
# to 1 more.
LAUNCHER = record("StartShot", (TABLE_A_ROLL_X, 0.0, 40.0), parameters=(0.0, 1.0, 4.0))
# The slot machine's hole on the launcher's lane, where the launched ball
# rolls in (it holds the ball 10 below its point, on the table), and a
# bumper beyond it, a little right of the lane, that the ball thrown out of
# the hole meets.
SLOT = record("Roll", (TABLE_A_ROLL_X, 12.0, -60.0))
LANE_BUMPER = record("Bumper1", (TABLE_A_ROLL_X + 12.0, 0.0, -115.0), parameters=KICK)


# The lift ramps stand where the game's ramp paths start (read from its
# rows): the left one's foot by the left bumper, the right one's by the
# second drop-target bank, both facing down the table.
RAMP_PLACES = [tuple(row) for row in game_tables.rows("RampPlaces", *RIDE_FILES)]


def ramp_records():
    return [record(name, place) for name, place in zip(("JdaiL", "JdaiR"), RAMP_PLACES)]


def act2_records():
    out = rings_at([(TABLE_A_ROLL_X, 0.0, z) for z in range(90, 170, 25)], 5.0) + swarm_records(*SWARMS_ELSEWHERE[2])
    out += flipper_records() + [TABLE_CAMERA] + kicker_records() + lane_records() + target_records()
    return out + [LAUNCHER, SLOT, LANE_BUMPER] + lamp_records() + ramp_records()


# The second table's ball starts at (-430, -235, 100) on the deck at -240;
# with the stick held toward the drain it rolls off toward +z and +x along
# these points (as the game rolls it), ten heaps of ten rings on its way.
TABLE_B_ROLL_X, TABLE_B_DECK = -430.0, -240.0
RING_HEAP_PLACES = ((-420.0, 107.2), (-413.8, 111.9), (-409.9, 117.0), (-404.9, 122.5), (-398.6, 130.9),
                    (-389.7, 141.0), (-383.0, 154.4), (-376.4, 168.9), (-367.1, 185.0), (-356.0, 202.1))
RINGS_A_HEAP = 10


# The thirteen cards stand in a row across the deck behind the ball's
# start, each on its own slot (parameter 1), facing down the table.
CARD_ROW_Z, CARD_FIRST_X, CARD_GAP = -100.0, -650.0, 35.0


def card_records():
    return [record("Card", (CARD_FIRST_X + CARD_GAP * slot, TABLE_B_DECK, CARD_ROW_Z), parameters=(float(slot), 0.0, 0.0))
            for slot in range(13)]


# The second table's signs along the deck's left edge: a star neon, an
# arrow neon of each of its three kinds and a light chain (size, kind, frames
# a picture), the decorative arrow and the star sprite; the sparkle ring
# stands on the ball's roll past the ring heaps.
SIGN_EDGE_X = -640.0


def sign_records():
    out = [record("StarNeon", (SIGN_EDGE_X, TABLE_B_DECK, 20.0), parameters=(1.0, 0.0, 20.0))]
    out += [record("YajiNeon", (SIGN_EDGE_X, TABLE_B_DECK, 50.0 + 25.0 * i), parameters=(1.0, kind, 15.0))
            for i, kind in enumerate((0.0, 1.0, 0.5))]
    out += [record("Densyoku", (SIGN_EDGE_X, TABLE_B_DECK, 130.0), parameters=(1.0, 0.5, 10.0)),
            record("KazariYaji", (SIGN_EDGE_X, TABLE_B_DECK + 20.0, 160.0), parameters=(1.0, 1.0, 1.0)),
            record("BigStar", (SIGN_EDGE_X, TABLE_B_DECK + 30.0, 190.0), parameters=(1.0, 0.0, 4.0))]
    out.append(record("Loop", (TABLE_B_ROLL_X, TABLE_B_DECK + 5.0, 250.0)))
    # The card game's scrolling panels in front of the cards (their seven
    # strips stand in a row from 90 left of its place);
    out.append(record("CardUV", (CARD_FIRST_X + 200.0, TABLE_B_DECK, CARD_ROW_Z + 30.0)))
    # The neon wall behind the cards; the two egg capsules, which run their
    # own loops round the deck wherever they are placed.
    out += [record("Neonkabe", (CARD_FIRST_X + 200.0, TABLE_B_DECK, CARD_ROW_Z - 40.0)),
            record("SitaAlEgg", (TABLE_B_ROLL_X, TABLE_B_DECK + 40.0, 0.0)),
            record("UeAlEgg", (TABLE_B_ROLL_X, TABLE_B_DECK + 60.0, 0.0))]
    return out


def act3_records():
    points = [(x, TABLE_B_DECK, z) for x, z in RING_HEAP_PLACES]
    out = rings_at([p for p in points for _ in range(RINGS_A_HEAP)], 5.0) + swarm_records(*SWARMS_ELSEWHERE[3])
    # The gate door behind the ball's start; a delayed kicker (radius 8,
    # speed 3, after 10 frames of contact) beside the deck.
    out += [record("BanjuDoor", (TABLE_B_ROLL_X, -240.0, -60.0)),
            record("Emergency", (-600.0, TABLE_B_DECK, 0.0), parameters=(8.0, 3.0, 10.0))]
    # The idea lamps and the idea cap beside the cards.
    out += [record("Idea", (-200.0, TABLE_B_DECK, -60.0)), record("Ideacap", (-200.0, TABLE_B_DECK, -20.0))]
    # The four figures along the deck's right edge.
    out += [record(name, (-220.0, TABLE_B_DECK, 40.0 + 40.0 * i))
            for i, name in enumerate(("PianPach", "PianWalk", "PianFish", "PianSlee"))]
    # The transfer paths (their four zones stand at their own places on the
    # decks, wherever the object is) and the hand, by the ball's start.
    out += [record("Path", (TABLE_B_ROLL_X, TABLE_B_DECK, 60.0)), record("CardDisp", (TABLE_B_ROLL_X, TABLE_B_DECK, 80.0))]
    return out + card_records() + sign_records()


# Brakklod hunts in the hall (his own set file, code "D"): the hunt draws
# one id per target from the hall's row {6, 0, 5, 3} (no buried piece), so
# every id has its spiked orb, on the hall's first floor on the way forward:
# the first target's six 150 ahead, the second's five at 300, the third's
# three at 450, across the way. Parameter 3 keeps each at its set height, in
# reach of his punch.
HUNT_SET = "set0900D.bin"
ORB_HEIGHT, ORB_KEEP_HEIGHT = 6.0, 1000.0
HUNT_ROWS = ((0x10, 6, 150.0), (0x30, 5, 300.0), (0x40, 3, 450.0))


def hunt_records():
    out = []
    for first, count, distance in HUNT_ROWS:
        for k in range(count):
            x, y, z = beside(distance, 50.0 * (k - (count - 1) / 2.0))
            out.append((kind("E UNI C"), x, round(y + ORB_HEIGHT, 2), z, 0, 0, first + k, 0.0, 0.0,
                        ORB_KEEP_HEIGHT))
    return out + rings_at([ahead(d) for d in range(40, 130, 30)])


# Torvy races in the lower area (his own set file, code "F") from its start
# the way forward runs, to the gem at the far side of its floor.
TORVY_SET = "set0901F.bin"
TORVY_GEM_AHEAD = 620.0


def torvy_records():
    out = rings_at([ahead(d, 1, LOWER_START) for d in range(100, 560, 80)])
    return out + [record("O MURKOE", ahead(TORVY_GEM_AHEAD, 1, LOWER_START), parameters=(GEM_TOUCH_SIZE, 0.0, 0.0))]


SET_FILES = {"0900": act0_records, "0901": act1_records, "0902": act2_records, "0903": act3_records}


def in_kit(name):
    """The game matches file names without regard to case."""
    return name.upper() in {p.upper() for p in textures.PACKS}


def packs():
    """(name, texture count, labelled) of every pack this module writes."""
    out = [(n, c, True) for n, c in LAND_PACKS.items()]
    out += [(n, c, n in LABELLED_OBJECT_PACKS) for n, c in OBJECT_PACKS.items()]
    return [p for p in out if not in_kit(p[0])]


# A save that resumes Zibex's story at its third scene's fourth step, in
# Vellgrove act 1 at its entrance 0 before the hall's door, with the flags
# of his walk through the city.
SAVE_FOLDER = "SAVEDATA-jackorra"
SAVE_SCENE, SAVE_STEP, SAVE_ACT, SAVE_ENTRANCE = 3, 4, 1, 0


def save_record():
    import fields_vellgrove as city
    r = bytearray(gamefiles.save_record())
    struct.pack_into("<bBhhHHH", r, city.STORY_STATES + city.STORY_STATE_SIZE * city.ZIBEX, 0, 0, SAVE_STEP,
                     SAVE_SCENE, SAVE_ENTRANCE, city.VELLGROVE << 8 | SAVE_ACT, 0xFFFF)
    for flag in city.WALK_FLAGS:
        r[city.EVENT_FLAGS + flag // 8] |= 1 << (flag % 8)
    r[0:4] = struct.pack("<I", gamefiles.crc16_x25(r[4:]))
    return bytes(r)


def write(system):
    saves = system.resolve().parent / SAVE_FOLDER
    saves.mkdir(parents=True, exist_ok=True)
    (saves / gamefiles.SAVE_NAME).write_bytes(save_record())
    index = INDEX_BASE
    for name, count, labelled in packs():
        path = system / textures.pack_file_name(name)
        path.write_bytes(textures.pvm_file(name, index, count, labelled))
        index += count
    (system / (BALLS_TEXTURE + ".pvr")).write_bytes(textures.pvr_file(BALLS_TEXTURE, index))
    (system / HUNT_SET).write_bytes(gamefiles.set_file(hunt_records()))
    (system / TORVY_SET).write_bytes(gamefiles.set_file(torvy_records()))
    for stem, records in SET_FILES.items():
        (system / ("set%sZ.bin" % stem)).write_bytes(gamefiles.set_file(records()))
        # The camera follows the player everywhere in the hall and on the tables.
        (system / ("cam%sZ.bin" % stem)).write_bytes(gamefiles.cam_file((gamefiles.CAMERA_BASE,)))


def check(system, problems):
    """Reads this module's packs and set files back (with the kit's checker)."""
    import check as kit_check
    for name, _, _ in packs():
        path = system / textures.pack_file_name(name)
        if path.exists():
            kit_check.check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)
    for name in (HUNT_SET, TORVY_SET):
        if not (system / name).exists():
            problems.append("%s: missing" % name)
    if not (system / (BALLS_TEXTURE + ".pvr")).exists():
        problems.append("%s.pvr: missing" % BALLS_TEXTURE)
    save = system.resolve().parent / SAVE_FOLDER / gamefiles.SAVE_NAME
    if not save.is_file() or save.read_bytes() != save_record():
        problems.append("%s: missing or not Zibex at scene 3, step 4 in Vellgrove act 1" % save)
    for stem in SET_FILES:
        for prefix in ("set", "cam"):
            if not (system / ("%s%sZ.bin" % (prefix, stem))).exists():
                problems.append("%s%sZ.bin: missing" % (prefix, stem))
