"""The mission files of the kit's test stage (level 1, act 0), character
code "Z": one mission with a start card, a time-limit trigger, three gold
coins to collect and a goal.

"SetMi0100Z.bin": a 32-byte header whose first u16 (signed) is the
placement count, then 32-byte placement records as in a set file (kind u16,
rotation x, y, z i16, position and three parameters f32); kinds index the
mission object list. "PrmMi0100Z.bin": a 32-byte header, then one 12-byte
parameter record per placement in the same order: mission number, state
byte, list selector, re-appearance delay, four argument bytes, a big-endian
linked placement, the switch flag number - 32, one unused byte.
"CamMi0100Z.bin": the camera-file layout, a 64-byte header whose first u16
is the zone count, then 64-byte zones; the kit's has none.

Every place is off the stage's own records and off the x axis, so a record
read from the wrong offset puts its object somewhere a run can tell.
"""
import struct

import textures

MISSION = 1             # the kit's mission (shown as number 2)
STEM = "0100Z"
# Mission object kinds.
START_CARD, GOAL, COIN, TIMER = 0, 1, 4, 10
# State bytes: the object exists while its mission runs (1) or while it does not (0).
WHILE_RUNNING, WHILE_NOT_RUNNING = 1, 0
MISSION_LIST = 1
COUNT_OBJECTIVE = 1
TIMER_SWITCH = 4        # switch flag 36 starts the limit
TIME_LIMIT = (0, 40, 0) # minutes, seconds, frames
COINS_NEEDED = 3

# (kind, x, y, z, state, argument bytes 4-7)
PLACEMENTS = [
    (START_CARD, 40.0, 6.0, 35.0, WHILE_NOT_RUNNING, (0, 0, 0, 0)),
    (TIMER, 60.0, 0.0, 35.0, WHILE_RUNNING, (TIMER_SWITCH,) + TIME_LIMIT),
    (COIN, 110.0, 5.0, 37.0, WHILE_RUNNING, (COUNT_OBJECTIVE, COINS_NEEDED, 0, 0)),
    (COIN, 150.0, 5.0, 41.0, WHILE_RUNNING, (COUNT_OBJECTIVE, COINS_NEEDED, 0, 0)),
    (COIN, 190.0, 5.0, 45.0, WHILE_RUNNING, (COUNT_OBJECTIVE, COINS_NEEDED, 0, 0)),
]


def set_file(placements):
    out = bytearray(32)
    struct.pack_into("<h", out, 0, len(placements))
    for kind, x, y, z, _state, _args in placements:
        out += struct.pack("<H3h3f3f", kind, 0, 0, 0, x, y, z, 1.0, 1.0, 1.0)
    return bytes(out)


def param_file(placements):
    out = bytearray(32)
    for _kind, _x, _y, _z, state, args in placements:
        out += struct.pack(">BBBB4BHBB", MISSION, state, MISSION_LIST, 0, *args, 0xFFFF,
                           TIMER_SWITCH if _kind == TIMER else 0, 0)
    return bytes(out)


def cam_file():
    return bytes(64)


# The banner's pack (the MISSION word, the START and CLEAR words in two
# pieces each, the digits 9 to 0) and the time-over picture: labelled boxes,
# so a banner piece drawn from the wrong texture reads wrong on a saved frame.
BANNER_PACKS = [("mis_p", 15), ("timeover", 1)]
# Global indexes of these packs start here, clear of the other modules'.
INDEX_BASE = 0x00240000


def write(system):
    index = INDEX_BASE
    for name, count in BANNER_PACKS:
        (system / textures.pack_file_name(name)).write_bytes(textures.pvm_file(name, index, count, labelled=True))
        index += count
    (system / ("SetMi%s.bin" % STEM)).write_bytes(set_file(PLACEMENTS))
    (system / ("PrmMi%s.bin" % STEM)).write_bytes(param_file(PLACEMENTS))
    (system / ("CamMi%s.bin" % STEM)).write_bytes(cam_file())
