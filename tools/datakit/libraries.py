"""The seven model-data libraries: 32-bit Windows DLLs compiled from
generated C by the cross-compiler, so that the compiler lays out the records
and writes the relocations the way the game's own libraries have them.

Every data export is an array of pointers, and element k of an object,
model, action, motion or texture-list export is a record of its own, told
apart by a colour and a size derived from k (shapes.element_colour), so that
a wrong element shows. The character exports hold each character's object
table (shapes.character_table: its body tree with the node count its motion
tables use, swapped parts and trees of its own, where its code reads them);
its actions pair a tree's root with a run cycle that swings the limbs. Every land table is the course of
shapes.course_pieces. The character library also carries the common objects
(rings, save points, springs, effects) as ___COMMON_OBJECTS and
___COMMON_TEXLISTS.
"""
import concurrent.futures
import math
import os
import re
import shutil
import subprocess
import tempfile
from pathlib import Path

import shapes

ROOT = Path(__file__).resolve().parents[2]
CROSS_COMPILER = "i686-w64-mingw32-gcc"
ELEMENTS = 216  # above the highest element any of the program's tables reads
# Single textures the texture lists name: the element lists take four from
# the first (element k: 1 + (k / 4) % 3 names from k % 4), the common lists
# the fifteen from the fifth on.
SINGLE_TEXTURE_COUNT = 20

LIBRARIES = [
    ("chrmodels.dll", [
        "___ZIBEX_MODELS", "___ZIBEX_OBJECTS", "___ZIBEX_ACTIONS", "___ZIBEX_MOTIONS",
        "___FENNO_MODELS", "___FENNO_OBJECTS", "___FENNO_ACTIONS", "___FENNO_MOTIONS",
        "___BRAKKLOD_MODELS", "___BRAKKLOD_OBJECTS", "___BRAKKLOD_ACTIONS", "___BRAKKLOD_MOTIONS",
        "___RYN_MODELS", "___RYN_OBJECTS", "___RYN_ACTIONS", "___RYN_MOTIONS",
        "___GUB_MODELS", "___GUB_OBJECTS", "___GUB_ACTIONS", "___GUB_MOTIONS", "___GUB_POINTS",
        "___Q702_OBJECTS", "___Q702_MATERIALS", "___Q702_ACTIONS", "___Q702_MOTIONS"]),
    ("dad00models.dll", [
        "___LANDTABLEVG", "___DAD00VG00_OBJECTS", "___DAD00VG01_OBJECTS", "___DAD00VG02_OBJECTS",
        "___DAD00VG03_OBJECTS", "___DAD00VG04_OBJECTS", "___DAD00VG05_OBJECTS",
        "___MODEL_VG_PEOPLE_OBJECTS", "___MODEL_VG_PEOPLE_MOTIONS",
        "___DAD00_TEXLISTS"]),
    ("zor01models.dll", [
        "___LANDTABLESK", "___ZOR01_OBJECTS", "___ZOR01_TEXLISTS", "___ZOR01_ACTIONS", "___ZOR01_MODELS",
        "___ZOR01_POINTS", "___ZOR01_MOTIONS", "___ZOR01_CACTIONS", "SetClip_SK00", "SetClip_SK01"]),
    ("zev01Omodels.dll", [
        "___LANDTABLESK", "___ZEV01O_OBJECTS", "___ZEV01O_MOTIONS", "___ZEV01O_MODELS", "___ZEV01O_TEXLISTS",
        "___ZEV01O_ACTIONS", "___ZEV01O_CACTIONS", "SetClip_SK31"]),
    ("doz02models.dll", [
        "___LANDTABLEOL", "___DOZ02OL00_OBJECTS", "___DOZ02OL01_OBJECTS", "___DOZ02OL02_OBJECTS",
        "___DOZ02_OBJECTS", "___DOZ02_MOTIONS", "___DOZ02_MODELS", "___DOZ02_ACTIONS", "___DOZ02_TEXLISTS"]),
    ("div03models.dll", [
        "___LANDTABLEPAST", "___DIV03PAST01_OBJECTS", "___DIV03PAST02_OBJECTS", "___DIV03_OBJECTS",
        "___DIV03_MOTIONS", "___DIV03_ACTIONS", "___DIV03_TEXLISTS"]),
    ("bossmurko0models.dll", [
        "___LANDTABLEBOSSMURKO0", "___BOSSMURKO0LAND_OBJECTS", "___BOSSMURKO0_OBJECTS", "___BOSSMURKO0_ACTIONS",
        "___BOSSMURKO0_TEXLISTS"]),
]

# The 32-bit records (node 52, model 44, mesh 28, material 20, land table 32,
# land entry 36), declared once for the game's test libraries and the kit's.
def _record_declarations():
    text = (ROOT / "tests" / "support" / "data_library_source.h").read_text(encoding="utf-8")
    found = re.search(r'kDataRecordDeclarations = R"\((.*?)\)";', text, re.S)
    if found is None:
        raise RuntimeError("no record declarations in tests/support/data_library_source.h")
    return found.group(1)


RECORDS = _record_declarations() + r"""
/* A square of two textured triangles, 20 units a side, and one camera. */
V3 points[4] = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}};
Key stillKeys[2] = {{0, 0, 0, 0}, {29, 0, 0, 0}};
KeyRec1 stillRec = {stillKeys, 2};
Mot stillMotion = {&stillRec, 30, 1, 1};
RKey stillAngles = {0, 0, 0, 0};
Cam camera = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
CAct cameraAction = {&camera, &stillMotion};
"""

# The shock ring: a flat band of small plates round a circle of 5.5 (as
# wide as the plate it was), open in the middle, so that the ring the game
# scales and adds over the ground shows as a ring, not a filled square. The
# root, which places the others, is an empty point at the centre.
SHOCK_RING_PLATES, SHOCK_RING_RADIUS, SHOCK_RING_PLATE = 32, 5.5, (0.55, 0.1, 0.55)


def _shock_ring_nodes():
    return [((0.0, 0.0, 0.0), (0, 0, 0))] + [
        (SHOCK_RING_PLATE, (round(SHOCK_RING_RADIUS * math.cos(2 * math.pi * k / SHOCK_RING_PLATES), 4), 0,
                            round(SHOCK_RING_RADIUS * math.sin(2 * math.pi * k / SHOCK_RING_PLATES), 4)))
        for k in range(SHOCK_RING_PLATES)]


SHOCK_RING_NODES = _shock_ring_nodes()

# Kinds of the character library's common objects, in element order of
# ___COMMON_OBJECTS: (name, nodes, colour), each node a box (half sizes,
# position), the first node the root and the others its children, placed
# from the root. Objects that stand on the ground rise from their origin. The
# save point's first two children are the heads its posts turn (where the
# save point puts its posts, 15 to each side and 9.8 up), the other two the
# poles under them.
COMMON_OBJECTS = [
    ("ring", [((3.0, 3.0, 0.6), (0, 0, 0))], 0xFFF0C828),
    ("ring shadow", [((3.0, 0.1, 3.0), (0, 0, 0))], 0xFF202020),
    ("save point", [((16.0, 1.0, 2.0), (0, 1.0, 0)),
                    ((2.5, 2.5, 2.5), (-15.0, 8.8, 0)), ((2.5, 2.5, 2.5), (15.0, 8.8, 0)),
                    ((0.6, 3.5, 0.6), (-15.0, 3.5, 0)), ((0.6, 3.5, 0.6), (15.0, 3.5, 0))], 0xFF28C8F0),
    ("spring base", [((4.0, 1.0, 4.0), (0, 1.0, 0))], 0xFF2850F0),
    ("spring coil", [((2.0, 2.0, 2.0), (0, 4.0, 0))], 0xFFB4B4B4),
    ("spring top", [((4.0, 0.8, 4.0), (0, 6.8, 0))], 0xFFF02828),
    ("spring B base", [((4.0, 1.0, 4.0), (0, 1.0, 0))], 0xFF28A050),
    ("spring B coil", [((2.0, 2.0, 2.0), (0, 4.0, 0))], 0xFFB4B4B4),
    ("spring B top", [((4.0, 0.8, 4.0), (0, 6.8, 0))], 0xFFF0A028),
    ("dash ring", [((8.0, 8.0, 1.0), (0, 0, 0))], 0xFFF028C8),
    ("item box body", [((5.0, 5.0, 5.0), (0, 0, 0))], 0xFF50F050),
    ("item box body 2", [((5.0, 5.0, 5.0), (0, 0, 0))], 0xFF50C0F0),
    ("item box body 3", [((5.0, 5.0, 5.0), (0, 0, 0))], 0xFFF0F050),
    ("item box icon", [((3.0, 3.0, 0.4), (0, 0, 0))], 0xFFFFFFFF),
    ("shock ring", SHOCK_RING_NODES, 0xFFC8C8FF),
    ("burst piece", [((1.0, 1.0, 1.0), (0, 0, 0))], 0xFFFF8C28),
    ("burst piece 2", [((0.8, 0.8, 0.8), (0, 0, 0))], 0xFFFFC828),
    ("barrier shell", [((6.0, 6.0, 6.0), (0, 0, 0))], 0x8050A0FF),
    ("invincible aura", [((6.0, 6.0, 6.0), (0, 0, 0))], 0x80FFFF50),
    ("dome", [((12.0, 6.0, 12.0), (0, 0, 0))], 0x8080FF80),
    # The balloons: a body floating 5 to 29 above its origin; the goal
    # balloon's basket hangs where it holds Ryn (24 below) and its rope is
    # drawn twice as tall and 9 lower; the small balloon's knot sits under
    # the body and its string runs 9 down from it.
    ("balloon body", [((10.0, 12.0, 10.0), (0, 17.0, 0))], 0xFFF03C3C),
    ("balloon basket", [((5.0, 3.0, 5.0), (0, -21.0, 0))], 0xFF8C5A28),
    ("balloon rope", [((0.4, 4.5, 0.4), (0, 4.5, 0))], 0xFFDCDCB4),
    ("balloon knot", [((1.2, 1.2, 1.2), (0, 3.8, 0))], 0xFFC82828),
    ("balloon string", [((0.2, 4.5, 0.2), (0, -4.5, 0))], 0xFFF0F0F0),
    # The sample blocks' shared tree: a cube about its origin, which the
    # blocks draw raised by their height and scaled (the small one 5 across).
    ("sample block", [((10.0, 10.0, 10.0), (0, 0, 0))], 0xFF8C28DC),
    # The sideways spring: a base against the wall and the plate in front of
    # it, which springs out along its tilted axis; as wide as the spring's
    # touch (its width parameter stretches both along x).
    ("spring H base", [((6.0, 8.0, 1.5), (0, 8.0, 1.5))], 0xFF1E8CB4),
    ("spring H plate", [((5.0, 6.0, 1.0), (0, 8.0, 5.0))], 0xFFF05AB4),
    # The ring formations' start marker, drawn at 0.3.
    ("ring formation marker", [((6.0, 6.0, 6.0), (0, 0, 0))], 0xFFFFFF00),
]
COMMON_OBJECT_INDEX = {name: i for i, (name, _, _) in enumerate(COMMON_OBJECTS)}
# Texture lists of ___COMMON_TEXLISTS: ring sparkle, digits, flare, sparkle,
# each naming single textures of the kit.
COMMON_TEXLISTS = [("ring sparkle", 2), ("digits", 10), ("flare", 1), ("sparkle", 2)]
# The past field's people, kinds 0-2 (___DIV03_OBJECTS elements 6, 3 and 5),
# each a body of its own colour standing on its origin, the head on it (the
# body's first child, the node a scene turns about its centre) and the
# head's two face plates (its first two children), whose first material shows
# texture 2 of the people's list; that list (___DIV03_TEXLISTS element 3)
# names four textures, one per face the scenes choose. The person draws with
# its material colour replaced by white, so its boxes are prelit.
PAST_PEOPLE = {6: 0xFF3C78B4, 3: 0xFFB43C3C, 5: 0xFF3CB478}
# ___DIV03_ACTIONS elements 0-2 play on the bodies of kinds 0-2, in that order.
PAST_PEOPLE_ACTIONS = (6, 3, 5)
PAST_BODY = ((2.5, 4.0, 1.5), (0, 4.0, 0))
PAST_HEAD = ((2.0, 2.0, 2.0), (0, 6.0, 0), 0xFFE0B090)
PAST_FACES = [((0.7, 0.5, 0.1), (-0.9, 0.3, 2.1)), ((0.7, 0.5, 0.1), (0.9, 0.3, 2.1))]
PAST_FACE_TEXTURE = 2
PAST_PEOPLE_TEXLIST = 3
PAST_PEOPLE_TEXTURES = 4
CHARACTER_LIBRARY = "chrmodels.dll"
COMMON_EXPORTS = ["___COMMON_OBJECTS", "___COMMON_TEXLISTS"]


class LibraryError(RuntimeError):
    pass


def num(x):
    text = "%.7g" % x
    return "0" if text == "-0" else text


def vec(v):
    return "{%s}" % ", ".join(num(c) for c in v)


def hexa(x):
    return "0x%08X" % x


class Source:
    """The C text of one library: records made once and named."""

    def __init__(self):
        self.parts = [RECORDS]
        self.made = {}

    def add(self, text):
        self.parts.append(text)

    def once(self, key, make):
        if key not in self.made:
            self.made[key] = make()
        return self.made[key]

    def text(self):
        return "\n".join(self.parts) + "\n"

    # ---- boxes ----

    def box_geometry(self, half):
        def make():
            name = "box%d" % len(self.made)
            pts, nrm = shapes.box_points(*half)
            self.add("V3 %s_p[24] = {%s};\nV3 %s_n[24] = {%s};" % (
                name, ", ".join(vec(p) for p in pts), name, ", ".join(vec(n) for n in nrm)))
            return name
        return self.once(("geometry", half), make)

    def box_mesh(self):
        def make():
            self.add("short boxTris[36] = {%s};\nMesh boxMesh = {0, 12, boxTris, 0, 0, 0, 0, 0};"
                     % ", ".join(str(i) for i in shapes.box_triangles()))
            return "boxMesh"
        return self.once("mesh", make)

    def box_model(self, half, colour, texture=None, own=None, prelit=False):
        """A one-material box; translucent when the colour's alpha is below
        255; with a texture, that texture of the current list over it. With
        `own` (a name) the box has vertices and a mesh of its own, which the
        program may write. A prelit box also carries its colour on every
        polygon vertex, for drawers that paint over the material colour."""
        def make():
            name = "mdl%d" % len(self.made)
            if prelit:
                # Six quads (corners in strip order), one colour per corner:
                # the drawers give quad corners their own colours.
                geometry, mesh = self.box_geometry(half), name + "_mesh"
                quads = self.once("quads", lambda: self.add("short boxQuads[24] = {%s};" % ", ".join(
                    str(4 * f + c) for f in range(6) for c in (0, 1, 3, 2))) or "boxQuads")
                self.add("unsigned %s_c[24] = {%s};\nMesh %s = {0x4000, 6, %s, 0, 0, %s_c, 0, 0};" % (
                    name, ", ".join([hexa(colour)] * 24), mesh, quads, name))
            elif own:
                geometry, mesh = own, own + "_mesh"
                pts, nrm = shapes.box_points(*half)
                self.box_mesh()
                self.add("V3 %s_p[24] = {%s};\nV3 %s_n[24] = {%s};\nMesh %s = {0, 12, boxTris, 0, 0, 0, 0, 0};" % (
                    own, ", ".join(vec(p) for p in pts), own, ", ".join(vec(n) for n in nrm), mesh))
            else:
                geometry, mesh = self.box_geometry(half), self.box_mesh()
            attributes = shapes.MAT_NO_LIGHTING if colour >> 24 == 0xFF else shapes.MAT_TRANSLUCENT
            if texture is not None:
                attributes |= shapes.MAT_TEXTURED
            radius = (half[0] ** 2 + half[1] ** 2 + half[2] ** 2) ** 0.5
            self.add("Mat %s_m[1] = {{%s, 0, 8, %d, %s}};\nMdl %s = {%s_p, %s_n, 24, &%s, %s_m, 1, 1, {0, 0, 0}, %s, 0};"
                     % (name, hexa(colour), texture or 0, hexa(attributes), name, geometry, geometry, mesh, name,
                        num(radius)))
            return name
        return self.once(("model", half, colour, texture, own, prelit), make)

    def sky_dome(self, colour):
        """An unlit box of one colour seen from inside: its faces wound and
        turned inward, SKY_DOME_HALF across, for a sky round the camera."""
        def make():
            name = "sky%d" % len(self.made)
            pts, nrm = shapes.box_points(*SKY_DOME_HALF)
            tris = shapes.box_triangles()
            inward = [i for k in range(0, len(tris), 3) for i in (tris[k], tris[k + 2], tris[k + 1])]
            radius = sum(h * h for h in SKY_DOME_HALF) ** 0.5
            self.add("V3 %s_p[24] = {%s};\nV3 %s_n[24] = {%s};\nshort %s_t[36] = {%s};\n"
                     "Mesh %s_mesh = {0, 12, %s_t, 0, 0, 0, 0, 0};\nMat %s_m[1] = {{%s, 0, 8, 0, %s}};\n"
                     "Mdl %s_mdl = {%s_p, %s_n, 24, &%s_mesh, %s_m, 1, 1, {0, 0, 0}, %s, 0};"
                     % (name, ", ".join(vec(p) for p in pts), name, ", ".join(vec(tuple(-c for c in n)) for n in nrm),
                        name, ", ".join(str(i) for i in inward), name, name, name, hexa(colour),
                        hexa(shapes.MAT_NO_LIGHTING), name, name, name, name, name, num(radius)))
            return self.node(name + "_mdl", name=name + "_node")
        return self.once(("sky", colour), make)

    def node(self, model, position=(0, 0, 0), child="0", sibling="0", name=None):
        name = name or "node%d" % len(self.made)
        self.made[("node", name)] = name
        self.add("Node %s = {0, &%s, %s, {0, 0, 0}, {1, 1, 1}, %s, %s};" % (name, model, vec(position), child, sibling))
        return name

    # ---- elements of the plain exports ----

    def element_model(self, k):
        s = 2.0 + k % 5
        return self.box_model((s, s, s), shapes.element_colour(k))

    def element_node(self, k):
        return self.once(("element node", k), lambda: self.node(self.element_model(k), name="elem%d" % k))

    def element_motion(self, k):
        def make():
            frames, _ = shapes.motion_shape(k)
            self.add("extern Key mkeys%d[2];\nKeyRec1 mrec%d = {mkeys%d, 2};\n"
                     "Key mkeys%d[2] = {{0, 0, 0, 0}, {%d, 0, 0, 0}};\nMot mot%d = {&mrec%d, %d, 1, 1};"
                     % (k, k, k, k, frames - 1, k, k, frames))
            return "mot%d" % k
        return self.once(("element motion", k), make)

    def element_action(self, k):
        def make():
            self.add("Act act%d = {&%s, &%s};" % (k, self.element_node(k), self.element_motion(k)))
            return "act%d" % k
        return self.once(("element action", k), make)

    def element_materials(self, k):
        def make():
            self.add("Mat mats%d[2] = {{%s, 0, 8, 0, %s}, {%s, 0, 8, 1, %s}};" % (
                k, hexa(shapes.element_colour(k)), hexa(shapes.MAT_NO_LIGHTING),
                hexa(shapes.element_colour(k + 1)), hexa(shapes.MAT_NO_LIGHTING)))
            return "mats%d" % k
        return self.once(("materials", k), make)

    def texture_names(self, names):
        def make():
            self.add("TexEntry names[%d] = {%s};" % (len(names), ", ".join('{"%s", 0, 0}' % n for n in names)))
            return "names"
        return self.once("names", make)

    def texlist(self, first, count, names):
        def make():
            table = self.texture_names(names)
            name = "texlist%d_%d" % (first, count)
            self.add("Tex %s = {&%s[%d], %d};" % (name, table, first, count))
            return name
        return self.once(("texlist", first, count), make)

    # ---- characters ----

    def character(self, prefix):
        """The trees of a character: C names of its nodes by table index
        (and by key for the nodes of its copies)."""
        def make():
            spec, order, walks, alternate = shapes.character_table(prefix)
            low = prefix.lower()
            names = {key: "%s_node%s" % (low, key) for key in spec}
            self.add("extern Node %s;" % ", ".join(names[key] for key in spec))
            sibling = {}
            for children in order.values():
                for a, b in zip(children, children[1:]):
                    sibling[a] = b
            for alt, shown in alternate.items():
                if shown in sibling:
                    sibling[alt] = sibling[shown]
            for key, (_, offset, half, colour, texture) in spec.items():
                children = order.get(key, [])
                self.node(self.box_model(half, colour, texture), offset, "&" + names[children[0]] if children else "0",
                          "&" + names[sibling[key]] if key in sibling else "0", names[key])
            # One rest key per record of the motions (the body's walk), shared
            # by every motion of the character.
            walk = shapes.body_walk(prefix)
            count = shapes.CHARACTER_NODES[prefix]
            rest = [spec[walk[i]][1] if i < len(walk) else (0, 0, 0) for i in range(count)]
            self.add("Key %s_rest[%d] = {%s};" % (
                low, count, ", ".join("{0, %s, %s, %s}" % tuple(num(c) for c in off) for off in rest)))
            return names
        return self.once(("character", prefix), make)

    def character_motion(self, prefix, k):
        """Motion k of a character: every node rests at its place, and the
        limbs swing through a run cycle whose length and reach come from k."""
        def make():
            self.character(prefix)
            count = shapes.CHARACTER_NODES[prefix]
            low = prefix.lower()
            frames, amplitude = shapes.motion_shape(k, prefix)
            swings = shapes.swings(prefix)
            records = []
            lists = []
            for i in range(count):
                if i in swings:
                    keys = shapes.swing_keys(frames, amplitude, swings[i])
                    lists.append("RKey %s_m%d_n%d[5] = {%s};" % (low, k, i, ", ".join(
                        "{%d, %d, %d, %d}" % key for key in keys)))
                    records.append("{&%s_rest[%d], %s_m%d_n%d, 1, 5}" % (low, i, low, k, i))
                else:
                    records.append("{&%s_rest[%d], &stillAngles, 1, 1}" % (low, i))
            # The key records come right before their key lists, which ends
            # the reader's walk over them at the tree's node count.
            self.add("extern RKey %s;" % ", ".join("%s_m%d_n%d[5]" % (low, k, i) for i in sorted(swings)))
            self.add("KeyRec2 %s_rec%d[%d] = {%s};" % (low, k, count, ", ".join(records)))
            self.add("\n".join(lists))
            self.add("Mot %s_mot%d = {%s_rec%d, %d, 3, 2};" % (low, k, low, k, frames))
            return "%s_mot%d" % (low, k)
        return self.once(("character motion", prefix, k), make)

    def character_action(self, prefix, k):
        def make():
            tree = shapes.layout_of(prefix).action_trees.get(k, 0)
            root = self.character(prefix)[tree]
            self.add("Act %s_act%d = {&%s, &%s};" % (prefix.lower(), k, root, self.character_motion(prefix, k)))
            return "%s_act%d" % (prefix.lower(), k)
        return self.once(("character action", prefix, k), make)

    # ---- the course ----

    def course(self, names, suffix):
        def make():
            entries = []
            for i, piece in enumerate(shapes.course_pieces(suffix)):
                centre, radius = piece.bounds()
                pts, nrm, tris = piece.mesh()
                local = [tuple(p[c] - centre[c] for c in range(3)) for p in pts]
                colours = shapes.SURFACE_COLOURS[piece.surface]
                attributes = [shapes.MAT_NO_LIGHTING if c >> 24 == 0xFF else shapes.MAT_TRANSLUCENT for c in colours]
                name = "land%d" % i
                meshes = []
                for m, t in enumerate(tris):
                    if not t:
                        continue
                    self.add("short %s_t%d[%d] = {%s};" % (name, m, len(t), ", ".join(str(v) for v in t)))
                    meshes.append("{%d, %d, %s_t%d, 0, 0, 0, 0, 0}" % (m, len(t) // 3, name, m))
                self.add("V3 %s_p[%d] = {%s};\nV3 %s_n[%d] = {%s};" % (
                    name, len(local), ", ".join(vec(p) for p in local), name, len(nrm), ", ".join(vec(n) for n in nrm)))
                self.add("Mat %s_m[2] = {{%s, 0, 8, 0, %s}, {%s, 0, 8, 0, %s}};" % (
                    name, hexa(colours[0]), hexa(attributes[0]), hexa(colours[1]), hexa(attributes[1])))
                self.add("Mesh %s_mesh[%d] = {%s};" % (name, len(meshes), ", ".join(meshes)))
                self.add("Mdl %s_mdl = {%s_p, %s_n, %d, %s_mesh, %s_m, %d, 2, {0, 0, 0}, %s, 0};" % (
                    name, name, name, len(local), name, name, len(meshes), num(radius)))
                self.add("Node %s_node = {0, &%s_mdl, %s, {0, 0, 0}, {1, 1, 1}, 0, 0};" % (name, name, vec(centre)))
                entries.append("{%s, %s, %s, %s, 0, 0, &%s_node, 0, %s}" % (
                    num(centre[0]), num(centre[1]), num(centre[2]), num(radius), name, hexa(piece.flags)))
            if suffix == "OL":
                # Orlumbra act 2's scrolling scenery stands on its own, drawn but never ground.
                import fields_orlumbra
                for k, centre in fields_orlumbra.scroll_places():
                    node = self.node(fields_orlumbra.scroll_model(self, k), centre, name="ol_scroll_node%d" % k)
                    entries.append("{%s, %s, %s, %s, 0, 0, &%s, 0, %s}" % (
                        num(centre[0]), num(centre[1]), num(centre[2]), num(fields_orlumbra.SCROLL_HALF * 2.0), node,
                        hexa(shapes.LAND_DRAWABLE)))
            self.add("LandE courseEntries[%d] = {%s};" % (len(entries), ", ".join(entries)))
            self.add("Land course = {%d, 0, 0x0002, 0, 3000, courseEntries, 0, 0, &%s, 0};" % (
                len(entries), self.texlist(0, 1, names)))
            return "course"
        return self.once("course", make)

    # ---- common objects ----

    def common_object(self, i):
        def make():
            name, boxes, colour = COMMON_OBJECTS[i]
            ident = "common%d" % i
            nodes = ["%s_%d" % (ident, n) for n in range(len(boxes))]
            if len(nodes) > 1:
                self.add("extern Node %s;" % ", ".join(nodes[1:]))
            for n, (half, position) in enumerate(boxes):
                child = "&" + nodes[1] if n == 0 and len(nodes) > 1 else "0"
                sibling = "&" + nodes[n + 1] if 0 < n < len(nodes) - 1 else "0"
                self.node(self.box_model(half, colour), position, child, sibling, nodes[n])
            return nodes[0]
        return self.once(("common", i), make)


def past_person_action(src, k):
    """Action k of the past field's table: its motion on person kind k's body."""
    def make():
        src.add("Act past_act%d = {&%s, &%s};" % (k, past_person(src, PAST_PEOPLE_ACTIONS[k]), src.element_motion(k)))
        return "past_act%d" % k
    return src.once(("past person action", k), make)


def past_person(src, k):
    """A past field person: body, head and two faces; the name of its root."""
    def make():
        ident = "past%d" % k
        head_half, head_at, head_colour = PAST_HEAD
        src.add("extern Node %s_head, %s_face0, %s_face1;" % (ident, ident, ident))
        faces = []
        for i, (half, at) in enumerate(PAST_FACES):
            model = src.box_model(half, 0xFFFFFFFF, PAST_FACE_TEXTURE, "%s_facebox%d" % (ident, i), prelit=True)
            faces.append(src.node(model, at, "0", "&%s_face1" % ident if i == 0 else "0", "%s_face%d" % (ident, i)))
        src.node(src.box_model(head_half, head_colour, prelit=True), head_at, "&" + faces[0], "0", "%s_head" % ident)
        half, at = PAST_BODY
        return src.node(src.box_model(half, PAST_PEOPLE[k], prelit=True), at, "&%s_head" % ident, "0", ident)
    return src.once(("past person", k), make)


def character_prefix(export):
    for prefix in shapes.CHARACTER_NODES:
        if export.startswith("___%s_" % prefix):
            return prefix
    return None


def morph_model(src, prefix, k):
    """Model k of a character when one of its morph lists names it, else None."""
    if prefix == "FENNO" and k in shapes.FENNO_HAND_PARTS:
        _, _, half, colour, texture = shapes.character_table(prefix)[0][shapes.FENNO_HAND_PARTS[k]]
        return src.box_model(half, colour, texture)
    if prefix == "FENNO" and k == shapes.FENNO_BOARD[0]:
        return src.box_model(shapes.FENNO_BOARD[1], shapes.element_colour(k))
    if prefix == "FENNO" and k in shapes.FENNO_MORPHS:
        node, role = shapes.FENNO_MORPHS[k]
        _, _, half, colour, texture = shapes.character_table(prefix)[0][node]
        if role == "stretched":
            return src.box_model(tuple(round(h * s, 3) for h, s in zip(half, shapes.MORPH_STRETCH)), colour, texture)
        return src.box_model(half, colour, texture, "morph%d" % k)
    if prefix == "BRAKKLOD" and k in shapes.BRAKKLOD_MODELS:
        return brakklod_model(src, k)
    if prefix != "ZIBEX":
        return None
    spec = shapes.character_table(prefix)[0]
    for node, models in shapes.ZIBEX_MORPHS:
        if k in models:
            _, _, half, colour, texture = spec[node]
            role = models.index(k)
            if role == 1:
                half = tuple(round(h * s, 3) for h, s in zip(half, shapes.MORPH_STRETCH))
            return src.box_model(half, colour, texture, "morph%d" % k if role == 2 else None)
    return None


def brakklod_model(src, k):
    role, arg = shapes.BRAKKLOD_MODELS[k]
    if role == "part":
        return src.box_model(arg, shapes.element_colour(k))
    if role == "material":
        return src.box_model((0.3, 0.3, 0.3), arg, shapes.BRAKKLOD_SHELL_TEXTURES[arg])
    _, _, half, colour, texture = shapes.character_table("BRAKKLOD")[0][arg]
    return src.box_model(half, colour, texture, "bend%d" % k if role == "bend" else None)


def hammer_board_texlist(src):
    """The hammer machine's list: one entry per board character (hammer.py)."""
    import hammer
    count = hammer.BOARD_TEXTURES
    src.add("TexEntry boardNames[%d] = {%s};" % (count, ", ".join('{"mogura_%d", 0, 0}' % i for i in range(count))))
    src.add("Tex boardList = {boardNames, %d};" % count)
    return "boardList"


# The first water fight's boss: its own texture list takes the four
# textures of its pack "MURKO0" (the third, number 2, is the one the water
# surface's frames replace), and the poses of its body, the actions before
# the helicopter (17) and the car (18), are boxes wearing its first texture,
# so the body shows in the pack's colours only when drawn from that list.
MURKO0_TEXTURES = 4
MURKO0_BODY_ACTIONS = 17
MURKO0_BODY_HALF = (8.0, 10.0, 8.0)
MURKO0_ARM_NODES, MURKO0_LIQUID = 8, 74   # bossmurko's arm and liquid mesh


def murko0_body_action(src, k):
    def make():
        model = src.box_model(MURKO0_BODY_HALF, 0xFFFFFFFF, 0)
        node = src.node(model, name="murko0_body%d" % k)
        src.add("Act murko0_act%d = {&%s, &%s};" % (k, node, src.element_motion(k)))
        return "murko0_act%d" % k
    return src.once(("murko0 action", k), make)


def murko0_arm(src):
    """The arm's chain, objects 0 to 7: each node a box one step out from
    its parent along +x, the claw (node 7) larger."""
    import bossmurko

    def make():
        child = "0"
        for k in reversed(range(bossmurko.ARM_NODES)):
            half = (1.5, 1.5, 1.5) if k == bossmurko.ARM_NODES - 1 else (0.6, 0.5, 0.5)
            model = src.box_model(half, 0xFFFFFFFF, 0)
            position = (0.0, 0.0, 0.0) if k == 0 else (bossmurko.ARM_STEP, 0.0, 0.0)
            child = "&" + src.node(model, position, child, name="murko0_arm%d" % k)
        return ["murko0_arm%d" % k for k in range(bossmurko.ARM_NODES)]
    return src.once("murko0 arm", make)


def murko0_liquid(src):
    """The liquid mesh (object 74): bossmurko.liquid_mesh() wearing the
    list's water texture (number 2)."""
    import bossmurko

    def make():
        points, triangles = bossmurko.liquid_mesh()
        n = len(points)
        src.add("V3 murko0_liquid_p[%d] = {%s};\nV3 murko0_liquid_n[%d] = {%s};" % (
            n, ", ".join(vec(p) for p in points), n, ", ".join(vec((0, 1, 0)) for _ in points)))
        src.add("short murko0_liquid_t[%d] = {%s};" % (len(triangles), ", ".join(str(v) for v in triangles)))
        src.add("Mesh murko0_liquid_mesh[1] = {{0, %d, murko0_liquid_t, 0, 0, 0, 0, 0}};" % (len(triangles) // 3))
        src.add("Mat murko0_liquid_m[1] = {{0xFFFFFFFF, 0, 8, 2, %s}};" % hexa(shapes.MAT_NO_LIGHTING | shapes.MAT_TEXTURED))
        src.add("Mdl murko0_liquid_mdl = {murko0_liquid_p, murko0_liquid_n, %d, murko0_liquid_mesh, murko0_liquid_m, 1, 1, "
                "{0, 0, 0}, %s, 0};" % (n, num(bossmurko.LIQUID_RADIUS)))
        return src.node("murko0_liquid_mdl", name="murko0_liquid")
    return src.once("murko0 liquid", make)
# The hub fields' skies, by export: the elements the program binds as sky
# models (by time of day and act), each a dome in its element's colour.
FIELD_SKIES = {"___DAD00VG00_OBJECTS": range(200, 203), "___DOZ02_OBJECTS": range(200, 209),
               "___DIV03_OBJECTS": range(200, 209), "___ZEV01O_OBJECTS": range(200, 202)}
SKY_DOME_HALF = (2000.0, 1000.0, 2000.0)


def element(src, export, k, names):
    """The C expression for element k of an export."""
    import fields_orlumbra  # the elements Orlumbra's objects walk
    import fields_people  # the townspeople
    own = fields_orlumbra.element(src, export, k) or fields_people.element(src, export, k)
    if own:
        return own
    import fields_skarnhold  # the castle's train, pillar and lifts
    own = fields_skarnhold.element(src, export, k)
    if own:
        return own
    import fields_vellgrove  # the set pieces Vellgrove's level routine draws
    own = fields_vellgrove.element(src, export, k, names)
    if own:
        return own
    if export.startswith("___LANDTABLE"):
        return "&" + src.course(names, export[len("___LANDTABLE"):])
    if export == "___COMMON_OBJECTS":
        return "&" + src.common_object(k % len(COMMON_OBJECTS))
    if export == "___COMMON_TEXLISTS":
        first = sum(count for _, count in COMMON_TEXLISTS[:k % len(COMMON_TEXLISTS)])
        return "&" + src.texlist(4 + first, COMMON_TEXLISTS[k % len(COMMON_TEXLISTS)][1], names)
    if export == "___ZEV01O_TEXLISTS" and k == 0:
        return "&" + src.once("hammer board", lambda: hammer_board_texlist(src))
    if export == "___BOSSMURKO0_TEXLISTS" and k == 0:
        return "&" + src.texlist(0, MURKO0_TEXTURES, names)
    if export == "___BOSSMURKO0_OBJECTS" and k < MURKO0_ARM_NODES:
        return "&" + murko0_arm(src)[k]
    if export == "___BOSSMURKO0_OBJECTS" and k == MURKO0_LIQUID:
        return "&" + murko0_liquid(src)
    if export == "___BOSSMURKO0_ACTIONS" and k < MURKO0_BODY_ACTIONS:
        return "&" + murko0_body_action(src, k)
    if export == "___DIV03_OBJECTS" and k in PAST_PEOPLE:
        return "&" + past_person(src, k)
    if export == "___DIV03_ACTIONS" and k < len(PAST_PEOPLE_ACTIONS):
        return "&" + past_person_action(src, k)
    if export == "___DIV03_TEXLISTS" and k == PAST_PEOPLE_TEXLIST:
        return "&" + src.texlist(0, PAST_PEOPLE_TEXTURES, names)
    if export.endswith("_TEXLISTS"):
        return "&" + src.texlist(k % 4, 1 + (k // 4) % 3, names)
    if export == "___ZEV01O_CACTIONS" and k == 0:
        return "&" + src.once("departure camera", lambda: departure_camera(src))
    if export.endswith("_CACTIONS"):
        return "&cameraAction"
    if export.endswith("_POINTS"):
        return "points"
    if export.endswith("_MATERIALS"):
        return src.element_materials(k)
    if k in FIELD_SKIES.get(export, ()):
        return "&" + src.sky_dome(shapes.element_colour(k))
    prefix = character_prefix(export)
    nodes = shapes.CHARACTER_NODES.get(prefix, 0)
    if export.endswith("_OBJECTS"):
        own = shapes.OWN_OBJECTS.get(prefix, {}).get(k)
        if own:
            return "&" + src.once(("own object", prefix, k), lambda: own_object(src, prefix, k, own))
        if k >= nodes and prefix == "FENNO" and k in shapes.FENNO_HAND_PARTS:
            return "&" + src.once(("hand part", prefix, k), lambda: src.node(
                morph_model(src, prefix, k), name="%s_obj%d" % (prefix.lower(), k)))
        return "&" + (src.character(prefix)[k] if k < nodes else src.element_node(k))
    if export.endswith("_MODELS"):
        morph = morph_model(src, prefix, k)
        if morph:
            return "&" + morph
        if k < nodes:
            spec = shapes.character_table(prefix)[0]
            return "&" + src.box_model(spec[k][2], spec[k][3], spec[k][4])
        return "&" + src.element_model(k)
    if export.endswith("_ACTIONS"):
        return "&" + (src.character_action(prefix, k) if prefix else src.element_action(k))
    if export.endswith("_MOTIONS"):
        return "&" + (src.character_motion(prefix, k) if prefix else src.element_motion(k))
    raise LibraryError("no record kind for the export " + export)


# Skarnhold's departure (act 6): the camera swings round the ship, which the
# field draws at the origin, from astern and above to its side, looking at
# its middle all the way; a still camera at the origin shows it unread.
DEPARTURE_CAMERA_FRAMES = 240
DEPARTURE_CAMERA_PATH = [(0, (0.0, 300.0, 1200.0)), (120, (900.0, 250.0, 900.0)), (239, (1200.0, 150.0, 0.0))]
DEPARTURE_CAMERA_TARGET = (0.0, 40.0, 0.0)


def own_object(src, prefix, k, own):
    """An object of a character's table that is not on the body: one box,
    (half size, texture) and, where the row gives them, its offset, alpha
    and vertices of its own."""
    half, texture = own[0], own[1]
    offset, alpha, own_vertices = own[2:5] if len(own) > 2 else ((0, 0, 0), 0xFF, False)
    name = "%s_obj%d" % (prefix.lower(), k)
    model = src.box_model(half, shapes.own_object_colour(k, alpha), texture, own=name + "_v" if own_vertices else None)
    return src.node(model, offset, name=name)


def departure_camera(src):
    keys = ", ".join("{%d, %r, %r, %r}" % ((frame,) + point) for frame, point in DEPARTURE_CAMERA_PATH)
    target = "{0, %r, %r, %r}, {%d, %r, %r, %r}" % (DEPARTURE_CAMERA_TARGET + (DEPARTURE_CAMERA_FRAMES - 1,)
                                                     + DEPARTURE_CAMERA_TARGET)
    src.add("Key departurePath[%d] = {%s};" % (len(DEPARTURE_CAMERA_PATH), keys))
    src.add("Key departureTarget[2] = {%s};" % target)
    # Position then target: the two key kinds (mask 0x41) of a camera motion.
    src.add("KeyRec2 departureKeys = {departurePath, departureTarget, %d, 2};" % len(DEPARTURE_CAMERA_PATH))
    src.add("Mot departureMotion = {&departureKeys, %d, 0x41, 2};" % DEPARTURE_CAMERA_FRAMES)
    src.add("CAct departureCamera = {&camera, &departureMotion};")
    return "departureCamera"


def element_count(export):
    if export == "___COMMON_OBJECTS":
        return len(COMMON_OBJECTS)
    if export == "___COMMON_TEXLISTS":
        return len(COMMON_TEXLISTS)
    return ELEMENTS


def source(exports, texture_names):
    src = Source()
    for export in exports:
        if export.startswith("SetClip_"):
            # The program keeps its own clip-level code; the library only
            # has to carry the function.
            src.add("EXPORT void %s(int level) { (void)level; }" % export)
            continue
        count = element_count(export)
        pointers = ", ".join(element(src, export, k, texture_names) for k in range(count))
        src.add("EXPORT void* %s[%d] = {%s};" % (export, count, pointers))
    return src.text()


def compile_library(c_source, out, image_base):
    compiler = shutil.which(CROSS_COMPILER)
    if compiler is None:
        raise LibraryError(CROSS_COMPILER + " is missing (scripts/deps installs gcc-mingw-w64-i686)")
    with tempfile.TemporaryDirectory(prefix="datakit-") as work:
        c_file = Path(work) / "library.c"
        c_file.write_text(c_source)
        built = Path(work) / "library.dll"
        # No time stamp, no symbols and a fixed image base (the linker would
        # otherwise choose one from the path): the same source gives the same bytes.
        # Records stay in the order of the source (a motion's key records
        # right before its key lists).
        command = [compiler, "-shared", "-s", "-O1", "-fno-toplevel-reorder", "-Wl,--no-insert-timestamp",
                   "-Wl,--disable-auto-image-base", "-Wl,--image-base,0x%08x" % image_base,
                   "-o", str(built), str(c_file)]
        result = subprocess.run(command, capture_output=True, text=True, cwd=work)
        if result.returncode != 0:
            raise LibraryError("%s failed building %s:\n%s" % (CROSS_COMPILER, out.name, result.stderr))
        shutil.copyfile(built, out)


def library_exports(file_name, exports):
    return exports + COMMON_EXPORTS if file_name == CHARACTER_LIBRARY else exports


def write(system, texture_names):
    if len(texture_names) < SINGLE_TEXTURE_COUNT:
        raise LibraryError("the texture lists name %d single textures, the kit has %d"
                           % (SINGLE_TEXTURE_COUNT, len(texture_names)))
    # The sources are written one by one, then compiled side by side.
    builds = [(source(library_exports(file_name, exports), texture_names[:SINGLE_TEXTURE_COUNT]),
               system / file_name, 0x10000000 + i * 0x01000000) for i, (file_name, exports) in enumerate(LIBRARIES)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
        for done in [pool.submit(compile_library, *build) for build in builds]:
            done.result()
