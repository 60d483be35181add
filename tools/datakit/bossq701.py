"""The first Q-701 fight's files (level 24): the robot's and the arena's
packs, and its music.

The arena, the robot's body, its shot and its effects are the program's own;
the kit gives them their pictures. "Q701" (eight pictures: the torso, the
head, the muzzle and exhausts, the arms, the ring of plates, the shot and
its glow) and "LM_Q701" (the floor and the walls) are labelled pictures in
their own colours, each showing its number, so a frame shows which pack and
which picture drew. The gauge's pack and the title's font are the water
fights' (bossmurko). The fight's music is track 11 (music.py). The level's
set file ("setq701Z.bin") stays empty: the level task makes the robot.
"""
import textures

INDEX_BASE = 0x00600000

PACKS = {"Q701": 8, "LM_Q701": 4}


def write(system):
    index = INDEX_BASE
    for name, count in PACKS.items():
        (system / textures.pack_file_name(name)).write_bytes(textures.pvm_file(name, index, count, labelled=True))
        index += count


def check(system, problems):
    """Reads this module's packs back (with the kit's checker)."""
    import check as kit_check
    kit_check.check_named_packs(system, PACKS, problems)
