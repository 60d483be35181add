"""The final fight's files (level 19): its packs, the set file of act 0 and
the two tracks of its phases.

The flooded city, the creature's body and its effect models are the
program's own; the kit gives them their pictures, labelled, each in its
pack's own colours and showing its number, so a frame shows which pack and
which picture drew:
- "MURKO7_0" the creature (24: body, head, parts, the wave, the tail, the
  body's lower mesh, the rising shape, a glow; then the four frames each of
  the rippling body, head, parts and tail);
- "BG_MURKO7" the level's list (112: the sky 0, the floor 1, and the sea's
  animated frames 98-111);
- "LM_MURKO7" the roofs of the three arena starts (3);
- "MURKO7_0BREATH" and "MURKO7_0BREATH2ND" the breath of each phase (56: the
  beam's segments 1-8, the end splash 9-18, the rings 19-34, the charge
  35-50, the missiles 51-54), in different colours so that the second
  phase's breath shows it was loaded;
- "MURKO7_0WATEREXP" (30) the splashes, mist, drops and columns;
- "MURKO7_0WEXP_PTCHG" and "MURKO7_0DEAD_PTCHG" (8 each) the explosion
  patterns and the defeat's effects.

The set file ("set1900Z.bin") places every built kind of the level's object
list: the common kinds on the roof of the first arena start, behind the
fighter (who starts at (-16, 444, -667) and flies toward -z), rings in a row
across the roof and each other kind along the roof's back edge; the city's
own kinds (cars, props, buildings, roads, the tentacle, the waterfall, the
walls) in the sea beside the first arena's street. Read at a wrong offset,
the roof's kinds fall into the sea 441 below. Rows of rings lie across each arena's line,
where the fighter flies low over the water toward the boss: what keeps his
super form going while the fight drains his rings. Tracks 22 and 23 are the two phases' music.
"""
import math
from pathlib import Path

import cpp_tables
import gamefiles
import media
import music
import object_lists
import textures

INDEX_BASE = 0x00700000

PACKS = {"MURKO7_0": 24, "BG_MURKO7": 112, "LM_MURKO7": 3, "MURKO7_0BREATH": 56, "MURKO7_0BREATH2ND": 56,
         "MURKO7_0WATEREXP": 30, "MURKO7_0WEXP_PTCHG": 8, "MURKO7_0DEAD_PTCHG": 8}
TRACKS = (22, 23)   # the first phase's music, then the second's

KINDS = object_lists.kinds("murko/final", folder="bosses")
BUILT = object_lists.built("murko/final", folder="bosses")
CITY_ROWS = range(13, 32)   # the city's own kinds; the rows around them are common kinds

START = (-16.0, 444.0, -667.0)   # the fighter's start (its level's row)
ROOF_TOP = START[1] - 3.0        # the roof of the first arena (perfect_murko_data.cpp)
ROOF_HALF = 300.0


def record(name, point, ry=0, parameters=(0.0, 0.0, 0.0)):
    return (KINDS.index(name),) + tuple(point) + (0, ry, 0) + tuple(parameters)


CITY = [name for name in BUILT if KINDS.index(name) in CITY_ROWS]

# The arena rows of the fight (boss position, facing, fighter's start, ...),
# read from the game's own table.
ARENA = cpp_tables.table(cpp_tables.strip_comments(
    (Path(__file__).resolve().parents[2] / "bosses" / "murko" / "final" / "perfect_murko_director.cpp").read_text()),
    "PerfectMurkoArena", names={})
RING_ROWS = range(1200, 4200, 200)   # along each arena's line from its start to the boss
RING_ACROSS = range(-48, 49, 12)     # a row across the line: one ring of it is on his way
RING_HEIGHT = 6.0                    # he flies down on the water


def ring_line_records():
    """Rows of rings across the line from each arena's start to its boss,
    where the fighter flies low over the water: the rings he takes there
    keep the super form going."""
    out = []
    for boss, _, start, *_ in ARENA:
        dx, dz = boss[0] - start[0], boss[2] - start[2]
        length = math.hypot(dx, dz)
        ux, uz = dx / length, dz / length
        for along in RING_ROWS:
            for across in RING_ACROSS:
                out.append(record(KINDS[0], (round(start[0] + ux * along - uz * across, 2), RING_HEIGHT,
                                             round(start[2] + uz * along + ux * across, 2))))
    return out


def city_records():
    """The city's own kinds stand in the sea to the left of the first
    arena's street, 700 to 1300 from it, one every 250 toward the boss."""
    out = []
    for i, name in enumerate(CITY):
        side = 1300.0 if name == "O TENTACLE" else 700.0 + 100.0 * (i % 3)
        out.append(record(name, (START[0] - side, 0.0, START[2] - 1200.0 - 250.0 * i), parameters=(4.0, 20.0, 10.0)))
    return out


def roof_records():
    ring = KINDS[0]
    out = [record(ring, (START[0] + dx, ROOF_TOP + 8.0, START[2] + 60.0)) for dx in (-40.0, -20.0, 0.0, 20.0, 40.0)]
    panel = "O JPanel"
    others = [name for name in BUILT if name not in (ring, panel) and name not in CITY]
    for i, name in enumerate(others):
        x = START[0] - ROOF_HALF + 40.0 + i * (2 * ROOF_HALF - 80.0) / max(len(others) - 1, 1)
        out.append(record(name, (round(x, 2), ROOF_TOP, START[2] + ROOF_HALF - 60.0), parameters=(10.0, 10.0, 10.0)))
    # The jump panels: a chain of three numbered panels and its end, across
    # the roof behind the others.
    out += gamefiles.jump_panel_chain(KINDS.index(panel), (START[0] - 120.0, ROOF_TOP, START[2] + ROOF_HALF - 20.0),
                                      (80.0, 0.0, 0.0))
    return out


def write(system):
    index = INDEX_BASE
    for name, count in PACKS.items():
        (system / textures.pack_file_name(name)).write_bytes(textures.pvm_file(name, index, count, labelled=True))
        index += count
    (system / "set1900Z.bin").write_bytes(gamefiles.set_file(roof_records() + city_records() + ring_line_records()))
    folder = system / "SoundData" / "BGM" / "WMA"
    folder.mkdir(parents=True, exist_ok=True)
    for track in TRACKS:
        media.tone(folder / (music.stem(track) + ".wma"), music.pitch(track), music.SECONDS)


def check(system, problems):
    """Reads this module's packs and set file back (with the kit's checker)."""
    import check as kit_check
    kit_check.check_named_packs(system, PACKS, problems)
    if not (system / "set1900Z.bin").exists():
        problems.append("set1900Z.bin: missing")
        return
    records = roof_records()
    placed = {KINDS[r[0]] for r in records + city_records()}
    if set(BUILT) - placed:
        problems.append("set1900Z.bin: kinds of level 19 are not placed: %s" % sorted(set(BUILT) - placed))
    for r in records:
        if abs(r[1] - START[0]) > ROOF_HALF or abs(r[3] - START[2]) > ROOF_HALF:
            problems.append("set1900Z.bin: %s at (%g, %g) is off the roof" % (KINDS[r[0]], r[1], r[3]))
