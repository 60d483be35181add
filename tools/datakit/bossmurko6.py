"""The sixth water fight's files (level 18): its own packs and the set files
of the platform's two acts.

The platform, the sky and the cloud sheet are the program's own; the kit
gives them their pictures. "BG_MURKO6" is the sky's list of nine (sky 0-3,
fire 4-5, cloud puffs 6-8), "LM_MURKO6" and "LM_MURKO6_2" the platform's of
acts 0 and 1 (floor 0, glass posts 1-2) and "MURKO6" the creature's body
and what its fight draws (16: the body, head, frost shell, mouth, beams,
ring and shards, the villain's vehicle, the bomb, the frog, its marker, the
suction's streams, the collapsed body, a glow, the frost patch, the long
node, and 15 the water's surface frame);
all labelled pictures in their own colours, each showing its number, so a
frame shows which pack and which picture drew. The shared packs of the
water fights are bossmurko's.

Each set file ("set1800Z.bin" for act 0, where Zibex and Gub fight, and
"set1801Z.bin" for act 1, Brakklod's) places every kind of the level's
object list on the platform: rings where the fighter starts and on a circle
round the centre, two smoke columns on the platform's edge (one light, one
dark grey) and the invisible colliders. Read at a wrong offset, the smoke
rises from below the platform and the rings fall into the clouds. Track 21
is the fight's music.
"""
import math

import gamefiles
import media
import music
import object_lists
import textures

INDEX_BASE = 0x00560000

PACKS = {"MURKO6": 16, "BG_MURKO6": 9, "LM_MURKO6": 3, "LM_MURKO6_2": 3}
TRACK = 21  # the fight's music, started a second after the opening

KINDS = object_lists.kinds("murko/form6", folder="bosses")

CENTRE = (0.0, 744.0, -385.0)     # the arena's centre, on the platform's floor
LEASH_RADIUS = 220.0              # the fight keeps the player this close to it
START = (0.0, 747.0, -235.0)      # the fighters' start (its level's row)
RING_CIRCLE = 120.0


def kind(name):
    return KINDS.index(name)


def record(name, point, ry=0, parameters=(0.0, 0.0, 0.0)):
    return (kind(name),) + tuple(point) + (0, ry, 0) + tuple(parameters)


def at(dx, dy, dz):
    return (CENTRE[0] + dx, CENTRE[1] + dy, CENTRE[2] + dz)


def platform_records(act):
    out = [record("RING___", (START[0] + dx, START[1] + 5.0, START[2] + dz)) for dx, dz in ((0, 0), (4, 0), (-4, 0))]
    for i in range(8):
        a = 2 * math.pi * i / 8 + act * math.pi / 8
        out.append(record("RING___", at(round(RING_CIRCLE * math.cos(a), 2), 12.0, round(RING_CIRCLE * math.sin(a), 2))))
    # The smoke: its size, then its grey.
    out.append(record("SMOKE__", at(-200.0, 2.0, 150.0), parameters=(3.0, 0.8, 0.0)))
    out.append(record("SMOKE__", at(200.0, 2.0, -150.0), parameters=(4.0, 0.3, 0.0)))
    # The colliders: a low wall beside the start, the others at the corners.
    out.append(record("C WALL", at(60.0, 0.0, 120.0), parameters=(40.0, 30.0, 5.0)))
    out.append(record("C SPHERE", at(-150.0, 10.0, -150.0), parameters=(10.0, 0.0, 0.0)))
    out.append(record("C CYLINDER", at(150.0, 0.0, -150.0), parameters=(10.0, 20.0, 0.0)))
    out.append(record("C CUBE", at(-150.0, 0.0, 150.0), parameters=(10.0, 10.0, 10.0)))
    out.append(record("C OTTOTTO", at(150.0, 0.0, 150.0), parameters=(10.0, 10.0, 10.0)))
    return out


def set_name(act):
    return "set18%02dZ.bin" % act


def write(system):
    index = INDEX_BASE
    for name, count in PACKS.items():
        (system / textures.pack_file_name(name)).write_bytes(textures.pvm_file(name, index, count, labelled=True))
        index += count
    for act in (0, 1):
        (system / set_name(act)).write_bytes(gamefiles.set_file(platform_records(act)))
    folder = system / "SoundData" / "BGM" / "WMA"
    folder.mkdir(parents=True, exist_ok=True)
    media.tone(folder / (music.stem(TRACK) + ".wma"), music.pitch(TRACK), music.SECONDS)


def check(system, problems):
    """Reads this module's packs and set files back (with the kit's checker)."""
    import check as kit_check
    for name in PACKS:
        path = system / textures.pack_file_name(name)
        if path.exists():
            kit_check.check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)
    for act in (0, 1):
        name = set_name(act)
        if not (system / name).exists():
            problems.append("%s: missing" % name)
            continue
        records = platform_records(act)
        placed = {KINDS[r[0]] for r in records}
        if set(KINDS) - placed:
            problems.append("%s: kinds of level 18 are not placed: %s" % (name, sorted(set(KINDS) - placed)))
        for r in records:
            if math.hypot(r[1] - CENTRE[0], r[3] - CENTRE[2]) >= LEASH_RADIUS + 60.0:
                problems.append("%s: %s at (%g, %g) is off the platform" % (name, KINDS[r[0]], r[1], r[3]))
