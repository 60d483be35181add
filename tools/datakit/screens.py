"""The packs of the pause menu, the controller configuration,
the tutorial and summary screens and the staff roll (the field maps'
packs are the fields' own).

Every picture is a labelled box that shows its texture number in the kit's
5 x 7 digits, so a pause item drawn with the wrong texture, or a slide of the
staff roll shown out of order, reads wrong on a saved frame.
"""
import textures

# Global indexes of these packs start here, clear of the other modules'.
INDEX_BASE = 0x00200000

STORIES = ["zibex", "torvy", "brakklod", "ryn", "gub", "q702", "superzibex"]


def labelled_packs():
    """(name, texture count) of the labelled packs."""
    packs = [("PAUSE", 26), ("PAUSE_E", 26), ("map_icon", 6), ("endbg_logo", 2)]
    for story in STORIES[:6]:
        packs.append(("tutobg_%s" % story, 4))
    packs += [("mission_tuto", 4), ("bar_ab", 1), ("tuto_cmn", 24), ("tuto_cmn_e", 24)]
    packs += [("smrybg_%s" % story, 1) for story in STORIES]
    for story in STORIES:
        slides = 4 if story == "superzibex" else 3
        packs += [("endbg_%s_%d" % (story, n), 3) for n in range(slides)]
        packs.append(("endbg_last_%s" % story, 1))
    return packs


def write(system):
    index = INDEX_BASE
    for name, count in labelled_packs():
        (system / textures.pack_file_name(name)).write_bytes(textures.pvm_file(name, index, count, labelled=True))
        index += count
