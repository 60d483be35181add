"""Forgemaw's files: its texture packs, the set and camera files of its acts.

The factory's land is the program's own; what the kit gives it is its
pictures. The three land packs ("FORGEMAW01" .. "FORGEMAW03", 8 each) are
labelled boxes, each picture showing its number, so a frame shows which
texture a road strip drew. The object pack ("OBJ_FORGEMAW", 176 textures) is
a checkerboard in its name's colours, but for its last six, the effect
sheet (170-175), each one solid colour of its own: the sheet's list read one
entry off shows a neighbour's colour or the checkerboard.

The set files place the factory's kinds along its roads (ForgemawRoads, read
from the game's rows), where a player holding forward from the act's start
meets them. Act 0 (Zibex, "set1000Z"): rings down the hall, its lights
(a floodlight, a standing lamp, two beacons, the villain's sign and three
watchers) and robot arms (a side arm reaching across, an up arm and their
fixed twins) along its sides, the double gate
across it (turned a quarter: it opens for him as he comes down the hall),
before it the hall gate at the hall's left side, turned to face across the
hall, its switch plate off his line, a solid drum by the hall's side, the
revolving door at the hall's edge and the shutter beside it, gate A on the
low road where the game stands it (the record near its place: the gate
stands at its own), switch 2 at the foot of the cage and switch 0 by the way
to gate D, gates B-F at their places on the way from the upper floor to the
sinking lift, the cage (its record where it stands) and the sinking lift at
that way's end, and the scene changer to act 1 (code 0x0A01) on the floor
the lift goes down to.
Ryn's act 0 ("set1000R") is the same hall with, on the upper floor past her
pickup, the robot's call boxes for units 0 and 1, the sign door in the
chosen unit's colour and the five colour doors with their unit boxes behind
them, and on the high floor a robot trigger box and the robot's remove box; the chosen unit takes her to the high
floor, where the balloon, her goal, stands. Act 1 ("set1001Z") holds gate G
across the climb's foot, a fan, the intake and the outlet on the first
landing, two conveyor belts beside the second climb (one at yaw 16384) and a
stopper at the first's end, a floating platform and a ladder on the third,
the three spinning tubes beside the last climb, a hammer, a hanging thorn, a
container and a step block on its other side, two chained rubber fences
and the cage at the climb's head, act 2 ("set1002Z") the cage he arrives in, the release trigger on the
floor under it and, between them, the capsule machine and gun at the floor's
sides, capsules penned by a capsule wall and one on his way, a pylon
at the floor's edge, a fan blade turning over it, two light fittings, an
arm wall, a discharge lamp and the effect sheet. Q-702's act 2
("set1002Q") has rings, his pop-up targets and the stage target, the capsule
machine and gun at the floor's head behind him, and no sliding gate on his
way."""
import math
import struct

import game_tables
import gamefiles
import object_lists
import textures

# Global indexes of this module's textures.
INDEX_BASE = 0x002C0000

LAND_PACKS = {"FORGEMAW01": 8, "FORGEMAW02": 8, "FORGEMAW03": 8}
OBJECT_PACK, OBJECT_TEXTURES = "OBJ_FORGEMAW", 176
EFFECT_FIRST = 170
# The effect sheet's six colours, one a picture.
EFFECT_COLOURS = [(255, 40, 40), (255, 160, 32), (240, 240, 48), (48, 220, 72), (48, 120, 255), (200, 64, 255)]


def object_picture(k, side):
    """The effect sheet solid; the rest of the list a two-colour checker."""
    if k >= EFFECT_FIRST:
        r, g, b = EFFECT_COLOURS[k - EFFECT_FIRST]
        return textures.PIXEL_RGB565, struct.pack("<H", textures.rgb565(r, g, b)) * (side * side)
    return textures.PIXEL_RGB565, textures.image(OBJECT_PACK, k)


textures.PAINTED_PACKS.setdefault(OBJECT_PACK, (OBJECT_TEXTURES, object_picture))

# The factory's object list, in index order, read from the game's rows.
KINDS = object_lists.kinds("forgemaw")


# The list's last row, the robot trigger box of Ryn's chase, has no name.
ROBOT_TRIGGER_BOX = len(KINDS) - 1


def kind(name):
    return ROBOT_TRIGGER_BOX if name is None else KINDS.index(name)


STAGE_FILES = ("stages/forgemaw/stage_data.cpp",)
GATE_FILES = ("stages/forgemaw/gates.h",)
ROADS = [(act, tuple(a), tuple(b), width) for act, a, b, width in game_tables.rows("ForgemawRoads", *STAGE_FILES)]
GATE_PLACES = {g: game_tables.vector("kGate%sPlace" % g, *GATE_FILES) for g in "ABCDEFG"}
# The scene changer's code: level 10, act 1, entrance 0.
TO_ACT1 = 0x0A01
# Act 0's roads by their place in the game's rows: the upper floor from
# the pickup, the way from gate C to the corner before gate D, the way from
# that corner east through gate D, the way past gate F to the sinking lift,
# the low floor the lift goes down to, and the high floor.
UPPER_FLOOR, WAY_C_TO_D, WAY_THROUGH_D, WAY_PAST_F, LOW_FLOOR, HIGH_FLOOR = 7, 12, 13, 15, 16, 17


def road(act, index=0):
    return [r for r in ROADS if r[0] == act][index]


def along(act, distance, side=0.0, height=0.0, index=0):
    """A point `distance` along the act's index-th road from its start,
    `side` to the left of it, `height` above it."""
    _, a, b, _ = road(act, index)
    dx, dy, dz = b[0] - a[0], b[1] - a[1], b[2] - a[2]
    length = (dx * dx + dz * dz) ** 0.5
    t = distance / length
    return (round(a[0] + dx * t - dz / length * side, 2), round(a[1] + dy * t + height, 2),
            round(a[2] + dz * t + dx / length * side, 2))


def record(name, x, y, z, rotation=(0, 0, 0), parameters=(0.0, 0.0, 0.0)):
    return (kind(name), x, y, z) + tuple(rotation) + tuple(parameters)


def gate(letter):
    return record("O GATE_%s" % letter, *GATE_PLACES[letter])


QUARTER = 0x4000


def hall_gate():
    """The hall gate 150 left of the hall's middle, its front (local +z, the
    side its switch plate stands on) turned to the middle: the plate, 60
    before it, lies 90 left of the middle, beside the way down the hall."""
    _, a, b, _ = road(0, 1)
    dx, dz = b[0] - a[0], b[2] - a[2]
    length = (dx * dx + dz * dz) ** 0.5
    # Toward the middle: the right of the hall's direction.
    fx, fz = dz / length, -dx / length
    # A record's angles are signed 16-bit.
    yaw = int(round(math.atan2(fx, fz) * 65536.0 / (2.0 * math.pi)))
    return record("O Hall Gate", *along(0, 200.0, 150.0, 0.0, index=1), rotation=(0, yaw, 0))


def hall_records():
    """Act 0's hall and the way on, for both Zibex and Ryn."""
    out = [record("RING   ", *along(0, 60.0 * i, 0.0, 10.0)) for i in range(1, 5)]
    out += [record("RING   ", *along(0, 150.0 * i, 0.0, 10.0, index=1)) for i in range(1, 4)]
    out += [
        hall_gate(),
        # Across the hall, its leaves sliding out to the hall's sides as he comes.
        record("O DOUBLE_GATE", *along(0, 500.0, 0.0, 0.0, index=1), rotation=(0, QUARTER, 0)),
        # A solid drum by the hall's side, where he runs past it.
        record("O RYN DRUM", *along(0, 700.0, -110.0, 0.0, index=1)),
        # At the hall's edge, swinging away from the middle; the shutter off it.
        record("O ROTDOOR", *along(0, 900.0, 100.0, 0.0, index=1)),
        record("O SHUTTER", *along(0, 1200.0, -150.0, 0.0, index=1), parameters=(40.0, 60.0, 0.0)),
        gate("A"),
        # Switch 2 calls the cage down; switch 0 opens gate D.
        record("O SWITCH", *along(0, 300.0, 60.0, 0.0, index=5), parameters=(0.0, 2.0, 0.0)),
        # Switch 0 on the way east from the corner, short of gate D, on its
        # north side, on that way's rising floor.
        record("O SWITCH", *along(0, 120.0, 25.0, 0.0, index=WAY_THROUGH_D), parameters=(0.0, 0.0, 0.0)),
    ]
    out += [gate(letter) for letter in "BCDEF"]
    # The cage stands where the act puts it, up at the floor it carries him
    # to, its record there too; switch 2 at its foot calls it down. The
    # sinking lift at the end of the way past gate F, its top flush with it,
    # goes down to the low floor.
    out.append(record("O Elevator1", 1271.0, 154.0, -1457.0))
    out.append(record("O Elevator2", *along(0, 350.0, 0.0, 0.0, index=WAY_PAST_F)))
    # A box 105 across each way: the lift's floor leads straight into it.
    out.append(record("C SCENECHANGER", *along(0, 340.0, 0.0, 0.0, index=LOW_FLOOR), rotation=(0, 0, TO_ACT1),
                      parameters=(20.0, 10.0, 20.0)))
    return out


def hall_lights():
    """The hall's lights and watchers, along its sides where a runner sees them."""
    return [
        # A floodlight at the hall's right side, its flares shining down the hall.
        record("O Big Light", *along(0, 250.0, 170.0, 0.0, index=1), rotation=(0, -QUARTER, 0)),
        # A standing lamp, its head tilted 30 degrees.
        record("O Stand Light", *along(0, 350.0, -160.0, 0.0, index=1), parameters=(30.0, 0.0, 0.0)),
        # Two beacons sweeping their flares, the pin lamp at 1.5 times its size.
        record("O Pin Lamp", *along(0, 400.0, 150.0, 40.0, index=1), parameters=(1.5, 0.0, 0.0)),
        record("O Side Lamp", *along(0, 450.0, -150.0, 40.0, index=1)),
        # The villain's sign over the hall's left side, facing across it.
        record("O Grax Kanban", *along(0, 600.0, -170.0, 30.0, index=1), rotation=(0, QUARTER, 0)),
        # A blue lamp, a lit camera and a pursuit camera watching the runner.
        record("0 BLUE LIGHT", *along(0, 800.0, 160.0, 60.0, index=1)),
        record("0 LIGHT CAMERA", *along(0, 1000.0, -160.0, 60.0, index=1)),
        record("O PURS_CAMERA", *along(0, 1100.0, 160.0, 60.0, index=1)),
    ] + hall_arms()


def hall_arms():
    """Robot arms at the hall's sides past the shutter: a side arm at the
    left reaching across the hall (its own z toward the middle), an up arm
    at the right, and their fixed twins posed half out and fully out."""
    across = (yaw_x_from_left(0, 1) + QUARTER + 0x8000) % 0x10000 - 0x8000
    return [
        record("O SIDE_ARM", *along(0, 1300.0, 140.0, 0.0, index=1), rotation=(0, across, 0),
               parameters=(8.0, 0.0, 0.0)),
        record("O UP_ARM", *along(0, 1400.0, -140.0, 0.0, index=1), parameters=(6.0, 0.0, 0.0)),
        record("O SIDE_ARM_FIX", *along(0, 1500.0, 150.0, 0.0, index=1), rotation=(0, across, 0),
               parameters=(8.0, 19.0, 0.0)),
        record("O UP_ARM_FIX", *along(0, 1600.0, -150.0, 0.0, index=1), parameters=(6.0, 13.0, 0.0)),
    ]


# Where his way down the hall crosses the drums' row, and how far apart
# they stand: five across it, so a runner near that line meets one.
DRUM_ROW_ALONG, DRUM_ROW_SIDE, DRUM_SPACING = 300.0, 0.0, 20.0


def hall_drums():
    """A row of drums across the hall on Zibex's way down it: the first he
    runs into bursts."""
    return [record("O DRUM", *along(0, DRUM_ROW_ALONG, DRUM_ROW_SIDE + DRUM_SPACING * (i - 2), 0.0, index=1))
            for i in range(5)]


def act0_zibex():
    return hall_records() + hall_lights() + hall_drums()


def colour_doors():
    """Past her pickup on the upper floor: the sign door, then five colour
    doors across the floor (scale x 1-5, each turned to face down the floor),
    the unit box of the same colour behind each (units 0-4)."""
    facing = (0, yaw_z_along(0, UPPER_FLOOR), 0)
    out = [record("O COLOR DOOR2", *along(0, 150.0, 80.0, 0.0, index=UPPER_FLOOR), rotation=facing)]
    for unit in range(5):
        side = (unit - 2) * 45.0
        out.append(record("O COLOR DOOR", *along(0, 250.0, side, 0.0, index=UPPER_FLOOR), rotation=facing,
                          parameters=(float(unit + 1), 0.0, 0.0)))
        out.append(record("C FAKE RYN", *along(0, 290.0, side, 0.0, index=UPPER_FLOOR), rotation=(unit, 0, 0)))
    return out


def yaw_z_along(act, index):
    """The yaw that turns a kind's own z along the act's index-th road (a
    record's angles are signed 16-bit)."""
    _, a, b, _ = road(act, index)
    dx, dz = b[0] - a[0], b[2] - a[2]
    yaw = int(round(math.atan2(dx, dz) * 65536.0 / (2.0 * math.pi)))
    return (yaw + 0x8000) % 0x10000 - 0x8000


def yaw_x_from_left(act, index):
    """The yaw that turns a kind's own x from the left of the act's
    index-th road across to its middle: its z along the road."""
    return yaw_z_along(act, index)


def robot_chase():
    """Ryn's chase down the hall: boxes across the hall that call the robot
    out for units 0 and 1 (their x rotations), each some way before what it
    opens: the robot shutter at the hall's left side, its face toward the
    middle, that bursts for unit 0, and the robot wall at its right side
    that breaks for unit 1; by her hiding place at the hall's end a robot
    trigger box (type 3: the robot gives up the chase while she is in it)
    and past it the box that removes the robot."""
    across = (170.0, 10.0, 15.0)
    box = (20.0, 10.0, 20.0)
    return [
        record("C APP ZERO", *along(0, 250.0, 0.0, 0.0, index=1), rotation=(0, 0, 0), parameters=across),
        # 124 wide along the hall, clear of the double gate.
        record("O ROBO SHUTTER", *along(0, 380.0, 120.0, 0.0, index=1), rotation=(0, yaw_x_from_left(0, 1), 0)),
        record("C APP ZERO", *along(0, 700.0, 0.0, 0.0, index=1), rotation=(1, 0, 0), parameters=across),
        # At the hall's right side, watching unit 1, its rear (its own -x,
        # where its pieces fly and the robot walks) toward the middle.
        record("O ROBO WALL", *along(0, 850.0, -120.0, 0.0, index=1), rotation=(1, yaw_x_from_left(0, 1), 0)),
        record(None, *along(0, 1750.0, 0.0, 0.0, index=1), rotation=(3, 0, 0), parameters=(4.0, 4.0, 4.0)),
        record("C KILL ZERO", *along(0, 1850.0, 0.0, 0.0, index=1), parameters=across),
    ]


def act0_ryn():
    return hall_records() + robot_chase() + colour_doors() + [
        record("O BALOON", *along(0, 120.0, 0.0, 20.0, index=HIGH_FLOOR))]


def air_machines():
    """Act 1's fans, belts and platform: at the first landing a fan on the
    way up onto it and a belt, the intake and outlet against the landing's
    sides; at the third landing a floating platform that bobs 10
    and sways 30 along the landing (phase step 512, its z rotation), at
    the side away from a runner's turn there: it is ground he would stand on."""
    return [
        # On the landing at the top of the first climb: the fan where a
        # runner comes up onto it, lifting him, and a belt at yaw 16384
        # (speed 12, 1 long) past the outlet, carrying toward +x.
        record("O Fun", *along(1, 90.0, 10.0, 0.0, index=2)),
        record("O CONV_BELT", *along(1, 300.0, -10.0, 0.0, index=2), rotation=(12, QUARTER, 0),
               parameters=(0.0, 0.0, 1.0)),
        record("O Suikomi", *along(1, 60.0, -70.0, 0.0, index=2), rotation=(0, QUARTER, 0)),
        record("O Hakidashi", *along(1, 220.0, -70.0, 0.0, index=2), rotation=(0, QUARTER, 0)),
        record("O Ukishima", *along(1, 200.0, -60.0, 20.0, index=4), rotation=(0, 0, 512),
               parameters=(0.0, 10.0, 30.0)),
        # A ladder at the third landing's edge, up to the catwalk over it
        # (its bottom 10 rungs left out).
        record("O HASIGO", *along(1, 300.0, -70.0, 0.0, index=4), rotation=(0, QUARTER, 0),
               parameters=(0.0, 10.0, 0.0)),
        # Beside the second climb, running up it (speed 12, turned -16384:
        # its own z toward -x, the way up), 1.5 long.
        record("O CONV_BELT", *along(1, 600.0, 70.0, 0.0, index=3), rotation=(12, -QUARTER, 0),
               parameters=(0.0, 0.0, 1.5)),
        # A stopper at the first belt's end, across it.
        record("O CONV_STOP", *along(1, 700.0, 70.0, 0.0, index=3), rotation=(0, -QUARTER, 0)),
        # The three spinning tubes along the last climb's side, their axes
        # along it (a quarter turn), their floors at the climb's height.
        record("O SPIN_TUBES", *along(1, 300.0, 160.0, 50.0, index=5), rotation=(0, QUARTER, 0)),
        record("O SPIN_TUBEM", *along(1, 600.0, 180.0, 70.0, index=5), rotation=(0, QUARTER, 0)),
        record("O SPIN_TUBEB", *along(1, 900.0, 200.0, 90.0, index=5), rotation=(0, QUARTER, 0)),
        # Over the last climb's other side a hammer swinging across it
        # (step 200) and a hanging thorn, both hung 120 up; a container
        # (size 3) and a step block beside the way.
        record("O HAMMER", *along(1, 400.0, -60.0, 120.0, index=5), rotation=(0, QUARTER, 0),
               parameters=(200.0, 0.0, 0.0)),
        record("O MOVA_THORN", *along(1, 700.0, -60.0, 200.0, index=5)),
        record("O CONTAINER", *along(1, 1000.0, -80.0, 0.0, index=5), parameters=(30.0, 0.0, 0.0)),
        record("O SETSTEP", *along(1, 1200.0, -120.0, 25.5, index=5), rotation=(0, QUARTER, 0)),
        # Two chained spring fences at the last climb's left edge, their bands
        # across the way along it: a run into the first throws him on toward
        # the second (a 45-degree one).
        record("O FSAKU", *along(1, 500.0, 90.0, 0.0, index=5), parameters=(0.0, 0.0, 1.0)),
        record("O FSAKU", *along(1, 560.0, 90.0, 0.0, index=5), parameters=(1.0, 1.0, 2.0)),
    ]


# Act 1's rings up the first climb lie off its middle, on the runner's
# right: met head-on, a ring stops a runner as a wall would.
RING_SIDE = 60.0


def act1_zibex():
    return [gate("G"), record("O Elevator1", 1061.34, -1624.85, -850.0)] + [
        record("RING   ", *along(1, 200.0 * i, RING_SIDE, 10.0, index=1)) for i in range(1, 5)] + air_machines()


def yaw_toward_middle(side):
    """The yaw that turns a kind's own x from `side` of act 2's floor (which
    runs toward -z; a negative side lies toward -x) back across to its
    middle: 0 turns it to +x, a half turn to -x (a record's angles are
    signed 16-bit)."""
    return 0 if side < 0 else -2 * QUARTER


def capsules(first):
    """Act 2's capsules from `first` along the floor: the capsule machine at
    the floor's right edge and the gun at its left, each letting its
    capsules out toward the middle (count 3, two out at once); two capsules
    penned at the right edge between a capsule wall along the floor (its
    front toward the edge) and the floor's side; one more capsule on the way
    down the middle."""
    right, left = -170.0, 170.0
    wall_side = -110.0
    return [
        record("O GACHA", *along(2, first, right), rotation=(0, yaw_toward_middle(right), 0),
               parameters=(3.0, 2.0, 0.0)),
        record("O GSHOOTER", *along(2, first + 150.0, left), rotation=(0, yaw_toward_middle(left), 0),
               parameters=(3.0, 2.0, 0.0)),
        # The wall runs along the floor (its own x down the floor), its
        # front (its own z) toward the floor's edge at -x, where the pen is.
        record("COLLI GACHA", *along(2, first + 60.0, wall_side), parameters=(6.0, 3.0, 0.0),
               rotation=(0, -QUARTER, 0)),
        record("E GACHA", *along(2, first + 40.0, wall_side - 40.0)),
        record("E GACHA", *along(2, first + 80.0, wall_side - 40.0)),
        record("E GACHA", *along(2, first + 250.0, 30.0)),
        # A pylon at the floor's left edge, swaying 6 up and down and 10
        # along the floor, its beam 2 high.
        record("O TATEKAN", *along(2, first + 300.0, 185.0), parameters=(6.0, 2.0, 10.0)),
        # Two light fittings hung over the floor's sides, turned down a little.
        record("O Light1", *along(2, first + 100.0, -150.0, 100.0), rotation=(2048, 0, 0)),
        record("O Light2", *along(2, first + 100.0, 150.0, 0.0)),
        # A fan blade turning (at 182 a pass) high over the floor's right side.
        record("C HANE", *along(2, first + 200.0, -120.0, 120.0), parameters=(2.0, 1.0, 2.0)),
        # An arm wall hung at the floor's left side, its foot on the floor,
        # its face across the floor: a blow breaks it into chunks.
        record("O ARM WALL", *along(2, first + 420.0, 120.0, 100.0), rotation=(0, QUARTER, 0)),
        # A discharge lamp hovering over the floor's right side, its beam
        # across the floor over a runner's head: on 60 passes, off 30.
        record("O DSCHG_LAMP", *along(2, first + 100.0, -120.0, 40.0), rotation=(0, QUARTER, 0),
               parameters=(30.0, 60.0, 0.0)),
        # The effect sheet hung upright at the floor's right side, 4 times its size.
        record("O Texture", *along(2, first + 350.0, -150.0, 30.0), parameters=(4.0, 4.0, 1.0)),
    ]


def act2_zibex():
    # The cage he arrives in, riding down onto the floor.
    return [record("O Elevator1", 1071.7, 230.0, -518.0)] + [
        record("RING   ", *along(2, 100.0 * i, 0.0, 10.0)) for i in range(1, 4)] + [
        record("C RELEASE", *along(2, 800.0, 0.0, 0.0), parameters=(2.0, 0.0, 0.0))] + capsules(330.0)


def targets():
    """Q-702's range down act 2's floor: pop-up targets either side of his
    way, one of each face (scale y 1-3) and one left to chance, that open as
    he comes within 100; a shut base among them; and the stage target
    across the floor's end, hung 20 up, running out along its yaw (a quarter:
    toward +x) over a track of 120 and back. Breaking it clears the stage."""
    out = [record("O UP TARGET1", *along(2, 200.0 + 120.0 * i, 70.0 * (1 - 2 * (i % 2)), 0.0),
                  parameters=(0.0, float(i + 1), 0.0)) for i in range(4)]
    out.append(record("0 UP TARGET2", *along(2, 380.0, 120.0, 0.0)))
    x, y, z = along(2, 800.0, 0.0, 20.0)
    out.append(record("O Target", round(x - 60.0, 2), y, z, rotation=(0, QUARTER, 0), parameters=(120.0, 0.0, 0.0)))
    return out


def act2_q702():
    # His capsules come out behind him, at the floor's head: they hop after
    # him down his range.
    return [record("RING   ", *along(2, 100.0 * i, 0.0, 10.0)) for i in range(1, 6)] + targets() + [
        record("O GACHA", *along(2, 60.0, -170.0), rotation=(0, yaw_toward_middle(-170.0), 0),
               parameters=(2.0, 2.0, 0.0)),
        record("O GSHOOTER", *along(2, 60.0, 170.0), rotation=(0, yaw_toward_middle(170.0), 0),
               parameters=(2.0, 2.0, 0.0))]


SET_FILES = {"1000Z": act0_zibex, "1000R": act0_ryn, "1001Z": act1_zibex, "1002Z": act2_zibex,
             "1002Q": act2_q702}
CAMERA_FILES = ("1000Z", "1001Z", "1002Z")


def in_kit(name):
    """The game matches file names without regard to case."""
    return name.upper() in {p.upper() for p in textures.PACKS}


def packs():
    """(name, texture count, labelled) of every pack this module writes."""
    out = [(n, c, True) for n, c in LAND_PACKS.items()] + [(OBJECT_PACK, OBJECT_TEXTURES, False)]
    return [p for p in out if not in_kit(p[0])]


def write(system):
    index = INDEX_BASE
    for name, count, labelled in packs():
        path = system / textures.pack_file_name(name)
        path.write_bytes(textures.pvm_file(name, index, count, labelled))
        index += count
    for stem, records in SET_FILES.items():
        (system / ("set%s.bin" % stem)).write_bytes(gamefiles.set_file(records()))
    for stem in CAMERA_FILES:
        # The camera follows the player everywhere on these roads.
        (system / ("cam%s.bin" % stem)).write_bytes(gamefiles.cam_file((gamefiles.CAMERA_BASE,)))


def check(system, problems):
    """Reads this module's packs back (with the kit's checker), and each set
    file's records: their count and that each names a kind of the list."""
    import check as kit_check
    for name, _, _ in packs():
        path = system / textures.pack_file_name(name)
        if path.exists():
            kit_check.check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)
    for stem, records in SET_FILES.items():
        path = system / ("set%s.bin" % stem)
        if not path.exists():
            problems.append("%s: missing" % path.name)
            continue
        data = path.read_bytes()
        count = struct.unpack_from("<I", data)[0]
        if count != len(records()) or len(data) != 32 + 32 * count:
            problems.append("%s: %d records in %d bytes, the kit wrote %d" % (path.name, count, len(data),
                                                                            len(records())))
            continue
        for i in range(count):
            k = struct.unpack_from("<H", data, 32 + 32 * i)[0] & 0x0FFF
            if k >= len(KINDS) or (KINDS[k] is None and k != ROBOT_TRIGGER_BOX):
                problems.append("%s: record %d names no kind (%d)" % (path.name, i, k))
    for stem in CAMERA_FILES:
        if not (system / ("cam%s.bin" % stem)).exists():
            problems.append("cam%s.bin: missing" % stem)
