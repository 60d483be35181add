"""The villain's robot companion's pack, "GRAXROB", read whenever Ryn's
character set is loaded (and by the scenes that place the robot).

The robot's tree, motions, chain link, hand and ring are the program's own;
the kit gives them their pictures: 23 labelled pictures in their own
colours, each showing its number, so a frame shows which picture drew. The
program's pieces take pictures 0 (body), 1 (head), 2 (arm), 3 (hand) and 4
(link); the search and alert marks are pictures 8 and 9; the stamp's ring
alternates between pictures 21 and 22.
"""
import textures

INDEX_BASE = 0x00690000

PACKS = {"GRAXROB": 23}


def write(system):
    index = INDEX_BASE
    for name, count in PACKS.items():
        (system / textures.pack_file_name(name)).write_bytes(textures.pvm_file(name, index, count, labelled=True))
        index += count


def check(system, problems):
    """Reads the pack back (with the kit's checker)."""
    import check as kit_check
    kit_check.check_named_packs(system, PACKS, problems)
