"""The Stompax fight's files (level 21): the machine's and the arena's packs
and the arena's set file.

The floor, the sky, the machine, its projectiles, effects, props and the
arena's decoration are the program's own; the kit gives them their
pictures. "STOMPAX" (16 pictures: the body, the legs, the feet, the turret,
the guns, the cockpit glass, shell and bomb, the blast, the props, the
decoration, the lamps, then the leg glow's three frames, the flame and the
smoke) and "LM_STOMPAX" (the floor and the sky) are labelled pictures in
their own colours, each showing its number, so a frame shows which pack and
which picture drew. The gauge's pack and the title's font are the water
fights' (bossmurko). The fight's music is track 34 (music.py).

The set file ("setgxm2Z.bin", every character's) places the decoration at
the floor's far end, behind the machine, where the fighter looks from his
start, and a short line of rings on the way to the machine. Read at a wrong
offset, the gate leaves the floor's end and the frame shows it.
"""
import arena_kit
import object_lists

INDEX_BASE = 0x00680000

PACKS = {"STOMPAX": 16, "LM_STOMPAX": 2}
SET_FILE = "setgxm2Z.bin"

KINDS = object_lists.kinds("machines/stompax", folder="bosses")

START = (-443.0, 0.0, 1100.0)        # Torvy's start (its level's row)
DECORATION = (-445.0, -1.36, 1475.0)


def kind(name):
    return KINDS.index(name)


def record(name, point, ry=0):
    return (kind(name),) + tuple(point) + (0, ry, 0, 0.0, 0.0, 0.0)


def arena_records():
    out = [record("RING___", (START[0], 8.0, START[2] + 20.0 + 12.0 * i)) for i in range(5)]
    out.append(record("O KAZARI", DECORATION))
    return out


def write(system):
    arena_kit.write_packs_and_set(system, PACKS, INDEX_BASE, SET_FILE, arena_records())


def check(system, problems):
    """Reads this module's packs and set file back (with the kit's checker)."""
    arena_kit.check_packs_and_set(system, PACKS, SET_FILE, problems)
