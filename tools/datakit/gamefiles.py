"""Set (placement) and camera files of every level, and a save file.

Set files: a 32-byte header whose first u32 is the record count, then the
32-byte records; camera files: a 64-byte header whose first u16 is the entry
count, then the 64-byte entries. Every level's camera file holds the act's
camera and one zone over the course's raised platform; every level's set file is empty except
the test stage's: level 1 act 0 places one object of each kind along a
straight route from the stage's start.
"""
import struct

import cpp_tables
import enemies

# Stems of the set and camera files by level; each is loaded with the
# character code "Z", which every other character falls back to.
SET_STEMS = (
    ["0000", "0001"]
    + ["%02d%02d" % (level, act) for level in (1, 2, 3, 4, 5, 6, 7) for act in range(3)]
    + ["%02d%02d" % (level, act) for level in (8, 9, 10, 12) for act in range(4)]
    + ["1500", "1600", "1700", "1800", "1801", "1900", "gxm1", "gxm2", "gxm3", "zero", "q701", "q701r"]
    + ["VG%02d" % a for a in range(6)] + ["SK%02d" % a for a in range(6)] + ["SK3%d" % a for a in range(6)]
    + ["OL%02d" % a for a in range(4)] + ["Past%02d" % a for a in range(3)] + ["MCart%02d" % a for a in range(6)]
    + ["Sht1", "Sht2", "SBoard00", "SBoard01"]
)
CAM_STEMS = [s for s in SET_STEMS if s not in ("0001", "1500", "1600", "1700", "1800", "1801", "gxm1", "gxm2",
                                               "gxm3", "zero", "q701", "q701r")] + ["Garden00"]

SAVE_SIZE = 1392
SAVE_NAME = "ZibexDX01.zbx"


# The test stage's route runs from the start position of level 1 act 0 along
# +x on the flat floor of the kit's course (y = 0, z = 0, up to x = 1300),
# then over the course's slope, steps, gap, ramp and platform to the goal
# capsule on its end floor (shapes.PROFILE); the run in tests/e2e walks it. Kinds
# index the test stage's object list: the 21 common kinds, then the stage
# kinds of tests/e2e/kit_stage_run.cpp (kStageKinds) from 21 on, in the same
# order. Adding a kind is one record here (and, for a stage kind, one row
# there): put it on the route at a free x, or beside it (|z| >= 60) when
# touching it would end the stage or block the road.
# (kind, x, y, z, rotation x, y, z, parameters 1-3)
TEST_STAGE_STEM = "0100"
SAMPLE_BOX_KIND = 32  # "O SAMPLE S" (tests/support/kit_stage_kinds.h)

TEST_STAGE_RECORDS = [
    (0, 40.0, 5.0, 0.0, 0, 0, 0, 0.0, 0.0, 0.0),           # ring
    (0, 70.0, 5.0, 0.0, 0, 0, 0, 0.0, 0.0, 0.0),           # ring
    (13, 170.0, 0.0, 0.0, 0, 0, 0, 2.0, 0.0, 0.0),         # item box: five rings
    (9, 230.0, 0.0, 0.0, 0, 0, 0, 3.0, 5.0, 0.0),          # floor switch: on-only, id 5
    (19, 260.0, 0.0, 0.0, 0, 0x4000, 0, 0.0, 0.0, 0.0),    # save point, its gate across the road
    (0, 280.0, 8.0, -30.0, 0, 0x4000, 0, 0.0, 0.0, 0.0),   # ring beside the road, facing along it
    (1, 290.0, 0.0, 0.0, 0, 0, 0, 0.0, 0.0, 0.0),          # spring
    (2, 350.0, 0.0, 0.0, 0, 0, 0, 0.0, 0.0, 0.0),          # spring, second kind
    (6, 420.0, 0.0, 0.0, 0, 0, 0, 0.0, 0.0, 0.0),          # spikes
    (5, 480.0, 0.0, 0.0, 0, 0, 0, 0.0, 0.0, 0.0),          # bobbing iron ball
    (21, 540.0, 0.0, 0.0, 0, 0, 0, 0.0, 0.0, 0.0),         # dynamite
    (0, 600.0, 5.0, 0.0, 0, 0, 0, 0.0, 0.0, 0.0),          # ring
    (12, 650.0, 0.0, 80.0, 0, 0, 0, 0.0, 0.0, 0.0),        # goal balloon, beside the road
    (20, 700.0, 0.0, 80.0, 0, 0, 0, 0.0, 0.0, 0.0),        # wall, beside the road
    (22, 760.0, 0.0, -80.0, 0, 0, 0, 0.0, 0.0, 0.0),       # scene changer, beside the road
    (11, 820.0, 10.0, 0.0, 0, 0, 0, 0.0, 0.0, 0.0),        # dash ring
    (3, 900.0, 0.0, 0.0, 0, 0x4000, 0, 0.0, 0.0, 0.0),     # dash panel
    (14, 300.0, 0.0, 60.0, 0, 0, 0, 0.0, 0.0, 0.0),        # rocket, level, beside the road
    (15, 360.0, 0.0, 60.0, 0, 0, 0, 0.0, 0.0, 0.0),        # rocket, level, with a switch
    (16, 420.0, 0.0, -60.0, 0, 0, 0, 0.0, 0.0, 0.0),       # rocket, upward
    (17, 480.0, 0.0, -60.0, 0, 0, 0, 0.0, 0.0, 0.0),       # rocket, upward, with a switch
    (18, 600.0, 0.0, 60.0, 0, 0, 0, 1.0, 0.0, 0.0),        # jump panel 1, beside the road
    (23, 640.0, 0.0, 60.0, 0, 0, 0, 0.0, 0.0, 0.0),        # level item (none is the first character's here)
    (24, 680.0, 10.0, -60.0, 0, 0, 0, 0.0, 0.0, 0.0),      # hint orb
    (25, 740.0, 0.0, 60.0, 0, -0x4000, 0, 40.0, 10.0, 3.0), # hint box, facing the road
    (26, 780.0, 10.0, 60.0, 0, 0, 0, 0.0, 0.0, 0.0),       # guide orb (the third character's only)
    (27, 960.0, 0.0, 60.0, 0, 0, 0, 10.0, 0.5, 20.0),      # bubble emitter
    (28, 1000.0, 0.0, -60.0, 0, 0, 0, 0.0, 20.0, 0.0),     # air-bubble spawner
    (29, 1060.0, 0.0, 0.0, 0, 0, 0, 4.0, 4.0, 4.0),        # robot trigger box over the road (its robot is absent)
    (4, 1100.0, 20.0, 70.0, 0, 0, 0, 20.0, 256.0, 0.0),    # swinging iron ball beside the road
    (10, 1130.0, 0.0, 40.0, 0, 0, 0, 0.0, 0.0, 0.0),       # grass beside the road
    (8, 2400.0, 90.0, 0.0, 0, 0, 0, 0.0, 0.0, 0.0),        # goal capsule past the course, on its end floor
    # The small liftable box, 40 out on the stick's left from the start, off
    # every other run's way: Zibex lifts, carries and throws it
    # (kit_stage_run --carry). Placed a little up, it settles on the floor.
    (SAMPLE_BOX_KIND, -28.3, 2.0, 28.3, 0, 0, 0, 0.0, 0.0, 0.0),
] + enemies.TEST_STAGE_ENEMIES


def jump_panel_chain(kind, first, step, rotation=(0, 0, 0), numbered=3):
    """A chain of jump panels: panels 1 to `numbered` from `first`, each
    `step` (x, y, z) on from the one before, then the chain's end, panel 0,
    one step past the last. A player on a panel jumps and flies to the next;
    panel 0 ends the chain and is not drawn. A panel's number is its first
    parameter, so panels 1-3 show their own number plates."""
    out = []
    for i in range(numbered + 1):
        number = float(i + 1) if i < numbered else 0.0
        at = tuple(a + d * i for a, d in zip(first, step))
        out.append((kind,) + at + tuple(rotation) + (number, 0.0, 0.0))
    return out


def set_record(kind, x, y, z, rx, ry, rz, p1, p2, p3):
    return struct.pack("<H3h6f", kind, rx, ry, rz, x, y, z, p1, p2, p3)


def set_file(records=()):
    return struct.pack("<I", len(records)) + bytes(28) + b"".join(set_record(*r) for r in records)


# Every level's camera file: its first entry is the act's own camera (the
# camera follows the player; a sphere of no radius, so it is never entered as
# a zone), the second a box over the course's raised platform (shapes.PROFILE)
# in which the camera stands at one place, high beside the platform, and
# watches the player (mode 23, no easing). Read at a wrong offset, the zone or
# the place moves and the view shows it.
CAMERA_MODE_FOLLOW, CAMERA_MODE_FIXED_WATCH, CAMERA_ADJUST_NONE, ZONE_SPHERE, ZONE_BOX = 4, 23, 0, 0, 2
CAMERA_BASE = dict(mode=CAMERA_MODE_FOLLOW, priority=0, adjust=CAMERA_ADJUST_NONE, shape=ZONE_SPHERE, rot=(0, 0),
                   centre=(0.0, 0.0, 0.0), half=(0.0, 0.0, 0.0), angles=(0, 0), target=(0.0, 0.0, 0.0),
                   position=(0.0, 0.0, 0.0), value=0.0)
# The act's own camera of a level whose start rows do not face the camera's
# start diagonal: placed behind the player as the act begins, it keeps
# stepping round behind him (modes 8-11), so Up runs the way he faces.
CAMERA_MODE_FOLLOW_BEHIND = 8
CAMERA_BEHIND = dict(CAMERA_BASE, mode=CAMERA_MODE_FOLLOW_BEHIND)
CAMERA_ZONE = dict(mode=CAMERA_MODE_FIXED_WATCH, priority=1, adjust=CAMERA_ADJUST_NONE, shape=ZONE_BOX,
                   rot=(0, 0), centre=(2175.0, 130.0, 0.0), half=(75.0, 30.0, 120.0), angles=(0, 0),
                   target=(2175.0, 130.0, 0.0), position=(2175.0, 220.0, 200.0), value=0.0)
CAMERA_MODE_COUNT, CAMERA_ADJUST_COUNT = 77, 28


def cam_entry(mode, priority, adjust, shape, rot, centre, half, angles, target, position, value):
    return struct.pack("<4b2H3f3f2H3f3ff", mode, priority, adjust, shape, *rot, *centre, *half, *angles, *target,
                       *position, value)


def cam_file(entries=(CAMERA_BASE, CAMERA_ZONE)):
    return struct.pack("<H", len(entries)) + bytes(62) + b"".join(cam_entry(**e) for e in entries)


def crc16_x25(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return crc ^ 0xFFFF


def times(*triples):
    return b"".join(bytes(t) for t in triples)


def _new_game_rows():
    """The new game's rows and the save record's offsets, from the game's source."""
    text = cpp_tables.source("core/ids.h", "core/story_flags.h", "core/flow/save/save_file.h",
                             "core/flow/save/save_file.cpp", "frontend/progress/emblems.cpp")
    names = cpp_tables.constants(text)
    names.update(cpp_tables.enumerators(text, names))

    def row(name):
        items = cpp_tables.table(text, name, names)
        return [v for item in items for v in (item if isinstance(item, list) else [item])]

    return names, row


def save_record():
    """A new game's record, as the game makes one, with its CRC."""
    r = bytearray(SAVE_SIZE)
    names, row = _new_game_rows()

    def put(offset, data):
        r[names["SaveOffset__" + offset]:names["SaveOffset__" + offset] + len(data)] = data

    def values(name):
        table = row(name)
        return struct.pack("<%dI" % len(table), *table)

    no_time = (99, 59, 59)
    race = bytes(row("kDefaultRaceRecord"))
    put("ClearTimes", times(*[no_time] * names["kNewClearTimes"]))
    put("BestValues", values("kNewBestValues"))
    put("TimesA", values("kNewTimesA"))
    put("TimesC", values("kNewTimesC"))
    put("ThreeValues", values("kNewThreeValues"))
    put("RacesA", race * 6)
    put("TimeRecords", bytes(row("kNewTimeRecords")))
    put("Lives", bytes([names["kNewLives"]] * names["kNewLivesCount"]))
    put("LastLevelCleared", struct.pack("<H", names["kNoLastLevel"]))
    flag = names["kDefaultEventFlag"]
    r[names["SaveOffset__EventFlags"] + flag // 8] |= 1 << (flag % 8)
    # The first story's resume point (its state record's word at 8).
    resume = names["SaveOffset__StoryStates"] + 8
    r[resume:resume + 2] = struct.pack("<H", names["kDefaultResumePoint"])
    put("ExtraTimes", times(*[no_time] * names["kNewExtraTimes"]))
    put("TimesB", values("kNewTimesB"))
    put("TimesD", values("kNewTimesD"))
    put("RacesB", race)
    put("TimeRecordB", bytes(row("kNewTimeRecordB")))
    r[0:4] = struct.pack("<I", crc16_x25(r[4:]))
    return bytes(r)


def write(system):
    for stem in SET_STEMS:
        records = TEST_STAGE_RECORDS if stem == TEST_STAGE_STEM else ()
        (system / ("set%sZ.bin" % stem)).write_bytes(set_file(records))
    for stem in CAM_STEMS:
        (system / ("cam%sZ.bin" % stem)).write_bytes(cam_file())


def write_save(save_folder):
    """Writes the save beside the data folder unless one of that name is
    there already: a player's own save is never replaced. True when written."""
    save_folder.mkdir(parents=True, exist_ok=True)
    path = save_folder / SAVE_NAME
    if path.exists():
        return False
    path.write_bytes(save_record())
    return True
