"""Tidemarl's files: its texture packs and single textures, and the set
files of its three acts.

The beach's land and sky are the program's own; what the kit gives them is
their pictures. The three land packs ("BEACH01" .. "BEACH03") and the sky
pack are labelled boxes, each picture showing its number, so a frame shows
which texture each land piece or sky band drew; the object and enemy packs
are checkerboards in their names' colours, and the sea's pictures are one
solid colour that no other pack of the beach has.

Act 0's set file is the kit's test stage (gamefiles.TEST_STAGE_STEM is
level 1 act 0: its common kinds, 0-20, are the beach's too) with the beach's
own act-0 road after it, far from the test stage's route: dash panels that
carry a player who runs forward from the start (toward -x and -z) round the
corner and up the program's act-0 road to the act's end point, and beside
that road every kind of the beach that the game spawns, the sea creature's
summoners and its kill switch on it; the list's other kinds that the test
stage's route does not bring within reach stand beside the road before its
turn. Behind the start, off every run's way, a monkey stands on the open
beach: the enemy whose creature a run catches to take to the garden. The set files
of acts 1 and 2 place every kind of the beach's object list that the game
spawns once, beside the act's course (the game's TidemarlCourses, read from its rows): off
the road, so a run along it meets them without being stopped by them, and a
chain of jump panels (1, 2, 3, then the end panel 0) beside the start. In act
2 the clear character ("O BZ") stands on the open beach ahead of the
start: running forward from the start ends the stage there.
"""
import math
import struct

import game_tables
import gamefiles
import textures
import object_lists

# Global indexes of this module's textures.
INDEX_BASE = 0x00280000

# The land packs hold the pieces' eight pictures and, up to the last one
# the act's texture animations step through, the animated water's.
LAND_PACKS = {"BEACH01": 103, "BEACH02": 89, "BEACH03": 89}
LABELLED_PACKS = dict(LAND_PACKS, BG_BEACH=3)
OBJECT_PACKS = {"OBJ_BEACH": 90, "BEACH_SEA": 18}
ENEMY_PACKS = ["E_SAI", "E_AMENBO", "ishidai", "E_SARU", "gub_kaeru", "kajiki", "PEN", "KOAR", "RAKO", "mecha",
               "sea_bass", "USA", "utsubo", "GOMA", "tai", "hammer", "same", "TOGEBALL_TOGEBALL", "E_BOMB"]
SINGLE = ["watercolumn01", "am_sea124_8"]
# The sea creature's body draws object texture 81: painted one solid colour
# that no other picture of the kit has, so a frame picks the creature out
# among the beach's checkerboards.
CREATURE_TEXTURE = 81
CREATURE_COLOUR = (248, 124, 0)
# The floating bridge's pieces draw object texture 88, painted a solid
# colour of its own too.
BRIDGE_TEXTURE = 88
BRIDGE_COLOUR = (232, 0, 232)
# Every picture of the sea pack is one solid colour of its own too. The sea
# is drawn in two layers added onto what lies under it: twice this colour
# fills green and blue whatever lies below, while red keeps the colour
# beneath, so a frame shows the sea as a cyan that nothing else on the beach
# has (every pack named by colours_of has red 64 or more in its light
# colour and green under 64 in its dark one).
SEA_PACK = "BEACH_SEA"
SEA_COLOUR = (0, 128, 128)

# The beach's object list, in index order, read from the game's rows (the names the set records' kinds index).
KINDS = object_lists.kinds("tidemarl")


def kind(name):
    return KINDS.index(name)


# The beach's own kinds that the game spawns, placed in both acts.
PLACED = ["YASI0   ", "YASI1   ", "YASI2   ", "YASI3   ", "O BFLOOT   ", "O BUNGA   ", "O BGIRO   ", "O IWA   ",
          "O IWAPO   ", "O ROCK   ", "O FENA   ", "O FENB   ", "O FENC   ", "O FEND   ", "O CORA   ", "O CORB   ",
          "O GRASA   ", "O GRASB   ", "O GRASC   ", "O GRASD   ", "O DOLPHIN   ", "O SEKITYU   ", "O KOMOMO   ",
          "O PIER", "O BIGROCK", "O Rock2", "O ARCHROCK", "O BED", "O KASA", "O DOLSW", "O BKUSA", "O MKUSA", "O K2", "O PARASOL", "O SAKANA8K", "O GOMBAN",
          "O KAMOME   ", "O KAMOMEL   ", "O TAKI", "O BEWIND ", "O FROG "]
# Rotations and parameters of the kinds that read them: the fish school's
# count is the low byte of its rotation z, its box's half-sizes its parameters.
# The updraft box: power 6 in rotation x, a box 60 wide, 80 high, 60 deep.
SETTINGS = {"O SAKANA8K": ((0, 0, 12), (40.0, 10.0, 40.0)), "O BEWIND ": ((6, 0, 0), (60.0, 80.0, 60.0))}

# Each act's course: its first two corners (read from the game's
# TidemarlCourses), along whose leg the records stand at the floor's height.
COURSE_LEGS = {act: tuple(game_tables.tidemarl_course(act)[:2]) for act in (1, 2)}
BESIDE = 200.0    # records stand this far to the side of the road's middle
RING_SPACING = 100.0
# Where the clear character stands on the open beach, from the act's start
# (x, z), and its touch size (radius (size + 1) x 14 = 84): in act 2 where a
# run forward leads (away from the camera, toward -x and -z); in act 1 well
# along the way a run held on from act 0 leads (toward -x), where the first
# character's story ends the stage.
CLEAR_AT = {1: (-700.0, -40.0), 2: (-300.0, -300.0)}
CLEAR_TOUCH_SIZE = 5.0
# The jump panels' chain: its first panel this far along the road from the
# start, the chain this far to the side of the road's middle (well inside
# the beach's kinds at BESIDE), a panel every JUMP_PANEL_SPACING.
JUMP_PANELS_AHEAD, JUMP_PANELS_BESIDE, JUMP_PANEL_SPACING = 40.0, 60.0, 60.0


def act_records(act):
    """Rings along the road's middle and the stage's kinds beside it,
    alternating sides, spread evenly over the first leg."""
    (x0, y, z), (x1, _, _) = COURSE_LEGS[act]
    records = []
    for i in range(1, 8):
        records.append((kind("RING   "), x0 + RING_SPACING * i, y + 10.0, z, 0, 0, 0, 0.0, 0.0, 0.0))
    step = (x1 - x0) / (len(PLACED) + 1)
    for i, name in enumerate(PLACED):
        side = BESIDE if i % 2 == 0 else -BESIDE
        rotation, parameters = SETTINGS.get(name, ((0, 0, 0), (0.0, 0.0, 0.0)))
        records.append((kind(name), x0 + step * (i + 1), y, z + side) + rotation + parameters)
    # A chain of jump panels beside the start, off the rings' line.
    records += gamefiles.jump_panel_chain(kind("O JPanel"), (x0 + JUMP_PANELS_AHEAD, y, z - JUMP_PANELS_BESIDE),
                                          (JUMP_PANEL_SPACING, 0.0, 0.0))
    if act in CLEAR_AT:
        dx, dz = CLEAR_AT[act]
        records.append((kind("O BZ "), x0 + dx, y, z + dz, 0, 0, 0, CLEAR_TOUCH_SIZE, 0.0, 0.0))
    return records


# Act 0's road (the game's TidemarlCourses[0], read from its rows): the
# start, the corner a player running forward from it reaches, the road's
# turn, on along the shore, out to sea onto the floating bridge (its deck
# 8 high on calm water), across it, and up to the end point.
ACT0_ROAD = game_tables.tidemarl_course(0)
ACT0_CORNER, ACT0_TURN, ACT0_END = ACT0_ROAD[1], ACT0_ROAD[2], ACT0_ROAD[-1]
# The road from its turn to the end point, the stretch the beach's kinds stand beside.
ACT0_BEYOND_TURN = ACT0_ROAD[2:]
# The dash panels: speed 14, no steering for 60 frames, one every 400 units
# of each straight, so one carries the player to the next.
PANEL_SPEED, PANEL_LOCK, PANEL_SPACING = 14.0, 60.0, 400.0
# The water strider stands beyond its sight (200) of the road, some 450
# off the shore road, at a spot that the kit's test stage on the same set
# file also reaches; the rest beside the road, off the panels' line.
ACT0_BESIDE = 150.0
STRIDER_AT = (2648.0, 203.0, -41.0)
# Where the chase summoner calls the sea creature: ahead along the road and
# to its side, within the 1000 units of the camera that it keeps to.
CREATURE_CALLED = (700.0, 200.0)


# The kinds of the list that neither the test stage's records nor the road
# bring within a run's reach (but the fishing character's fish and frogs,
# which the kit's fishing run places where it casts): beside the road from
# the corner to the turn, on its inland side (the sea lies on the other), out
# of the spawn range (600) of the test stage's runs about its start and its
# pond, closer to the road's middle than the smallest spawn range (200, the
# bubbles'). They stand over the second half of that stretch.
BESIDE_CORNER_LEG = ["O IRONB", "CMN KUSA", "CMN_DRING", "O BALOON", "WALL   ", "C SPHERE", "C CYLINDER",
                     "C CUBE", "OTTOTTO", "O OSSRA", "E SARU  ", "O ItemBoxAir"]
CORNER_LEG_BESIDE = 150.0
# The emerald piece is a common kind that the test stage's own runs must see
# spawn too: it stands where every run begins, behind the start (the first
# frame looks the other way), away from the fishing pond.
EMERALD_BEHIND_START = (60.0, 60.0)
# A monkey on the open beach behind the start, where down on the stick
# runs a player from the start (toward +x and +z, the first camera's side):
# the enemy whose creature a run catches there and takes to the garden. It
# stands off every other run's way, farther than its spawn range (600) from
# the start, from act 0's road and from the test stage's route along z = 0,
# and throws nothing (parameter 2 of 1000 or more), so the run that breaks
# it is not knocked about on the way.
FREED_MONKEY_BEHIND_START = (640.0, 650.0)
MONKEY_THROWS_NOTHING = 1000.0
# The bubbles live in the shallows beside act 0's third leg (the game's
# animated water strips, over a bed; their place read from its constants):
# both stand on the bed in the middle of the strip, a third and two thirds
# of the way along, within their spawn range (200) of the road. The emitter
# spreads its bubbles 20 round it, about one every three passes, from a pool
# of 16; the air-bubble spawner searches for the surface from where it stands.
SHALLOWS_FILES = ("stages/tidemarl/stage_data.h",)
BUBBLES_SETTINGS = {"O BUBBLES": (1 / 3, (20.0, 0.3, 16.0)), "O BUBBLE": (2 / 3, (0.0, 0.0, 0.0))}
BED_CLEARANCE = 5.0
CORNER_LEG_SHARE = (0.35, 0.85)


def corner_leg_records():
    (x0, y, z0), (x1, _, z1) = ACT0_CORNER, ACT0_TURN
    records = []
    for i, name in enumerate(BESIDE_CORNER_LEG):
        t = CORNER_LEG_SHARE[0] + (CORNER_LEG_SHARE[1] - CORNER_LEG_SHARE[0]) * i / (len(BESIDE_CORNER_LEG) - 1)
        records.append((kind(name), x0 + CORNER_LEG_BESIDE, y, z0 + (z1 - z0) * t, 0, 0, 0, 0.0, 0.0, 0.0))
    return records


def shallows_records():
    (ax, ay, az), (bx, by, bz) = ACT0_ROAD[2], ACT0_ROAD[3]
    dx, dz = bx - ax, bz - az
    flat = math.hypot(dx, dz)
    sx, sz = dz / flat, -dx / flat  # toward the water
    side = (game_tables.constant("kTidemarlWaterBeside", *SHALLOWS_FILES) +
            game_tables.constant("kTidemarlWaterWidth", *SHALLOWS_FILES) / 2)
    depth = game_tables.constant("kTidemarlShallowsDepth", *SHALLOWS_FILES)
    records = []
    for name, (t, parameters) in BUBBLES_SETTINGS.items():
        bed = ay + (by - ay) * t - 0.5 - depth
        records.append((kind(name), ax + dx * t + sx * side, bed + BED_CLEARANCE, az + dz * t + sz * side, 0, 0, 0) +
                       parameters)
    return records


def panel_yaw(dx, dz):
    """A dash panel's turn that sends a player along (dx, dz): the player
    takes a quarter turn less the panel's and moves along (cos, sin) of it."""
    return signed_angle(math.pi / 2 - math.atan2(dz, dx))


def signed_angle(radians):
    """An angle in 16-bit units as the set records hold it (signed)."""
    return ((int(round(radians * 65536 / (2 * math.pi))) + 0x8000) & 0xFFFF) - 0x8000


def along(a, b, t):
    """The point a share t of the way from a to b, on the road's floor."""
    x, z = a[0] + (b[0] - a[0]) * t, a[2] + (b[2] - a[2]) * t
    return x, floor_height(x, z), z


def floor_height(x, z):
    """The height of act 0's road at (x, z): the leg nearest it, interpolated."""
    best = None
    for p, q in zip(ACT0_ROAD, ACT0_ROAD[1:]):
        dx, dz = q[0] - p[0], q[2] - p[2]
        t = max(0.0, min(1.0, ((x - p[0]) * dx + (z - p[2]) * dz) / (dx * dx + dz * dz)))
        gap = math.hypot(p[0] + dx * t - x, p[2] + dz * t - z)
        if best is None or gap < best[0]:
            best = (gap, p[1] + (q[1] - p[1]) * t)
    return best[1]


def panels(a, b):
    dx, dz = b[0] - a[0], b[2] - a[2]
    length = math.hypot(dx, dz)
    yaw = panel_yaw(dx, dz)
    out = []
    d = 0.0
    while d < length - PANEL_SPACING / 2:
        x, y, z = along(a, b, d / length)
        out.append((kind("O AXPNL"), x, y, z, 0, yaw, 0, PANEL_SPEED, PANEL_LOCK, 0.0))
        d += PANEL_SPACING
    return out


def on_road(t):
    """The point a share t of the way along the road from its turn to the
    end point, and the road's direction (x, z) there."""
    legs = list(zip(ACT0_BEYOND_TURN, ACT0_BEYOND_TURN[1:]))
    lengths = [math.hypot(q[0] - p[0], q[2] - p[2]) for p, q in legs]
    d = t * sum(lengths)
    for (p, q), length in zip(legs, lengths):
        if d <= length or q == ACT0_END:
            share = min(d / length, 1.0)
            return along(p, q, share), ((q[0] - p[0]) / length, (q[2] - p[2]) / length)
        d -= length


def act0_records():
    records = []
    for a, b in zip(ACT0_ROAD[1:], ACT0_ROAD[2:]):
        records += panels(a, b)
    # The creature's heading h moves it along (sin h, cos h).
    (_, _, _), (ux, uz) = on_road(0.25)
    creature_yaw = signed_angle(math.atan2(ux, uz))

    def beside(t, side):
        (x, y, z), (dx, dz) = on_road(t)
        return x - dz * side, y, z + dx * side

    placed = PLACED + ["O JUMP   ", "O ASIATO", "O BZ "]
    for i, name in enumerate(placed):
        t = 0.12 + 0.76 * i / len(placed)
        rotation, parameters = SETTINGS.get(name, ((0, 0, 0), (0.0, 0.0, 0.0)))
        records.append((kind(name),) + beside(t, ACT0_BESIDE if i % 2 == 0 else -ACT0_BESIDE) + rotation + parameters)
    records.append((kind("E AMEMB"),) + STRIDER_AT + (0, 0, 0, 0.0, 0.0, 0.0))
    # On the road: the leaping creature's summoner early; the chaser's, which
    # calls it far ahead and beside the road, heading along it, so that the
    # camera behind the player meets it; its kill switch near the end.
    ahead, aside = CREATURE_CALLED
    records.append((kind("O PO SUMMON"),) + beside(0.06, 0.0) + (0, 0, 0, 0.0, 0.0, 0.0))
    records.append((kind("O AO SUMMON"),) + beside(0.25, 0.0) +
                   (0, creature_yaw, 0, ux * ahead - uz * aside, 0.0, uz * ahead + ux * aside))
    records.append((kind("O AO KILL"),) + beside(0.80, 0.0) + (0, 0, 0, 0.0, 0.0, 0.0))
    x0, y0, z0 = ACT0_ROAD[0]
    dx, dz = EMERALD_BEHIND_START
    records.append((kind("O EME P"), x0 + dx, y0, z0 + dz, 0, 0, 0, 0.0, 0.0, 0.0))
    dx, dz = FREED_MONKEY_BEHIND_START
    records.append((kind("E SARU  "), x0 + dx, y0, z0 + dz, 0, 0, 0, 0.0, MONKEY_THROWS_NOTHING, 0.0))
    return records + corner_leg_records() + shallows_records()


SET_FILES = {gamefiles.TEST_STAGE_STEM: lambda: gamefiles.TEST_STAGE_RECORDS + act0_records(),
             "0101": lambda: act_records(1), "0102": lambda: act_records(2)}


def in_kit(name):
    """The game matches file names without regard to case."""
    return name.upper() in {p.upper() for p in textures.PACKS}


def write(system):
    index = INDEX_BASE
    for name, count in list(LABELLED_PACKS.items()) + list(OBJECT_PACKS.items()) + [(n, 4) for n in ENEMY_PACKS]:
        if in_kit(name):
            continue  # already in the kit under its name
        labelled = name in LABELLED_PACKS
        data = textures.pvm_file(name, index, count, labelled)
        if name == "OBJ_BEACH":
            data = painted(data, count, CREATURE_TEXTURE, CREATURE_COLOUR)
            data = painted(data, count, BRIDGE_TEXTURE, BRIDGE_COLOUR)
        if name == SEA_PACK:
            for k in range(count):
                data = painted(data, count, k, SEA_COLOUR)
        (system / textures.pack_file_name(name)).write_bytes(data)
        index += count
    for name in SINGLE:
        (system / (name + ".pvr")).write_bytes(textures.pvr_file(name, index))
        index += 1
    for stem, records in SET_FILES.items():
        (system / ("set%sZ.bin" % stem)).write_bytes(gamefiles.set_file(records()))


def painted(pack, count, k, colour):
    """The pack with texture k's pixels all one colour. Every texture of a
    kit pack is the same size: its GBIX chunk, then its PVRT chunk's header
    and the pixels, after the pack's PVMH chunk."""
    header = 8 + int.from_bytes(pack[4:8], "little")
    pixels = textures.SIDE * textures.SIDE * 2
    block = 16 + 16 + pixels
    assert len(pack) == header + count * block
    start = header + k * block + 32
    solid = struct.pack("<H", textures.rgb565(*colour)) * (textures.SIDE * textures.SIDE)
    return pack[:start] + solid + pack[start + pixels:]


def packs():
    """(name, texture count) of every pack this module writes."""
    out = [(n, c) for n, c in list(LABELLED_PACKS.items()) + list(OBJECT_PACKS.items()) if not in_kit(n)]
    return out + [(n, 4) for n in ENEMY_PACKS if not in_kit(n)]


def check(system, problems):
    """Reads this module's packs and set files back (with the kit's checker)."""
    import check as kit_check
    for name, _ in packs():
        path = system / textures.pack_file_name(name)
        if path.exists():
            kit_check.check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)
    for name in SINGLE:
        if not (system / (name + ".pvr")).exists():
            problems.append("%s.pvr: missing" % name)
