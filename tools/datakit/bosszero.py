"""The ZERO fight's files (level 23): the robot's model file "zmech_GC.nb",
its pack "ZMECH", the arena's packs "Q701R_BG" and "Q701R_TIKEI", and its
music (track 35, music.py).

The model file is written here from the kit's own rows, never through the
program's reader: a chain of chunks from byte 8 ({u16 type, u16, u32 size},
payload), raw chunks (type 2) holding vertices, polygons, materials and key
lists, object chunks (type 1) with mesh (5), model (6) and node (7)
sub-chunks, and motion chunks (types 3 and 4) with motion (4), key-group (3)
and, in type 4, list (2) sub-chunks. Every offset is counted from its chunk's
payload (a motion's key table from 8 past it) in 32 bits; the raw chunks come
before the records naming them, so most offsets wrap round below their base.

The program finds ZERO's trees and motions at fixed offsets; the layout puts
a record of the right kind at each of them: the two body trees, the hand
nodes, the upper body's twist node, the fence post, the shock ring, the
electric overlay, the chain link, the blast's core, column and rings, the
templates' models and the 20 motions. Each model has a colour of its own and
the motions swing the legs and arms, so a reference read wrongly shows on a
frame.

`python3 bosszero.py --check FILE` reads a written file back; `--write FILE`
writes the model file alone (the unit tests' copy).
"""
import math
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import cpp_tables  # noqa: E402
import shapes  # noqa: E402
import nb_kits  # noqa: E402

FILE_NAME = "zmech_GC.nb"
MAX_SIZE = 302049
INDEX_BASE = 0x006A0000
PACKS = {"ZMECH": 71, "Q701R_BG": 14, "Q701R_TIKEI": 81}

CHUNK_RAW, CHUNK_OBJECTS, CHUNK_MOTIONS, CHUNK_MOTIONS_LIST = 2, 1, 3, 4
SUB_LIST, SUB_KEYS, SUB_MOTIONS, SUB_MESHES, SUB_MODELS, SUB_NODES = 2, 3, 4, 5, 6, 7
NODE_SIZE, MODEL_SIZE, MESH_SIZE, MOTION_SIZE = 52, 40, 24, 12
KEY_POSITION, KEY_ANGLES = 0x0001, 0x0002

# ---- the program's offsets ----
# Those the fight names are read from its own source (the file's constants,
# its action table and its templates); the kit lays its records round them.
_PROGRAM = cpp_tables.source("bosses/robots/model_files/zero_model_file.h",
                             "bosses/robots/model_files/zero_model_file.cpp")
_OFFSETS = cpp_tables.constants(_PROGRAM)
_ACTIONS = cpp_tables.table(_PROGRAM, "ZeroModelOffsetTable", _OFFSETS)
_TEMPLATES = cpp_tables.table(_PROGRAM, "ZeroRootTemplates", _OFFSETS)
BODY_ROOT, SECOND_ROOT = _OFFSETS["kZeroBodyObject"], _OFFSETS["kZeroSecondBodyObject"]
BODY_FIRST, SECOND_FIRST = 34440, 69604
BODY_NODES, SECOND_NODES = 48, 55
TEMPLATE_MODELS = tuple(model for model, _ in _TEMPLATES)
TEMPLATE_CHILDREN = tuple(child for _, child in _TEMPLATES)
MODELS_FIRST = TEMPLATE_MODELS[0]        # template 0's model; template 1's is the 8th
OVERLAY, RING, LINK = (_OFFSETS[n] for n in ("kZeroOverlayNode", "kZeroShockRingNode", "kZeroChainLinkNode"))
POST_GROUP = 74608                       # 74608, 74660 and the post 74712
POST = _OFFSETS["kZeroFencePostNode"]
BLAST_CORE, BLAST_COLUMN = _OFFSETS["kZeroBlastCoreNode"], _OFFSETS["kZeroBlastColumnNode"]
BLAST_RINGS = cpp_tables.table(_PROGRAM, "kZeroBlastRingNodes", _OFFSETS)
RING_GROUPS = [78400 + 1336 * k for k in range(8)] + [89088]
TWIST = _OFFSETS["kZeroTwistNode"]
HAND_NODES = tuple(tuple(hand) for hand in cpp_tables.table(_PROGRAM, "kZeroHandNodes", _OFFSETS))
MOTIONS = [motion for _, motion in _ACTIONS]
SECOND_TREE_ACTIONS = tuple(i for i, (tree, _) in enumerate(_ACTIONS) if tree == SECOND_ROOT)
ROOT_LIST = ([3920, 5104, 5660, 34440] + [34492 + 52 * k for k in range(45)] + [36832, 36884, 69604]
             + [69656 + 52 * k for k in range(54)] + [74608, 74660, 74712, 77064]
             + [78400 + 1336 * k for k in range(8)] + [89088, 90424])

# Pictures of "ZMECH" the models show: the body's 15 models 0-14, the shell
# 17 (17-19 by frame), the lightning 28-33, the shock ring 34 (35 hit); ours:
# the post's three parts and the blast's eleven (the chain link is plain).
TEX_BODY, TEX_OVERLAY, TEX_RING, TEX_POST, TEX_BLAST = 0, 17, 34, 37, 40

# ---- ZERO's body, in tree order (depth first) ----
# (name, parent index, position, half size, model index). ZERO faces -x;
# its centre stands 12 above the ground, and its hands hang above the
# arena's floor line (752.09), which a hand on its chain never goes below. Index 10 is the eye's node, 18
# hand 1's, 30 hand 0's (the program reads their points).
BODY = [
    ("pelvis", -1, (0, 0, 0), (4, 2, 5), 1),
    ("thigh L", 0, (0, -2, 3), (1.5, 4, 1.5), 2), ("shin L", 1, (0, -5, 0), (1.3, 3, 1.3), 3), ("foot L", 2, (-1, -4, 0), (3, 1, 2), 4),
    ("thigh R", 0, (0, -2, -3), (1.5, 4, 1.5), 2), ("shin R", 4, (0, -5, 0), (1.3, 3, 1.3), 3), ("foot R", 5, (-1, -4, 0), (3, 1, 2), 4),
    ("torso", 0, (0, 4, 0), (4.5, 4, 6), 5),
    ("neck", 7, (0, 5, 0), (1, 1, 1), 6), ("head", 8, (-0.5, 2.5, 0), (2.5, 2, 2.5), 8), ("eye", 9, (-7.0, 5.0, 0), (0.6, 0.6, 1.2), None),
    ("armour F", 7, (-4.5, 0, 0), (0.5, 3, 4), 10), ("armour B", 7, (4.5, 0, 0), (0.5, 3, 4), 10),
    ("shoulder 1", 7, (0, 2, -7), (2, 2, 2), 11), ("arm 1", 13, (0, -2.5, 0), (1.2, 2.5, 1.2), 12),
    ("forearm 1", 14, (0, -2.5, 0), (1.2, 2, 1.2), 7), ("spike 1", 15, (1, 0, -1), (0.5, 0.5, 0.5), 13),
    ("pad 1", 15, (0, 0, -1.5), (0.4, 1, 0.4), 13),
    ("hand 1", 15, (0, -1.5, 0), (1.6, 1.6, 1.6), 14), ("finger 1a", 18, (-1.5, -1, 0.6), (0.9, 0.4, 0.4), 14),
    ("finger 1b", 18, (-1.5, -1, -0.6), (0.9, 0.4, 0.4), 14), ("thumb 1", 18, (0, -1, 1.2), (0.4, 0.9, 0.4), 14),
    ("shoulder 0", 7, (0, 2, 7), (2, 2, 2), 11), ("arm 0", 22, (0, -2.5, 0), (1.2, 2.5, 1.2), 12),
    ("forearm 0", 23, (0, -2.5, 0), (1.2, 2, 1.2), 0),
    ("spike 0a", 24, (1, 0, 1), (0.5, 0.5, 0.5), 13), ("spike 0b", 24, (1, 1, 1), (0.5, 0.5, 0.5), 13),
    ("spike 0c", 24, (1, -1, 1), (0.5, 0.5, 0.5), 13), ("pad 0a", 24, (0, 0, 1.5), (0.4, 1, 0.4), 13),
    ("pad 0b", 24, (0, 1, 1.5), (0.4, 1, 0.4), 13),
    ("hand 0", 24, (0, -1.5, 0), (1.6, 1.6, 1.6), 14), ("finger 0a", 30, (-1.5, -1, 0.6), (0.9, 0.4, 0.4), 14),
    ("finger 0b", 30, (-1.5, -1, -0.6), (0.9, 0.4, 0.4), 14), ("thumb 0", 30, (0, -1, -1.2), (0.4, 0.9, 0.4), 14),
] + [("plate %d" % k, 7, (math.cos(k * 0.45) * 3, 3.5, math.sin(k * 0.45) * 5), (0.6, 0.4, 0.6), 6) for k in range(14)]
assert len(BODY) == BODY_NODES
# The file offset of each tree index: the root at 0x9014, the nodes the
# program names where it names them, the rest in the free records.
_NAMED_BODY = {0: BODY_ROOT, 7: TWIST, 30: HAND_NODES[0][3], 31: HAND_NODES[0][0], 32: HAND_NODES[0][1],
               33: HAND_NODES[0][2], 18: HAND_NODES[1][3], 19: HAND_NODES[1][0], 20: HAND_NODES[1][1],
               21: HAND_NODES[1][2]}
assert TEMPLATE_CHILDREN == (HAND_NODES[0][3], HAND_NODES[1][3])

# One colour per model (ARGB): index 0 and 7 are the wrist cuffs the
# detached hands carry (the templates' models).
MODEL_COLOURS = [0xFFE0A020, 0xFF505868, 0xFF3060C0, 0xFF2850A0, 0xFF202830, 0xFF8090A8, 0xFF404040,
                 0xFFE0A020, 0xFFB0B8C8, 0xFFFF2020, 0xFF607890, 0xFF6878A0, 0xFF4868B0, 0xFFC0C0C0,
                 0xFF30D0D0]
# The model index 0..14 and its half size, taken from the first node using it.
BODY_MODELS = []
for _k in range(len(MODEL_COLOURS)):
    _half = next((row[3] for row in BODY if row[4] == _k), (1.6, 1.2, 1.6))
    BODY_MODELS.append((_half, MODEL_COLOURS[_k]))


def body_offsets(first, count, root, named):
    free = [first + NODE_SIZE * i for i in range(count) if first + NODE_SIZE * i not in set(named.values())]
    out, it = [], iter(free)
    for t in range(count):
        out.append(named[t] if t in named else next(it))
    assert root == out[0]
    return out


BODY_OFFSETS = body_offsets(BODY_FIRST, BODY_NODES, BODY_ROOT, _NAMED_BODY)
# The second tree (actions 16-18): the same body with seven sparks of
# armour round the torso; its root last of its records.
SECOND = BODY + [("shard %d" % k, 7, (math.cos(k) * 6, 1 + k, math.sin(k) * 6), (0.8, 0.3, 0.8), 10) for k in range(7)]
SECOND_OFFSETS = body_offsets(SECOND_FIRST, SECOND_NODES, SECOND_ROOT, {0: SECOND_ROOT})


# ---- records ----

def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def f32(*vs):
    return b"".join(struct.pack("<f", v) for v in vs)


def pad4(b):
    return b + bytes(-len(b) % 4)


class Raw:
    """A raw chunk's payload: blocks placed one after another; the chunk's
    absolute start is known only when the group is laid out."""
    def __init__(self):
        self.data = bytearray()

    def add(self, block):
        at = len(self.data)
        self.data += pad4(block)
        return at


def box_raw(raw, half, colour, normals=True, textured=False, texture=0):
    """A box model's arrays in `raw`: returns the relative offsets."""
    pts, nrm = shapes.box_points(*half)
    tris = shapes.box_triangles()
    out = {"points": raw.add(b"".join(f32(*p) for p in pts)),
           "normals": raw.add(b"".join(f32(*n) for n in nrm)) if normals else None,
           "polys": raw.add(b"".join(struct.pack("<h", i) for i in tris)),
           "uvs": None}
    attributes = shapes.MAT_NO_LIGHTING if colour >> 24 == 0xFF else shapes.MAT_TRANSLUCENT
    if textured:
        attributes |= shapes.MAT_TEXTURED
        corner = [(0, 255), (255, 255), (255, 0), (0, 0)]
        uv = [corner[i % 4] for i in tris]
        out["uvs"] = raw.add(b"".join(struct.pack("<hh", u, v) for u, v in uv))
    out["material"] = raw.add(u32(colour) + u32(0) + f32(8.0) + u32(texture) + u32(attributes))
    out["radius"] = math.sqrt(sum(h * h for h in half))
    return out


class Layout:
    """The whole file: chunks placed at absolute offsets."""
    def __init__(self):
        self.groups = []   # (start, bytes)

    def place(self, start, data):
        self.groups.append((start, bytes(data)))

    def image(self):
        self.groups.sort()
        out = bytearray(b"ZXNBZERO")
        for start, data in self.groups:
            gap = start - len(out)
            assert gap == 0 or gap >= 8, "groups overlap or leave a gap of %d at %d" % (gap, start)
            if gap:
                out += u16(CHUNK_RAW) + u16(0) + u32(gap - 8) + bytes(gap - 8)
            out += data
        out += bytes(8)   # the end chunk
        assert len(out) <= MAX_SIZE, len(out)
        return bytes(out)


def chunk(type_, payload):
    return u16(type_) + u16(0) + u32(len(payload)) + payload


def sub(type_, data):
    return u16(type_) + u16(0) + u32(len(data)) + pad4(data)


def rel(target, base):
    return (target - base) & 0xFFFFFFFF


def object_group(layout, anchor, models, nodes):
    """Lays out a raw chunk with the models' arrays, then an object chunk of
    meshes, models and nodes whose node records start at `anchor`.

    models: list of box_raw-style dicts made with `raw` (or None when the
    group has no models of its own); nodes: list of dicts with flags,
    model (("own", i) or ("at", absolute offset) or None), position,
    rotation, scale, child and sibling (absolute offsets or 0)."""
    raw, own = models if models else (None, [])
    n_models, n_nodes = len(own), len(nodes)
    node_hdr = anchor - 8
    model_hdr = node_hdr - (MODEL_SIZE * n_models + 8 if n_models else 0)
    mesh_hdr = model_hdr - (MESH_SIZE * n_models + 8 if n_models else 0)
    chunk_start = mesh_hdr - 8
    P = chunk_start + 8
    raw_start = chunk_start - (8 + len(raw.data) if raw is not None else 0)
    raw_base = raw_start + 8

    def raw_at(off):
        return 0 if off is None else rel(raw_base + off, P)

    mesh_data, model_data = mesh_hdr + 8, model_hdr + 8
    payload = b""
    if n_models:
        meshes = b"".join(u16(0) + u16(12) + u32(raw_at(m["polys"])) + u32(0) + u32(0) + u32(0) + u32(raw_at(m["uvs"]))
                          for m in own)
        recs = b""
        for i, m in enumerate(own):
            recs += (u32(raw_at(m["points"])) + u32(raw_at(m["normals"])) + u32(24)
                     + u32(rel(mesh_data + MESH_SIZE * i, P)) + u32(raw_at(m["material"])) + u16(1) + u16(1)
                     + f32(0, 0, 0, m["radius"]))
        payload += sub(SUB_MESHES, meshes) + sub(SUB_MODELS, recs)
    node_bytes = b""
    for n in nodes:
        model = n.get("model")
        word = 0
        if model is not None:
            word = rel(model_data + MODEL_SIZE * model[1], P) if model[0] == "own" else rel(model[1], P)
        node_bytes += (u32(n.get("flags", 0)) + u32(word) + f32(*n.get("position", (0, 0, 0)))
                       + b"".join(struct.pack("<i", a) for a in n.get("rotation", (0, 0, 0)))
                       + f32(*n.get("scale", (1, 1, 1)))
                       + u32(rel(n["child"], P) if n.get("child") else 0)
                       + u32(rel(n["sibling"], P) if n.get("sibling") else 0))
    payload += sub(SUB_NODES, node_bytes)
    assert chunk_start + 8 + len(payload) == anchor + NODE_SIZE * n_nodes
    data = (chunk(CHUNK_RAW, bytes(raw.data)) if raw is not None else b"") + chunk(CHUNK_OBJECTS, payload)
    layout.place(raw_start, data)
    return {"models": [model_data + MODEL_SIZE * i for i in range(n_models)]}


def tree_nodes(rows, offsets, model_of):
    """Node dicts of a tree given in tree order by (name, parent, ...) rows."""
    children = {i: [j for j, r in enumerate(rows) if r[1] == i] for i in range(len(rows))}
    nodes = {}
    for i, (name, parent, pos, half, model) in enumerate(rows):
        kids = children[i]
        sibs = children[parent] if parent >= 0 else [i]
        after = sibs[sibs.index(i) + 1] if sibs.index(i) + 1 < len(sibs) else None
        nodes[offsets[i]] = {"flags": 0, "model": model_of(model) if model is not None else None, "position": pos,
                             "child": offsets[kids[0]] if kids else 0,
                             "sibling": offsets[after] if after is not None else 0}
    return [nodes[o] for o in sorted(nodes)]


def box_group(layout, anchor, parts, texture, normals=True):
    """A group of nodes at `anchor`, each with a box of its own showing a
    picture of "ZMECH" (from `texture` on): parts are (half size, colour,
    position, child index or None, sibling index or None)."""
    raw = Raw()
    own = [box_raw(raw, half, colour, normals, texture is not None, (texture or 0) + k)
           for k, (half, colour, _, _, _) in enumerate(parts)]
    nodes = []
    for i, (_, _, pos, child, sibling) in enumerate(parts):
        nodes.append({"model": ("own", i), "position": pos,
                      "child": anchor + NODE_SIZE * child if child is not None else 0,
                      "sibling": anchor + NODE_SIZE * sibling if sibling is not None else 0})
    return object_group(layout, anchor, (raw, own), nodes)


def key_frames(motion, node):
    """Angle keys (frame, x, y, z) of a node in a motion, or None: the legs
    and the arms swing, each motion its own way."""
    n = FRAME_COUNTS[motion]
    amp = 1500 + 700 * (motion % 7)
    swings = {1: 1, 4: -1, 13: -1, 22: 1, 14: 1, 23: -1}
    if node not in swings:
        return None
    s = swings[node] * amp
    return [(0, 0, 0, s), (n // 2, 0, 0, -s), (n - 1, 0, 0, s)]


FRAME_COUNTS = [30, 40, 30, 40, 40, 30, 30, 30, 30, 30, 40, 50, 40, 40, 60, 40, 40, 50, 40, 60]


def motion_group(layout, motion, node_count):
    """A raw chunk of key lists, then the motion chunk whose motion record
    lies at the program's offset."""
    at = MOTIONS[motion]
    chunk_start = at - 16
    P = chunk_start + 8
    raw = Raw()
    lists = {}
    for node in range(node_count):
        keys = key_frames(motion, node)
        if keys:
            lists[node] = (raw.add(b"".join(struct.pack("<Iiii", *k) for k in keys)), len(keys))
    raw_start = chunk_start - 8 - len(raw.data)
    raw_base = raw_start + 8
    records_at = at + MOTION_SIZE + 8 + 8
    records = b""
    for node in range(node_count):
        off, count = lists.get(node, (None, 0))
        # Position and angle lists: the position list is empty (each node
        # keeps its own place), the angles swing.
        records += u32(0) + u32(rel(raw_base + off, P) if off is not None else 0) + u32(0) + u32(count)
    motion_rec = u32(rel(records_at, P + 8)) + u32(FRAME_COUNTS[motion]) + u16(KEY_POSITION | KEY_ANGLES) + u16(2)
    payload = sub(SUB_MOTIONS, motion_rec) + sub(SUB_KEYS, u32(4 * node_count) + u32(2) + records)
    kind = CHUNK_MOTIONS
    if motion % 2 == 1:
        # The motions with a list: one 8-byte record naming the motion.
        kind = CHUNK_MOTIONS_LIST
        payload += sub(SUB_LIST, u32(motion) + u32(rel(at, P)))
    layout.place(raw_start, chunk(CHUNK_RAW, bytes(raw.data)) + chunk(kind, payload))


def model_file():
    layout = Layout()
    # The overlay: a translucent shell round ZERO (texture 17 changes by frame).
    box_group(layout, OVERLAY, [((7, 14, 8), 0x90FFFFFF, (0, 2, 0), None, None)], TEX_OVERLAY, normals=False)
    # The shock ring: a flat ring plate; its texture 34 (35 while it hits).
    box_group(layout, RING, [((5, 0.3, 5), 0xFFFFFFFF, (0, 0, 0), None, None)], TEX_RING, normals=False)
    # A chain link: 10 long on x (it is stretched by the link's length).
    # The link has no room for texture coordinates before the ring's node.
    box_group(layout, LINK, [((5, 0.6, 0.6), 0xFF909098, (5, 0, 0), None, None)], None, normals=False)
    # ZERO's body: the fifteen models just before its nodes.
    raw = Raw()
    own = [box_raw(raw, half, colour, True, True, TEX_BODY + k) for k, (half, colour) in enumerate(BODY_MODELS)]
    groups = object_group(layout, BODY_FIRST, (raw, own),
                          tree_nodes(BODY, BODY_OFFSETS, lambda m: ("own", m)))
    assert groups["models"][0] == TEMPLATE_MODELS[0] and groups["models"][7] == TEMPLATE_MODELS[1]
    body_models = groups["models"]
    # The second tree uses the body's models (offsets reaching far back).
    object_group(layout, SECOND_FIRST, None, tree_nodes(SECOND, SECOND_OFFSETS, lambda m: ("at", body_models[m])))
    # The fence post (74712) with its insulator (74660) and cap (74608) as
    # its child and their sibling: listed trees inside a listed tree.
    box_group(layout, POST_GROUP, [((1.2, 1.5, 1.2), 0xFFF0F0F0, (0, 16, 0), None, None),
                                   ((0.8, 1.0, 6.5), 0xFF20C040, (0, 15, 0), None, 0),
                                   ((1.0, 9.0, 1.0), 0xFF8A6A40, (0, 9, 0), 1, None)], TEX_POST, normals=False)
    # The blast: a core, a column and eight rings, each its own colour.
    box_group(layout, BLAST_CORE, [((30, 30, 30), 0xA0FFD040, (0, 0, 0), None, None)], TEX_BLAST, normals=False)
    for k, at in enumerate(RING_GROUPS):
        box_group(layout, at, [((40, 1.5, 40), 0x90FF8040 - 0x1000 * k, (0, 0, 0), None, None)], TEX_BLAST + 1 + k,
                  normals=False)
    box_group(layout, BLAST_COLUMN, [((18, 45, 18), 0x80FFF0A0, (0, 45, 0), None, None)], TEX_BLAST + 10,
              normals=False)
    for motion in range(len(MOTIONS)):
        motion_group(layout, motion, SECOND_NODES if motion in SECOND_TREE_ACTIONS else BODY_NODES)
    return layout.image()


# ---- reading back (independent of the program) ----

def index_records(image):
    """Record starts by kind, found by walking the chunks; raises on a bad
    layout."""
    kinds = {"node": set(), "model": set(), "mesh": set(), "motion": set(), "keys": {}}
    at = 8
    while True:
        type_, = struct.unpack_from("<H", image, at)
        if type_ == 0:
            return kinds
        size, = struct.unpack_from("<I", image, at + 4)
        end = at + ((size + 11) & ~3)
        if end > len(image):
            raise ValueError("chunk at %d runs past the file" % at)
        if type_ in (1, 3, 4):
            s = at + 8
            while s < end:
                st, ss = struct.unpack_from("<HHI", image, s)[0], struct.unpack_from("<I", image, s + 4)[0]
                first, stop = s + 8, s + 8 + ((ss + 3) & ~3)
                rec = {5: ("mesh", MESH_SIZE), 6: ("model", MODEL_SIZE), 7: ("node", NODE_SIZE), 4: ("motion", 12)}
                if (type_ == 1 and st in (5, 6, 7)) or (type_ != 1 and st == 4):
                    name, rs = rec[st]
                    kinds[name].update(range(first, stop, rs))
                if type_ != 1 and st == 3:
                    n, k = struct.unpack_from("<iI", image, first)
                    kinds["keys"][first + 8] = (n, k)
                s = stop
        at = end


def check_file(path, problems):
    image = path.read_bytes()
    if len(image) > MAX_SIZE:
        problems.append("%s: %d bytes, more than %d" % (path.name, len(image), MAX_SIZE))
    try:
        kinds = index_records(image)
    except (ValueError, struct.error) as error:
        problems.append("%s: %s" % (path.name, error))
        return
    for offset in ROOT_LIST + [POST, RING, OVERLAY, LINK, TWIST, BLAST_CORE, BLAST_COLUMN] + BLAST_RINGS + list(
            TEMPLATE_CHILDREN) + [o for hand in HAND_NODES for o in hand] + [BODY_ROOT, SECOND_ROOT]:
        if offset not in kinds["node"]:
            problems.append("%s: no object node at %d" % (path.name, offset))
    for offset in TEMPLATE_MODELS:
        if offset not in kinds["model"]:
            problems.append("%s: no model at %d" % (path.name, offset))
    for offset in MOTIONS:
        if offset not in kinds["motion"]:
            problems.append("%s: no motion at %d" % (path.name, offset))
            continue
        keys = (offset - 0 + struct.unpack_from("<I", image, offset)[0]) & 0xFFFFFFFF
        if keys not in kinds["keys"]:
            problems.append("%s: the motion at %d names no key group" % (path.name, offset))


def ring_set_file():
    """Ryn's set file of the level: rings behind her start and round the
    arena just inside the fence, where she runs to lure ZERO into it (the object list's row of
    "RING" read from the game's common kinds)."""
    import game_tables
    import gamefiles
    ring = game_tables.rows("CommonObjectKinds", "objects/common_kinds.h").index("kRingKind")
    records = []
    # A patch behind her start, where she first backs off to the fence.
    for dx in (-24, -12, 0, 12, 24):
        for z in (-250.0, -232.0, -214.0):
            records.append((ring, float(dx), FLOOR + 8.0, z, 0, 0, 0, 0.0, 0.0, 0.0))
    for k in range(16):
        a = 2 * math.pi * k / 16
        records.append((ring, 172 * math.cos(a), FLOOR + 8.0, CENTRE_Z + 172 * math.sin(a), 0, 0, 0, 0.0, 0.0, 0.0))
    return gamefiles.set_file(records)


FLOOR, CENTRE_Z = 742.09, -385.89
RING_SET_FILE = "setzeroR.bin"


def write(system):
    nb_kits.write_kit(system, FILE_NAME, model_file(), PACKS, INDEX_BASE)
    (system / RING_SET_FILE).write_bytes(ring_set_file())


def check(system, problems):
    nb_kits.check_kit(system, FILE_NAME, check_file, PACKS, problems)


if __name__ == "__main__":
    code = nb_kits.main(sys.argv, model_file, check_file, __doc__)
    if code is not None:
        sys.exit(code)
