"""The Coilrax fight's files (level 22): the machine's, the panels', the sea's
and the pit's packs and the pit's set file.

The pit's end walls, the panels, the sea, the machine, its parts and its
effects are the program's own; the kit gives them their pictures.
"COILRAX" (10 pictures: the head, the plain, spiked and tail segments, the
pod, the cockpit, the bolt, the glow, the ring, the explosion), "COILRAX_PANEL"
(the panel, the end panel and their pieces), "COILRAX_SEA" (the sea) and
"LM_COILRAX" (the walls) are labelled pictures in their own colours, each
showing its number, so a frame shows which pack and which picture drew. The
gauge's pack and the title's font are the water fights' (bossmurko). The
fight's music is track 34 (music.py).

The set file ("setgxm3Z.bin", every character's) places rings from the
common list along both walkways, one over each inner panel, and a patch of
them round the fighter's start, at the height a runner collects them. Read at a wrong offset, the rings leave the walkways
and fall into the sea.
"""
import game_tables
import gamefiles
import textures

INDEX_BASE = 0x006C0000

PACKS = {"COILRAX": 10, "COILRAX_PANEL": 4, "COILRAX_SEA": 1, "LM_COILRAX": 1}
SET_FILE = "setgxm3Z.bin"

# Where Zibex stands as the fight starts: the machine's rising drops him on
# his walkway at the arena's middle (events/scripts/zibex/ev0024.h).
START = (260.0, 13.0, 0.0)
WALKWAY_X = 260.0


def arena_records():
    # The ring's row, read from the game's common kinds.
    ring = game_tables.rows("CommonObjectKinds", "objects/common_kinds.h").index("kRingKind")
    out = []
    for x in (-WALKWAY_X, WALKWAY_X):
        for k in range(1, 7):
            z = -420.0 + 120.0 * k
            out.append((ring, x, 8.0, z, 0, 0, 0, 0.0, 0.0, 0.0))
    # A line along the start's walkway on both sides of the start, where the
    # fighter runs to and fro to gather rings before the first attack.
    for k in range(1, 9):
        for side in (-1, 1):
            for dx in (-40.0, -20.0, 0.0, 20.0, 40.0):
                out.append((ring, START[0] + dx, 8.0, START[2] + side * 24.0 * k, 0, 0, 0, 0.0, 0.0, 0.0))
    return out


def write(system):
    index = INDEX_BASE
    for name, count in PACKS.items():
        (system / textures.pack_file_name(name)).write_bytes(textures.pvm_file(name, index, count, labelled=True))
        index += count
    (system / SET_FILE).write_bytes(gamefiles.set_file(arena_records()))


def check(system, problems):
    """Reads this module's packs and set file back (with the kit's checker)."""
    import check as kit_check
    kit_check.check_named_packs(system, PACKS, problems)
    if not (system / SET_FILE).exists():
        problems.append("%s: missing" % SET_FILE)
