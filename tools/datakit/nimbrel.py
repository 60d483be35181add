"""The shooting stage's files: its three texture packs, the single textures
of its reticle, HUD and fire burst, and the set files of its two flights
(levels 36 and 37, act 0).

The flights' rails are the program's own: straight along +z, 30 units a
stage frame, ending 6000 short of the origin (level 36: 9000 points, level
37: 10400, then the short boss rail). The packs are labelled boxes, each picture showing its
number, so a frame shows which texture a model drew. The set files stand one
of every placed kind of the stage beside the rail, well outside the window
the aircraft steers in, at stage frames the flights pass early on: a run that
flies on without steering meets none of them, and the gun tower's firing row
(its first parameter) is 16, which never opens, so nothing shoots at it.

Every texture of the three packs is one solid colour of its own (COLOURS),
one for each kind of model the program builds for the stage (the texture
numbers of its NimbrelTexture), so a frame shows which model drew where: the
aircraft orange in the first flight, the sky light blue over a near-white
cloud sea, the flagship's hull green.
"""
import textures
import gamefiles
from tidemarl import painted
import object_lists

# Global indexes of this module's textures.
INDEX_BASE = 0x00330000
# Each pack's colours in texture order (the program's NimbrelTexture).
SHOOTING0 = [
    (120, 200, 255), (40, 90, 200), (255, 80, 80), (150, 30, 30),  # fighters A and B, near and far
    (90, 90, 90), (255, 255, 120), (0, 255, 255), (255, 0, 255),   # fighter gun, tracer, straight and homing shot
    (40, 170, 70), (0, 90, 40), (255, 230, 0), (120, 70, 20),      # flagship hull, hatch, weak point, propeller
    (230, 0, 110), (250, 140, 140), (255, 255, 255),               # flagship turret, its shell, cannon blast
] + [(60 + 17 * k, 120 + 11 * k, 200 - 15 * k) for k in range(11)] + [  # the eleven props
    (180, 180, 0), (110, 60, 160), (200, 120, 255), (0, 150, 150), (255, 170, 60),  # mine, tower, its shell, arm, rocket
    (90, 40, 10), (110, 50, 20), (130, 60, 30), (150, 70, 40),     # the pursuer's four actions
    (160, 255, 160),                                               # the clear sequence's third action
]
SHOOTING1 = [(255, 140, 0), (90, 160, 230), (235, 235, 240), (250, 250, 190), (190, 250, 250), (250, 190, 250)]
SHOOTING2 = [(230, 40, 40), (255, 0, 200), (40, 30, 90), (120, 120, 150), (160, 160, 110), (110, 160, 160),
             (160, 110, 160)]
COLOURS = {"SHOOTING0": SHOOTING0, "SHOOTING1": SHOOTING1, "SHOOTING2": SHOOTING2}
PACKS = {name: len(colours) for name, colours in COLOURS.items()}
AIRCRAFT_COLOURS = {36: SHOOTING1[0], 37: SHOOTING2[1]}   # the second flight ends in its second form
SKY_COLOURS = {36: SHOOTING1[1], 37: SHOOTING2[2]}
CLOUD_SEA_COLOURS = {36: SHOOTING1[2], 37: SHOOTING2[3]}
HULL_COLOUR = SHOOTING0[8]
# The sprites' textures, loaded one by one by their names: the reticle and
# lock marker, the score label and energy gauge, the aircraft's fire burst.
SINGLE = ["st_064s_locka", "st_064s_lockc", "st_064s_lockb", "st_064s_score", "st_128s_hpgeji", "st_016s_hpbar"] + \
    ["FIRE_L%02d" % i for i in range(1, 9)]

# The stage's object list, in index order, read from the game's rows (the names the set records' kinds index).
KINDS = object_lists.kinds("nimbrel")
RAIL_STEP = 30.0
RAIL_ARRIVAL = -6000.0  # where the point after a rail's last would be
# The set files by the stems the game reads them under (one file a flight:
# "Sht1" for level 36, "Sht2" for level 37), with the points of the rail each
# flight follows first.
RAIL_POINTS = {"Sht1": 9000, "Sht2": 10400}
BESIDE = 400.0          # to the side of the rail: the window is 50 x 40
FIRST_FRAME = 300       # the first record stands by the rail's point 300
SPACING = 40            # stage frames between records
TOWER_NEVER_FIRES = 16.0
# The reticle comes with the stage; it is not placed. The pursuer is placed
# by the rail's start: it has no range test, so it is created as the flight
# starts and from then on keeps its own place behind the aircraft.
PURSUER = "BOSS"
PLACED = [k for k in KINDS if k not in (PURSUER, "TARGET")]


def rail_z(stem, point):
    return RAIL_ARRIVAL - RAIL_STEP * (RAIL_POINTS[stem] - point)


# The first flight's file places every kind and the pursuer; the second's is
# left empty: its run is a flight to the flagship, and with the pursuer the
# aircraft is brought down after the second form's change.
PLACED_BY_STEM = {"Sht1": PLACED, "Sht2": []}
PURSUER_STEMS = ("Sht1",)
LEVEL_STEMS = {36: "Sht1", 37: "Sht2"}


def records(stem):
    out = []
    for i, name in enumerate(PLACED_BY_STEM[stem]):
        z = rail_z(stem, FIRST_FRAME + SPACING * i)
        x = BESIDE if i % 2 == 0 else -BESIDE
        p1 = TOWER_NEVER_FIRES if name == "HODAI" else 0.0
        out.append((KINDS.index(name), x, 0.0, z, 0, 0, 0, p1, 0.0, 0.0))
    if stem in PURSUER_STEMS:
        out.append((KINDS.index(PURSUER), 0.0, 0.0, rail_z(stem, 0), 0, 0, 0, 0.0, 0.0, 0.0))
    return out


SET_FILES = {stem: (lambda stem=stem: records(stem)) for stem in RAIL_POINTS}


def write(system):
    index = INDEX_BASE
    for name, colours in COLOURS.items():
        data = textures.pvm_file(name, index, len(colours))
        for k, colour in enumerate(colours):
            data = painted(data, len(colours), k, colour)
        (system / textures.pack_file_name(name)).write_bytes(data)
        index += len(colours)
    for name in SINGLE:
        (system / (name + ".pvr")).write_bytes(textures.pvr_file(name, index))
        index += 1
    for stem, make in SET_FILES.items():
        (system / ("set%sZ.bin" % stem)).write_bytes(gamefiles.set_file(make()))


def check(system, problems):
    """Reads this module's packs back (with the kit's checker)."""
    import check as kit_check
    for name in PACKS:
        path = system / textures.pack_file_name(name)
        if path.exists():
            kit_check.check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)
    for name in SINGLE:
        if not (system / (name + ".pvr")).exists():
            problems.append("%s.pvr: missing" % name)
    for stem in SET_FILES:
        if not (system / ("set%sZ.bin" % stem)).exists():
            problems.append("set%sZ.bin: missing" % stem)
