"""The robot Q-703's files in the valley (Gusteryn, level 2): its pack and
Q-702's set file of act 0.

The robot's body, missiles and blast ball are the program's own; the kit
gives them their pictures. "GUSTERYN_Q703" holds twelve labelled pictures in
their own colours (the torso, the chest, the exhausts and head, the arms,
the ring of plates, the missile and the ball) and the jet flame's four
(8-11, one each two passes), each showing its number, so a frame shows
the robot and which part drew. It is written before the
valley's own packs, which then leave it be.

"set0200Q.bin" is act 0's set file as Q-702 plays it: the act's records,
and the robot just above its middle landing spot, where it settles, 90
from Q-702's start in the pit round the spots (his start row in the game's
tables).
"""
import gamefiles
import gusteryn
import textures

INDEX_BASE = 0x006A0000

PACKS = {"GUSTERYN_Q703": 12}
KIND = "E Q-703"
# Above the middle of the three landing spots (the game's Q703Kind row).
ROBOT = (3043.0, -500.0, -1460.0)
Q702_SET = "set0200Q.bin"


# Rings where Q-702 starts: he takes them at once, so a missile costs him
# rings rather than the try.
START_RINGS = [(3043.0, -530.0, -1370.0 - 3.0 * i) for i in range(5)]


def records():
    rings = [gusteryn.record("RING   ", *point) for point in START_RINGS]
    return gusteryn.act0_records() + rings + [gusteryn.record(KIND, *ROBOT)]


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
