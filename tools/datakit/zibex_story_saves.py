"""Saves that resume Zibex's story at a step that starts one of his scenes,
each in a folder of its own beside SYSTEM: the scene harness resumes one
through the menus (the only file, adventure, Zibex's face) and the story's
own step starts the scene where the save puts him.

A save is a new game's record with Zibex's story state set: the scene of
his story table and its step, the entrance and the field (level and act)
it resumes at, no awaited level; and the event flags the steps before it
set that its field and the step test.
"""
import struct

import gamefiles

ZIBEX = 0
VELLGROVE, ORLUMBRA = 26, 33

# folder: (scene, step, level, act, entrance, event flags)
SAVES = {
    # Torvy and Zibex take stock: his fourth scene's first step, in
    # Vellgrove act 1.
    "SAVEDATA-zibex4-take-stock": (4, 0, VELLGROVE, 1, 0, ()),
    # The gems taken, and the villain flying off after the fourth water
    # fight: his fifth scene's steps before and after the fight, in
    # Orlumbra act 0 (the hunt's flag 165 is set by then; 150 from its
    # first step).
    "SAVEDATA-zibex5-gems-taken": (5, 5, ORLUMBRA, 0, 0, (150, 165)),
    "SAVEDATA-zibex5-villain-flies-off": (5, 8, ORLUMBRA, 0, 0, (150, 165)),
    # Zibex falls into Vellgrove (his sixth scene's first step, act 4), and
    # Ryn catches up with him in act 1 (its third).
    "SAVEDATA-zibex6-fall": (6, 0, VELLGROVE, 4, 0, ()),
    "SAVEDATA-zibex6-ryn-catches-up": (6, 2, VELLGROVE, 1, 0, ()),
}


def save_record(scene, step, level, act, entrance, flags=()):
    names, _ = gamefiles._new_game_rows()
    r = bytearray(gamefiles.save_record())
    states = names["SaveOffset__StoryStates"] + names["kStoryStateSize"] * ZIBEX
    # time of day, unused, scene step, scene index, entrance, resume point, awaited level-act (none)
    struct.pack_into("<bBhhHHH", r, states, 0, 0, step, scene, entrance, level << 8 | act, 0xFFFF)
    for flag in flags:
        r[names["SaveOffset__EventFlags"] + flag // 8] |= 1 << (flag % 8)
    r[names["SaveOffset__LastCharacter"]] = ZIBEX
    r[0:4] = struct.pack("<I", gamefiles.crc16_x25(r[4:]))
    return bytes(r)


def write(system):
    for folder, row in SAVES.items():
        saves = system.resolve().parent / folder
        saves.mkdir(parents=True, exist_ok=True)
        (saves / gamefiles.SAVE_NAME).write_bytes(save_record(*row))
