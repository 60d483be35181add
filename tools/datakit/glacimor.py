"""Glacimor's files: its texture packs, the set and camera files of its four acts.

The ice stage's land and sky are the program's own; what the kit gives them
is their pictures. The four land packs ("GLACIMOR01" .. "GLACIMOR04") are
labelled boxes, each picture showing its number, so a frame shows which
texture a road strip drew, and act 3's pool, which the shimmer cycles
through pictures 40-56, shows the frame it is on. The object pack
("OBJ_GLACIMOR") is a checkerboard in its name's colours (the avalanche's
wave draws with it); the sky ("bg_glacimor") holds three pictures from pale
blue to white, one a wall. The tank's pack ("E_KAD") and the snowman's
("E_SMAN") are solid colours of their own, so a frame shows each enemy
drawn from its pack: the tank's glow in three yellows to orange, its hull
red-orange, its tracks dark stripes; the snowman's body pink, its head
violet and its face coal black.

The set files place the stage's kinds along its roads (GlacimorRoads, read
from the game's rows), each act's road leading from its start the way the
player is turned: holding forward runs it. Act 0 runs past the snowman and
the tracked charger to the exit spot; act 1 from the join to its exit; act
2 places the board stand on the way on from act 1's exit, gates down the
slope and the gem beyond the foot of the run; act 3 runs through the cave
past the region splits to its gem.

Beside the roads stand the stage's own kinds: act 0 has the snow mounds,
rocks and stones at their edges, the post, the cold-air generator over the
road and, past the jump panels, the giant icicle's shaft and the snow door;
act 1 the village (houses, trees, fences, plants, the bone, the pillars),
the water rocks and a row of ice bars beside the switch in the road; act 2
the snowfall, waiting by the stand for the lower slope; act 3 the hanging
icicle over the way, the ice ramp and blocks, the lids in the floor, the
rolling rock, the bridge and a second row of ice with its switch.
"""
import struct

import game_tables
import gamefiles
import object_lists
import textures

# Global indexes of this module's textures.
INDEX_BASE = 0x00440000

LAND_PACKS = {"GLACIMOR01": 60, "GLACIMOR02": 60, "GLACIMOR03": 60, "GLACIMOR04": 60}
OBJECT_PACK, OBJECT_TEXTURES = "OBJ_GLACIMOR", 16
SKY_PACK = "bg_glacimor"
SKY_TEXTURES = 3
KADRO_PACK = "E_KAD"
SMAN_PACK = "E_SMAN"
# Picture by picture: the tank's glow frames 0-2, hull 3, tracks 4 (the
# tracks' light stripes show them scroll); the snowman's body, head, face.
KADRO_COLOURS = [(255, 230, 60), (255, 190, 40), (255, 150, 20), (230, 60, 30), (60, 60, 60)]
KADRO_TRACKS = 4
SMAN_COLOURS = [(240, 110, 190), (160, 100, 240), (20, 20, 20)]


def solid_picture(colours, striped=()):
    def picture(k, side):
        light = textures.rgb565(*colours[k])
        dark = textures.rgb565(*(c // 3 for c in colours[k]))
        texels = [dark if k in striped and (y // 4) % 2 else light for y in range(side) for _ in range(side)]
        return textures.PIXEL_RGB565, struct.pack("<%dH" % len(texels), *texels)
    return picture


textures.PAINTED_PACKS.setdefault(KADRO_PACK, (len(KADRO_COLOURS), solid_picture(KADRO_COLOURS, (KADRO_TRACKS,))))
textures.PAINTED_PACKS.setdefault(SMAN_PACK, (len(SMAN_COLOURS), solid_picture(SMAN_COLOURS)))


def sky_colour(k):
    """Sky picture k: pale blue turning to white."""
    return (170 + 30 * k, 200 + 20 * k, 240)


def sky_picture(k, side):
    r, g, b = sky_colour(k)
    return textures.PIXEL_RGB565, struct.pack("<H", textures.rgb565(r, g, b)) * (side * side)


textures.PAINTED_PACKS.setdefault(SKY_PACK, (SKY_TEXTURES, sky_picture))

# The stage's object list, in index order, read from the game's rows.
KINDS = object_lists.kinds("glacimor")


def kind(name):
    return KINDS.index(name)


STAGE_FILES = ("stages/glacimor/stage_data.cpp",)
# The road pieces, (act, from, to, width, group bits), read from the game's rows.
ROADS = [(act, tuple(a), tuple(b), width, bits)
         for act, a, b, width, bits in game_tables.rows("GlacimorRoads", *STAGE_FILES)]


def pieces(act):
    return [r for r in ROADS if r[0] == act and r[4] == 0]


def along(act, distance, side=0.0, height=0.0, first=0):
    """The point `distance` along the act's road from the start of its
    piece `first` (on to the pieces after it), `side` to the left of it,
    `height` above it."""
    for _, a, b, _, _ in pieces(act)[first:]:
        dx, dy, dz = b[0] - a[0], b[1] - a[1], b[2] - a[2]
        length = (dx * dx + dz * dz) ** 0.5
        if distance <= length:
            t = distance / length
            return (round(a[0] + dx * t - dz / length * side, 2), round(a[1] + dy * t + height, 2),
                    round(a[2] + dz * t + dx / length * side, 2))
        distance -= length
    raise ValueError("past the end of act %d's road" % act)


def record(name, point, rotation=(0, 0, 0), parameters=(0.0, 0.0, 0.0)):
    return (kind(name),) + tuple(point) + tuple(rotation) + tuple(parameters)


def rings(act, distances, height=10.0, first=0):
    return [record("RING   ", along(act, d, 0.0, height, first)) for d in distances]


# The board stand faces back up the road: its front (+z) toward the player
# coming from act 1's exit spot, 0x2000 in object angles.
STAND_YAW = 0x2000
GEM_TOUCH_SIZE = 3.0
# The toppling crystal's length runs along its x: 0x2000 turns it to the
# left of act 0's road.
TOPPLE_YAW = 0x2000


SNOW_ROCKS = ("O SnowNewA", "O SnowMountA", "O SnowMountB", "O SnowMountC", "O SnowMountD", "O SnowRockA",
              "O SnowRockB", "O SnowRockC", "O SnowRockD", "O SnowStoneA", "O SnowStoneB", "O SnowStoneC",
              "O SnowStoneD", "O SnowStoneE", "O SnowStoneF")
SCENERY = ("O_Hako", "O_Ele", "O_Fiw4m", "O_Fiw5m", "O_Fiw6m", "O_Saku01", "O_Saku01b", "O_Saku02", "O_Saku02b",
           "O_HouseA", "O_HouseB", "O_HouseC", "O_HouseD", "Ki01", "Kareki01", "Kareki02", "Kareki03", "BigIta",
           "Maruta")
DECORATIONS = ("O MOKU A", "O MOKU B", "O MOKU C", "O DRY A", "O DRY B")
WATER_ROCKS = ("O MIZUIWAA", "O MIZUIWAB", "O MIZUIWAC")
ICE_BLOCKS = ("O Hyo1NoExp", "O Hyo1Exp", "O Hyo2NoExp", "O Hyo2Exp", "O Hyo3NoExp", "O Hyo3Exp")
# The giant icicle's place is its shaft's top: its tip hangs some 480 below.
ICICLE_HANG = 480.0
# The hanging icicle's tip (its place; it rises 74 to its root), high enough
# for a runner to pass under it.
ICICLE_HEIGHT = 120.0
# The generator's rate and mist size are its x and y turns over 65536.
COLD_RATE, COLD_SIZE = 0x2000, 0x4000
# The bridge and the rows of ice run along their own x: turned, they lie
# along the roads of acts 1 and 3 (both run toward -x and -z).
ALONG_ROAD_YAW = 0x6000


def act0_records():
    # The player starts 100 along the road; the exit spot is at 1000.
    out = rings(0, range(200, 900, 70))
    out += [
        record("E SMAN", along(0, 380.0, 90.0)),
        record("E KADRO", along(0, 600.0, -95.0)),
    ]
    # Ice crystals by the road's edges, the large one that topples lying out
    # past its left edge (its length along its own x, turned outward), and
    # balloons ahead that rise as the player comes.
    out += [
        record("O SuisyouB", along(0, 300.0, 110.0)),
        record("O SuisyouBM", along(0, 320.0, -110.0)),
        record("O SuisyouR", along(0, 340.0, 115.0)),
        record("O SuiTaore", along(0, 450.0, 190.0), (0, TOPPLE_YAW, 0)),
    ]
    out += [record(name, along(0, 480.0 + 60.0 * i, 70.0 - 45.0 * i, 10.0))
            for i, name in enumerate(("O BALLOON1", "O BALLOON2", "O BALLOON3", "O BALLOON4"))]
    # Three jump panels and the chain's end at the road's left edge, where
    # the giant icicle's shaft will wait for the third.
    first, second = along(0, 700.0, 100.0), along(0, 750.0, 100.0)
    step = tuple(round(b - a, 2) for a, b in zip(first, second))
    out += gamefiles.jump_panel_chain(kind("O JPanel"), first, step)
    # The giant icicle hangs in its shaft past the panels, out to the left,
    # its tip well above the road; the snow door it opens on the right.
    out += [
        record("O BIGTURARA", along(0, 900.0, 260.0, ICICLE_HANG)),
        record("O SNOW DOA", along(0, 960.0, -150.0)),
    ]
    # Snow mounds, rocks and stones along both edges, each at its own size.
    out += [record(name, along(0, 130.0 + 55.0 * i, (230.0 if i % 2 else -230.0)), parameters=(1.0, 1.0, 1.0))
            for i, name in enumerate(SNOW_ROCKS)]
    out += [
        record("O HasiHasi", along(0, 160.0, 120.0)),
        # Cold air breathes by the road: rate and mist size in its turns.
        record("COLD", along(0, 240.0, -220.0, 5.0), (COLD_RATE, COLD_SIZE, 0), parameters=(0.0, 0.3, 0.0)),
    ]
    return out


def act1_records():
    out = rings(1, range(150, 800, 80))
    # A windmill and two boards by the road, water grass at its edges (its
    # parameters are its drawing scale).
    out += [
        record("O FUUSYA1", along(1, 300.0, 120.0)),
        record("O ITA01", along(1, 350.0, -100.0)),
        record("O ITA02", along(1, 420.0, 100.0)),
        record("O MizukusaA", along(1, 250.0, -115.0), parameters=(1.0, 1.0, 1.0)),
        record("O MizukusaB", along(1, 480.0, 115.0), parameters=(1.0, 1.5, 1.0)),
    ]
    # The village: houses, trees, fences and the rest of the scenery off
    # both edges, the plants by them, the bone and the pillars.
    out += [record(name, along(1, 60.0 + 42.0 * i, (190.0 if i % 2 else -190.0)))
            for i, name in enumerate(SCENERY)]
    out += [record(name, along(1, 90.0 + 80.0 * i, (140.0 if i % 2 else -140.0)))
            for i, name in enumerate(DECORATIONS)]
    out += [
        record("O BigHone", along(1, 520.0, 260.0)),
        record("O_Hashra1B", along(1, 600.0, 150.0, 80.0)),
        record("O_Hashra_C", along(1, 640.0, -150.0, 36.0)),
        record("O_Hashra10C", along(1, 700.0, 200.0)),
    ]
    out += [record(name, along(1, 740.0 + 50.0 * i, -210.0)) for i, name in enumerate(WATER_ROCKS)]
    # A switch by the road builds the row of ice beside it (the run holding
    # forward passes it by).
    out += [
        record("O SWITCH", along(1, 560.0, -60.0), parameters=(0.0, 0.0, 0.0)),
        record("O ICEBAR1", along(1, 580.0, -110.0, 20.0), (0, ALONG_ROAD_YAW, 0), parameters=(5.0, 0.0, 0.0)),
    ]
    return out


def signed_angle(angle):
    """A 16-bit angle as the set file's signed word holds it."""
    return angle - 0x10000 if angle >= 0x8000 else angle


def road_height(act, x, z):
    """The height of the highest road of the act over (x, z)."""
    best = None
    for _, a, b, width, bits in [r for r in ROADS if r[0] == act and r[4] == 0]:
        dx, dz = b[0] - a[0], b[2] - a[2]
        t = ((x - a[0]) * dx + (z - a[2]) * dz) / (dx * dx + dz * dz)
        px, pz = a[0] + dx * t - x, a[2] + dz * t - z
        if 0.0 <= t <= 1.0 and px * px + pz * pz <= width * width / 4:
            y = a[1] + (b[1] - a[1]) * t
            best = y if best is None else max(best, y)
    if best is None:
        raise ValueError("no road of act %d under (%.1f, %.1f)" % (act, x, z))
    return round(best, 2)


# Dash panels on the board run's way, where the rider who does not steer
# passes: each sends him on (speed, frames held) toward the heading it faces
# (the x and z of its heading's sine and cosine). The first turns the rider
# who came from the stand down the avalanche's line; the second the one the
# sub-game starts on the pad above it, whom the start kick sends on west.
BOARD_TURNS = [((-1816.5, -696.2), 0xB04A), ((-1700.0, -669.0), 0xB04A)]
# The two gates of the sub-game's run (distance down the avalanche's line,
# and to its left): where the rider from the pad passes them once the second
# panel has turned him.
BOARD_GATES = [(600.0, -35.0), (1800.0, 37.0)]
TURN_SPEED, TURN_FRAMES = 14.0, 60.0
# Where that rider comes to rest on the floor past the foot: the gem waits.
BOARD_REST = (-3954.7, -5638.8)


def act2_records():
    # Pieces: 0 the floor on from act 1's exit, 1 the way down to the
    # hand-over ground, 2 that ground, 3 the ramp, 4 the avalanche's line,
    # 5 the run-out, 6 the chute, 7 the floor beyond the foot.
    out = [record("O SnowBoard", along(2, 120.0, 0.0, 0.0), (0, STAND_YAW, 0))]
    out += rings(2, range(100, 550, 90), 10.0, first=3)
    out += [record("O Kuguri", along(2, d, side, 0.0, first=4)) for d, side in BOARD_GATES]
    x, z = BOARD_REST
    out += [record("O MURKOE", (x, road_height(2, x, z), z), parameters=(GEM_TOUCH_SIZE, 0.0, 0.0))]
    out += [record("O AXPNL", (x, road_height(2, x, z), z), (0, signed_angle(heading), 0),
                   parameters=(TURN_SPEED, TURN_FRAMES, 0.0))
            for (x, z), heading in BOARD_TURNS]
    # The snowfall waits by the stand until the rider is down the slope.
    out += [record("O Dd", along(2, 60.0, 0.0, 0.0))]
    return out


def act3_records():
    out = rings(3, range(100, 600, 60))
    out += [
        record("YuraYura", along(3, 60.0, 0.0, 0.0)),
        record("O MURKOE", along(3, 650.0, 0.0, 0.0), parameters=(GEM_TOUCH_SIZE, 1.0, 0.0)),
    ]
    # Ice in the cave: an icicle over the way, the ramp and the blocks at
    # its edges, lids in the floor by the way, the rock to push, the bridge and the
    # second row of ice with its switch.
    out += [
        record("O ICICLE", along(3, 120.0, 60.0, ICICLE_HEIGHT)),
        record("O ICEJMP", along(3, 180.0, 180.0)),
        record("O FUTAM", along(3, 220.0, 110.0)),
        record("O FUTAM2", along(3, 300.0, -110.0)),
        record("O FUTAL", along(3, 380.0, -115.0)),
        record("O BicIwa", along(3, 420.0, 110.0)),
        record("TURIBASI 1", along(3, 450.0, -220.0), (0, ALONG_ROAD_YAW, 0)),
        record("O SWITCH", along(3, 500.0, 70.0), parameters=(0.0, 1.0, 0.0)),
        record("O ICEBAR2", along(3, 520.0, 110.0, 20.0), (0, ALONG_ROAD_YAW, 0), parameters=(4.0, 0.0, 0.0)),
    ]
    out += [record(name, along(3, 140.0 + 70.0 * i, (190.0 if i % 2 else -190.0))) for i, name in enumerate(ICE_BLOCKS)]
    return out


SET_FILES = {"0800": act0_records, "0801": act1_records, "0802": act2_records, "0803": act3_records}


def in_kit(name):
    """The game matches file names without regard to case."""
    return name.upper() in {p.upper() for p in textures.PACKS}


def packs():
    """(name, texture count, labelled) of every pack this module writes."""
    out = [(n, c, True) for n, c in LAND_PACKS.items()]
    out += [(OBJECT_PACK, OBJECT_TEXTURES, False), (SKY_PACK, SKY_TEXTURES, False),
            (KADRO_PACK, len(KADRO_COLOURS), False), (SMAN_PACK, len(SMAN_COLOURS), False)]
    return [p for p in out if not in_kit(p[0])]


def write(system):
    index = INDEX_BASE
    for name, count, labelled in packs():
        path = system / textures.pack_file_name(name)
        path.write_bytes(textures.pvm_file(name, index, count, labelled))
        index += count
    for stem, records in SET_FILES.items():
        (system / ("set%sZ.bin" % stem)).write_bytes(gamefiles.set_file(records()))
        # The camera follows the player everywhere on these roads.
        (system / ("cam%sZ.bin" % stem)).write_bytes(gamefiles.cam_file((gamefiles.CAMERA_BASE,)))


def check(system, problems):
    """Reads this module's packs and set files back (with the kit's checker)."""
    import check as kit_check
    for name, _, _ in packs():
        path = system / textures.pack_file_name(name)
        if path.exists():
            kit_check.check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)
    for stem in SET_FILES:
        for prefix in ("set", "cam"):
            if not (system / ("%s%sZ.bin" % (prefix, stem))).exists():
                problems.append("%s%sZ.bin: missing" % (prefix, stem))
