"""The Q701R fight's files (level 25): the robot's model file "q701r_GC.nb"
and its pack "Q701R" (70 pictures, each its own colour and number: the
dome's 0-6, the shield's 9-16, the beam's 35) and "Q701R_PARTICLE" (17: the
pictures of the bursts where the robot is hit, the flash's 1-12 and the
sparks' 13-16). The arena's packs "Q701R_BG" and "Q701R_TIKEI" are the
ZERO fight's (bosszero.py); the music is track 9 (music.py).

The model file is laid out with the ZERO fight's chunk writer (bosszero.py)
from this file's own rows, never through the program's reader. The program
finds its objects at fixed offsets; the layout puts a record of the right
kind at each: the body's 65-node array from 30944 (its last record the root
at 0x85E0, the head's node at 0x8238, the hands' first children at 0x7D8C
and 0x7B50), the hands' models at 0x7518 and 0x7428, the missile's five
nodes (its root 0x9A1C last), the shield at 0xA19C, the dome at 0xAACC and
ten more effect trees 1336 apart, the body's nine motions and the missile's.
Each model has a colour of its own and each motion swings other parts, so a
reference read wrongly shows on a frame.

`python3 bossq701r.py --check FILE` reads a written file back; `--write
FILE` writes the model file alone (the unit tests' copy).
"""
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import bosszero as nb  # noqa: E402
import nb_kits  # noqa: E402

FILE_NAME = "q701r_GC.nb"
MAX_SIZE = 309217
INDEX_BASE = 0x006B0000
PACKS = {"Q701R": 70, "Q701R_PARTICLE": 17}

BODY_FIRST, BODY_COUNT, BODY_ROOT = 30944, 65, 0x85E0
HEAD_NODE = 0x8238
HAND_MODELS = (0x7518, 0x7428)
HAND_CHILDREN = (0x7D8C, 0x7B50)
MISSILE_FIRST, MISSILE_ROOT, MISSILE_MOTION = 39244, 0x9A1C, 0x2C2A4
SHIELD, DOME = 0xA19C, 0xAACC
EFFECTS = [43724 + 1336 * k for k in range(11)]
MOTIONS = [0x1FF6C, 0x27688, 0x16318, 0x2AAF4, 0x10258, 0x1258C, 0x19414, 0x1D6B0, 0x2BFA0]
ROOT_LIST = ([BODY_FIRST + 52 * k for k in range(BODY_COUNT)] + [39244, 39296, 39348, 39400, 39452, 41372]
             + EFFECTS)
TEX_DOME, TEX_SHIELD = 0, 9

# ---- the body, in tree order (depth first) ----
# (name, parent, position, half size, model). The robot faces +x; index 8
# is the body's sphere, 14 the beam's emitter, 24 and 28 the thrusters,
# 29 the head, 40 and 51 the hands (the program reads their points).
BODY = [("hips", -1, (0, 0, 0), (3, 2, 3), 1)]
BODY += [("skirt %d" % k, 0, (0, -2, 0), (1.5, 1, 0.4), 2) for k in range(7)]
BODY += [("chest", 0, (0, 5, 0), (4, 4, 5), 3)]
BODY += [("rib %d" % k, 8, (0, k - 2, 0), (0.5, 0.5, 0.5), 4) for k in range(5)]
BODY += [("core", 8, (3.5, 1, 0), (1, 1, 1), 5)]
BODY += [("back plate %d" % k, 8, (-3, k - 4, 0), (0.4, 0.4, 2), 7) for k in range(9)]
BODY += [("thruster L", 8, (-4, 1, 2.5), (1.2, 2, 1), 8)]
BODY += [("fin %d" % k, 8, (-4, 3, k - 1), (0.5, 1, 0.3), 9) for k in range(3)]
BODY += [("thruster R", 8, (-4, 1, -2.5), (1.2, 2, 1), 8)]
BODY += [("head", 8, (0, 5, 0), (2, 2, 2), 10)]
BODY += [("visor %d" % k, 29, (1.5, 0.5, k - 1.5), (0.3, 0.5, 0.4), 11) for k in range(4)]
for side, sign, model in (("1", 1, 6), ("2", -1, 0)):
    first = len(BODY)
    BODY += [("shoulder " + side, 8, (0, 3, 6 * sign), (1.5, 1.5, 1.5), 12),
             ("arm " + side, first, (0, -3, 0), (1, 2.5, 1), 13)]
    BODY += [("armour %s%d" % (side, k), first + 1, (0.8, k - 1, 0), (0.3, 0.6, 0.6), 14) for k in range(3)]
    BODY += [("forearm " + side, first + 1, (0, -4, 0), (1, 2, 1), 15),
             ("hand " + side, first + 5, (0, -3, 0), (1.8, 1.8, 1.8), model)]
    BODY += [("finger %s%d" % (side, k), first + 6, (1.5, -1.5, k - 1.5), (0.4, 1.2, 0.4), 16 + k) for k in range(4)]
BODY += [("tail %d" % k, 0, (-2, -1, k - 4), (0.4, 0.4, 0.4), 20 + k) for k in range(9)]
assert len(BODY) == BODY_COUNT
assert BODY[40][0] == "hand 1" and BODY[51][0] == "hand 2" and BODY[29][0] == "head"
assert BODY[24][0] == "thruster L" and BODY[28][0] == "thruster R" and BODY[14][0] == "core"

# One colour per model (ARGB); 6 and 0 are the hands' (the templates').
MODEL_COLOURS = [0xFFE04040, 0xFF404850, 0xFF606870, 0xFFD0D8E0, 0xFF8090A0, 0xFF40E0FF, 0xFF40E040,
                 0xFF505060, 0xFFF0A020, 0xFF7080A0, 0xFFC0C8D0, 0xFFFF3030, 0xFF3050C0, 0xFF2840A0,
                 0xFF90A0B0, 0xFF203080, 0xFFE0E040, 0xFFE0C040, 0xFFE0A040, 0xFFE08040, 0xFF606060,
                 0xFF686868, 0xFF707070, 0xFF787878, 0xFF808080, 0xFF888888, 0xFF909090, 0xFF989898,
                 0xFFA0A0A0, 0xFFA8A8A8]


def body_offsets():
    """File offset of each tree index: the root last of the array, the head
    and the hands' first children where the program names them."""
    named = {0: BODY_ROOT, 29: HEAD_NODE, 41: HAND_CHILDREN[0], 52: HAND_CHILDREN[1]}
    free = iter(o for o in (BODY_FIRST + 52 * k for k in range(BODY_COUNT)) if o not in named.values())
    return [named[t] if t in named else next(free) for t in range(BODY_COUNT)]


BODY_OFFSETS = body_offsets()

# ---- the motions ----
# (frame count, the nodes that swing and by how much); the lunge lasts past
# its frame 99, the ball throw past 60, the hit past 64.
FRAME_COUNTS = [60, 110, 60, 70, 30, 30, 40, 80, 60]
SWINGS = [
    {34: 1200, 45: -1200},                       # hover: the arms sway
    {0: 3000, 35: 8000, 46: 8000},               # lunge: leans and reaches
    {35: -4000, 46: -4000},                      # after the lunge
    {35: 9000, 46: -9000, 39: 5000, 50: -5000},  # ball throw: the arms open
    {34: 10000},                                 # deflect in front
    {45: -10000},                                # deflect behind
    {29: 4000},                                  # not used by the states
    {8: 6000, 29: -6000},                        # hit: thrown back
    {0: 5000, 8: -5000, 29: 8000},               # defeat: shakes
]
# Motion 8 lies 772 bytes before the missile's: its records cover the
# first 32 nodes only (the rest keep their places).
RECORDS = [BODY_COUNT] * 8 + [32]


def key_list(frames, amp):
    return [(0, 0, 0, amp), (frames // 2, 0, 0, -amp), (frames - 1, 0, 0, amp)]


def motion_group(layout, at, frames, node_count, keys_of):
    """A raw chunk of key lists, then the motion chunk whose motion record
    lies at `at`."""
    chunk_start = at - 16
    P = chunk_start + 8
    raw = nb.Raw()
    lists = {}
    for node in range(node_count):
        keys = keys_of(node)
        if keys:
            lists[node] = (raw.add(b"".join(struct.pack("<Iiii", *k) for k in keys)), len(keys))
    raw_start = chunk_start - 8 - len(raw.data)
    raw_base = raw_start + 8
    records_at = at + nb.MOTION_SIZE + 8 + 8
    records = b""
    for node in range(node_count):
        off, count = lists.get(node, (None, 0))
        records += nb.u32(0) + nb.u32(nb.rel(raw_base + off, P) if off is not None else 0) + nb.u32(0) + nb.u32(count)
    record = nb.u32(nb.rel(records_at, P + 8)) + nb.u32(frames) + nb.u16(nb.KEY_POSITION | nb.KEY_ANGLES) + nb.u16(2)
    payload = nb.sub(nb.SUB_MOTIONS, record) + nb.sub(nb.SUB_KEYS, nb.u32(4 * node_count) + nb.u32(2) + records)
    layout.place(raw_start, nb.chunk(nb.CHUNK_RAW, bytes(raw.data)) + nb.chunk(nb.CHUNK_MOTIONS, payload))


def model_file():
    layout = nb.Layout()
    raw = nb.Raw()
    own = [nb.box_raw(raw, next((r[3] for r in BODY if r[4] == k), (1, 1, 1)), colour, True, True, 20 + k % 15)
           for k, colour in enumerate(MODEL_COLOURS)]
    groups = nb.object_group(layout, BODY_FIRST, (raw, own),
                             nb.tree_nodes(BODY, BODY_OFFSETS, lambda m: ("own", m)))
    assert groups["models"][6] == HAND_MODELS[0] and groups["models"][0] == HAND_MODELS[1]
    # The missile: its root (last) holds a body and four fins that unfold.
    fins = [((0.3, 2.5, 0.1), 0xFFFFA040, (0, 0, 0), None, k + 1 if k < 3 else None) for k in range(4)]
    nb.box_group(layout, MISSILE_FIRST, fins + [((4, 1, 1), 0xFFD02020, (0, 0, 0), 0, None)], 60, normals=False)
    # The shield: a translucent shell round the body (pictures 9-16 by frame).
    nb.box_group(layout, SHIELD, [((9, 12, 11), 0x90A0E0FF, (0, 4, 0), None, None)], TEX_SHIELD, normals=False)
    # The dome: 63 wide at the scale of its radius (pictures 0-6 by frame).
    nb.box_group(layout, DOME, [((63, 30, 63), 0xA0FFFFFF, (0, 0, 0), None, None)], TEX_DOME, normals=False)
    for k, at in enumerate(EFFECTS[1:]):
        nb.box_group(layout, at, [((4, 4, 4), 0xC0FF8040 - 0x100000 * k, (0, 0, 0), None, None)], 40 + k,
                     normals=False)
    for m, at in enumerate(MOTIONS):
        swing = SWINGS[m]
        motion_group(layout, at, FRAME_COUNTS[m], RECORDS[m],
                     lambda node, s=swing, f=FRAME_COUNTS[m]: key_list(f, s[node]) if node in s else None)
    # The missile's fins fold in at frame 0 and stand out at 9 (tree order:
    # the root, then the four fins).
    motion_group(layout, MISSILE_MOTION, 10, 5,
                 lambda node: [(0, 0, 0, 0), (9, 0, 0, 16384 * (1 if node % 2 else -1))] if node else None)
    image = layout.image()
    assert len(image) <= MAX_SIZE, len(image)
    return image


# ---- reading back (independent of the program) ----

def check_file(path, problems):
    image = path.read_bytes()
    if len(image) > MAX_SIZE:
        problems.append("%s: %d bytes, more than %d" % (path.name, len(image), MAX_SIZE))
    try:
        kinds = nb.index_records(image)
    except (ValueError, struct.error) as error:
        problems.append("%s: %s" % (path.name, error))
        return
    for offset in ROOT_LIST + [BODY_ROOT, HEAD_NODE, MISSILE_ROOT, SHIELD, DOME] + list(HAND_CHILDREN):
        if offset not in kinds["node"]:
            problems.append("%s: no object node at %d" % (path.name, offset))
    for offset in HAND_MODELS:
        if offset not in kinds["model"]:
            problems.append("%s: no model at %d" % (path.name, offset))
    for offset in MOTIONS + [MISSILE_MOTION]:
        if offset not in kinds["motion"]:
            problems.append("%s: no motion at %d" % (path.name, offset))


def write(system):
    nb_kits.write_kit(system, FILE_NAME, model_file(), PACKS, INDEX_BASE)


def check(system, problems):
    nb_kits.check_kit(system, FILE_NAME, check_file, PACKS, problems)


if __name__ == "__main__":
    code = nb_kits.main(sys.argv, model_file, check_file, __doc__)
    if code is not None:
        sys.exit(code)
