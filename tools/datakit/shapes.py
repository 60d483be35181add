"""Shapes and colours of the kit's models: the colour that tells element k of
an export apart, coloured boxes, the character skeletons and the course that
every land table of the kit holds.

Everything here is plain numbers (points, triangles, colours, flags); the
library writer turns it into records. The end-to-end tests import the same
functions, so a colour or a height they check is the one the kit wrote.
"""
import math

import game_tables

# Material attribute bits of the models (the records' own encoding).
MAT_NO_LIGHTING = 1 << 25
MAT_ALPHA_BLEND = 1 << 20
MAT_TEXTURED = 1 << 21
BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA = 4, 5
MAT_TRANSLUCENT = MAT_NO_LIGHTING | MAT_ALPHA_BLEND | BLEND_SRC_ALPHA << 29 | BLEND_INV_SRC_ALPHA << 26

# Land entry flags the course uses.
LAND_SOLID = 0x00000001
LAND_WATER = 0x00000002
LAND_SLIPPERY = 0x00000004   # the lowest grip class
LAND_NEVER_GROUND = 0x00000040
LAND_DIGGABLE = 0x00000100   # soft ground a digger sinks into
LAND_DRAWABLE = 0x80000000


def element_colour(k):
    """Opaque ARGB of element k: each channel walks 200 values with a step
    prime to 200, so elements 0-199 all differ in red alone."""
    r = 40 + (67 * k + 90) % 200
    g = 40 + (139 * k + 30) % 200
    b = 40 + (41 * k + 160) % 200
    return 0xFF000000 | r << 16 | g << 8 | b


def rgb(argb):
    return (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF


# ---- boxes -------------------------------------------------------------

# The six faces of a box as (normal, the two in-face axes): 4 corners each,
# so every face keeps its own normal; 24 points in all, which also gives the
# vertex-join lists of the characters (indices up to 21) real vertices.
_FACES = [((1, 0, 0), (0, 1, 0), (0, 0, 1)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
          ((0, 1, 0), (0, 0, 1), (1, 0, 0)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
          ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (0, 1, 0), (1, 0, 0))]


def box_points(hx, hy, hz):
    """Points and normals of a box centred on the origin."""
    points, normals = [], []
    half = (hx, hy, hz)
    for n, u, v in _FACES:
        for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            points.append(tuple(half[i] * (n[i] + su * u[i] + sv * v[i]) for i in range(3)))
            normals.append(n)
    return points, normals


def box_triangles():
    """Two triangles per face, wound so that their normal points out."""
    tris = []
    for f in range(6):
        a = 4 * f
        tris += [a, a + 1, a + 2, a, a + 2, a + 3]
    return tris


# ---- characters ----------------------------------------------------------

# Node counts of the characters' object tables (the node number of their
# motion tables), by export prefix, with the second-form rows taking one
# more: the tables carry that extra node.
CHARACTER_NODES = {"ZIBEX": 74, "FENNO": 68, "BRAKKLOD": 74, "RYN": 78, "GUB": 73, "Q702": 77}

# The skeleton every character's body tree is built on: (name, parent bone,
# offset from the parent, box half size). A bone's children follow it in the
# walk in the order listed here; tagged nodes hang after them.
SKELETON = [
    ("hips", None, (0, 7, 0), (1.6, 1.0, 1.0)),
    ("torso", "hips", (0, 2.5, 0), (1.8, 1.5, 1.1)),
    ("head", "torso", (0, 3.0, 0), (1.3, 1.3, 1.3)),
    ("left upper arm", "torso", (2.4, 1.0, 0), (0.5, 1.0, 0.5)),
    ("left forearm", "left upper arm", (0, -2.0, 0), (0.45, 0.9, 0.45)),
    ("left hand", "left forearm", (0, -1.6, 0), (0.6, 0.6, 0.6)),
    ("right upper arm", "torso", (-2.4, 1.0, 0), (0.5, 1.0, 0.5)),
    ("right forearm", "right upper arm", (0, -2.0, 0), (0.45, 0.9, 0.45)),
    ("right hand", "right forearm", (0, -1.6, 0), (0.6, 0.6, 0.6)),
    ("left thigh", "hips", (1.0, -1.2, 0), (0.6, 1.2, 0.6)),
    ("left shin", "left thigh", (0, -2.4, 0), (0.5, 1.1, 0.5)),
    ("left foot", "left shin", (0, -2.2, 0.5), (0.6, 0.4, 1.0)),
    ("right thigh", "hips", (-1.0, -1.2, 0), (0.6, 1.2, 0.6)),
    ("right shin", "right thigh", (0, -2.4, 0), (0.5, 1.1, 0.5)),
    ("right foot", "right shin", (0, -2.2, 0.5), (0.6, 0.4, 1.0)),
]
# Each character's height and how far above his feet the game draws him:
# his display translates to his body centre, his position plus the second
# value, so that is where his figure's origin lies. The skeleton above and
# the body trees of a layout are measured from the feet line; a figure is
# scaled so that it stands his height tall from its soles, and lowered so
# that its soles lie the second value below its origin.
CHARACTER_HEIGHTS = {"ZIBEX": (10.0, 5.4), "FENNO": (9.0, 4.5), "BRAKKLOD": (11.4, 5.7), "RYN": (10.0, 5.0),
                     "Q702": (21.0, 14.0), "GUB": (17.0, 8.0)}


def _skeleton_extent():
    """The heights of the skeleton's lowest box bottom and highest box top
    above its feet line."""
    at, low, high = {}, None, None
    for name, parent, offset, half in SKELETON:
        at[name] = offset[1] + (at[parent] if parent else 0)
        low = at[name] - half[1] if low is None else min(low, at[name] - half[1])
        high = at[name] + half[1] if high is None else max(high, at[name] + half[1])
    return low, high


def figure_scale(prefix):
    low, high = _skeleton_extent()
    return CHARACTER_HEIGHTS[prefix][0] / (high - low)


def _scaled(v, s):
    return tuple(round(c * s, 3) for c in v)


def _from_origin(prefix, offset):
    """A root offset measured from the feet line, scaled and moved so that
    the soles lie the character's origin height below his origin."""
    s = figure_scale(prefix)
    return (round(offset[0] * s, 3), round((offset[1] - _skeleton_extent()[0]) * s - CHARACTER_HEIGHTS[prefix][1], 3),
            round(offset[2] * s, 3))


# Bones a run cycle swings about x, with the sign of the swing: arms and legs
# opposite, left and right opposite.
BONE_SWINGS = {"left upper arm": 1, "right upper arm": -1, "left thigh": -1, "right thigh": 1,
               "left forearm": 0.5, "right forearm": -0.5, "left shin": 0.5, "right shin": -0.5}

_SMALL = (0.25, 0.25, 0.25)


class Layout:
    """Where a character's code finds the parts of its model.

    bones: skeleton bone -> object table index.
    tags: (index, bone it hangs on, offset, half size) of tagged nodes, in
      walk order after the bone's own children.
    alternates: (anchor, shown, alternate): the code links the shown or the
      alternate part in as the anchor's next sibling; the alternate takes
      the shown part's place (parent, offset, next sibling) and is not in
      the body's walk.
    trees: (index, [(offset, half size), ...]) small trees of their own
      (a root and its children).
    body_trees: the trees that are forms of the body (drawn where the body
      is), their root offsets measured from the feet like the skeleton's.
    fixed_size: nodes whose box keeps its size when the figure is scaled to
      the character's height (code reads their vertices in model units).
    copies: (index, index of the tree it copies): a second model of a tree,
      the same walk, its boxes in a shade of their own.
    action_trees: action element -> the tree it poses (else tree 0).
    ordered: the body's walk is the table's order (for characters whose
      code names nodes by walk position as well as by table index); the
      other nodes hang on the node the next named one hangs on.
    A tag hangs on a bone by name or on another node by index; an
    alternate whose anchor is the shown part's parent stands in as its
    first child.
    Every other index below the node count is a small box on the hips.
    """

    def __init__(self, bones=None, tags=(), alternates=(), trees=(), copies=(), action_trees=None, ordered=False,
                 body_trees=(), fixed_size=()):
        self.bones = bones or {name: i for i, (name, _, _, _) in enumerate(SKELETON)}
        self.body_trees, self.fixed_size = set(body_trees), set(fixed_size)
        self.action_trees = action_trees or {}
        self.ordered = ordered
        self.tags, self.alternates, self.trees, self.copies = list(tags), list(alternates), list(trees), list(copies)


# The lists the game binds below its character folders (the head controls'
# nodes, Zibex's morph lists and second join tree, Brakklod's sway models and
# Gub's lure trees), read from the rows they are bound from.
_BOUND = "core/bind/character_tables.cpp"


def _bound(array):
    return game_tables.rows(array, _BOUND)


# Zibex: his code's nodes come from his node table: the face part with its
# shown part 5, the hands behind their wrists, the feet and shoes behind
# their ankles, the morphed shins, the swinging part on the back (its bend
# works on bands of its model's own heights, so it keeps its size), the ball
# body with the second head, the third body, the robot double's copies of
# the three bodies, and the board; his head and eyes and his second join
# tree on the chest are bound with the game's tables.
_ZIBEX = game_tables.character_nodes("kZibexNodes", "characters/zibex/zibex_nodes.h")
_ZIBEX_HEAD, _ZIBEX_EYE_A, _ZIBEX_EYE_B = _bound("kZibexHeadNodes")
_BODY, _BALL, _THIRD = _ZIBEX["body"], _ZIBEX["ball body"], _ZIBEX["third body"]
ZIBEX_LAYOUT = Layout(
    bones={"hips": _BODY, "torso": 1, "head": _ZIBEX_HEAD, "left upper arm": 7, "left forearm": 8,
           "left hand": _ZIBEX["left hand"], "right upper arm": 10, "right forearm": 11,
           "right hand": _ZIBEX["right hand"], "left thigh": 12, "left shin": _ZIBEX["left shin"],
           "left foot": _ZIBEX["left foot"], "right thigh": 13, "right shin": _ZIBEX["right shin"],
           "right foot": _ZIBEX["right foot"]},
    tags=[(_ZIBEX_EYE_A, "head", (0.6, 0.4, 1.2), (0.3, 0.4, 0.2)),
          (_ZIBEX_EYE_B, "head", (-0.6, 0.4, 1.2), (0.3, 0.4, 0.2)),
          (_ZIBEX["face"], "head", (0, -0.5, 1.3), (0.5, 0.2, 0.2)), (5, "head", (0, -0.9, 1.3), (0.6, 0.25, 0.2)),
          (_ZIBEX["left wrist"], "left forearm", (0, -1.0, 0), (0.5, 0.15, 0.5)),
          (_ZIBEX["right wrist"], "right forearm", (0, -1.0, 0), (0.5, 0.15, 0.5)),
          (_ZIBEX["left ankle"], "left shin", (0, -1.2, 0), (0.55, 0.15, 0.55)),
          (_ZIBEX["right ankle"], "right shin", (0, -1.2, 0), (0.55, 0.15, 0.55)),
          (game_tables.constant("kZibexSecondJoinTree", _BOUND), "torso", (0, 0.5, 1.2), (0.4, 0.4, 0.2)),
          (_ZIBEX["swinging part"], "torso", (0, 0, -1.4), (0.3, 2.5, 0.3))],
    alternates=[(_ZIBEX["left wrist"], _ZIBEX["left hand"], _ZIBEX["left posed hand"]),
                (_ZIBEX["right wrist"], _ZIBEX["right hand"], _ZIBEX["right second hand"]),
                (_ZIBEX["left ankle"], _ZIBEX["left foot"], _ZIBEX["left shoe"]),
                (_ZIBEX["right ankle"], _ZIBEX["right foot"], _ZIBEX["right shoe"])],
    trees=[(_BALL, [((0, 7, 0), (2.4, 2.4, 2.4)), ((0, 2.6, 0.8), (1.0, 1.0, 1.0))]),
           (_THIRD, [((0, 7, 0), (1.8, 2.6, 1.2))]),
           (_ZIBEX["board"], [((0, 0, 0), (1.5, 0.3, 5.0))])],
    copies=[(_ZIBEX["robot body"], _BODY), (_ZIBEX["robot ball body"], _BALL),
            (_ZIBEX["robot third body"], _THIRD)],
    action_trees={14: _BALL},
    body_trees=[_BALL, _THIRD],
    fixed_size=[_ZIBEX["swinging part"]])
# The second head is the head of the ball body.
ZIBEX_SECOND_HEAD = _ZIBEX["second head"]

# Torvy: his code's nodes and models come from his tables: the two tails,
# each a ground turn, a flight turn and the rotor that carries its tip; the
# upgrade parts and meshes; the swaying part of each model variant; the
# helper pairs' forearms and hands. The heads of his two model variants
# with their eyes are bound with the game's tables.
_TORVY = game_tables.character_nodes("kTorvyNodes", "characters/torvy/torvy_nodes.h")
_TORVY_MODELS = game_tables.character_nodes("kTorvyModels", "characters/torvy/torvy_nodes.h")
_TORVY_HEAD, _TORVY_EYE_A, _TORVY_EYE_B = _bound("kTorvyHeadNodes")
_TORVY_HEAD2, _TORVY_EYE2_A, _TORVY_EYE2_B = _bound("kTorvySecondHeadNodes")
_PARTS, _MESHES = _TORVY["upgrade parts"], _TORVY["upgrade meshes"]
_ROTORS = [(_TORVY[n + " ground rotor"], _TORVY[n + " flight rotor"], _TORVY[n + " rotor"])
           for n in ("first", "second")]
FENNO_LAYOUT = Layout(
    bones={"hips": 0, "torso": 1, "head": _TORVY_HEAD, "left upper arm": 12,
           "left forearm": _TORVY["left forearm"], "left hand": _TORVY["left hand"], "right upper arm": 15,
           "right forearm": _TORVY["right forearm"], "right hand": _TORVY["right hand"], "left thigh": 18,
           "left shin": 19, "left foot": 20, "right thigh": 21, "right shin": 22, "right foot": 23},
    tags=[(_TORVY_HEAD2, "head", (0, 0.3, -0.4), (1.1, 1.1, 1.1)),
          (_TORVY_EYE_B, "head", (-0.6, 0.4, 1.2), (0.3, 0.4, 0.2)),
          (_TORVY_EYE_A, "head", (0.6, 0.4, 1.2), (0.3, 0.4, 0.2)),
          (_TORVY_EYE2_A, "head", (0.6, 0.6, 1.1), (0.25, 0.3, 0.2)),
          (_TORVY_EYE2_B, "head", (-0.6, 0.6, 1.1), (0.25, 0.3, 0.2)),
          (_PARTS, "hips", (0.9, 0.6, 1.0), (0.3, 0.3, 0.3)), (_PARTS + 1, "hips", (-0.9, 0.6, 1.0), (0.3, 0.3, 0.3)),
          (_PARTS + 2, "hips", (0.9, -0.6, 1.0), (0.3, 0.3, 0.3)),
          (_PARTS + 3, "hips", (-0.9, -0.6, 1.0), (0.3, 0.3, 0.3)),
          (_MESHES, "hips", (0.5, 1.6, 1.0), (0.2, 0.2, 0.2)), (_MESHES + 1, "hips", (-0.5, 1.6, 1.0), (0.2, 0.2, 0.2)),
          (_TORVY["sway"], "hips", (0, 3.0, -1.6), (0.6, 0.6, 1.2)),
          (_TORVY["second sway"], "hips", (0, 3.0, -1.6), (0.6, 0.6, 1.2))] +
         [tag for (ground, flight, rotor), side in zip(_ROTORS, (0.8, -0.8))
          for tag in ((ground, "hips", (side, 0, -1.0), _SMALL), (flight, ground, (0, 0, 0), _SMALL),
                      (rotor, flight, (0, 0, -1.2), (1.6, 0.3, 0.5)))],
    ordered=True)
# Models past his node count (node k's own model is model k): each rotor's
# reshaped, bend and blend models, and the swaying part's output.
FENNO_MORPHS = {_TORVY_MODELS[f"{n} rotor {role}"]: (_TORVY[n + " rotor"], "stretched" if role == "reshaped" else "own")
                for n in ("first", "second") for role in ("reshaped", "bend", "blend")}
FENNO_MORPHS[_TORVY_MODELS["sway output"]] = (_TORVY["sway"], "own")
# His hands' alternate models and their posed parts: each the size of the
# hand it stands in for ({index: hand node}).
FENNO_HAND_PARTS = {index: _TORVY[side + " hand"] for side in ("left", "right")
                    for index in (_TORVY[side + " posed hand"], _TORVY_MODELS[side + " hand alternate"])}
# His board: a long flat plank.
FENNO_BOARD = (_TORVY_MODELS["board"], (1.5, 0.3, 5.0))
# Brakklod: his head and eyes (bound with his head control); from his node
# table the claws round his right hand and the spines down his
# back (the two ranges of eight his upgrades dress), the eight shell plates
# on his torso (recoloured by the dig upgrade) and the tail with its tip (the
# swaying mesh; long enough that its bend's outer band reaches its end).
_BRAKKLOD = game_tables.character_nodes("kBrakklodNodes", "characters/brakklod/brakklod_nodes.h")
_TAIL = _BRAKKLOD["sway"]
_BRAKKLOD_HEAD, _BRAKKLOD_EYE_A, _BRAKKLOD_EYE_B = _bound("kBrakklodHeadNodes")
BRAKKLOD_LAYOUT = Layout(
    bones={"hips": 0, "torso": 1, "left upper arm": 2, "left forearm": 3, "left hand": 4, "right upper arm": 5,
           "right forearm": 6, "right hand": 7, "head": _BRAKKLOD_HEAD, "left thigh": 54, "left shin": 55,
           "left foot": 56, "right thigh": 57, "right shin": 58, "right foot": 59},
    tags=[(_BRAKKLOD_EYE_B, "head", (-0.6, 0.4, 1.2), (0.3, 0.4, 0.2)),
          (_BRAKKLOD_EYE_A, "head", (0.6, 0.4, 1.2), (0.3, 0.4, 0.2))] +
         [(_BRAKKLOD["claws"] + i, "right hand", (round(0.3 * (i % 4) - 0.45, 3), -0.6, 0.4 if i < 4 else -0.4),
           _SMALL) for i in range(8)] +
         [(_BRAKKLOD["second claws"] + i, "torso", (0, round(1.2 - 0.4 * i, 3), -1.3), _SMALL) for i in range(8)] +
         [(_BRAKKLOD["shell"] + i, "torso", (round(0.5 * (i % 4) - 0.75, 3), 0.6 if i < 4 else -0.6, 1.2),
           (0.25, 0.25, 0.15)) for i in range(8)] +
         [(_TAIL, "hips", (0, -0.4, -2.6), (0.5, 0.5, 2.6)),
          (_BRAKKLOD["sway tip"], _TAIL, (0, 0, -3.2), (0.4, 0.4, 1.0))],
    ordered=True)
# The first models of his model list are not his nodes' own (his model
# table names them, the sway's three are bound with the game's tables): the
# dig upgrade's four claws (long thin spikes), the tail's two meshes, the
# tail's bend buffer (vertices of its own), the eight plain claws and the
# charge upgrade's eight (each a size and colour of its own), and the
# shell's two material records (plain and dug): {model: (role, size or
# node)}.
_BRAKKLOD_MODELS = game_tables.character_nodes("kBrakklodModels", "characters/brakklod/brakklod_nodes.h")
_BEND, _TAIL_MESH, _TIP_MESH = _bound("kBrakklodSwayModels")
_DIG, _CLAWS, _CHARGE = (_BRAKKLOD_MODELS[p] for p in ("dig claws", "claws", "charge claws"))
BRAKKLOD_MODELS = dict(
    [(k, ("part", (0.1, 0.1, 0.9 + 0.1 * k))) for k in range(_DIG, _DIG + 4)] +
    [(_TAIL_MESH, ("node", _TAIL)), (_TIP_MESH, ("node", _BRAKKLOD["sway tip"])), (_BEND, ("bend", _TAIL))] +
    [(k, ("part", (0.15, 0.15, round(0.3 + 0.02 * k, 3)))) for k in range(_CLAWS, _CLAWS + 8)] +
    [(k, ("part", (0.22, 0.22, round(0.5 + 0.02 * k, 3)))) for k in range(_CHARGE, _CHARGE + 8)] +
    [(_BRAKKLOD_MODELS["shell material"], ("material", 0xFF808080)),
     (_BRAKKLOD_MODELS["dug shell material"], ("material", 0xFFE0B020))])
# Ryn: her code's nodes come from her node table (the attachment point on
# her back, the hand her attack follows and the legs her skirt keeps clear
# of); her head and eyes are bound with her head control.
_RYN = game_tables.character_nodes("kRynNodes", "characters/ryn/ryn_nodes.h")
_RYN_HEAD, _RYN_EYE_A, _RYN_EYE_B = _bound("kRynHeadNodes")
RYN_LAYOUT = Layout(
    bones={"hips": 0, "torso": 1, "head": _RYN_HEAD, "left upper arm": 30, "left forearm": 31, "left hand": 32,
           "right upper arm": 34, "right forearm": 35, "right hand": _RYN["weapon hand"],
           "left thigh": _RYN["left thigh"], "left shin": _RYN["left shin"], "left foot": 53,
           "right thigh": _RYN["right thigh"], "right shin": _RYN["right shin"], "right foot": 63},
    tags=[(_RYN["attachment"], "torso", (0, 0.5, -1.3), (0.6, 0.6, 0.3)),
          (_RYN_EYE_B, "head", (-0.6, 0.4, 1.2), (0.3, 0.4, 0.2)),
          (_RYN_EYE_A, "head", (0.6, 0.4, 1.2), (0.3, 0.4, 0.2))],
    ordered=True)
# his code's nodes come from his node table: the chest, the booster
# mount on his back, the beam hand, the gun arm and the turret mount on top.
# His tagged points are nodes 60-63 (the game's join list): he carries
# between the first two and sparks at the last two when he skids, so 60 is a
# part on his hips and his right leg is 61-63, the foot last.
_Q702 = game_tables.character_nodes("kQ702Nodes", "characters/q702/q702_nodes.h")
Q702_LAYOUT = Layout(
    bones={"hips": 0, "torso": 1, "left upper arm": 35, "left forearm": 36, "left hand": _Q702["beam hand"],
           "right upper arm": 38, "right forearm": _Q702["gun arm"], "right hand": 40, "head": _Q702["turret mount"],
           "left thigh": 55, "left shin": 56, "left foot": 57, "right thigh": 61, "right shin": 62, "right foot": 63},
    tags=[(_Q702["chest"], "torso", (0, 0, 1.2), (1.0, 0.8, 0.2)),
          (_Q702["booster mount"], "torso", (0, 0.5, -1.3), (0.8, 0.8, 0.3))],
    ordered=True)
# Q-702's object table also holds objects that are not nodes of his body:
# the booster on his back, the shot ring and the trail piece of his homing
# shots and the jet flame ({index: (half size, texture or None)}); the ring
# and the flame take their frames from his effect list. Each is one box of
# its own, so a table entry read for the wrong object draws a body part (a
# node with its children and siblings) instead.
Q702_OWN_OBJECTS = {_Q702["booster"]: ((1.2, 1.6, 1.0), None), _Q702["shot ring"]: ((1.2, 1.2, 0.15), 0),
                    _Q702["shot trail"]: ((1.6, 0.5, 0.5), None), _Q702["jet flame"]: ((0.7, 1.8, 0.7), 8)}
# Gub: his head and eyes (bound with his head control) and the five lure
# trees (bound with his lures, each a little larger than the one numbered
# before it); from his node table the
# helper's hand (and its posed form) behind its wrist, the water part (or its
# upgrade) after its anchor, the rod holding its part (or the upgrade) and
# the fishing marker.
_GUB = game_tables.character_nodes("kGubNodes", "characters/gub/gub_nodes.h")
_WRIST, _WATER, _ROD = _GUB["helper wrist"], _GUB["water anchor"], _GUB["rod"]
_GUB_HEAD, _GUB_EYE_A, _GUB_EYE_B = _bound("kGubHeadNodes")
GUB_LAYOUT = Layout(
    bones={"hips": 0, "torso": 1, "left upper arm": 2, "left forearm": 3, "left hand": 4, "right upper arm": 5,
           "right forearm": 6, "right hand": 7, "left thigh": 8, "left shin": 9, "left foot": 10, "right thigh": 11,
           "right shin": 12, "right foot": 13, "head": _GUB_HEAD},
    tags=[(_GUB_EYE_A, "head", (-0.6, 0.4, 1.2), (0.3, 0.4, 0.2)),
          (_GUB_EYE_B, "head", (0.6, 0.4, 1.2), (0.3, 0.4, 0.2)),
          (_WRIST, "right forearm", (0, -1.0, 0), (0.5, 0.15, 0.5)),
          (_GUB["helper hand"], "right forearm", (0, -1.6, 0), (0.6, 0.6, 0.6)),
          (_WATER, "torso", (1.0, 0.5, -1.2), (0.3, 0.3, 0.3)),
          (_GUB["water part"], "torso", (1.0, 1.2, -1.2), (0.4, 0.6, 0.3)),
          (_ROD, "torso", (-1.0, 0.5, -1.2), (0.3, 0.3, 0.3)),
          (_GUB["rod part"], _ROD, (0, 1.5, 0), (0.15, 1.5, 0.15))],
    alternates=[(_WRIST, _GUB["helper hand"], _GUB["helper posed hand"]),
                (_WATER, _GUB["water part"], _GUB["water upgrade"]), (_ROD, _GUB["rod part"], _GUB["rod upgrade"])],
    trees=[(tree, [((0, 0, 0), (round(0.5 + 0.05 * i, 2),) * 3)])
           for i, tree in enumerate(sorted(_bound("kGubLureTrees")))] +
          [(_GUB["fishing marker"], [((0, 0, 0), (1.5, 0.2, 1.5))])])

# Brakklod's helper's posed part is not a node of his body: the clenched
# claw his helper task shows in place of its default part while posed.
BRAKKLOD_OWN_OBJECTS = {_BRAKKLOD["helper posed part"]: ((0.45, 0.45, 0.45), None)}

# Zibex's super form in the final fight draws objects of his table that are
# not on his body: the spark and glow (56), the streak his effect copies and
# stretches (57, with vertices of its own so the copy is not the library's),
# the aura at low, middle and high speed (74-76, each larger, see-through,
# round his middle) and the two jets (77, 78) that the aura stretches
# behind him: the aura draws them mirrored in x, so they stand on +x.
# Beside (half size, texture) each row gives the node's offset, the colour's
# alpha and whether the model owns its vertices.
ZIBEX_SUPER_OBJECTS = {56: ((0.5, 0.5, 0.5), None, (0, 0, 0), 0xFF, False),
                       57: ((4.0, 0.8, 0.8), None, (-4.0, 0, 0), 0xFF, True),
                       74: ((3.5, 5.5, 3.5), None, (0, 0, 0), 0x80, False),
                       75: ((4.0, 6.0, 4.5), None, (0, 0, 0), 0x80, False),
                       76: ((4.5, 6.5, 5.5), None, (0, 0, 0), 0x80, False),
                       77: ((4.0, 0.8, 0.8), None, (5.0, 5.4, 0), 0xA0, False),
                       78: ((5.0, 1.2, 1.2), None, (6.0, 5.4, 0), 0xA0, False)}

OWN_OBJECTS = {"Q702": Q702_OWN_OBJECTS, "BRAKKLOD": BRAKKLOD_OWN_OBJECTS, "ZIBEX": ZIBEX_SUPER_OBJECTS}


def own_object_colour(k, alpha=0xFF):
    """Element k's colour with the row's alpha (opaque rows keep it whole)."""
    return (alpha << 24) | (element_colour(k) & 0x00FFFFFF)

CHARACTER_LAYOUTS = {"ZIBEX": ZIBEX_LAYOUT, "FENNO": FENNO_LAYOUT, "BRAKKLOD": BRAKKLOD_LAYOUT, "RYN": RYN_LAYOUT,
                     "Q702": Q702_LAYOUT, "GUB": GUB_LAYOUT}

# His top run morphs his two shins between two sources; their model
# lists name (first source, second source, result, the node's own model)
# among his models. The first source is the node's box, the second the same
# box stretched, the result a box of its own vertices the blend writes.
ZIBEX_MORPHS = [(_ZIBEX["right shin"], tuple(_bound("kZibexRightShinMorph"))),
                (_ZIBEX["left shin"], tuple(_bound("kZibexLeftShinMorph")))]
MORPH_STRETCH = (1.3, 1.5, 1.3)

# Zibex is drawn with a constant white material over his textures, so his
# boxes take their colour from his texture lists: a bone of the skeleton
# texture b of his 16 (b its place in SKELETON), every other node the last;
# the robot double's boxes texture (walk position) % 8 of his 8. Brakklod
# is drawn the same way from his list "BRAKKLOD": 16 reds by bone, then his
# shell's two material records, plain grey and dug gold (textures 16, 17).
TEXTURED_CHARACTERS = {"ZIBEX": ("ZIBEX", 16, "METALZIBEX", 8), "BRAKKLOD": ("BRAKKLOD", 16, None, 0)}
BRAKKLOD_SHELL_TEXTURES = {0xFF808080: 16, 0xFFE0B020: 17}
# Packs whose textures are one solid colour each: (pack, texture) -> ARGB.
SOLID_PACKS = {"ZIBEX": 16, "METALZIBEX": 8, "BRAKKLOD": 18}


def brakklod_colour(t):
    """Brakklod's texture t: reds that differ by bone, then the shell's two."""
    shell = {v: k for k, v in BRAKKLOD_SHELL_TEXTURES.items()}
    if t in shell:
        return shell[t]
    return 0xFF000000 | (150 + (41 * t) % 100) << 16 | (24 + (23 * t) % 48) << 8 | (24 + (37 * t) % 48)


def texture_colour(pack, t):
    """The solid colour of texture t of a solid pack."""
    if pack == "BRAKKLOD":
        return brakklod_colour(t)
    return element_colour(t) if pack == "ZIBEX" else metal_colour(t)


def layout_of(prefix):
    return CHARACTER_LAYOUTS.get(prefix, Layout())


def character_table(prefix):
    """Every node of a character's object table and of its copies:
    {name: (parent name or None, offset, half size, colour, texture or None)} with, in `walks`,
    the walk order of each tree by its root, `index` the table index of each
    table node and `alternate` the shown part each alternate stands in for."""
    count = CHARACTER_NODES[prefix]
    lay = layout_of(prefix)
    spec = {}   # node key -> (parent key, offset, half, colour); keys are table indices or strings
    order = {}  # parent key -> children in walk order
    bone_of = {}

    textured = TEXTURED_CHARACTERS.get(prefix)
    bone_texture = {lay.bones[name]: b for b, (name, _, _, _) in enumerate(SKELETON)}

    def add(key, parent, offset, half, colour, texture=None):
        if textured and texture is None:
            texture = bone_texture.get(key, textured[1] - 1)
        spec[key] = (parent, offset, half, colour, texture)
        if parent is not None:
            order.setdefault(parent, []).append(key)

    for name, parent, offset, half in SKELETON:
        k = lay.bones[name]
        bone_of[name] = k
        add(k, bone_of[parent] if parent else None, offset if parent else _from_origin(prefix, offset), half,
            element_colour(k))
    for k, bone, offset, half in lay.tags:
        add(k, bone if isinstance(bone, int) else bone_of[bone], offset, half, element_colour(k))
    alternate = {}
    for anchor, shown, alt in lay.alternates:
        siblings = order[spec[shown][0]]
        siblings.remove(shown if spec[shown][0] == anchor else anchor)
        siblings.insert(0 if spec[shown][0] == anchor else siblings.index(shown), shown if spec[shown][0] == anchor else anchor)
        parent, offset, half, _, texture = spec[shown]
        spec[alt] = (parent, offset, tuple(round(h * 1.25, 3) for h in half), element_colour(alt),
                     textured[1] - 1 if textured else None)
        alternate[alt] = shown
    roots = [lay.bones["hips"]]
    for k, boxes in lay.trees:
        roots.append(k)
        root = _from_origin(prefix, boxes[0][0]) if k in lay.body_trees else boxes[0][0]
        add(k, None, root, boxes[0][1], element_colour(k))
        for n, (offset, half) in enumerate(boxes[1:]):
            if prefix == "ZIBEX" and k == 66 and n == 0:
                add(ZIBEX_SECOND_HEAD, k, offset, half, element_colour(ZIBEX_SECOND_HEAD))
            else:
                add("%d_%d" % (k, n + 1), k, offset, half, element_colour(k + 1 + n))
    copied = {k for k, _ in lay.copies}
    rest = [k for k in range(count) if k not in spec and k not in copied]
    if lay.ordered:
        _order_walk(count, spec, order, lay.bones["hips"], element_colour, textured[1] - 1 if textured else None)
    else:
        for i, k in enumerate(rest):
            add(k, lay.bones["hips"], _filler_offset(i, len(rest)), _SMALL, element_colour(k))

    def walk(root):
        out = [root]
        for c in order.get(root, []):
            out += walk(c)
        return out

    walks = {root: walk(root) for root in roots}
    # The body and its other forms take the character's size (roots were
    # placed by _from_origin).
    s = figure_scale(prefix)
    body = {key for root in [lay.bones["hips"]] + sorted(lay.body_trees) for key in walks[root]} | set(alternate)
    for key in body:
        parent, offset, half, colour, texture = spec[key]
        spec[key] = (parent, offset if parent is None else _scaled(offset, s),
                     half if key in lay.fixed_size else _scaled(half, s), colour, texture)
    for k, source in lay.copies:
        keys = walks[source]
        names = [k] + ["%d_%d" % (k, i) for i in range(1, len(keys))]
        mapping = dict(zip(keys, names))
        for i, (key, name) in enumerate(zip(keys, names)):
            parent, offset, half, colour, _ = spec[key]
            add(name, mapping.get(parent) if parent is not None else None, offset, half,
                metal_colour(i) if name != k else element_colour(k), i % textured[3] if textured else None)
        walks[k] = names
        roots.append(k)
    return spec, order, walks, alternate


def _filler_offset(i, n):
    angle = 2 * math.pi * i / max(1, n)
    return round(2.2 * math.cos(angle), 3), round(0.8 * (i % 3) - 0.8, 3), round(2.2 * math.sin(angle), 3)


def _order_walk(count, spec, order, root, colour, texture=None):
    """Links the nodes 0..count-1 so that the body's walk visits them in
    that order: each named node goes under its parent (which must be open
    on the walk's path), each other node under the parent of the next named
    one when that is open, else under the deepest open node."""
    for children in order.values():
        children.clear()
    named = sorted(k for k in spec if isinstance(k, int) and k < count)
    path = [root]
    for k in range(1, count):
        if k in spec:
            parent = spec[k][0]
            if parent not in path:
                raise ValueError("node %d hangs on node %d, which the walk has left" % (k, parent))
            del path[path.index(parent) + 1:]
            order.setdefault(parent, []).append(k)
            path.append(k)
            continue
        following = next((j for j in named if j > k), None)
        target = spec[following][0] if following is not None else root
        if target not in path:
            target = path[-1]
        del path[path.index(target) + 1:]
        order.setdefault(target, []).append(k)
        spec[k] = (target, _filler_offset(k, 8), _SMALL, colour(k), texture)


def metal_colour(i):
    """The robot double's boxes: blue-grey shades by walk position."""
    v = 90 + (37 * i) % 120
    return 0xFF000000 | (v // 2) << 16 | (v // 2 + 20) << 8 | min(255, v + 40)


def body_walk(prefix):
    """Table indices of the body tree (node 0's) in walk order: the order of
    the records of every motion."""
    _, _, walks, _ = character_table(prefix)
    return walks[layout_of(prefix).bones["hips"]]


def swings(prefix):
    """Walk position -> swing sign of the body's swinging bones."""
    lay = layout_of(prefix)
    walk = body_walk(prefix)
    return {walk.index(lay.bones[bone]): sign for bone, sign in BONE_SWINGS.items()}


def links(parents):
    """First child and next sibling of each node (-1 for none), for parents
    listed in walk order."""
    n = len(parents)
    child, sibling = [-1] * n, [-1] * n
    last_child = {}
    for i, p in enumerate(parents):
        if p < 0:
            continue
        if p in last_child:
            sibling[last_child[p]] = i
        else:
            child[p] = i
        last_child[p] = i
    return child, sibling


def swing_keys(frames, amplitude, sign):
    """Five rotation keys (frame, x, y, z) of one swinging node over a cycle."""
    keys = []
    for q in range(5):
        frame = (frames - 1) * q // 4
        x = int(round(sign * amplitude * math.sin(2 * math.pi * q / 4)))
        keys.append((frame, x, 0, 0))
    return keys


# Motions whose frames a character's code steps by hand: their length is the
# code's (Ryn's path hang cycles frames 0-31 of motion 72).
MOTION_FRAMES = {"RYN": {72: 32}}


def motion_shape(k, prefix=None):
    """Frame count and swing amplitude (16-bit angle units) of motion k."""
    frames = MOTION_FRAMES.get(prefix, {}).get(k, 24 + 2 * (k % 16))
    return frames, 0x0800 + 0x100 * ((k // 16) % 8)


# ---- the course ------------------------------------------------------------

COURSE_HALF_WIDTH = 120.0
CELL = 10.0

# The height profile along x, in order: (x from, x to, height at from, height
# at to, what it is). Steps are listed tread by tread.
STEP_RISE, STEP_LENGTH, STEP_COUNT = 10.0, 20.0, 5
PROFILE = (
    [(-200.0, 1300.0, 0.0, 0.0, "floor"),
     (1300.0, 1500.0, 0.0, 40.0, "slope"),
     (1500.0, 1600.0, 40.0, 40.0, "landing")]
    + [(1600.0 + STEP_LENGTH * s, 1600.0 + STEP_LENGTH * (s + 1), 40.0 + STEP_RISE * (s + 1),
        40.0 + STEP_RISE * (s + 1), "step") for s in range(STEP_COUNT)]
    + [(1700.0, 1800.0, 90.0, 90.0, "ledge"),
       (1860.0, 2000.0, 90.0, 90.0, "far side"),
       (2000.0, 2100.0, 90.0, 130.0, "ramp"),
       (2100.0, 2250.0, 130.0, 130.0, "platform"),
       (2250.0, 2500.0, 90.0, 90.0, "end floor")]
)
DIGGABLE_FLOOR = (400.0, 500.0)   # one floor piece of soft ground
GAP = (1800.0, 1860.0)          # no floor at the top between these
PIT_FLOOR, WATER_LEVEL = 0.0, 30.0
WALL_X, WALL_TOP = 2500.0, 190.0

# Colours of the course, two per surface for its checkerboard.
SURFACE_COLOURS = {
    "floor": (0xFF8C8C8C, 0xFF6E6E6E),
    "slope": (0xFF3CA03C, 0xFF2C7A2C),
    "landing": (0xFFB4B48C, 0xFF96966E),
    "step": (0xFF3C64C8, 0xFF2C4C9C),
    "riser": (0xFF28408A, 0xFF28408A),
    "ledge": (0xFF8C8C8C, 0xFF6E6E6E),
    "far side": (0xFFA0783C, 0xFF7E5C2C),
    "ramp": (0xFF3CA0A0, 0xFF2C7A7A),
    "platform": (0xFFDCC828, 0xFFB4A01E),
    "platform side": (0xFF9C8C14, 0xFF9C8C14),
    "end floor": (0xFF8C8C8C, 0xFF6E6E6E),
    "pit": (0xFF503C28, 0xFF3C2C1E),
    "pit wall": (0xFF5A4632, 0xFF5A4632),
    "water": (0x803070D0, 0x803070D0),
    "wall": (0xFFC83C3C, 0xFF9C2C2C),
    "pad": (0xFFC8A0DC, 0xFFA07CB4),
    "square": (0xFF5A5A64, 0xFF484852),
    "kerb": (0xFFB4B4A0, 0xFFB4B4A0),
}


def ground_height(x):
    """The height of the course's top surface at x, or None over the gap
    and beyond its ends."""
    for x0, x1, y0, y1, _ in PROFILE:
        if x0 <= x <= x1:
            return y0 + (y1 - y0) * (x - x0) / (x1 - x0)
    return None


class Patch:
    """A bilinear quad patch split into cells: corners p00 (u=0, v=0), p10,
    p01 and p11, `nu` by `nv` cells, the side it faces, and its surface."""

    def __init__(self, corners, nu, nv, facing, surface, parity=0):
        # parity: the colour of the first cell, so that patches laid side by
        # side on one grid keep one checkerboard.
        self.corners, self.nu, self.nv, self.facing, self.surface = corners, nu, nv, facing, surface
        self.parity = parity

    def point(self, i, j):
        p00, p10, p01, p11 = self.corners
        u, v = i / self.nu, j / self.nv
        return tuple(p00[c] * (1 - u) * (1 - v) + p10[c] * u * (1 - v) + p01[c] * (1 - u) * v + p11[c] * u * v
                     for c in range(3))


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _sub(a, b):
    return tuple(a[i] - b[i] for i in range(3))


def _unit(v):
    length = math.sqrt(sum(c * c for c in v)) or 1.0
    return tuple(c / length for c in v)


def _floor(x0, x1, y0, y1, surface):
    w = COURSE_HALF_WIDTH
    nu = max(1, int(round((x1 - x0) / CELL)))
    nv = int(2 * w / CELL)
    return Patch([(x0, y0, -w), (x1, y1, -w), (x0, y0, w), (x1, y1, w)], nu, nv, (0, 1, 0), surface)


def _cross_wall(x, y0, y1, facing_x, surface):
    """A wall across the course at x from y0 to y1, facing -x or +x."""
    w = COURSE_HALF_WIDTH
    nu = max(1, int(round((y1 - y0) / CELL)))
    return Patch([(x, y0, -w), (x, y1, -w), (x, y0, w), (x, y1, w)], nu, int(2 * w / CELL), (facing_x, 0, 0),
                 surface)


class Piece:
    """One land entry: patches drawn with the surface's two colours."""

    def __init__(self, patches, flags):
        self.patches, self.flags = patches, flags
        self.surface = patches[0].surface

    def mesh(self):
        """Points in world coordinates, normals, and the triangles of the two
        checkerboard colours."""
        points, normals, tris = [], [], ([], [])
        for patch in self.patches:
            base = len(points)
            for j in range(patch.nv + 1):
                for i in range(patch.nu + 1):
                    points.append(patch.point(i, j))
            a, b, c = patch.point(0, 0), patch.point(1, 0), patch.point(0, 1)
            n = _unit(_cross(_sub(c, a), _sub(b, a)))
            flip = sum(n[i] * patch.facing[i] for i in range(3)) < 0
            normal = tuple(-x for x in n) if flip else n
            normals += [normal] * ((patch.nu + 1) * (patch.nv + 1))
            for j in range(patch.nv):
                for i in range(patch.nu):
                    p00 = base + j * (patch.nu + 1) + i
                    p10, p01, p11 = p00 + 1, p00 + patch.nu + 1, p00 + patch.nu + 2
                    quad = [p00, p01, p10, p10, p01, p11]
                    if flip:
                        quad = [p00, p10, p01, p10, p11, p01]
                    tris[(i + j + patch.parity) % 2].extend(quad)
        return points, normals, tris

    def bounds(self):
        points = [p.point(i, j) for p in self.patches for i in (0, p.nu) for j in (0, p.nv)]
        low = [min(p[c] for p in points) for c in range(3)]
        high = [max(p[c] for p in points) for c in range(3)]
        centre = tuple((low[c] + high[c]) / 2 for c in range(3))
        radius = math.sqrt(sum((high[c] - low[c]) ** 2 for c in range(3))) / 2 + 1.0
        return centre, radius


# Where the game puts a player in each hub field that lies off the course:
# the places a stage sends the player back to (its field return points), by
# the land table suffix of the field's library. Each gets a square pad of
# floor under it, so a player put there stands on land.
FIELD_POINTS = {
    "VG": [(-492.8, 0.0, 2053.8), (785.3, 50.0, 1771.7), (347.8, 0.0, 1370.3), (-572.5, -2.5, 939.5),
           (757.7, 50.0, 1747.0), (272.0, 4.0, 294.9),
           # act 4's beach, where Zibex and Torvy meet after Tidemarl and
           # where Torvy walks off
           (-456.0, 0.0, 1963.0), (-450.67, 0.0, 1901.05), (-560.0, 0.0, 1945.0),
           # the street Gub finds his frog in, from where he stands to the
           # car it hides under (act 0)
           (485.0, 0.0, 884.9), (420.0, 0.0, 950.0), (369.7, 0.0, 1003.4),
           # act 0's street where Ryn walks with her shopping and stops
           # (x 40-190, z 580-900), and where Zibex waits off camera
           (90.0, 0.0, 630.0), (140.0, 0.0, 630.0), (90.0, 0.0, 740.0), (140.0, 0.0, 740.0),
           (90.0, 0.0, 850.0), (140.0, 0.0, 850.0), (142.0, 0.0, 400.0),
           # the robot that comes after the bird: where it waits, and the
           # street's far end it strides down to
           (384.7, 5.0, 412.0), (130.0, 0.0, 540.0),
           # act 3's square, where Brakklod arrives after the gem breaks
           (63.29, 0.05, 1495.52),
           # act 1's street where Zibex looks about for Ryn and is left (one
           # pad: more along the street turn act 4's start camera down)
           (-428.4, -2.5, 1052.8),
           # act 3's square before the park, from where the robot comes up
           # the street to the gate Ryn runs through
           (350.0, 0.0, 1470.0), (350.0, 0.0, 1570.0), (350.0, 0.0, 1670.0), (450.0, 0.0, 1570.0),
           # and the park's ground beyond the gate Zibex runs in over
           (450.0, 0.0, 1690.0), (550.0, 0.0, 1690.0), (650.0, 0.0, 1690.0), (750.0, 0.0, 1690.0),
           # act 3 by the elevator, where Ryn pulls Zibex along (x 320-410,
           # z 1540-1660) and the robot walks up to them, and at the top
           # where she runs off toward the park
           (360.0, 0.0, 1590.0), (360.0, 0.0, 1650.0), (330.0, 0.0, 1470.0),
           (400.0, 50.0, 1700.0), (400.0, 50.0, 1750.0), (547.5, 50.5, 1771.6),
           # act 3's square where Torvy stops as Graxol's pod flies off
           (342.4, 0.0, 1371.9),
           # the upgrade items' spots, where their scenes stand the
           # characters: the Crystal Ring, the Light Speed Shoes, the Jet Anklet
           (-305.0, 45.0, 1541.0), (505.0, -91.9, 858.0), (697.92, 47.99, 1255.25),
           # act 4's street where Brakklod sees Graxol with a piece: his
           # spot, Graxol's walk off and the end of his run after him
           (-370.0, 0.0, 1660.0)] + [
        # the street Gub walks calling for his frog, whichever way his
        # steps take him
        (72.0 + 100.0 * i, 0.0, 1460.0 + 100.0 * j) for i in (-1, 0, 1) for j in (-1, 0, 1)],
    "SK": [(0.0, 655.0, 146.0), (0.0, 14.0, 160.0), (290.0, 17.0, 0.0),
           # act 5, where Ryn comes to herself after the past
           (295.24, 10.0, 0.0)] + [
        # the pier's two deck levels: its upper cylinder and the way to it
        # from act 0's entrance 0, its lower cylinder and the boat
        (150.0, 570.0, -860.0), (250.0, 570.0, -780.0), (326.0, 570.0, -723.0), (550.0, 418.0, -710.0),
        # the hall inside where Gub smells his frog, and the deck outside
        # where he finds a way off
        (0.0, 48.5, -371.0), (-18.0, 700.0, -1076.0),
        # the interior's briefing hall: Q-702's place in the robots' row
        # and where their march ends
        (10.5, 8.16, -210.0), (10.0, -5.0, -34.0)] + [
        # act 2's deck where Graxol's pod catches up with Ryn and she shields
        # from where Zibex and Torvy are made to where Q-702 lands
        (-50.0 + 50.0 * i, 1525.69, 3180.0 + 100.0 * j) for i in (0, 1, 2) for j in (0, 1, 2)] + [
        # act 2's deck high over the course, where Graxol takes the bird's
        # gem and Q-702 comes up its lift, and where Ryn shields it
        (x, 1525.0, 3250.0 + 100.0 * j) for x in (-50.0, 50.0) for j in range(4)] + [
        # act 0's deck where Brakklod runs up to Zibex, and its way to the
        # edge Zibex leaps from after Graxol's pod
        (-44.9, 743.18, -231.87), (-131.0, 743.18, -291.0), (-217.33, 743.18, -350.01),
        # act 0's deck Brakklod runs in along as he senses the gems (x -250 to
        # -150, z 1010 to 1150)
        (-200.0, 733.5, 1100.0),
        # act 5's deck where Brakklod wakes from the past, below the
        # briefing hall's floor
        (-15.89, -67.0, 0.0),
        # act 0's deck where Ryn runs to the bird her family's robot shoots down
        (0.0, 743.18, -320.0),
        # act 0's deck where Brakklod walks before the blinding light, from
        # his spot (-1.76, 1044.35) to his walk's end (-84.27, 983.22)
        (-40.0, 733.5, 1000.0),
        # the interior's room Q-702 walks into and finds the wrong one
        (54.69, 0.0, 185.71),
        # act 2's deck on from Q-702's farewell, where Zibex runs off after
        # Graxol and waits out of view
        (-60.0, 1525.69, 3060.0), (0.0, 1525.69, 3011.0),
        # act 0's deck where Q-702 follows the grey bird from the fallen
        # robot and is carried on to its last place
        (20.0, 743.18, -200.0),
        # act 1's deck where Zibex and Torvy see the fortress change its
        # shape: between Zibex's spot (6.56, 40.52) and Torvy's (-3.11, 29.84)
        (1.73, 659.17, 35.18)],
    # act 1 of the past, where Gub comes out of the white light
    "PAST": [(0.2, -47.1, 1393.1),
             # act 2's place where Zibex comes out of the white
             (-0.885, -71.0, 1279.62),
             # act 2's: where Zibex watches Ossra among her people and his place
             # on her way (her place lies on the little ones' pad, her way's end
             # on the gems')
             (-2.772, -48.864, 674.891), (-5.26, 7.5, 253.037),
             # where Gub finds Ossra by the water, and the way up to the gems;
             # the altar's top (x 0-100, z 0-100) where Ossra begs Brakklod, and
             # the water below it to the west, where her rings spread
             (0.0, 0.0, 300.0), (0.0, 7.5, 230.0), (50.0, 90.0, 50.0), (-50.0, 80.0, 50.0),
             # act 0's spot where Brakklod comes to out of the white light,
             # where he stands back from Ossra and her father, and hers
             (2.46, 100.5, -723.85), (0.0, 0.0, 973.08), (5.14, 0.0, 1212.25),
             # act 1's little ones by the water: where Q-702 comes down among
             # them and the end of its walk up to them
             (0.0, -10.9, 475.9), (0.0, 0.0, 396.32),
             # act 1's shrine edge where Ryn watches Ossra with the Mopi, and
             # Ossra's walk toward the pool
             (-70.0, 0.0, 410.0), (-120.0, 0.0, 360.0), (-70.0, 0.0, 310.0)],
    "OL": [(644.9, 59.1, -155.0), (-1290.0, 27.5, 315.0), (-1945.7, -351.5, 1646.6), (-515.0, 89.0, -1054.0),
           (133.4, 108.4, -7.2), (-1492.0, 40.8, -66.6), (-515.9, 16.6, -1446.0), (-0.5, 108.8, -138.1),
           # the square where Graxol's pod comes down on Zibex and Torvy,
           # and the one where he takes the gem
           (952.7, 123.5, 726.7), (913.0, 126.2, 951.2),
           # where Graxol's claw takes Torvy's gem: the two heroes' spots
           # and their walk up after he has gone (x 950-1050, z 800-900,
           # short of the square above)
           (1000.0, 126.4, 850.0),
           # the ground before Brakklod where Torvy and Zibex run up to him,
           # below the pads of Zibex's meeting with him; the slope they
           # start on is laid below
           (60.0, 72.1, 290.0), (60.0, 72.1, 347.0),
           # the track where Torvy and Brakklod charge at each other, short
           # of that ground, and where Zibex waits out of the scene
           (60.0, 72.0, 189.9), (-104.1, 75.5, 349.4),
           # where Brakklod waits for Zibex and Torvy: their walk up, his
           # two spots and where Zibex is thrown back to; the scene puts
           # them 8 above the ground Torvy's scenes there stand on, and they
           # drop onto it
           (6.9, 72.1, 358.3), (28.0, 72.1, 220.0), (63.4, 72.1, 184.6), (12.6, 72.1, 283.8),
           # the ground Brakklod comes up over to Zibex and Torvy, and the way
           # he walks off once Graxol's fortress has gone (clear of each other
           # and of the ground before him)
           (206.0, 70.9, 340.0), (105.0, 72.1, 300.0),
           # his walk back in Orlumbra as he wonders about Zibex
           (97.0, 3.14, 743.0),
           # the slope where Gub dozes as his frog is changed: his spot, the
           # way down he goes after it and the hollow the creature rises in
           (1320.0, 130.0, -725.2), (1220.0, 118.0, -708.0), (1120.0, 97.5, -710.0),
           # Gub's run down to Torvy and his frog, and where they meet
           (-65.6, 45.9, 526.0), (-38.0, 48.0, 460.0), (-11.6, 50.0, 395.1), (23.5, 72.0, 203.2),
           # the five places of Gub's walk home with his frog
           (-1108.0, 354.1, 365.7), (-1034.4, 107.1, 318.4), (230.7, 0.0, -1224.9), (613.7, 28.4, -1074.9),
           (-519.0, 155.0, -1110.0),
           # the ledge Zibex calls down from to the robot carrying Ryn off
           (-350.0, 95.0, 850.0),
           # the upgrade items' spots, where their scenes stand the characters
           # (the Power Rod's lies on the pad of Gub's dozing slope)
           (-1662.0, -366.0, 2200.0), (-789.0, 100.25, 904.0), (1367.87, 417.0, -40.0), (1300.0, -1.56, -290.0),
           (0.55, 12.79, 0.15), (-951.0, 28.0, 255.0),
           # act 3's stand Q-702 wakes on (Graxol walks round it on the
           # floor of the base's walk below)
           (-167.36, 114.88, 0.26),
           # the shooting range's door, where Graxol stands and walks off along
           # it (the robot's walks to and from it lie on the pads about it)
           (34.34, 108.8, -140.86)] + [
        # and the ground below it he leaps down to and runs after them on
        (-400.0 + 100.0 * i, 65.2, 780.0 + 100.0 * j) for i in (0, 1, 2) for j in (0, 1, 2)] + [
           # Torvy's hangar by the runway in act 0: where Zibex waits by the
           # cylinder, the ground he and Torvy walk and the aircraft rolls
           # out over to the runway's start, and where Zibex is left out of
           # sight as it takes off
           (1422.0, 202.0, 317.0)] + [
        (1420.0 + 100.0 * i, 202.0, 560.0 + 100.0 * j) for i in (0, 1, 2) for j in (0, 1, 2)] + [
           # the great gem's shrine: the floor before the gem, where Brakklod
           # stands and is left (its blocks end at z 2300, where the slope
           # below it starts)
           (-3.0, -157.08, 2240.0),
           # before the workshop's door, where Torvy asks Zibex to wait
           # (the two pads meet at z 850: Torvy's ground above, Zibex's
           # below)
           (1420.0, 202.0, 800.0), (1415.0, 190.8, 910.0),
           # below it, where Torvy waits out of the way while his new plane
           # climbs its ramp
           (1527.3, 192.8, 694.5),
           # where Torvy lies asleep under the sky and gets up, clear of
           # Brakklod's ground at 80
           (150.0, 72.1, 280.0),
           # Torvy's dream in act 2: where he wanders, where Zibex first
           # stands, the slope's foot where they meet (below the camera
           # low over it) and the hollow the chase ends in
           (-940.0, 11.0, -165.0), (-779.4, 1.2, -106.8), (-800.0, 11.0, 80.0),
           (-1050.0, 0.0, -1450.0), (-1010.0, 0.0, -1500.0), (-970.0, 0.0, -1560.0),
           # the final story: the ground below the shrine where Graxol's pod
           # waits and Torvy wakes Zibex, the ledge Zibex is put aside on
           # while Brakklod takes the gems, and the shore the two walk down
           # to the wreck
           (-35.0, -264.0, 2634.0), (151.09, -179.73, 2154.86), (1114.53, 100.87, -1037.79),
           (1178.0, 97.6, -968.27),
           # where Zibex and Torvy come in to the shrine's news: one block
           # (x -300..-200, z 2500..2600) at their start's height; a slope
           # (SHRINE_RUN_SLOPE) takes them down to the shrine's ground
           (-250.0, -247.1, 2550.0),
           # act 2's jungle where Zibex comes down and sees the light, and
           # where he waits out of sight before it
           (-569.19, -0.364, -592.036), (-441.337, -0.4, -328.0),
           # the field's edge where Brakklod, back from the shrine, sees the
           # robot go by (his walk there from x -1475 lies on it)
           (-1500.0, -401.1, 2125.0),
           # act 2's jungle before Graxol's base, where Brakklod watches the
           # robot walk in and goes after it
           (-330.0, -0.5, -1700.0), (-100.0, -0.5, -1700.0), (50.0, -0.5, -1680.0), (50.0, -0.5, -1580.0),
           # act 2's ground where Zibex comes to as Graxol's pod leaves: his
           # first spot, his run and walk after it and his end spot
           (-724.0, 14.44, -560.0), (-724.0, 14.44, -630.0), (-724.0, 14.44, -755.0), (-744.0, 14.44, -870.0),
           (-724.0, 14.44, -885.54),
           # act 0's height where Zibex watches Graxol's pod glide away, runs
           # and leaps off after Torvy, and where he is left after it
           (1199.0, 126.0, 851.0),
           # act 0's cloud where Zibex waits for Torvy to come down beside
           # him, and the far cloud where the two stand after the white
           (860.4, 126.2, 1082.9), (2099.9, 186.5, 1556.4)] + [
        (1199.0, 126.0, 851.0 + 100.0 * j) for j in (-1, 1)] + [
        # high over the field where Q-702 walks on its own with its memory
        # flashing: its push takes it from there toward +z, a little toward
        # -x, some 1,150 along in its 594 frames (walking off the end it fell
        # below the act's fall height and the act restarted), then where it
        # lands and where it is left
        (222.82 - 11.6 * k + 100.0 * i, 1853.0, -661.41 + 99.3 * k) for k in range(-1, 14) for i in (-1, 0, 1)] + [
           (-132.44, 125.68, 919.8), (-88.0, 60.0, 894.8)],
}
# Slopes of a field's land table: the four corners (near edge first) and
# the cells along and across. Orlumbra's falls from the shrine's floor
# through the foot where Brakklod lands, (-1.78, -238.49, 2398), and on a
# little, so that he walks back up it.
SHRINE_DROP_PER_Z = (238.49 - 157.08) / (2398.0 - 2300.0)
# Orlumbra's slope up to where Brakklod waits for Torvy and Zibex: from the
# two's start, Zibex's foot (39.4, 51.4, 450.7) and Torvy's (34.9, 60.9,
# 427.1) just above it, up to the ground before him at 72.1.
BRAKKLOD_SLOPE_TOP_Z, BRAKKLOD_SLOPE_FOOT_Z = 397.0, 460.0
BRAKKLOD_SLOPE_FOOT_Y = 72.1 - (BRAKKLOD_SLOPE_FOOT_Z - BRAKKLOD_SLOPE_TOP_Z) * (72.1 - 51.2) / (450.7 - BRAKKLOD_SLOPE_TOP_Z)
SHRINE_RUN_SLOPE = ((-200.0, -247.1, 2700.0), (-200.0, -247.1, 2500.0), (-100.0, -264.0, 2700.0),
                    (-100.0, -264.0, 2500.0), 20, 10)
# The ground through three spots of the frog's scene in act 2 (y = a + b x +
# c z): Torvy's start (-1128.4, 29.3, -255.3), the gem (-1193.5, 49.8,
# -195.0) and the frog's last hop (-1288.7, 83.0, -124.3).
def frog_slope_y(x, z):
    return -565.7023 - 0.4856018 * x - 0.1842898 * z


FIELD_SLOPES = {
    "OL": [((-50.0, -157.08, 2300.0), (50.0, -157.08, 2300.0),
            (-50.0, -157.08 - SHRINE_DROP_PER_Z * 130.0, 2430.0), (50.0, -157.08 - SHRINE_DROP_PER_Z * 130.0, 2430.0),
            10, 13),
           ((10.0, 72.1, BRAKKLOD_SLOPE_TOP_Z), (110.0, 72.1, BRAKKLOD_SLOPE_TOP_Z),
            (10.0, BRAKKLOD_SLOPE_FOOT_Y, BRAKKLOD_SLOPE_FOOT_Z), (110.0, BRAKKLOD_SLOPE_FOOT_Y, BRAKKLOD_SLOPE_FOOT_Z),
            10, 7),
           # the run down to the shrine's ground, from the start's block
           # (x -200) to the shrine's (x -100), falling along +x
           SHRINE_RUN_SLOPE,
           # act 2's slope where a frog takes Torvy's red gem: the plane through
           # Torvy's start below, the gem and the frog's last hop above, from
           # x -1300 to -1110 and z -270 to -110
           tuple((x, round(frog_slope_y(x, z), 2), z) for x, z in ((-1300.0, -270.0), (-1110.0, -270.0),
                                                                    (-1300.0, -110.0), (-1110.0, -110.0)))
           + (19, 16)],
}
# Entrances that stand above ground laid for the field's scenes: a player
# entering there drops onto it, and a pad of their own would be a ceiling
# over the scenes (a pad floors the whole 100-unit blocks it touches).
# Orlumbra's by Brakklod stands 8 above the ground his scenes stand on.
ENTRANCES_OVER_GROUND = {"OL": [(28, 80, 220)]}
PAD_HALF = 50.0
PAD_BLOCK = 10  # grid squares a side of a pad piece
# Floors laid solid but not drawn, (x, y, z) at the middle of a square of
# PAD_HALF each way: where a scene stands a character that a drawn pad would
# show in another run's view. Vellgrove's square where Torvy stands up to
# Graxol at the missile and the walking machine lands before him lies in
# view of act 4's start, whose sky a drawn pad there hides. The two squares
# meet at z 1211.7: floors of one height never overlap.
# The field camera views put the player by the fountain, up the street and
# down the pond lane (by the station he stands on a pad already): drawn pads
# there showed in act 4's start view too.
# Act 1's street where Ryn comes on Zibex and he runs off (x -625 to -505,
# z 1080-1350; the street view's pad floors its top), and where her own
# figure waits while the robot carries her off over the city: in view of
# act 4's start too, and kept off the lower pads east and south of it.
HIDDEN_PADS = {"VG": [(-433.0, -2.5, 1261.7), (-431.5, -2.5, 1161.7),
                      (-528.0, 0.0, 1312.0), (682.0, 0.0, 1523.0), (-129.8, -3.0, 1594.0),
                      (-533.0, 0.0, 1212.0), (-633.0, 0.0, 1212.0), (-550.0, 0.0, 1112.0), (-650.0, 0.0, 1112.0)]}
# Pools left open in a field's pads, (x0, z0, x1, z1, water height, rim
# height): no pad of any height is laid over them; each is a basin of its
# own, its water drawn a little below the lowest rings the scenes spread on
# it, over a drawn bed, with walls from the bed up to its rim (the highest
# pad round it). The past's shrine pool (act 1), west of Ossra's spot by the
# water: its rings spread at y -0.6 to -3 round (-46.8, 245.6), (-56.4,
# 225.7), (-73, 223.6) and (-66, 234.6), up to 12 across, and nobody is
# stood in it.
FIELD_POOLS = {"PAST": [(-90.0, 200.0, -30.0, 260.0, -3.5, 7.5)]}
POOL_BED_DEPTH = 12.0


def in_pool(suffix, x, z):
    """Whether (x, z) lies in one of the field's pools."""
    return any(x0 <= x < x1 and z0 <= z < z1 for x0, z0, x1, z1, _, _ in FIELD_POOLS.get(suffix, []))


def pool_pieces(suffix):
    """Each pool's drawn water, its solid bed and its four walls."""
    pieces = []
    for x0, z0, x1, z1, water, rim in FIELD_POOLS.get(suffix, []):
        bed = water - POOL_BED_DEPTH
        nu, nv, nh = int(round((x1 - x0) / CELL)), int(round((z1 - z0) / CELL)), max(1, int(round((rim - bed) / CELL)))

        def level(y, surface):
            return Patch([(x0, y, z0), (x1, y, z0), (x0, y, z1), (x1, y, z1)], nu, nv, (0, 1, 0), surface)
        walls = [Patch([(x0, bed, z0), (x1, bed, z0), (x0, rim, z0), (x1, rim, z0)], nu, nh, (0, 0, 1), "pit wall"),
                 Patch([(x0, bed, z1), (x1, bed, z1), (x0, rim, z1), (x1, rim, z1)], nu, nh, (0, 0, -1), "pit wall"),
                 Patch([(x0, bed, z0), (x0, bed, z1), (x0, rim, z0), (x0, rim, z1)], nv, nh, (1, 0, 0), "pit wall"),
                 Patch([(x1, bed, z0), (x1, bed, z1), (x1, rim, z0), (x1, rim, z1)], nv, nh, (-1, 0, 0), "pit wall")]
        pieces += [Piece([level(water, "water")], LAND_WATER | LAND_DRAWABLE),
                   Piece([level(bed, "pit")], LAND_SOLID | LAND_DRAWABLE),
                   Piece(walls, LAND_SOLID | LAND_DRAWABLE | LAND_NEVER_GROUND)]
    return pieces


def field_pads(suffix):
    """The pads of a field's land table: floor under each of its points and
    entrances and along its walks (none for the other land tables).

    Pads of one height that overlap would be drawn twice in one plane and
    fight for depth, so they are laid as one floor: every CELL square of the
    grid whose centre lies on a pad or a walk is floored once per height,
    squares the course's own floor already covers at that height are left
    to it, and every block of PAD_BLOCK x PAD_BLOCK squares of the grid that
    holds such a square is floored whole as one piece, each row of a piece
    one patch, the checkerboard running on across pieces."""
    import fields  # the fields' entrances and walks
    floors = {}  # height: the grid squares (i, j) floored there

    def lay(y, low, high, inside):
        squares = floors.setdefault(y, set())
        for i in range(int(math.floor(low[0] / CELL)), int(math.ceil(high[0] / CELL))):
            for j in range(int(math.floor(low[1] / CELL)), int(math.ceil(high[1] / CELL))):
                x, z = (i + 0.5) * CELL, (j + 0.5) * CELL
                if inside(x, z) and not on_course_floor(x, y, z) and not in_pool(suffix, x, z):
                    squares.add((i, j))

    w = PAD_HALF
    entrances = [p for p in fields.ENTRANCE_POINTS.get(suffix, []) if p not in ENTRANCES_OVER_GROUND.get(suffix, [])]
    for x, y, z in FIELD_POINTS.get(suffix, []) + entrances:
        lay(y, (x - w, z - w), (x + w, z + w), lambda px, pz, x=x, z=z: abs(px - x) <= w and abs(pz - z) <= w)
    for start, heading, length, half in fields.walks(suffix):
        end = fields.ahead(start, heading, length)
        reach = half + CELL

        def on_walk(px, pz, start=start, heading=heading, length=length, half=half):
            dx, dz = px - start[0], pz - start[2]
            along, across = dx * heading[0] + dz * heading[1], dz * heading[0] - dx * heading[1]
            return 0.0 <= along <= length and abs(across) <= half
        lay(start[1], (min(start[0], end[0]) - reach, min(start[2], end[2]) - reach),
            (max(start[0], end[0]) + reach, max(start[2], end[2]) + reach), on_walk)

    pads = []
    for y in sorted(floors):
        blocks = {(i // PAD_BLOCK, j // PAD_BLOCK) for i, j in floors[y]}
        for block in sorted(blocks):
            # The whole block, so that every piece is big enough for the
            # ground probes' index (they walk small pieces triangle by triangle).
            rows = {}
            for j in range(block[1] * PAD_BLOCK, (block[1] + 1) * PAD_BLOCK):
                for i in range(block[0] * PAD_BLOCK, (block[0] + 1) * PAD_BLOCK):
                    x, z = (i + 0.5) * CELL, (j + 0.5) * CELL
                    if not on_course_floor(x, y, z) and not in_pool(suffix, x, z):
                        rows.setdefault(j, []).append(i)
            patches = []
            for j in sorted(rows):
                run = rows[j]
                first = 0
                for k in range(1, len(run) + 1):
                    if k == len(run) or run[k] != run[k - 1] + 1:
                        i0, i1 = run[first], run[k - 1] + 1
                        x0, x1, z0, z1 = i0 * CELL, i1 * CELL, j * CELL, (j + 1) * CELL
                        patches.append(Patch([(x0, y, z0), (x1, y, z0), (x0, y, z1), (x1, y, z1)], i1 - i0, 1,
                                             (0, 1, 0), "pad", parity=(i0 + j) % 2))
                        first = k
            if patches:  # a block a pool takes whole has none
                pads.append(Piece(patches, LAND_SOLID | LAND_DRAWABLE))
    for x, y, z in HIDDEN_PADS.get(suffix, []):
        w = PAD_HALF
        pads.append(Piece([Patch([(x - w, y, z - w), (x + w, y, z - w), (x - w, y, z + w), (x + w, y, z + w)], 10, 10,
                                 (0, 1, 0), "pad")], LAND_SOLID))
    for p00, p10, p01, p11, across, along in FIELD_SLOPES.get(suffix, []):
        pads.append(Piece([Patch([p00, p10, p01, p11], across, along, (0, 1, 0), "pad")], LAND_SOLID | LAND_DRAWABLE))
    return pads + pool_pieces(suffix)


def on_course_floor(x, y, z):
    """Whether the course's own level floor lies at height y under (x, z)."""
    if abs(z) > COURSE_HALF_WIDTH:
        return False
    return any(x0 <= x < x1 and y0 == y1 == y for x0, x1, y0, y1, surface in PROFILE if surface != "step")


def course_pieces(suffix=""):
    """The pieces of the course: floors at most 100 units long, the step
    treads with their risers, the pit with its water, the platform's side
    and the end wall; then the pads of the field whose land table it is."""
    pieces = []
    solid = LAND_SOLID | LAND_DRAWABLE
    for x0, x1, y0, y1, surface in PROFILE:
        if surface == "step":
            continue
        n = max(1, int(math.ceil((x1 - x0) / 100.0)))
        for s in range(n):
            a, b = x0 + (x1 - x0) * s / n, x0 + (x1 - x0) * (s + 1) / n
            ha, hb = y0 + (y1 - y0) * (a - x0) / (x1 - x0), y0 + (y1 - y0) * (b - x0) / (x1 - x0)
            flags = solid | (LAND_SLIPPERY if surface == "landing" else 0)
            if surface == "floor" and (a, b) == DIGGABLE_FLOOR:
                flags |= LAND_DIGGABLE
            pieces.append(Piece([_floor(a, b, ha, hb, surface)], flags))
    steps = []
    for x0, x1, y0, _, surface in PROFILE:
        if surface == "step":
            steps.append(_floor(x0, x1, y0, y0, "step"))
            steps.append(_cross_wall(x0, y0 - STEP_RISE, y0, -1, "riser"))
    pieces.append(Piece(steps, solid))
    # The gap: its two walls (never ground), its floor and the water over it.
    pit_walls = [_cross_wall(GAP[0], PIT_FLOOR, 90.0, 1, "pit wall"), _cross_wall(GAP[1], PIT_FLOOR, 90.0, -1, "pit wall")]
    pieces.append(Piece(pit_walls, solid | LAND_NEVER_GROUND))
    pieces.append(Piece([_floor(GAP[0], GAP[1], PIT_FLOOR, PIT_FLOOR, "pit")], solid))
    pieces.append(Piece([_floor(GAP[0], GAP[1], WATER_LEVEL, WATER_LEVEL, "water")], LAND_WATER | LAND_DRAWABLE))
    pieces.append(Piece([_cross_wall(2250.0, 90.0, 130.0, 1, "platform side")], solid | LAND_NEVER_GROUND))
    pieces.append(Piece([_cross_wall(WALL_X, 90.0, WALL_TOP, -1, "wall")], solid | LAND_NEVER_GROUND))
    import gub  # Gub's pond beside the course
    import bossmurko  # the first water fight's square
    import fields_skarnhold  # the castle's floor beyond the course
    castle = fields_skarnhold.land_pieces() if suffix == "SK" else []
    return pieces + gub.pond_pieces() + field_pads(suffix) + bossmurko.square_pieces(suffix) + castle
