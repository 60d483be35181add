"""The robot Q-704's files in the volcano (Cindrel, level 5): its pack and
Q-702's set file of act 1.

The robot's body, missiles and blast ball are the program's own; the kit
gives them their pictures. "CINDREL_Q704" (the volcano's third pack slot)
holds twelve labelled pictures in their own colours (the torso, the chest,
the exhausts and head, the arms, the ring of plates, the missile and the
ball) and the jet flame's four (8-11, one each two passes), each showing
its number, so a frame shows the robot and which part drew.

"set0501Q.bin" is act 1's set file as Q-702 plays it: the act's records,
the robot over its middle landing spot's pad (the game's Q704Kind row),
on the low ground the act's second road leads down to from his start, and
the robot's lava floor "O YQ702" spread under the whole of that ground,
its surface 4 below the ground's 32 (its burning boxes reach no higher).
Up the way down, 800 from the low ground (far past his beam's 250 from
where he fights), a stick of dynamite lies on the way and a rock of its id
("O ZAKO_B") blocks the way 60 above it: his volley at the dynamite blows
the rock away up the way.
"""
import cindrel
import gamefiles
import textures

INDEX_BASE = 0x006B0000

PACKS = {"CINDREL_Q704": 12}
KIND = "E Q_704"
ROBOT = (-2300.0, 90.0, 2600.0)
LAVA_KIND = "O YQ702"
LAVA_FLOOR = (-1950.0, 28.0, 2600.0)
Q702_SET = "set0501Q.bin"
# The dynamite and its rock, this far from the low ground's end of the way
# down (the act's third road piece), the rock this much further up.
DYNAMITE_ID = 7
DYNAMITE_FROM_GROUND, ROCK_BEYOND = 800.0, 60.0
ROCK_SIZE, ROCK_SHAPE = 0.5, 0.0
DYNAMITE_RADIUS = 5.0  # its sphere's: it lies on the way


def way_down_point(from_ground, height=0.0):
    _, a, b, _ = cindrel.road(1, 2)
    length = ((b[0] - a[0]) ** 2 + (b[2] - a[2]) ** 2) ** 0.5
    return cindrel.along(1, length - from_ground, height=height, index=2)


def dynamite_records():
    dynamite = way_down_point(DYNAMITE_FROM_GROUND, DYNAMITE_RADIUS)
    rock = way_down_point(DYNAMITE_FROM_GROUND + ROCK_BEYOND)
    return [cindrel.record("O DYNAMITE", *dynamite, parameters=(DYNAMITE_ID, 0.0, 0.0)),
            cindrel.record("O ZAKO_B", *rock, parameters=(DYNAMITE_ID, ROCK_SIZE, ROCK_SHAPE))]


def records():
    return (cindrel.act1_records() + [cindrel.record(KIND, *ROBOT), cindrel.record(LAVA_KIND, *LAVA_FLOOR)] +
            dynamite_records())


def write(system):
    index = INDEX_BASE
    for name, count in PACKS.items():
        (system / textures.pack_file_name(name)).write_bytes(textures.pvm_file(name, index, count, labelled=True))
        index += count
    (system / Q702_SET).write_bytes(gamefiles.set_file(records()))


def check(system, problems):
    """Reads this module's packs back (with the kit's checker)."""
    import check as kit_check
    kit_check.check_named_packs(system, PACKS, problems)
    if not (system / Q702_SET).exists():
        problems.append("%s: missing" % Q702_SET)
