#!/usr/bin/env python3
"""Builds the data kit, reads it back with `datakit --check` and with the
kit's own readers, and damages copies of it to see the check find each
fault: a library cut short, a land piece naming a vertex it does not have,
a land table whose count runs past its entries, a set file whose count
disagrees with its size.

What the libraries hold is checked against the kit's shapes: element k of
the plain exports has the colour of k, each character's body tree walks the
table's nodes in the order of its layout, Zibex's parts sit where his code
links and swaps them, and every land table is the course.

Usage: datakit_check.py WORK_FOLDER
"""
import math
import shutil
import struct
import subprocess
import sys
from pathlib import Path

from e2e_support import DATAKIT, build_kit, check, main

sys.path.insert(0, str(DATAKIT.parent))
import check as kit_check  # noqa: E402
import gamefiles  # noqa: E402
import shapes  # noqa: E402
import tidemarl  # noqa: E402


# The head and eye nodes the program's character tables name.
HEAD_NODES = {"ZIBEX": [50, 52, 51], "FENNO": [6, 9, 8, 7, 10, 11], "BRAKKLOD": [51, 53, 52], "RYN": [26, 28, 27],
              "GUB": [22, 23, 24]}

# Each character's height and the height of his body centre above his
# position, where his display draws his model (his physics parameters 29
# and 32): his figure stands on his position and is his height tall.
FIGURE_HEIGHTS = {"ZIBEX": (10.0, 5.4), "FENNO": (9.0, 4.5), "BRAKKLOD": (11.4, 5.7), "RYN": (10.0, 5.0),
                  "Q702": (21.0, 14.0), "GUB": (17.0, 8.0)}


def run_check(system):
    result = subprocess.run([sys.executable, str(DATAKIT), "--check", str(system)], capture_output=True, text=True)
    return result.returncode, result.stdout


def image_of(system, name):
    return kit_check.Image((system / name).read_bytes())


def element(image, export, k):
    return image.u32(image.base + image.exports[export] + 4 * k)


def walk(image, root):
    """Node addresses of a tree in walk order (a node, its children, then
    its next sibling)."""
    out, stack = [], [root]
    while stack:
        va = stack.pop()
        if va == 0:
            continue
        out.append(va)
        child, sibling = struct.unpack("<II", image.read(va + 44, 8))
        stack += [sibling, child]
    return out


def figure_extent(image, node, base=0.0):
    """The lowest and highest vertex heights of a tree at rest (its nodes
    unturned), in its root's frame."""
    low, high = float("inf"), float("-inf")
    while node:
        y = base + struct.unpack("<f", image.read(node + 12, 4))[0]
        model = image.u32(node + 4)
        if model:
            points, count = image.u32(model), image.u32(model + 8)
            ys = [y + struct.unpack("<f", image.read(points + 12 * v + 4, 4))[0] for v in range(count)]
            low, high = min([low] + ys), max([high] + ys)
        child, sibling = struct.unpack("<II", image.read(node + 44, 8))
        if child:
            a, b = figure_extent(image, child, y)
            low, high = min(low, a), max(high, b)
        node = sibling
    return low, high


def model_colour(image, model):
    materials = image.u32(model + 16)
    return image.u32(materials)


def node_colour(image, node):
    return model_colour(image, image.u32(node + 4))


def check_zibex_tree(image):
    """Zibex's table has the parts his code links and swaps where it looks
    for them."""
    node = [element(image, "___ZIBEX_OBJECTS", k) for k in range(shapes.CHARACTER_NODES["ZIBEX"])]

    def sibling(k):
        return image.u32(node[k] + 48)

    def tree(k):
        return walk(image, image.u32(node[k] + 44)) + [node[k]]

    body = walk(image, node[0])
    # The anchors whose next sibling his code swaps, with the part shown
    # and the alternate that takes its place.
    for anchor, shown, alternate in ((45, 46, 47), (62, 3, 63), (19, 20, 58), (14, 15, 60)):
        check(sibling(anchor) == node[shown], "node %d is not followed by node %d" % (anchor, shown))
        check(node[alternate] not in body, "the alternate part %d is in the body" % alternate)
        check(sibling(alternate) == sibling(shown), "the alternate part %d does not stand in for %d" % (alternate, shown))
    check(sibling(6) == node[5], "the face part 5 is not node 6's sibling")
    for k in (50, 52, 51, 22, 49, 16, 21, 45, 62, 19, 14, 6):
        check(node[k] in body, "node %d is not in the body" % k)
    check(set(walk(image, image.u32(node[50] + 44))) >= {node[52], node[51]}, "the eyes are not on the head")
    # The trees of their own: the curled tree with the second head, the
    # robot double's copies (the same walk as what they replace), the board.
    for k in (66, 67, 68, 69, 70, 71):
        check(node[k] not in body and sibling(k) == 0, "node %d is not a tree of its own" % k)
    check(node[55] in tree(66), "the second head is not on tree 66")
    for copy, source in ((68, 0), (69, 66), (70, 67)):
        check(len(walk(image, node[copy])) == len(walk(image, node[source])),
              "tree %d does not copy tree %d" % (copy, source))
    check(len(walk(image, node[71])) == 1, "the board is not a single node")
    ball = image.u32(element(image, "___ZIBEX_ACTIONS", 14))
    check(ball == node[66], "the ball action does not pose the curled tree")
    # The morphed shins: the first source is the node's own box, the second
    # a box of as many vertices that differs, the result a box whose
    # vertices no other model shares (the blend writes them).
    models = [element(image, "___ZIBEX_MODELS", k) for k in range(10)]
    for k, (first, second, result, own) in shapes.ZIBEX_MORPHS:
        check(models[first] == models[own] == image.u32(node[k] + 4), "node %d does not show its first source" % k)
        check(image.u32(models[second] + 8) == image.u32(models[first] + 8) == image.u32(models[result] + 8),
              "the sources of node %d differ in vertex count" % k)
        check(image.read(image.u32(models[second]), 288) != image.read(image.u32(models[first]), 288),
              "the second source of node %d is the first" % k)
        shared = [m for m in range(10) if m != result and image.u32(models[m]) == image.u32(models[result])]
        check(image.u32(models[result]) != image.u32(models[first]) and not shared,
              "the morph result of node %d shares its vertices" % k)
    # The swinging part reaches past the band its bend moves fully.
    model = image.u32(node[49] + 4)
    points, vcount = image.u32(model), image.u32(model + 8)
    ys = [struct.unpack("<f", image.read(points + 12 * v + 4, 4))[0] for v in range(vcount)]
    check(min(ys) < -2.0, "the swinging part does not reach below -2: %s" % min(ys))
    # The super form's objects: the spark, the streak and the aura with its
    # jets, each a single node apart from the body, untextured, in a colour
    # that none of his textures (what his body shows) has; the streak's copy
    # is stretched, so its vertices are its own.
    super_objects = [56, 57, 74, 75, 76, 77, 78]
    objects = {k: element(image, "___ZIBEX_OBJECTS", k) for k in super_objects}
    worn = {shapes.texture_colour("ZIBEX", t) & 0xFFFFFF for t in range(shapes.SOLID_PACKS["ZIBEX"])}
    for k in super_objects:
        attributes = image.u32(image.u32(image.u32(objects[k] + 4) + 16) + 16)
        check(not attributes & shapes.MAT_TEXTURED, "object %d takes a texture over its colour" % k)
    colours = [node_colour(image, objects[k]) & 0xFFFFFF for k in super_objects]
    check(len(set(colours)) == len(colours) and not set(colours) & worn,
          "the super form's objects do not each have a colour of their own: %s" % ["%06x" % c for c in colours])
    for k in super_objects:
        child, sib = struct.unpack("<II", image.read(objects[k] + 44, 8))
        check(objects[k] not in body and child == 0 and sib == 0, "object %d is not an object of its own" % k)
    streak_points = image.u32(image.u32(objects[57] + 4))
    others = [image.u32(image.u32(n + 4)) for n in body] + [image.u32(image.u32(objects[k] + 4))
                                                            for k in super_objects if k != 57]
    check(streak_points not in others, "the streak's model shares its vertices")


def patch(path, offset, data):
    raw = bytearray(path.read_bytes())
    raw[offset:offset + len(data)] = data
    path.write_bytes(bytes(raw))


def file_offset(image, va):
    return image.offset(va - image.base, 1)


def test_contents(system):
    zor = image_of(system, "zor01models.dll")
    for k in (0, 1, 7, 100, 199):
        colour = shapes.element_colour(k)
        check(model_colour(zor, element(zor, "___ZOR01_MODELS", k)) == colour, "___ZOR01_MODELS[%d] colour" % k)
        check(node_colour(zor, element(zor, "___ZOR01_OBJECTS", k)) == colour, "___ZOR01_OBJECTS[%d] colour" % k)
        action = element(zor, "___ZOR01_ACTIONS", k)
        check(node_colour(zor, zor.u32(action)) == colour, "___ZOR01_ACTIONS[%d] tree colour" % k)
        frames = zor.u32(zor.u32(action + 4) + 4)
        check(frames == shapes.motion_shape(k)[0], "___ZOR01_ACTIONS[%d] motion of %d frames" % (k, frames))
    check(len({element(zor, "___ZOR01_TEXLISTS", k) for k in range(12)}) == 12, "texture lists 0-11 are not all apart")

    chr_image = image_of(system, "chrmodels.dll")
    for prefix, count in shapes.CHARACTER_NODES.items():
        objects = "___%s_OBJECTS" % prefix
        table = [element(chr_image, objects, k) for k in range(count)]
        for k in range(count):
            check(node_colour(chr_image, table[k]) == shapes.element_colour(k), "%s[%d] colour" % (objects, k))
        root = chr_image.u32(element(chr_image, "___%s_ACTIONS" % prefix, 0))
        order = shapes.body_walk(prefix)
        # Objects of the table's own (not body nodes) stand apart: one box
        # without children or siblings, outside the body's walk.
        own = shapes.OWN_OBJECTS.get(prefix, {})
        body = walk(chr_image, root)
        check(len(body) == len(order) and all(body[i] == table[k] for i, k in enumerate(order) if k not in own),
              "%s body tree is not the table's nodes in the layout's walk" % prefix)
        height, centre = FIGURE_HEIGHTS[prefix]
        low, high = figure_extent(chr_image, root)
        check(abs(low + centre) < 0.05 and abs(high - low - height) < 0.05 * height,
              "%s's figure reaches from %.2f to %.2f about its origin, not from %.2f to %.2f"
              % (prefix, low, high, -centre, height - centre))
        for k in own:
            node = element(chr_image, objects, k)
            child, sibling = struct.unpack("<II", chr_image.read(node + 44, 8))
            check(node not in body and child == 0 and sibling == 0, "%s[%d] is not an object of its own" % (objects, k))
        layout = shapes.layout_of(prefix)
        if layout.ordered:
            # Its code names nodes by walk position and by table index alike.
            check(order == list(range(count)), "%s body walk is not the table's order" % prefix)
        for anchor, shown, alternate in layout.alternates:
            child, sibling = struct.unpack("<II", chr_image.read(table[anchor] + 44, 8))
            check(node_colour(chr_image, table[alternate]) == shapes.element_colour(alternate) and
                  table[alternate] not in walk(chr_image, root) and (child == table[shown] or sibling == table[shown]),
                  "%s part %d does not follow %d with %d to stand in for it" % (prefix, shown, anchor, alternate))
        # The nodes the head-control tasks turn are on the body.
        for node in HEAD_NODES.get(prefix, []):
            check(table[node] in walk(chr_image, root), "%s head node %d is not on the body" % (prefix, node))
        # The run cycle swings the arms and legs: a swinging node's angle
        # list has five keys that move, a resting node's one.
        motion = chr_image.u32(element(chr_image, "___%s_ACTIONS" % prefix, 3) + 4)
        records = chr_image.u32(motion)
        bones = shapes.layout_of(prefix).bones
        for bone, swings in (("left upper arm", True), ("right thigh", True), ("head", False)):
            node = order.index(bones[bone])
            angles, count_keys = struct.unpack("<4xI4xI", chr_image.read(records + 16 * node, 16))
            xs = {struct.unpack("<4xi8x", chr_image.read(angles + 16 * key, 16))[0] for key in range(count_keys)}
            check((count_keys == 5 and len(xs) > 1) == swings, "%s %s swing keys %s" % (prefix, bone, xs))
    check_zibex_tree(chr_image)

    dad = image_of(system, "dad00models.dll")
    land = element(dad, "___LANDTABLEVG", 0)
    count = struct.unpack("<h", dad.read(land, 2))[0]
    pieces = len(shapes.course_pieces("VG"))
    check(count == pieces, "the course has %d pieces, not %d" % (count, pieces))
    entries = dad.u32(land + 12)
    # Every place the field puts a player has a pad of floor under it, well
    # inside its edges; no two floors lie over one another at one height,
    # where they would be drawn in one plane and fight for depth.
    spheres = [struct.unpack("<4f", dad.read(entries + 36 * e, 16)) for e in range(count)]
    course = shapes.course_pieces("VG")
    check_floors_apart(course)
    pads = floor_rects(course, "pad")
    for point in shapes.FIELD_POINTS["VG"]:
        x, y, z = point
        near = [(x + dx, z + dz) for dx in range(-40, 41, 10) for dz in range(-40, 41, 10)]
        bare = [p for p in near if not any(r[4] == y and r[0] <= p[0] <= r[1] and r[2] <= p[1] <= r[3]
                                           for r in pads)]
        check(not bare, "the pad under the field point %s leaves %s bare" % (point, bare))
        check(any(abs(cy - y) < 0.01 and math.hypot(cx - x, cz - z) <= r for cx, cy, cz, r in spheres),
              "no land piece of the library stands under the field point %s" % (point,))
    flags = [dad.u32(entries + 36 * e + 32) for e in range(count)]
    check(any(f & shapes.LAND_WATER for f in flags) and any(f & shapes.LAND_NEVER_GROUND for f in flags),
          "the course lacks its water or its walls: %s" % [hex(f) for f in flags])
    triangles = []
    for e in range(count):
        model = dad.u32(dad.u32(entries + 36 * e + 24) + 4)
        meshes, mesh_count = dad.u32(model + 12), struct.unpack("<H", dad.read(model + 20, 2))[0]
        triangles.append(sum(struct.unpack("<H", dad.read(meshes + 28 * m + 2, 2))[0] for m in range(mesh_count)))
    floors = [t for t, f, piece in zip(triangles, flags, course)
              if f & shapes.LAND_SOLID and not f & shapes.LAND_NEVER_GROUND and piece.surface != "pad"]
    check(min(floors) >= 200 and max(triangles) < 2000, "piece sizes %s" % triangles)
    # The front end's packs hold the pictures its screens number.
    for name, count in (("BEXULOGO_E", 24), ("GAMEOVER", 7), ("CON_REGULAR", 74), ("SCORE_BOSS", 11),
                        ("SCORE_BACK", 4), ("LOADING", 6), ("ava_title", 16)):
        data = (system / (name + ".PVM")).read_bytes()
        check(struct.unpack_from("<H", data, 10)[0] == count, "%s does not hold %d pictures" % (name, count))
    for card in ("z_stage01.pvr", "t_vellgrove_e.pvr", "st_stage05.pvr"):
        check((system / card).exists(), "the title card %s is missing" % card)
    # The camera files hold the platform's zone, read at its offsets.
    camera = (system / "cam0100Z.bin").read_bytes()
    zone = gamefiles.CAMERA_ZONE
    check(len(camera) == 192 and struct.unpack_from("<H", camera, 0)[0] == 2, "cam0100Z.bin holds no zone")
    check(camera[64] == gamefiles.CAMERA_MODE_FOLLOW, "cam0100Z.bin's act camera is mode %d" % camera[64])
    check(camera[128:132] == bytes([zone["mode"], zone["priority"], zone["adjust"], zone["shape"]]) and
          struct.unpack_from("<3f", camera, 128 + 8) == zone["centre"] and
          struct.unpack_from("<3f", camera, 128 + 48) == zone["position"], "cam0100Z.bin's zone is misplaced")
    return land, entries


def test(args):
    work = Path(args[0])
    shutil.rmtree(work, ignore_errors=True)
    kit = work / "kit" / "SYSTEM"
    build_kit(kit)
    code, out = run_check(kit)
    check(code == 0 and "0 problems" in out, "the fresh kit does not read back:\n" + out)
    land, entries = test_contents(kit)
    # The check reads what the game binds from the game's own sources: an
    # export the game would bind that no kit library has is reported.
    bound = kit_check.game_bound_exports()
    check("___Q702_OBJECTS" in bound.get("chrmodels.dll", []) and "___COMMON_OBJECTS" in bound.get(None, []),
          "the check does not find the game's bound exports: %s" % bound)
    wider = dict(bound, **{"zor01models.dll": bound["zor01models.dll"] + ["___ZOR01_EXTRA_OBJECTS"]})
    problems = []
    kit_check.check_bound_exports(kit, problems, wider)
    check(problems == ["zor01models.dll: ___ZOR01_EXTRA_OBJECTS: bound by the game, missing from the kit"],
          "an export the kit lacks: %s" % problems)

    damaged = work / "damaged" / "SYSTEM"
    faults = []

    def expect(what, damage, finding):
        shutil.rmtree(damaged.parent, ignore_errors=True)
        shutil.copytree(kit.parent, damaged.parent)
        damage(damaged)
        code, out = run_check(damaged)
        if code != 1 or finding not in out:
            faults.append("%s: the check said (exit %d):\n%s" % (what, code, out[-1500:]))

    def cut_library(system):
        path = system / "doz02models.dll"
        path.write_bytes(path.read_bytes()[:40000])

    def bad_vertex(system):
        image = image_of(system, "dad00models.dll")
        node = image.u32(entries + 24)
        model = image.u32(node + 4)
        polygons = image.u32(image.u32(model + 12) + 4)
        patch(system / "dad00models.dll", file_offset(image, polygons), struct.pack("<h", 30000))

    def long_land_table(system):
        image = image_of(system, "dad00models.dll")
        patch(system / "dad00models.dll", file_offset(image, land), struct.pack("<h", 0x3000))

    def set_count(system):
        patch(system / "set0100Z.bin", 0, struct.pack("<I", 7))

    def camera_mode(system):
        patch(system / "cam0100Z.bin", 64, bytes([90]))

    def rename_export(system):
        path = system / "chrmodels.dll"
        path.write_bytes(path.read_bytes().replace(b"___COMMON_TEXLISTS\0", b"___COMMON_TEXLISTZ\0"))

    expect("a library cut short", cut_library, "doz02models.dll")
    expect("an export the game binds, renamed", rename_export, "___COMMON_TEXLISTS: bound by the game")
    expect("a camera zone naming no mode", camera_mode, "cam0100Z.bin: entry 0 names mode 90")
    expect("a land piece naming a missing vertex", bad_vertex, "names vertex 30000")
    expect("a land table counting past its entries", long_land_table, "dad00models.dll: ___LANDTABLEVG[0]")
    expect("a set file's count", set_count,
           "set0100Z.bin: %d bytes for 7 records" % (32 + 32 * len(tidemarl.SET_FILES[gamefiles.TEST_STAGE_STEM]())))
    check(not faults, "\n".join(faults))
    print("PASS: the kit reads back whole, holds its course and characters, and the check finds each fault")


def floor_rects(pieces, surface=None):
    """(x from, x to, z from, z to, height) of every level patch facing up."""
    rects = []
    for piece in pieces:
        for patch in piece.patches:
            xs, ys, zs = zip(*patch.corners)
            if patch.facing == (0, 1, 0) and min(ys) == max(ys) and surface in (None, patch.surface):
                rects.append((min(xs), max(xs), min(zs), max(zs), ys[0], patch.surface))
    return rects


def check_floors_apart(pieces):
    """No two level floors overlap at one height."""
    by_height = {}
    for r in floor_rects(pieces):
        by_height.setdefault(r[4], []).append(r)
    for height, rects in by_height.items():
        rects.sort()
        for k, a in enumerate(rects):
            for b in rects[k + 1:]:
                if b[0] >= a[1] - 0.01:
                    break
                overlap = (min(a[1], b[1]) - max(a[0], b[0])) * (min(a[3], b[3]) - max(a[2], b[2]))
                check(min(a[1], b[1]) - max(a[0], b[0]) <= 0.01 or min(a[3], b[3]) - max(a[2], b[2]) <= 0.01,
                      "a %s and a %s overlap by %.0f square units at height %s" % (a[5], b[5], overlap, height))


if __name__ == "__main__":
    main(test)
