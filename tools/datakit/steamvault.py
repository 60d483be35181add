"""Steamvault's files: its land and act packs, the set and camera files of
its four acts and Gub's act 0.

The plant's land is the program's own (SteamvaultRoads, read from the game's
rows); the kit gives its pictures. The four land packs ("STEAMVAULT01" ..
"STEAMVAULT04") are labelled boxes, each picture showing its number. The act
groups (the game's own rows of its pack groups, in stage_data.cpp) are
labelled boxes too, except the water: "STEAMVAULT_SUIMEN" holds 14 frames
of one solid colour each, from deep to pale blue, so a frame shows the water
and the pace of its animation. A pack of the group that another module of
the kit already wrote (the fishing catch's) is left as it is.

The set files place each act's elevator cabin (its own row puts it at the
act's head, where the start rows stand the player in it) and along the
roads the kinds a run meets: act 0 rings down the floor from the cabin past
the balance spot to the scene changer at the rim of the tank hall, which
leads to act 1 (code 0x0C01); act 1 rings from its cabin to the goal
balloon by the second hole; act 2 rings down to the bridge's gap, then
switch 6 that turns the bridge over it, the crane and the start car past
it, the ride's lever in the cargo hall and the way on to act 3 (code
0x0C03) on the ledge the ride ends on; act 3 rings and
the balloon at its road's end, with a floating platform and a turning stand
beside it. Gub's act 0 ("set1200G.bin") adds the drain
switch (switch 0) on the rim's crossing, switch 20 across the way near its end (his
scene of the frog rising plays on it), the frog and two fish generators in
the basin.
Kinds are placed by their index in each act's list, which the kit composes
from the game's own rows: the common kinds, the plant's shared block, the
stage's kinds and the act's tail (acts 0 and 3 name row 79 "O WCMARK1").
"""
import re

import cpp_tables
import game_tables
import gamefiles
import object_lists
import textures

INDEX_BASE = 0x00740000
LAND_PACKS = {"STEAMVAULT01": 4, "STEAMVAULT02": 4, "STEAMVAULT03": 4, "STEAMVAULT04": 4}
WATER_PACK, WATER_FRAMES = "STEAMVAULT_SUIMEN", 14
GROUP_TEXTURES = 8
# The talking monitor's message: 69 numbered pictures (each shows its
# number, so a frame tells which one the screen reads).
MESSAGE_PACK, MESSAGE_PICTURES = "ROBOTV", 69
STAGE_DATA = "stages/steamvault/stage_data.cpp"
LIST_FILE = "stages/steamvault/object_list.cpp"
ELEVATOR_FILES = ("stages/steamvault/elevator.h", "stages/steamvault/elevator.cpp")
SECOND_MARK_ROW, FIRST_MARK = 79, "O WCMARK1"
TAILS = ("kAct0Tail", "kAct1Tail", "kAct2Tail", "kAct3Tail")
SCENE_TO_ACT_1 = 0x0C01
Q702_ARENA_STEM = "1202Q"
DRAIN_SWITCH = 0


def water_picture(k, side):
    """Water frame k: deep blue at 0, paling toward 13."""
    r, g, b = 20 + 8 * k, 60 + 10 * k, 200 + 4 * k
    import struct
    return textures.PIXEL_RGB565, struct.pack("<H", textures.rgb565(r, g, b)) * (side * side)


textures.PAINTED_PACKS.setdefault(WATER_PACK, (WATER_FRAMES, water_picture))


def act_kinds(act):
    """The act's list, in index order, composed as the game composes it."""
    text = (object_lists.ROOT / LIST_FILE).read_text(encoding="utf-8")
    _, common = object_lists._common()
    rows = [row[-1] for row in common]
    for array in ("kSharedKinds", "kStageKinds", TAILS[act]):
        rows += object_lists.parse_rows(text, array)
    if act in (0, 3):
        rows[SECOND_MARK_ROW] = FIRST_MARK
    return rows


KINDS = [act_kinds(act) for act in range(4)]


def kind(act, name):
    return KINDS[act].index(name)


def group_packs():
    """The packs of the act groups, from the game's rows: (name, count)."""
    text = cpp_tables.strip_comments((object_lists.ROOT / STAGE_DATA).read_text(encoding="utf-8"))
    names = []
    for array in ("act0Packs", "act1Packs", "act2Packs", "act3Packs"):
        body = re.search(r"\b" + array + r"\[\]\s*=\s*\{(.*?)\};", text, re.S)
        if body is None:
            raise cpp_tables.TableError("no %s in %s" % (array, STAGE_DATA))
        names += [n for n in re.findall(r'\{"([^"]+)", &', body.group(1)) if n not in names]
    return [(n, WATER_FRAMES if n == WATER_PACK else MESSAGE_PICTURES if n == MESSAGE_PACK else GROUP_TEXTURES)
            for n in names]


ROADS = [(act, tuple(a), tuple(b), width) for act, a, b, width in game_tables.rows("SteamvaultRoads", STAGE_DATA)]
ELEVATOR_ROWS = [(tuple(start), bottom) for start, bottom in game_tables.rows("ElevatorRows", *ELEVATOR_FILES)]


def road(act, index=0):
    return [r for r in ROADS if r[0] == act][index]


def along(act, distance, side=0.0, height=0.0, index=0):
    """A point `distance` along the act's road piece, `side` to its left,
    `height` above it."""
    _, a, b, _ = road(act, index)
    dx, dy, dz = b[0] - a[0], b[1] - a[1], b[2] - a[2]
    length = (dx * dx + dz * dz) ** 0.5
    t = distance / length
    return (round(a[0] + dx * t - dz / length * side, 2), round(a[1] + dy * t + height, 2),
            round(a[2] + dz * t + dx / length * side, 2))


def record(act, name, point, rotation=(0, 0, 0), parameters=(0.0, 0.0, 0.0)):
    return (kind(act, name),) + tuple(point) + tuple(rotation) + tuple(parameters)


def rings(act, first, step, count, index=0):
    return [record(act, "RING   ", along(act, first + step * i, 0.0, 10.0, index)) for i in range(count)]


def elevator(act):
    """The cabin's record: the game puts it at its row whatever the set says."""
    start, _ = ELEVATOR_ROWS[act]
    return record(act, "O ELEVATOR", start)


GLASS_SWITCH = 18
# The switch gate's own flag on act 0's road (one the act's objects leave
# alone: the glass bursts on 18, so a switch 18 on the road would burst it
# before Ryn came near).
GATE_SWITCH = 2


def act0_records():
    return [elevator(0)] + rings(0, 150.0, 40.0, 4) + rings(0, 100.0, 80.0, 5, index=1) + [
        # A collision switch across the road turns flag 2 on; the switch
        # gate beside the road rises on it as the player passes.
        record(0, "C SWITCH", along(0, 200.0), rotation=(GATE_SWITCH, 0, 0), parameters=(100.0, 10.0, 10.0)),
        record(0, "O GATE SW", along(0, 300.0, 140.0), parameters=(0.0, 0.0, float(GATE_SWITCH))),
    ] + key_row() + breakables_row() + bursts_row() + [
        # Straight on from the cabin, past the balance spot.
        record(0, "C SCENECHANGER", along(0, 380.0), rotation=(0, 0, SCENE_TO_ACT_1), parameters=(8.0, 4.0, 2.0)),
    ]


KEY_ID = 3
# The key on the road, 96 left of its middle, its front (+z) toward the
# cabin; its gate 32.5 on down the road, its middle 16 toward the road's.
KEY_PLACE = along(0, 212.5, -96.0)
KEY_GATE_PLACE = along(0, 245.0, -80.0)
# Where Ryn stands to turn the key: this far in front of it (+z at yaw 0).
KEY_FRONT = 6.5


def on_road(act, point):
    """Whether the point lies on one of the act's road pieces, within 20 of
    its height there."""
    for a, p, q, width in ROADS:
        dx, dz = q[0] - p[0], q[2] - p[2]
        length = (dx * dx + dz * dz) ** 0.5
        t = ((point[0] - p[0]) * dx + (point[2] - p[2]) * dz) / length
        across = abs((point[0] - p[0]) * dz - (point[2] - p[2]) * dx) / length
        height = p[1] + (q[1] - p[1]) * min(max(t / length, 0.0), 1.0)
        if a == act and 0.0 <= t <= length and across <= width / 2 and abs(point[1] - height) <= 20.0:
            return True
    return False


def key_row():
    """Left of act 0's road, clear of the runners' lines down it: Ryn's key
    (id 3, at most five turns each way) facing the cabin, two meters by the
    road's head showing its counts (one given the id negated, which counts
    as its size), the key gate beyond the key and a little toward the road's
    middle, and the combination gate off the road's edge, the id negated."""
    return [
        record(0, "O KAITENKEY", KEY_PLACE, parameters=(float(KEY_ID), 5.0, 5.0)),
        record(0, "O KAITENMETER", along(0, 20.0, -90.0), parameters=(float(KEY_ID), 0.0, 0.0)),
        record(0, "O KAITENMETER", along(0, 20.0, -45.0), parameters=(-float(KEY_ID), 0.0, 0.0)),
        record(0, "O GATE2", KEY_GATE_PLACE, parameters=(0.0, 0.0, float(KEY_ID))),
        record(0, "GATE13", along(0, 320.0, -230.0), parameters=(0.0, 0.0, -float(KEY_ID))),
    ]


def breakables_row():
    """Left of act 0's road, off the runner's line: the breakable tank, a
    breakable floor of the first shape and one of the second (given -1.0:
    its size picks it); right, beyond the key's row, a water surface of the
    smallest kind (3); the three larger kinds lie on the basin's floor."""
    basin = road(0, 7)
    return [
        record(0, "O KOWARESUISOU", along(0, 100.0, 170.0)),
        record(0, "O HIYOKOYUKA", along(0, 60.0, 200.0)),
        record(0, "O HIYOKOYUKA", along(0, 300.0, 260.0), parameters=(-1.0, 0.0, 0.0)),
        record(0, "O SUIMEN", along(0, 250.0, -350.0, -6.0), parameters=(3.0, 0.0, 0.0)),
        # The jellyfish tank, twenty in a box 80 x 60 x 80 (its count the
        # low byte of its z rotation), right of the road by the cabin.
        record(0, "O KURAGE", along(0, 40.0, -250.0, 40.0), rotation=(0, 0, 20), parameters=(40.0, 30.0, 40.0)),
    ] + [record(0, "O SUIMEN", (basin[1][0], basin[1][1] + 2.0, basin[1][2] - 160.0 * k), parameters=(float(k), 0.0, 0.0))
         for k in range(3)]


WALL_SWITCH = 19


def bursts_row():
    """On the way from the balance spot to the tank hall, beyond the reach
    of act 0's run down to the scene changer: a collision switch 18 across
    the way with the breakable glass beyond it, then switch 19 with the
    breakable wall beyond that; each lets the robot out for Ryn."""
    return [
        record(0, "C SWITCH", along(0, 440.0, index=1), rotation=(GLASS_SWITCH, 0, 0), parameters=(100.0, 10.0, 10.0)),
        record(0, "O BREAK GLASS", along(0, 500.0, 60.0, index=1)),
        record(0, "C SWITCH", along(0, 530.0, index=1), rotation=(WALL_SWITCH, 0, 0), parameters=(100.0, 10.0, 10.0)),
        record(0, "O BREAK KABE", along(0, 620.0, -60.0, index=1)),
    ]


# The switch on Gub's way down to the basin's rim, where he first sees his
# frog over the water: the stage's level task plays his scene on it.
FROG_SCENE_SWITCH = 20
# The drain switch on the rim's crossing under the upper tank, a few steps
# west of where his scene of the frog sets him down.
DRAIN_SWITCH_PLACE = (690.0, 2.0, -642.0)


def act0_gub_records():
    basin = road(0, 7)[1]
    return act0_records()[:-1] + [
        record(0, "O SWITCH", DRAIN_SWITCH_PLACE, parameters=(0.0, float(DRAIN_SWITCH), 0.0)),
        record(0, "C SWITCH", along(0, 620.0, index=1), rotation=(FROG_SCENE_SWITCH, 0, 0),
               parameters=(100.0, 10.0, 10.0)),
        record(0, "S KAERU", (basin[0], -70.0, basin[2] - 150.0)),
        record(0, "S GENE ", (basin[0] - 100.0, -60.0, basin[2] - 250.0), parameters=(2.0, 1.0, 0.0)),
        record(0, "S GENE ", (basin[0] + 100.0, -60.0, basin[2] - 250.0), parameters=(2.0, 1.0, 0.0)),
    ]


def act1_records():
    end = road(1, 4)
    return [elevator(1)] + rings(1, 200.0, 60.0, 4) + rings(1, 200.0, 300.0, 6, index=1) + decorations_row(1) + boxes_row() + monitors_row() + [
        record(1, "O BALOON", (end[1][0], end[1][1] + 20.0, end[1][2])),
    ]


HOLE_GROUPS = ((540.2, 150.0, -2605.0), (884.84, 370.0, -3611.5))


def boxes_row():
    """Act 1's carrying puzzle: the two hole groups, the first on the level
    round the first holes, the second at the road's end turned a quarter
    (its lids, the first group's, then lie over its own holes); each group's
    four boxes stand on the level beside it, off the runner's line, dropped
    from 6 up."""
    out = [record(1, "O Box Ana", HOLE_GROUPS[0]),
           record(1, "O Box Ana", HOLE_GROUPS[1], rotation=(0, -0x4000, 0), parameters=(1.0, 0.0, 0.0))]
    x, y, z = HOLE_GROUPS[0]
    for colour, (dx, dz) in enumerate(((-100.0, 25.0), (100.0, 25.0), (-100.0, -25.0), (100.0, -25.0))):
        out.append(record(1, "O BOX SWITCH", (x + dx, y + 6.0, z + dz), parameters=(float(colour), 0.0, 0.0)))
    for colour, side in zip(range(4, 8), (90.0, 60.0, -60.0, -90.0)):
        out.append(record(1, "O BOX SWITCH", along(1, 30.0, side, 6.0, index=4), parameters=(float(colour), 0.0, 0.0)))
    return out


def monitors_row():
    """Act 1's monitor room past the first holes: the large monitor (it
    stands at its own place, facing +z, whatever the set says, and hangs
    its talking monitor over the holes itself), two small monitors either
    side of it and the monitor wall off the road's left edge."""
    x, y, z = 540.0, 153.0, -2789.4
    return [
        record(1, "O Crash TV", (x, y, z), rotation=(0, 0x4000, 0)),
        record(1, "O SUB TV", (x - 60.0, y + 70.0, z + 10.0), rotation=(0, 0x4000, 0)),
        record(1, "O SUB TV", (x + 60.0, y + 70.0, z + 10.0), rotation=(0, 0x4000, 0)),
        record(1, "O BANJI", (400.0, 150.0, -2720.0), rotation=(0, 0x4000, 0)),
    ]


CRANE_SWITCH, BRIDGE_SWITCH, RIDE_LEVER = 7, 6, 16
SCENE_TO_ACT_3 = 0x0C03
# Past the bridge: act 2's road on from its far side.
FAR_SIDE = 2


CLAW_REACH, CLAW_DROP, HOOK_LOWERED = 6.5, 113.0, 50.0
CRANE_AHEAD = 130.0
# A runner from the cabin's doors (x -20) keeps near their line down the
# road and over the bridge: by the crane he runs at x -16 (`along`'s side
# -16).
RUNNER_LINE = -16.0


def crane_point():
    """The crane whose claw point (its reach toward -x at yaw 0) lies on the
    road's top, CRANE_AHEAD down the far side from the bridge, on the
    runner's line."""
    _, a, _, _ = road(2, FAR_SIDE)
    claw = along(2, CRANE_AHEAD, RUNNER_LINE, index=FAR_SIDE)
    return (claw[0] + CLAW_REACH, a[1] + CLAW_DROP + HOOK_LOWERED, claw[2])


CRANE_CARRY = 100.0


def start_car_point():
    """On the crane's line where it sets its rider down, CRANE_CARRY on
    along -z from its claws: he comes down onto the first car's top."""
    x, _, z = crane_point()
    return (x - CLAW_REACH, road(2, FAR_SIDE)[1][1], round(z - CRANE_CARRY, 2))


BRIDGE_PLACE = (0.0, 68.0, -1810.0)
# The hall's head, where the start car leaves its rider, and the ledge the
# ride ends on (the game's own points).
HALL_HEAD = (-48.0, 10000.0, -188.0)
RIDE_LEDGE = (-850.0, 3030.0, -3183.0)


def act2_records():
    return [elevator(2)] + rings(2, 200.0, 60.0, 4) + rings(2, 200.0, 200.0, 5, index=1) + decorations_row(2) + [
        # The bridge stands at its own place over the road's gap whatever
        # the set says. Set a quarter turn across the road, its deck lies
        # along +x; switch 6, across the way down before the gap, turns it
        # back (its scale x negative: the other way) along the road (+z),
        # over the gap.
        record(2, "C SWITCH", along(2, 1050.0, index=1), rotation=(BRIDGE_SWITCH, 0, 0),
               parameters=(100.0, 10.0, 10.0)),
        record(2, "O BRIDGE", BRIDGE_PLACE, rotation=(0, 0x4000, 0), parameters=(-1.0, 0.0, 0.0)),
        # Past it switch 7 across the road starts the crane ahead, whose
        # claws close on the road (113 under a hook lowered 50) and carry a
        # rider 100 on along -z.
        record(2, "C SWITCH", along(2, 60.0, index=FAR_SIDE), rotation=(CRANE_SWITCH, 0, 0),
               parameters=(100.0, 10.0, 10.0)),
        record(2, "O CRANE", crane_point(), parameters=(-CRANE_CARRY, -50.0, 0.0)),
        # The start car stands under the crane's drop, its five cars down
        # -z; the crane carries its rider to within its reach (95).
        record(2, "O CARGOSTART", start_car_point()),
        # In the cargo hall, on from its head the way the car faced him
        # (-z), the ride's lever: switch 16 across the hall's road short of
        # its end.
        record(2, "C SWITCH", (HALL_HEAD[0], HALL_HEAD[1], HALL_HEAD[2] - 110.0), rotation=(RIDE_LEVER, 0, 0),
               parameters=(100.0, 10.0, 10.0)),
        # On the ledge, across it just ahead (-z, the way he went to the
        # lever) of where the ride leaves him, the way on to act 3.
        record(2, "C SCENECHANGER", (RIDE_LEDGE[0], RIDE_LEDGE[1], RIDE_LEDGE[2] - 70.0),
               rotation=(0, 0, SCENE_TO_ACT_3), parameters=(29.0, 4.0, 2.0)),
    ]


def act3_records():
    return [elevator(3)] + rings(3, 300.0, 200.0, 8) + cargo_row() + machines_row() + gears_row() + decorations_row(3) + [
        record(3, "O BALOON", along(3, 2400.0, 0.0, 20.0))]


STAND_SPEED = 128.0
STAIR_RANGE, STAIR_OFFSET = 45.0, 12.0


def machines_row():
    """Beside act 3's road, off the runner's line: left, a floating platform
    hanging 14 over the road and a turning stand on it; right, a ladder
    (four rungs left out), a box, a doll dropped from 30 up, a door, a stair block and the key lift."""
    return [
        record(3, "O UKIJIMA", along(3, 1600.0, 100.0, 14.0)),
        record(3, "O KAITENDAI", along(3, 1800.0, 100.0), parameters=(STAND_SPEED, 0.0, 0.0)),
        record(3, "O HASIGO", along(3, 1000.0, -140.0), parameters=(0.0, 4.0, 0.0)),
        record(3, "O HAKO", along(3, 1200.0, -100.0)),
        record(3, "O DARUMA", along(3, 1400.0, -100.0, 30.0)),
        record(3, "O TOILE_DOOR", along(3, 1600.0, -100.0)),
        # The stair block rolls along the road's line, 45 either way of
        # its middle; set 12 toward its far end.
        record(3, "O KAIDAN", along(3, 1800.0, -100.0), parameters=(STAIR_RANGE, STAIR_OFFSET, 0.0)),
        # The key lift, its own key (id 4, given negated) 15 in front of
        # it, able to rise 60.
        record(3, "O KAITENASHIBA", along(3, 2000.0, -160.0), parameters=(-4.0, 60.0, 0.0)),
    ]


DECORATIONS = ("O ENTOTSU", "O LIGHT1", "O LIGHT2", "O LIGHT3", "O SASAE1A", "O SASAE1B", "O SASAE1C",
               "O SASAE1D", "O TUKIKOU", "O PROPELLER", "O DRUMCAN", "O KAZARI1", "O KAZARI2", "O SYOUMEI",
               "O COMPUTER", "O GATESIDE", "O BLUELIGHT", "O LIGHT4", "O HIKARI", "O FENS", "O KANSO",
               "O WCMARK1", "O WCMARK2", "O BIRIBIRI", "O GATE1")


def decorations_row(act, first=40.0, step=12.0):
    """Left of the act's road near its start, 240 off the runner's line,
    the plant's fittings one after another, an electric field and a
    sliding door at their end (unturned, its front, its -x, faces the road) (acts 0 and 3 know the second
    sign by the first's name: their lists have no "O WCMARK2")."""
    names = [n for n in DECORATIONS if n in KINDS[act]]
    return [record(act, name, along(act, first + step * i, 240.0)) for i, name in enumerate(names)]


GEAR_SPEEDS = (96.0, -64.0, 128.0, 0.0, 48.0, 200.0)


def gears_row():
    """Left of act 3's road past the machines, its six gear wheels standing
    across the road's line, half sunk, each at its own speed (the fourth
    still) and on no switch the act sets."""
    return [record(3, "O HAGURUMA%d" % (i + 1), along(3, 1900.0 + 80.0 * i, 160.0, 10.0),
                   parameters=(speed, 30.0, 0.0)) for i, speed in enumerate(GEAR_SPEEDS)]


def cargo_row():
    """Act 3's cargo beside its road: a car, a top, a tall container, a
    coupling, and the enemy container whose door opens as the player passes
    110 to its right (its trigger lies on the road's middle)."""
    return [
        record(3, "O CARGO", along(3, 500.0, 100.0)),
        record(3, "O CARGOTOP", along(3, 700.0, 100.0)),
        record(3, "O CARGOCONTAINER", along(3, 900.0, 100.0), parameters=(0.0, 0.0, 0.0)),
        record(3, "O CONNECTION", along(3, 1100.0, 100.0)),
        record(3, "O ENEMYCONTAINER", along(3, 1300.0, -110.0)),
    ]


SET_FILES = {"1200Z": act0_records, "1200G": act0_gub_records, "1201Z": act1_records, "1202Z": act2_records,
             "1203Z": act3_records}


# ---- the saves into the plant ----

# Each of Ryn, Gub and Q-702 comes to the plant from the castle's interior
# (32-1): a save in a folder of its own resumes the character's story there
# at entrance 0, from which a held stick walks the castle's road to its
# exit; the character's own set file of the act (setSK31R/G/Q.bin) is the
# castle's with that exit the change 512, which takes Ryn and Gub to 12-0
# and Q-702 to 12-2. Ryn's (character 5) resumes her scene 2 at its last
# step, her castle scenes behind her: the one that waits for the plant (its
# exit finishes the scene, so her story goes on in the past after it).
# Q-702's (character 6) resumes his last scene at the step that waits for
# the plant's clear; back on the pier after it, the scene goes on with the
# rescue of Q-705 and the way into the second Q-701 fight.
STORY_SAVES = {"R": ("SAVEDATA-steamvault-ryn", 5, 2, 6), "Q": ("SAVEDATA-steamvault-q702", 6, 8, 2)}
TO_STEAMVAULT = 512
CASTLE_INSIDE, CASTLE_ACT = 32, 1


def story_save_record(character, scene, step):
    import struct
    import fields_skarnhold as sk
    import menus
    r = bytearray(menus.stories_open_record())
    r[sk.LAST_CHARACTER] = character
    # time of day, unused, scene step, scene index, entrance, resume point, awaited level-act (none)
    struct.pack_into("<bBhhHHH", r, sk.STORY_STATES + sk.STORY_STATE_SIZE * character, 0, 0, step, scene, 0,
                     CASTLE_INSIDE << 8 | CASTLE_ACT, 0xFFFF)
    r[0:4] = struct.pack("<I", gamefiles.crc16_x25(r[4:]))
    return bytes(r)


def castle_records(letter):
    """The castle interior's act 1 as the kit lays it, its exit the change
    into the plant. Q-702's other runs there read the shared file, whose
    lift he meets: his own file keeps it."""
    import fields_skarnhold as sk
    records = sk.inside_act1_records()
    exit_record = records.pop()
    meetings = sk.inside_meetings() if letter == "Q" else []
    return records + [exit_record[:4] + (TO_STEAMVAULT,) + exit_record[5:]] + meetings


def write_story_saves(system):
    for letter, (folder, character, scene, step) in STORY_SAVES.items():
        (system / ("setSK31%s.bin" % letter)).write_bytes(gamefiles.set_file(castle_records(letter)))
        saves = system.resolve().parent / folder
        saves.mkdir(parents=True, exist_ok=True)
        (saves / gamefiles.SAVE_NAME).write_bytes(story_save_record(character, scene, step))


def in_kit(name):
    return name.upper() in {p.upper() for p in textures.PACKS}


def packs():
    """(name, texture count, labelled) of every pack this module writes."""
    out = [(n, c, True) for n, c in LAND_PACKS.items()]
    out += [(n, c, n != WATER_PACK) for n, c in group_packs()]
    return [p for p in out if not in_kit(p[0])]


def write(system):
    index = INDEX_BASE
    for name, count, labelled in packs():
        path = system / textures.pack_file_name(name)
        # The fishing catch's packs come from the fishing stages' modules.
        if not path.exists():
            path.write_bytes(textures.pvm_file(name, index, count, labelled))
        index += count
    for stem, records in SET_FILES.items():
        (system / ("set%s.bin" % stem)).write_bytes(gamefiles.set_file(records()))
        # The start rows face down the roads (-z): the camera starts behind
        # the player, not on the start's fixed diagonal.
        (system / ("cam%s.bin" % stem)).write_bytes(gamefiles.cam_file((gamefiles.CAMERA_BEHIND,)))
    write_story_saves(system)
    # Q-702 starts act 2 on the robot's arena, not on a road: his fight
    # keeps the plain follow camera, under which its lock-on runs are found.
    (system / ("cam%s.bin" % Q702_ARENA_STEM)).write_bytes(gamefiles.cam_file((gamefiles.CAMERA_BASE,)))


def check(system, problems):
    """Reads this module's packs and set files back (with the kit's checker)."""
    import check as kit_check
    for name, _, _ in packs():
        path = system / textures.pack_file_name(name)
        if path.exists():
            kit_check.check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)
    for stem in SET_FILES:
        for prefix in ("set", "cam"):
            if not (system / ("%s%s.bin" % (prefix, stem))).exists():
                problems.append("%s%s.bin: missing" % (prefix, stem))
    if not (system / ("cam%s.bin" % Q702_ARENA_STEM)).exists():
        problems.append("cam%s.bin: missing" % Q702_ARENA_STEM)
    # The key is turned from in front of it and its gate walked through:
    # both places want the road's floor under them.
    key_front = (KEY_PLACE[0], KEY_PLACE[1], KEY_PLACE[2] + KEY_FRONT)
    for what, point in (("the key's front", key_front), ("its gate", KEY_GATE_PLACE)):
        if not on_road(0, point):
            problems.append("set1200Z.bin: %s %s lies off act 0's roads" % (what, point))
    for letter, (folder, *_) in STORY_SAVES.items():
        save = system.resolve().parent / folder / gamefiles.SAVE_NAME
        if not save.is_file() or len(save.read_bytes()) != gamefiles.SAVE_SIZE:
            problems.append("%s: missing or not %d bytes" % (save, gamefiles.SAVE_SIZE))
        if not (system / ("setSK31%s.bin" % letter)).exists():
            problems.append("setSK31%s.bin: missing" % letter)
