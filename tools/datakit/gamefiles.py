"""Set (placement) and camera files of every level, and a save file.

Set files: a 32-byte header whose first u32 is the record count, then the
32-byte records; camera files: a 64-byte header whose first u16 is the entry
count, then the 64-byte entries. The kit's files hold no records: every
level starts empty, with the default camera.
"""
import struct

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


def set_file():
    return struct.pack("<I", 0) + bytes(28)


def cam_file():
    return struct.pack("<H", 0) + bytes(62)


def crc16_x25(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return crc ^ 0xFFFF


def times(*triples):
    return b"".join(bytes(t) for t in triples)


def save_record():
    """A new game's record, as the game makes one, with its CRC."""
    r = bytearray(SAVE_SIZE)

    def put(offset, data):
        r[offset:offset + len(data)] = data

    put(136, times(*[(99, 59, 59)] * 23))
    put(324, struct.pack("<12I", 8000, 6000, 3000, 8000, 6000, 3000, 20000, 15000, 10000, 20000, 15000, 10000))
    put(372, struct.pack("<6I", 9000, 6000, 3000, 9000, 6000, 3000))
    put(396, struct.pack("<6I", 10000, 6000, 3000, 10000, 6000, 3000))
    put(420, struct.pack("<3I", 2000, 1500, 1000))
    race = bytes([0x0A, 0, 0, 0x0F, 0, 0, 0x14, 0, 0, 0x04, 0, 0, 0x07, 0, 0])
    put(432, race * 6)
    put(522, times((12, 0, 0), (13, 30, 0), (15, 0, 0), (5, 0, 0), (6, 30, 0), (8, 0, 0),
                   (6, 30, 0), (7, 30, 0), (8, 30, 0), (2, 30, 0), (3, 0, 0), (3, 30, 0),
                   (4, 0, 0), (3, 30, 0), (3, 0, 0), (0, 15, 0), (0, 30, 0), (0, 45, 0)))
    put(594, bytes([4] * 7))
    put(604, struct.pack("<H", 100))
    r[608 + 65 // 8] |= 1 << (65 % 8)
    put(744 + 8, struct.pack("<H", 0x1A00))  # the first story resumes in level 26, act 0
    put(1288, times(*[(99, 59, 59)] * 10))
    put(1340, struct.pack("<3I", 9000, 6000, 3000))
    put(1352, struct.pack("<3I", 10000, 6000, 3000))
    put(1364, race)
    put(1379, times((12, 0, 0), (13, 30, 0), (15, 0, 0)))
    put(0, struct.pack("<I", crc16_x25(r[4:])))
    return bytes(r)


def write(system):
    for stem in SET_STEMS:
        (system / ("set%sZ.bin" % stem)).write_bytes(set_file())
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
