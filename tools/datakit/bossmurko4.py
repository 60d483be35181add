"""The fourth water fight's files (level 17): its own packs.

The pond, the cliffs round it, the pads, the creature's body and its effects
are the program's own; the kit gives them their pictures. Each pack is in
colours of its own, so a frame shows which pack drew: "MURKO4_OBJECT" (the
cliffs 0, the pads 1, the pond's bed 2, the floating decorations 3),
"MURKO4_HASHIRA" (the two water columns), "MURKO4_WAVE" (the wake ring),
"MURKO4_KAMA" (the crown's two parts and the ground wave), "MURKO4_SHIBUKI"
(the spray's four pictures) and "MURKO4_NUMA", the pond's fourteen pictures
"s_vnc_wt00" to "s_vnc_wt13", each showing its number, which the pond steps
through one a drawn pass: a pond that shows one number only was not
animated. "MURKO4_COMMON" (the body) is the kit's already (textures.py); the
shared water packs, the gauge, the title's font and the fight's music (track
20) are bossmurko's.
"""
import textures

INDEX_BASE = 0x00580000  # past the sixth fight's packs (bossmurko6)

NUMA = ("MURKO4_NUMA", ["s_vnc_wt%02d" % k for k in range(14)])
PACKS = {"MURKO4_OBJECT": 4, "MURKO4_HASHIRA": 2, "MURKO4_WAVE": 1, "MURKO4_KAMA": 3, "MURKO4_SHIBUKI": 4}
LABELLED = {"MURKO4_OBJECT"}


def write(system):
    index = INDEX_BASE
    for name, count in PACKS.items():
        (system / textures.pack_file_name(name)).write_bytes(
            textures.pvm_file(name, index, count, labelled=name in LABELLED))
        index += count
    name, names = NUMA
    (system / textures.pack_file_name(name)).write_bytes(
        textures.pvm_file(name, index, len(names), labelled=True, names=names))


def check(system, problems):
    """Reads this module's packs back (with the kit's checker)."""
    import check as kit_check
    for name in list(PACKS) + [NUMA[0]]:
        path = system / textures.pack_file_name(name)
        if path.exists():
            kit_check.check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)
