"""The robot Q-705's files in Steamvault's act 2: its pack "Q705" (eight
pictures, each its own colour and number: the top 0, ring 1 1, the cannon
ring 2, a cannon 3, a broken cannon 4, the base 5, its pistons 6, the
missile 7) and Q-702's set file of the act, "set1202Q.bin", which places
the machine (row 91 of the act's object list, "E Q705", read from the
game's own list) on the arena's floor at (0, -3600), 45 above it so that
its base stands on the floor.
"""
import re
from pathlib import Path

import gamefiles
import textures

PACKS = {"Q705": 8}
INDEX_BASE = 0x006C0000
SET_FILE = "set1202Q.bin"
FLOOR = 150.0
LIST = Path(__file__).resolve().parents[2] / "stages" / "steamvault" / "object_list.cpp"


def q705_row():
    """The row of "E Q705" in the act's list: the row comments of the list."""
    for line in LIST.read_text().splitlines():
        m = re.search(r'"E Q705"\}, // (\d+)', line)
        if m:
            return int(m.group(1))
    raise ValueError("no \"E Q705\" row in %s" % LIST)


def write(system):
    records = [(q705_row(), 0.0, FLOOR + 45.0, -3600.0, 0, 0, 0, 0.0, 0.0, 0.0)]
    (system / SET_FILE).write_bytes(gamefiles.set_file(records))
    index = INDEX_BASE
    for name, count in PACKS.items():
        (system / textures.pack_file_name(name)).write_bytes(textures.pvm_file(name, index, count, labelled=True))
        index += count


def check(system, problems):
    import check as kit_check
    if not (system / SET_FILE).exists():
        problems.append("%s: missing" % SET_FILE)
    kit_check.check_named_packs(system, PACKS, problems)
