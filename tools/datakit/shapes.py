"""Shapes and colours of the kit's models: the colour that tells element k of
an export apart, coloured boxes, the character skeletons and the course that
every land table of the kit holds.

Everything here is plain numbers (points, triangles, colours, flags); the
library writer turns it into records. The end-to-end tests import the same
functions, so a colour or a height they check is the one the kit wrote.
"""
import math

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

# Node counts of the characters' object trees (the node number of their
# motion tables), by export prefix, with the second-form rows taking one
# more: the trees carry that extra node.
CHARACTER_NODES = {"ZIBEX": 74, "FENNO": 68, "BRAKKLOD": 74, "RYN": 78, "GUB": 73, "Q702": 77}

# The skeleton every character tree starts with, in walk order (a node, its
# children, then its next sibling): (name, parent, offset from the parent,
# box half size). The remaining nodes are small tagged boxes on the hips.
SKELETON = [
    ("hips", -1, (0, 7, 0), (1.6, 1.0, 1.0)),
    ("torso", 0, (0, 2.5, 0), (1.8, 1.5, 1.1)),
    ("head", 1, (0, 3.0, 0), (1.3, 1.3, 1.3)),
    ("left upper arm", 1, (2.4, 1.0, 0), (0.5, 1.0, 0.5)),
    ("left forearm", 3, (0, -2.0, 0), (0.45, 0.9, 0.45)),
    ("left hand", 4, (0, -1.6, 0), (0.6, 0.6, 0.6)),
    ("right upper arm", 1, (-2.4, 1.0, 0), (0.5, 1.0, 0.5)),
    ("right forearm", 6, (0, -2.0, 0), (0.45, 0.9, 0.45)),
    ("right hand", 7, (0, -1.6, 0), (0.6, 0.6, 0.6)),
    ("left thigh", 0, (1.0, -1.2, 0), (0.6, 1.2, 0.6)),
    ("left shin", 9, (0, -2.4, 0), (0.5, 1.1, 0.5)),
    ("left foot", 10, (0, -2.2, 0.5), (0.6, 0.4, 1.0)),
    ("right thigh", 0, (-1.0, -1.2, 0), (0.6, 1.2, 0.6)),
    ("right shin", 12, (0, -2.4, 0), (0.5, 1.1, 0.5)),
    ("right foot", 13, (0, -2.2, 0.5), (0.6, 0.4, 1.0)),
]
# Nodes a run cycle swings about x, with the sign of the swing: arms and
# legs opposite, left and right opposite.
SWINGS = {3: 1, 6: -1, 9: -1, 12: 1, 4: 0.5, 7: -0.5, 10: 0.5, 13: -0.5}


def character_tree(count):
    """(parent, offset, half size) of every node of a tree of `count` nodes,
    in walk order."""
    nodes = [(p, off, size) for _, p, off, size in SKELETON]
    for i in range(count - len(nodes)):
        angle = 2 * math.pi * i / max(1, count - len(SKELETON))
        nodes.append((0, (round(2.2 * math.cos(angle), 3), round(0.8 * (i % 3) - 0.8, 3),
                          round(2.2 * math.sin(angle), 3)), (0.25, 0.25, 0.25)))
    return nodes[:count]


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


def motion_shape(k):
    """Frame count and swing amplitude (16-bit angle units) of motion k."""
    return 24 + 2 * (k % 16), 0x0800 + 0x100 * ((k // 16) % 8)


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

    def __init__(self, corners, nu, nv, facing, surface):
        self.corners, self.nu, self.nv, self.facing, self.surface = corners, nu, nv, facing, surface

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
                    tris[(i + j) % 2].extend(quad)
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
           (757.7, 50.0, 1747.0), (272.0, 4.0, 294.9)],
    "SK": [(0.0, 655.0, 146.0), (0.0, 14.0, 160.0), (290.0, 17.0, 0.0)],
    "OL": [(644.9, 59.1, -155.0), (-1290.0, 27.5, 315.0), (-1945.7, -351.5, 1646.6), (-515.0, 89.0, -1054.0),
           (133.4, 108.4, -7.2), (-1492.0, 40.8, -66.6), (-515.9, 16.6, -1446.0), (-0.5, 108.8, -138.1)],
}
PAD_HALF = 50.0


def field_pads(suffix):
    """The pads of a field's land table: one floor piece under each of its
    points (none for the other land tables)."""
    pads = []
    for x, y, z in FIELD_POINTS.get(suffix, []):
        w = PAD_HALF
        nu = int(2 * w / CELL)
        pads.append(Piece([Patch([(x - w, y, z - w), (x + w, y, z - w), (x - w, y, z + w), (x + w, y, z + w)], nu, nu,
                                 (0, 1, 0), "pad")], LAND_SOLID | LAND_DRAWABLE))
    return pads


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
    return pieces + field_pads(suffix)
