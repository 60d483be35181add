"""The robot Q-705's files in Steamvault's act 2: its pack "Q705" (eight
pictures, each its own colour and number: the top 0, ring 1 1, the cannon
ring 2, a cannon 3, a broken cannon 4, the base 5, its pistons 6, the
missile 7), the level-wide packs of Steamvault no other stage's module
writes (named by the game's own pack table, four pictures each) and Q-702's set file of the act, "set1202Q.bin", which places
the machine (row 91 of the act's object list, "E Q705", read from the
game's own list) on the arena's floor at (0, -3600), 45 above it so that
its base stands on the floor, and rings for Q-702: a patch where he starts,
150 before the machine, and a circle 150 round it (he starts the act with
none, and a missile's hit would end his try).
"""
import math
import re
from pathlib import Path

import gamefiles
import textures

PACKS = {"Q705": 8}
INDEX_BASE = 0x006C0000
SET_FILE = "set1202Q.bin"
FLOOR = 150.0
RING_RADIUS = 150.0
Q702 = "Q702"  # whose start row the rings lead from
LIST = Path(__file__).resolve().parents[2] / "stages" / "steamvault" / "object_list.cpp"
PACK_TABLE = LIST.with_name("stage_data.cpp")
LEVEL_INDEX_BASE = INDEX_BASE + 0x100


def q705_row():
    """The row of "E Q705" in the act's list: the row comments of the list."""
    for line in LIST.read_text().splitlines():
        m = re.search(r'"E Q705"\}, // (\d+)', line)
        if m:
            return int(m.group(1))
    raise ValueError("no \"E Q705\" row in %s" % LIST)


def level_packs():
    """The named packs of Steamvault's pack table: its rows, in order."""
    table = re.search(r"SteamvaultObjectTexPacks\[\] = \{(.*?)\n\};", PACK_TABLE.read_text(), re.S)
    names = re.findall(r'\{"([^"]+)", &', table.group(1)) if table else []
    if not names:
        raise ValueError("no packs in %s" % PACK_TABLE)
    return names


def machine_point():
    """Where the machine stands: the game's own point of it."""
    import game_tables
    return game_tables.vector("kQ705Point", "bosses/robots/q705/q705.h")


def ring_records():
    """The rings: the act's list begins with the common kinds, whose row of
    "RING" is read from the game's common kinds."""
    import game_tables
    ring = game_tables.rows("CommonObjectKinds", "objects/common_kinds.h").index("kRingKind")
    (sx, _, sz), _ = game_tables.start(game_tables.level("Steamvault"), 2, Q702)
    mx, _, mz = machine_point()
    records = []
    for dx in (-8.0, 0.0, 8.0):
        for dz in (-8.0, 0.0, 8.0):
            records.append((ring, sx + dx, FLOOR + 8.0, sz + dz, 0, 0, 0, 0.0, 0.0, 0.0))
    for k in range(16):
        a = 2 * math.pi * (k + 0.5) / 16
        records.append((ring, mx + RING_RADIUS * math.cos(a), FLOOR + 8.0, mz + RING_RADIUS * math.sin(a), 0, 0, 0,
                        0.0, 0.0, 0.0))
    return records


def write(system):
    mx, _, mz = machine_point()
    records = [(q705_row(), mx, FLOOR + 45.0, mz, 0, 0, 0, 0.0, 0.0, 0.0)] + ring_records()
    (system / SET_FILE).write_bytes(gamefiles.set_file(records))
    index = INDEX_BASE
    for name, count in PACKS.items():
        (system / textures.pack_file_name(name)).write_bytes(textures.pvm_file(name, index, count, labelled=True))
        index += count
    index = LEVEL_INDEX_BASE
    for name in level_packs():
        path = system / textures.pack_file_name(name)
        if not path.exists():  # another stage's module may write it later: the same pictures serve
            path.write_bytes(textures.pvm_file(name, index, 4))
        index += 4


def check(system, problems):
    import check as kit_check
    if not (system / SET_FILE).exists():
        problems.append("%s: missing" % SET_FILE)
    kit_check.check_named_packs(system, PACKS, problems)
    for name in level_packs():
        path = system / textures.pack_file_name(name)
        if path.exists():
            kit_check.check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)
