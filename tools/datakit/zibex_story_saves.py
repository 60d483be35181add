"""Saves that resume Zibex's story at a step that starts one of his scenes,
each in a folder of its own beside SYSTEM: the scene harness resumes one
through the menus (the only file, adventure, Zibex's face) and the story's
own step starts the scene where the save puts him.

A save is a new game's record with Zibex's story state set: the scene of
his story table and its step, the entrance and the field (level and act)
it resumes at, no awaited level; the event flags the steps before it set
that its field and the step test; and the levels the step asks cleared,
counted once in Zibex's row of clears.
"""
import struct

import gamefiles

ZIBEX = 0
VELLGROVE, SKARNHOLD, ORLUMBRA, PAST = 26, 29, 33, 34

# folder: (scene, step, level, act, entrance, event flags[, levels cleared])
SAVES = {
    # Torvy and Zibex take stock: his fourth scene's first step, in
    # Vellgrove act 1.
    "SAVEDATA-zibex4-take-stock": (4, 0, VELLGROVE, 1, 0, ()),
    # The gems taken, and the villain flying off after the fourth water
    # fight: his fifth scene's steps before and after the fight, in
    # Orlumbra act 0 (the hunt's flag 165 is set by then; 150 from its
    # first step).
    # Brakklod blocks the way: the step waits for the ice stage's clear
    # and for him south and west of the city's middle (z under 450, x under
    # 500), as he is at act 0's entrance 2, (-144, 66, 22).
    "SAVEDATA-zibex5-brakklod-blocks": (5, 2, ORLUMBRA, 0, 2, (150,), ("Glacimor",)),
    "SAVEDATA-zibex5-gems-taken": (5, 5, ORLUMBRA, 0, 0, (150, 165)),
    "SAVEDATA-zibex5-villain-flies-off": (5, 8, ORLUMBRA, 0, 0, (150, 165)),
    # Zibex falls into Vellgrove (his sixth scene's first step, act 4), and
    # Ryn catches up with him in act 1 (its third).
    "SAVEDATA-zibex6-fall": (6, 0, VELLGROVE, 4, 0, ()),
    "SAVEDATA-zibex6-ryn-catches-up": (6, 2, VELLGROVE, 1, 0, ()),
    # Ryn heads for the park: its fourth step waits for him in act 3 past
    # x 320 and z 1530, as he is at the act's entrance 4, (587, 50, 1772).
    "SAVEDATA-zibex6-ryn-heads-for-the-park": (6, 3, VELLGROVE, 3, 4, ()),
    # Zibex has lost Ryn (the seventh scene's first step, once the park is
    # cleared, in act 3 where the scene leaves him) and Ryn is carried off
    # (the eighth's, once Rushvane is, in act 1).
    "SAVEDATA-zibex7-lost-ryn": (7, 0, VELLGROVE, 3, 0, (), ("Lumifair",)),
    "SAVEDATA-zibex8-ryn-carried-off": (8, 0, VELLGROVE, 1, 0, (), ("Rushvane",)),
    # Ryn lifted away to the fortress: the ninth scene's third step, in
    # Orlumbra act 0 (its second set flag 154).
    "SAVEDATA-zibex9-ryn-lifted": (9, 2, ORLUMBRA, 0, 0, (154,)),
    # On the fortress: the plane's landing (the tenth scene's first step,
    # outside act 0), the bird's gem and Ryn shielding Q-702 (the eleventh's
    # third and sixth steps, act 2; its first set 144 and 145, the robot's
    # sequence 164), and the villain fleeing once the sixth water fight is
    # won (its twelfth step).
    "SAVEDATA-zibex10-plane-lands": (10, 0, SKARNHOLD, 0, 0, ()),
    "SAVEDATA-zibex11-birds-gem": (11, 2, SKARNHOLD, 2, 0, (144, 145)),
    "SAVEDATA-zibex11-ryn-shields-q702": (11, 5, SKARNHOLD, 2, 0, (144, 145, 164)),
    "SAVEDATA-zibex11-villain-flees": (11, 11, SKARNHOLD, 0, 0, (143, 144, 145, 164), ("Murko6",)),
    # The jungle's light (the twelfth scene's second step, Orlumbra act 2;
    # its first set 155, 156 and 163), his coming to in the past (the
    # thirteenth's opening, act 2 at entrance 1), the pod leaving him (the
    # fourteenth's second step, act 2) and the two taking to the sky once
    # Forgemaw is cleared (the fifteenth's first step, act 0).
    "SAVEDATA-zibex12-jungle-light": (12, 1, ORLUMBRA, 2, 0, (155, 156, 163)),
    "SAVEDATA-zibex13-in-the-past": (13, 0, PAST, 2, 1, ()),
    "SAVEDATA-zibex14-pod-leaves": (14, 1, ORLUMBRA, 2, 0, ()),
    "SAVEDATA-zibex15-to-the-sky": (15, 0, ORLUMBRA, 0, 0, (), ("Forgemaw",)),
}


def save_record(scene, step, level, act, entrance, flags=(), cleared=()):
    names, _ = gamefiles._new_game_rows()
    r = bytearray(gamefiles.save_record())
    states = names["SaveOffset__StoryStates"] + names["kStoryStateSize"] * ZIBEX
    # time of day, unused, scene step, scene index, entrance, resume point, awaited level-act (none)
    struct.pack_into("<bBhhHHH", r, states, 0, 0, step, scene, entrance, level << 8 | act, 0xFFFF)
    for flag in flags:
        r[names["SaveOffset__EventFlags"] + flag // 8] |= 1 << (flag % 8)
    for name in cleared:
        r[names["SaveOffset__StageClearCounts"] + names["Level__ListEnd"] * ZIBEX + names["Level__" + name]] = 1
    r[names["SaveOffset__LastCharacter"]] = ZIBEX
    r[0:4] = struct.pack("<I", gamefiles.crc16_x25(r[4:]))
    return bytes(r)


def write(system):
    for folder, row in SAVES.items():
        saves = system.resolve().parent / folder
        saves.mkdir(parents=True, exist_ok=True)
        (saves / gamefiles.SAVE_NAME).write_bytes(save_record(*row))
