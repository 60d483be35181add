"""Set records of the park's attractions, for Lumifair's set files.

records(act) gives the records of one act as set-record bytes; the stage's
own module appends them to the act's set file. They stand on the kit course
(shapes.PROFILE: flat floor at height 0 from x -200 to 1300, 120 to each
side of z 0), beside the middle of the course so a run along it is never
blocked, and each act shows what only that act has: the shutters and the
rides of act 0, the bowling alley and the pushed ball behind their gates in
act 1, the mirror door, the mirrored trapdoor and the candelabras in act 2.
The parameters are ones whose misreading shows: the roof turns 2 degrees a
frame, the sinking platform goes 5 units down, the flags wave beyond their
base distances, the barrel's fuse is 30 frames longer.

`origin` moves the whole group (the stage's module puts it on its land);
`kind` maps an object-list name to its index (the default follows the
park's list).
"""
import gamefiles
import shapes
import object_lists

# The park's object list, in index order, read from the game's rows (the names the set records' kinds index).
KINDS = object_lists.kinds("lumifair")


def kind_of(name):
    return KINDS.index(name)


QUARTER = 0x4000
SIDE = 90.0            # beside the course's middle, inside its 120 half width
FAR = 320.0            # the big rides stand off the course; they are land of their own

# (name, x along the course, z across it, yaw, parameters); y comes from the course.
ACTS = {
    0: [
        ("O SHUTTER", 150.0, SIDE, QUARTER, (0.0, 0.0, 0.0)),         # rolls up as a player nears
        ("O SHUTTER", 150.0, -SIDE, -QUARTER, (-1.0, 0.0, 0.0)),      # rolls up for the action request
        ("O DOOR B", 250.0, SIDE, QUARTER, (0.0, 0.0, 0.0)),
        ("O DOUBLE DOOR", 250.0, -SIDE, 0, (0.0, 0.0, 0.0)),           # opens for a near player
        ("O FENCE 1", 320.0, 110.0, 0, (0.0, 0.0, 0.0)),
        ("O FENCE 2", 320.0, -110.0, 0, (0.0, 0.0, 0.0)),
        ("O PLANT 1", 360.0, 70.0, 0, (0.0, 0.0, 0.0)),
        ("O PLANT 3", 380.0, -70.0, 0, (0.0, 0.0, 0.0)),
        ("O PLANT 5", 400.0, 75.0, 0, (0.0, 0.0, 0.0)),
        ("O LAMP", 420.0, -100.0, 0, (0.0, 0.0, 0.0)),
        ("O FLAG 1", 450.0, 105.0, 0, (0.6, 50.0, 0.0)),
        ("O FLAG W LAMP", 480.0, -105.0, 0, (0.6, 50.0, 0.0)),
        ("O BOW WINDOW", 520.0, 115.0, 0, (0.0, 0.0, 0.0)),
        ("O GIRDER", 560.0, -115.0, 0, (0.0, 0.0, 0.0)),
        ("O MONITOR", 600.0, 100.0, QUARTER, (4.0, 0x40, 0.0)),
        ("O TP RING", 640.0, 60.0, 0, (0.0, 0.0, 0.0)),
        ("O TP RING", 660.0, 60.0, 0, (0.0, 0.0, 0.0)),
        ("O BARREL", 700.0, -80.0, 0, (30.0, 0.0, 0.0)),
        ("O FLYER", 760.0, SIDE, 0, (2.0, 0.0, 0.0)),
        ("O FLOAT", 820.0, -SIDE, 0, (0.0, 0.0, 0.0)),
        ("O FOOTHOLD", 880.0, SIDE, 0, (0.0, 0.0, 0.0)),
        ("O ROOF", 900.0, -FAR, 0, (2.0, 0.0, 0.0)),
        ("O GO ROUND", 600.0, FAR, 0, (0.0, 0.0, 0.0)),
        ("O PIRATES", 1100.0, FAR + 200.0, 0, (0.0, 0.0, 0.0)),
    ],
    1: [
        ("O BOWLING", 300.0, -FAR, QUARTER, (0.0, 0.0, 0.0)),
        ("O BALL", 600.0, -SIDE, QUARTER, (0.5, 0.0, 0.0)),
        ("O CATAPULT", 800.0, SIDE, 0, (2.0, 0.0, 0.0)),
        ("O PIT", 950.0, -SIDE, 0, (0.0, 0.0, 0.0)),
        ("O DOOR", 1100.0, 0.0, QUARTER, (0.0, 0.0, 0.0)),         # faces the run: it opens, never blocks
        ("O PLANT 2", 400.0, 80.0, 0, (0.0, 0.0, 0.0)),
        ("O PLANT 4", 420.0, -80.0, 0, (0.0, 0.0, 0.0)),
        ("O PLANT 6", 440.0, 80.0, 0, (0.0, 0.0, 0.0)),
        ("O FLAG 2", 500.0, 110.0, 0, (0.6, 50.0, 0.0)),
    ],
    2: [
        ("O DOOR MIRROR", 300.0, SIDE, QUARTER, (0.0, 0.0, 0.0)),
        ("O PIT", 500.0, -SIDE, 0, (0.0, 0.0, 1.0)),                 # drawn a second time, mirrored
        # The candelabras stand off the course, ahead of the hall's start
        # (400, 16, -100) where its first camera looks (toward -x and -z),
        # left of Zibex: their flames are in the frames of the start.
        ("O CANDLE 1", 310.0, -300.0, 0, (0.0, 0.0, 0.0)),
        ("O CANDLE 2", 345.0, -275.0, 0, (0.0, 0.0, 0.0)),
        ("O BARREL", 750.0, 80.0, 0, (0.0, 0.0, 0.0)),
        ("O TP RING", 800.0, 0.0, 0, (0.0, 0.0, 0.0)),
    ],
}


def records(act, origin=(0.0, 0.0, 0.0), kind=kind_of):
    """The act's attraction records as set-record bytes."""
    ox, oy, oz = origin
    out = []
    for name, x, z, yaw, (p1, p2, p3) in ACTS.get(act, []):
        ground = shapes.ground_height(x)
        y = (ground if ground is not None else 0.0) + (10.0 if name == "O TP RING" else 0.0)
        out.append(gamefiles.set_record(kind(name), ox + x, oy + y, oz + z, 0, yaw,
                                        0, p1, p2, p3))
    return out
