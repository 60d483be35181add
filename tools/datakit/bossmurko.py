"""The first water fight's files (level 15): its packs, its title's font, its
music and the set file of the city square.

The packs the fight draws with are written at the sizes its code reads:
"MURKO_SURFACE" six surface frames, "MURKO_EFFECT" the 29 water sprites,
"MURKO_EMERALD" the 21 gem frames and "MURKO_LIFEGAUGE" the gauge's two
pictures ("target_hpbar", "target_hp"); each picture shows its number, so a
frame drawn from the wrong texture shows it. The bar's frame picture is
256 x 256 and holds the gauge's pieces at the rectangles its frame table
reads: the label across the upper half (white, numbered 5), the end cap
(the pack's light colour, numbered 0) and the frame tile (the pack's dark
colour, numbered 1), and a magenta ground round them, so a piece read from
a wrong rectangle shows magenta or the wrong number. "MURKO0", the boss's
own pack, is a checkerboard of its own colours. The title's font is a
256 x 256 texture of its own under both its names: "b32ascii", and
"b32ascii_j" that the game reads instead while its text language is 0; each
in colours of its own, so a frame shows which of the two was read, and
each of its 64 cells of 32 x 32 shows its number (0-63, row by row), so a
letter drawn from a wrong cell shows it.

The set file ("set1500Z.bin") places every kind of the level's object list:
a ring before the player's start, the square's four static pieces, the
helicopter over the square's corner where its rotor is heard, a patrol car,
a lamp pole under each of the eight pole tops the creature jumps to, and the
big clock at the square's far side. Read at a wrong offset, the poles leave
their tops and the creature perches in the air.

The boss library's land table holds the square itself beside the course
every land table holds: a floor of tiles round the arena's centre, where the
player starts and the creature walks, and a low kerb along its sides whose
entries carry the flag 0x2000 and no drawable bit: the fight shows them as
it sets up (and hides them under its high camera), so a kerb that draws
before the fight, or never, shows the flag read wrongly.
"""
import struct

import gamefiles
import media
import music
import object_lists
import textures

INDEX_BASE = 0x002C0000
TRACK = 20  # the fight's music, started a second after the opening

PACKS = {"MURKO_SURFACE": 6, "MURKO_EFFECT": 29, "MURKO_EMERALD": 21}
GAUGE_PACK = ("MURKO_LIFEGAUGE", ["target_hpbar", "target_hp"])
TITLE_FONT = "b32ascii"
TITLE_FONTS = (TITLE_FONT, TITLE_FONT + "_j")  # the second while the text language is 0

KINDS = object_lists.kinds("murko/form0", folder="bosses")

# The eight pole tops the creature jumps to (all 65 high); the poles stand
# under them on the square's ground.
POLE_TOPS = [(220, 440), (190, 390), (160, 340), (320, 260), (220, 260), (350, 390), (380, 340), (320, 440)]


# The square (level 15's land): centre, half size, tiles a side, kerb height.
SQUARE_CENTRE = (270.0, 0.0, 315.0)
SQUARE_HALF = 160.0
SQUARE_TILES = 4
KERB_HEIGHT = 3.0
LAND_HIGH_VIEW = 0x2000   # shown by the fight, hidden under its high camera
# The ledge's corners (x, z) and height: Zibex turns up on it at (281, 50, 432).
LEDGE = ((266.0, 418.0), (296.0, 446.0))
LEDGE_HEIGHT = 50.0


def square_pieces(suffix):
    """The land pieces of the square, for the boss library's land table
    (suffix "BOSSMURKO0"); none for the other land tables."""
    if suffix != "BOSSMURKO0":
        return []
    import shapes
    cx, y, cz = SQUARE_CENTRE
    step = 2 * SQUARE_HALF / SQUARE_TILES
    cells = int(step / shapes.CELL)
    pieces = []
    for i in range(SQUARE_TILES):
        for j in range(SQUARE_TILES):
            x0, z0 = cx - SQUARE_HALF + i * step, cz - SQUARE_HALF + j * step
            tile = shapes.Patch([(x0, y, z0), (x0 + step, y, z0), (x0, y, z0 + step), (x0 + step, y, z0 + step)],
                                cells, cells, (0, 1, 0), "square")
            pieces.append(shapes.Piece([tile], shapes.LAND_SOLID | shapes.LAND_DRAWABLE))
    # The ledge behind the officers' line, 50 over the square, that Zibex
    # jumps down from in the police's scene.
    (lx0, lz0), (lx1, lz1) = LEDGE[0], LEDGE[1]
    ledge = shapes.Patch([(lx0, LEDGE_HEIGHT, lz0), (lx1, LEDGE_HEIGHT, lz0), (lx0, LEDGE_HEIGHT, lz1),
                          (lx1, LEDGE_HEIGHT, lz1)], 2, 2, (0, 1, 0), "ledge")
    pieces.append(shapes.Piece([ledge], shapes.LAND_SOLID | shapes.LAND_DRAWABLE))
    low, high = -SQUARE_HALF, SQUARE_HALF
    top = y + KERB_HEIGHT
    n = int(2 * SQUARE_HALF / shapes.CELL)
    for side in (-1, 1):
        z = cz + side * SQUARE_HALF
        x = cx + side * SQUARE_HALF
        kerbs = [shapes.Patch([(cx + low, y, z), (cx + high, y, z), (cx + low, top, z), (cx + high, top, z)], n, 1,
                              (0, 0, -side), "kerb"),
                 shapes.Patch([(x, y, cz + low), (x, y, cz + high), (x, top, cz + low), (x, top, cz + high)], n, 1,
                              (-side, 0, 0), "kerb")]
        for kerb in kerbs:
            pieces.append(shapes.Piece([kerb], shapes.LAND_SOLID | shapes.LAND_NEVER_GROUND | LAND_HIGH_VIEW))
    return pieces


# The boss library's own shapes. The arm (objects 0 to 7) is a chain of
# nodes one unit apart along +x, node 7 the claw, as far out as the fight
# reaches for it; the fight stretches nodes 1 to 3. The liquid mesh (object
# 74) is a low dome of LIQUID_VERTICES vertices: vertex 0 its top, the rest in
# rings of RING_POINTS about it (one spare vertex at the top again), the
# outer ring holding the rim vertices the fight probes the ground under.
ARM_NODES = 8
ARM_STEP = 1.0
LIQUID_OBJECT = 74
LIQUID_VERTICES = 332
LIQUID_RIM = (1, 61, 106, 151, 181, 226, 286, 331)
LIQUID_RINGS, RING_POINTS = 10, 33
LIQUID_RADIUS, LIQUID_HEIGHT = 10.0, 2.0


def liquid_mesh():
    """(points, triangles) of the liquid mesh, the rim vertices on its edge."""
    import math
    points = [(0.0, LIQUID_HEIGHT, 0.0)]
    for ring in range(1, LIQUID_RINGS + 1):
        r = LIQUID_RADIUS * ring / LIQUID_RINGS
        for j in range(RING_POINTS):
            a = 2 * math.pi * j / RING_POINTS
            points.append((r * math.cos(a), LIQUID_HEIGHT * (1 - (r / LIQUID_RADIUS) ** 2), r * math.sin(a)))
    points.append(points[0])

    def at(ring, j):
        return 1 + (ring - 1) * RING_POINTS + j % RING_POINTS

    triangles = []
    for j in range(RING_POINTS):
        triangles += [0, at(1, j + 1), at(1, j)]
        for ring in range(1, LIQUID_RINGS):
            a, b, c, d = at(ring, j), at(ring, j + 1), at(ring + 1, j), at(ring + 1, j + 1)
            triangles += [a, b, c, b, d, c]
    # Renumber so the rim vertices carry their numbers: outer-ring points
    # spread round the edge trade places with the vertices that had them.
    order = list(range(len(points)))   # order[final] = natural
    step = RING_POINTS // len(LIQUID_RIM)
    for i, final in enumerate(LIQUID_RIM):
        natural = at(LIQUID_RINGS, i * step)
        here = order.index(natural)
        order[here], order[final] = order[final], natural
    final_of = {natural: final for final, natural in enumerate(order)}
    return [points[n] for n in order], [final_of[v] for v in triangles]


def kind(name):
    return KINDS.index(name)


def record(name, x, y, z, ry=0, parameters=(0.0, 0.0, 0.0)):
    return (kind(name), x, y, z, 0, ry, 0) + tuple(parameters)


def square_records():
    out = [record("RING   ", 270.0, 10.0, 370.0)]
    for i, (x, z) in enumerate([(200.0, 300.0), (340.0, 300.0), (200.0, 420.0), (340.0, 420.0)]):
        out.append(record("O GRAS%d" % i, x, 0.0, z))
    out.append(record("O HELI0", 171.39, 167.0, 442.65, 0x2000))
    out.append(record("O PATO0", 151.56, 1.0, 393.29, 0x4000))
    out += [record("O_POLE", float(x), 0.0, float(z)) for x, z in POLE_TOPS]
    out.append(record("O BCLOCK", 270.0, 40.0, 470.0, -0x4000))
    return out


# The font's grid and the gauge's pieces in the bar's frame picture, as
# (left, top, right, bottom) texels, inclusive: the game's frame table.
PICTURE_SIDE = 256
FONT_CELL = 32
GAUGE_LABEL = (0, 0, 255, 127)
GAUGE_END_CAP = (0, 128, 44, 252)
GAUGE_FRAME_TILE = (48, 128, 108, 252)
GAUGE_GROUND = textures.rgb565(255, 0, 255)
WHITE = textures.rgb565(*textures.DIGIT_INK)


def numbered_picture(ground, boxes):
    """A PICTURE_SIDE square picture on `ground`; each box (left, top,
    right, bottom, paper, ink, number) filled with its paper and a one-texel
    frame of its ink, its number in 5 x 7 digits of two texels a dot in its
    ink at its centre."""
    side = PICTURE_SIDE
    texels = [ground] * (side * side)
    for left, top, right, bottom, paper, ink, number in boxes:
        text = str(number)
        x0 = (left + right + 1 - (len(text) * 12 - 2)) // 2
        y0 = (top + bottom + 1 - 14) // 2
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                colour = ink if x in (left, right) or y in (top, bottom) else paper
                i, col = divmod(x - x0, 12)
                row = (y - y0) // 2
                if x >= x0 and y >= y0 and i < len(text) and col < 10 and row < 7 and \
                        textures.DIGITS_5X7[int(text[i])][row][col // 2] == "1":
                    colour = ink
                texels[y * side + x] = colour
    return struct.pack("<%dH" % len(texels), *texels)


def picture_chunk(texels):
    header = struct.pack("<BBHHH", textures.PIXEL_RGB565, textures.DATA_RECTANGLE, 0, PICTURE_SIDE, PICTURE_SIDE)
    return textures.chunk(b"PVRT", header + texels)


def font_file(name, index):
    """The title's font: every cell numbered in the font's light colour on
    its dark one."""
    light, dark = textures.colours_of(name)
    cells = PICTURE_SIDE // FONT_CELL
    boxes = [(c % cells * FONT_CELL, c // cells * FONT_CELL, c % cells * FONT_CELL + FONT_CELL - 1,
              c // cells * FONT_CELL + FONT_CELL - 1, dark, light, c) for c in range(cells * cells)]
    return textures.gbix(index) + picture_chunk(numbered_picture(dark, boxes))


def gauge_pack(index):
    """The gauge's pack: the bar's frame picture with its pieces at the
    frame table's rectangles, and the bar's own numbered picture."""
    name, names = GAUGE_PACK
    light, dark = textures.colours_of(name)
    frame = numbered_picture(GAUGE_GROUND, [GAUGE_LABEL + (WHITE, dark, 5), GAUGE_END_CAP + (light, dark, 0),
                                            GAUGE_FRAME_TILE + (dark, light, 1)])
    entries = b""
    for k, (own, dims) in enumerate(zip(names, (0x88, 0x55))):
        entries += struct.pack("<H", k) + own.encode().ljust(28, b"\0") + struct.pack(
            "<HHI", textures.PIXEL_RGB565 | textures.DATA_RECTANGLE << 8, dims, index + k)
    out = textures.chunk(b"PVMH", struct.pack("<HH", 0x0F, len(names)) + entries)
    out += textures.gbix(index) + picture_chunk(frame)
    return out + textures.gbix(index + 1) + textures.pvrt(textures.digits_image(name, 1))


def write(system):
    index = INDEX_BASE
    for name, count in PACKS.items():
        (system / textures.pack_file_name(name)).write_bytes(textures.pvm_file(name, index, count, labelled=True))
        index += count
    name, names = GAUGE_PACK
    (system / textures.pack_file_name(name)).write_bytes(gauge_pack(index))
    index += len(names)
    for font in TITLE_FONTS:
        (system / (font + ".pvr")).write_bytes(font_file(font, index))
        index += 1
    (system / "set1500Z.bin").write_bytes(gamefiles.set_file(square_records()))
    folder = system / "SoundData" / "BGM" / "WMA"
    folder.mkdir(parents=True, exist_ok=True)
    media.tone(folder / (music.stem(TRACK) + ".wma"), music.pitch(TRACK), music.SECONDS)


def check(system, problems):
    """Reads this module's packs and set file back (with the kit's checker)."""
    import check as kit_check
    for name in list(PACKS) + [GAUGE_PACK[0]]:
        path = system / textures.pack_file_name(name)
        if path.exists():
            kit_check.check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)
    for name in [font + ".pvr" for font in TITLE_FONTS] + ["set1500Z.bin"]:
        if not (system / name).exists():
            problems.append("%s: missing" % name)
    if set(KINDS) - {KINDS[r[0]] for r in square_records()}:
        problems.append("set1500Z.bin: a kind of level 15 is not placed")
    check_square(system, problems)
    check_pictures(system, problems)


def check_pictures(system, problems):
    """The font's pictures and the gauge's frame picture (the first of its
    pack) are PICTURE_SIDE square, as the title's cells and the gauge's
    frame table read them."""
    for name in [font + ".pvr" for font in TITLE_FONTS] + [textures.pack_file_name(GAUGE_PACK[0])]:
        path = system / name
        if not path.exists():
            continue
        data = path.read_bytes()
        at = data.find(b"PVRT")
        width, height = struct.unpack_from("<HH", data, at + 12) if at >= 0 else (0, 0)
        if (width, height) != (PICTURE_SIDE, PICTURE_SIDE):
            problems.append("%s: %d x %d, not %d square" % (name, width, height, PICTURE_SIDE))


# Where the fight needs ground: the square's centre, the edge of the circle
# that holds the player (90 about the centre) and the foot of every pole.
LEASH_RADIUS = 90.0


def ground_points():
    cx, _, cz = SQUARE_CENTRE
    edge = [(cx + dx * LEASH_RADIUS, cz + dz * LEASH_RADIUS) for dx, dz in ((1, 0), (-1, 0), (0, 1), (0, -1))]
    return [(cx, cz)] + edge + [(float(x), float(z)) for x, z in POLE_TOPS]


def check_square(system, problems):
    """Reads the boss library's land table back: level ground at the
    square's height under every point of ground_points(), and kerb entries
    that carry the flag 0x2000 without the drawable bit."""
    import check as kit_check
    import shapes
    path = system / "bossmurko0models.dll"
    if not path.exists():
        return
    image = kit_check.Image(path.read_bytes())
    reader = kit_check.LibraryChecker(image, path.name, system, problems)
    table = image.u32(image.base + image.exports["___LANDTABLEBOSSMURKO0"])
    count, _, _, _, _, entries, *_ = reader.fields("hhHHfIIIII", table, kit_check.LAND_TABLE)
    floors, kerbs = [], 0
    for e in range(count):
        *_, node, _, flags = reader.fields("4fIIIII", entries + kit_check.LAND_ENTRY * e, kit_check.LAND_ENTRY)
        if flags & LAND_HIGH_VIEW:
            kerbs += 1
            if flags & shapes.LAND_DRAWABLE:
                problems.append("%s: kerb entry %d is drawable before the fight shows it" % (path.name, e))
            continue
        if not flags & shapes.LAND_SOLID or flags & shapes.LAND_NEVER_GROUND:
            continue
        _, model, px, py, pz = reader.fields("II3f", node, 20)
        points, _, n = reader.fields("III", model, 12)
        xyz = [reader.fields("3f", points + 12 * i, 12) for i in range(n)]
        floors.append(([x + px for x, _, _ in xyz], [y + py for _, y, _ in xyz], [z + pz for _, _, z in xyz]))
    for x, z in ground_points():
        under = [ys for xs, ys, zs in floors if min(xs) <= x <= max(xs) and min(zs) <= z <= max(zs)]
        if not any(min(ys) == max(ys) == SQUARE_CENTRE[1] for ys in under):
            problems.append("%s: no ground of the square under (%g, %g)" % (path.name, x, z))
    if kerbs == 0:
        problems.append("%s: the square has no entry with the flag 0x2000" % path.name)
    check_liquid(image, reader, path.name, problems)


def check_liquid(image, reader, name, problems):
    """The liquid mesh read back: LIQUID_VERTICES vertices, the rim vertices
    the farthest from its middle."""
    objects = image.base + image.exports["___BOSSMURKO0_OBJECTS"]
    node = image.u32(objects + 4 * LIQUID_OBJECT)
    _, model, *_ = reader.fields("II3f", node, 20)
    points, _, count = reader.fields("III", model, 12)
    if count < LIQUID_VERTICES:
        problems.append("%s: the liquid mesh has %d vertices, not %d" % (name, count, LIQUID_VERTICES))
        return
    reach = [sum(c * c for c in reader.fields("3f", points + 12 * i, 12)[0::2]) for i in range(count)]
    edge = max(reach)
    off = [i for i in LIQUID_RIM if reach[i] < edge * 0.999]
    if off:
        problems.append("%s: rim vertices %s of the liquid mesh are not on its edge" % (name, off))
