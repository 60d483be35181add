"""The Stingrax fight's files (level 20): the machine's packs, the floor's
pack and the floor's set file.

The floor, the sky, the machine, its missiles, lights, flame and the crash's
chunks are the program's own; the kit gives them their pictures. "STINGRAX"
(25: the hull, the wings, the tail, the fins, the wreck, then the break-up
pieces), "STINGRAX_MISSILE" (4), "STINGRAX_PILOT" (14), "STINGRAX_GROUND"
(2), "STINGRAX_SKY" (3), "STINGRAX_FLAME" (8: the flame's frames),
"STINGRAX_GLOW" (3), "STINGRAX_SPRITE" (3) and "LM_STINGRAX" (102: the
floor's picture 0, the strip layers' 100 and 101) are labelled pictures in
their own colours, each showing its number, so a frame shows which pack and
which picture drew. The gauge's pack and the title's font are the water
fights' (bossmurko). The fight's music is track 8 (music.py).

The set file ("setgxm1Z.bin", every character's) places rings from the
common list on the floor round the fighter's start. Read at a wrong offset,
the rings leave the floor and fall away.
"""
import game_tables
import gamefiles
import textures

INDEX_BASE = 0x006D0000

PACKS = {
    "STINGRAX": 25,
    "STINGRAX_MISSILE": 4,
    "STINGRAX_PILOT": 14,
    "STINGRAX_GROUND": 2,
    "STINGRAX_SKY": 3,
    "STINGRAX_FLAME": 8,
    "STINGRAX_GLOW": 3,
    "STINGRAX_SPRITE": 3,
    "LM_STINGRAX": 102,
}
SET_FILE = "setgxm1Z.bin"

START = (863.0, 100.0, 760.0)   # Torvy's start (its level's row)


def arena_records():
    # The ring's row, read from the game's common kinds.
    ring = game_tables.rows("CommonObjectKinds", "objects/common_kinds.h").index("kRingKind")
    out = []
    # A cross of rings through the start, where the fighter runs to and fro
    # before the first burst.
    for k in range(1, 9):
        for side in (-1.0, 1.0):
            out.append((ring, START[0] + side * 20.0 * k, START[1] + 8.0, START[2], 0, 0, 0, 0.0, 0.0, 0.0))
            out.append((ring, START[0], START[1] + 8.0, START[2] + side * 20.0 * k, 0, 0, 0, 0.0, 0.0, 0.0))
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
