"""Sound-effect bank archives ("archive  V2") with RIFF/WAVE members.

Each member is a short tone whose pitch follows the bank slot and member
number, so a recording of the mix tells which sound played.
"""
import math
import struct

MAGIC = b"archive  V2"
MEMBERS_PER_BANK = 48
SAMPLE_RATE = 8000
TONE_SECONDS = 0.02

# Every bank file the sound sets name, by stem.
BANK_STEMS = (
    ["COMMON_BANK00", "CHECK_SHEET_BANK02", "ENEMY_SET_BANK04", "GARDEN_BANK01", "MOPI_A_BANK04", "MOPI_B_BANK05"]
    + ["AREA%02d_BANK01" % n for n in [0, 17, 20, 23, 24] + list(range(27, 46)) + list(range(50, 57))]
    + ["AREA%02d_BANK05" % n for n in [0, 23, 24] + list(range(27, 46)) + [50, 51, 52, 53, 54, 55, 56]]
    + ["AREA%02d_BANK04" % n for n in [29, 30, 31, 32, 42, 43, 44, 51, 52]]
    + ["P_%s_BANK03" % c for c in ["ZIBEX", "ZIBEX2", "TORVY", "BRAKKLOD", "RYN", "Q702", "GUB"]]
    + ["P_PARTNER%d_BANK04" % n for n in (0, 3, 6)]
    + ["V_%s_%s_BANK06" % (c, l) for c in ["ZIBEX", "TORVY", "BRAKKLOD", "RYN", "Q702", "GUB", "LV09A", "LV09B"]
       for l in "JE"]
    + ["V_PARTNER%d_%s_BANK01" % (n, l) for n in (0, 3, 6) for l in "JE"]
    + ["E_%04X" % e for e in [
        0x0001, 0x0003, 0x0007, 0x0008, 0x0009, 0x000D, 0x0012, 0x0016, 0x001B, 0x001E, 0x0022, 0x0024, 0x0029,
        0x0035, 0x0042, 0x0046, 0x0047, 0x004B, 0x004D, 0x004E, 0x0060, 0x0061, 0x0064, 0x0065, 0x0068, 0x0071,
        0x0080, 0x0087, 0x0091, 0x0097, 0x009D, 0x00B0, 0x00B7, 0x00BA, 0x00BB, 0x00BF, 0x00C5, 0x00D0, 0x00D4,
        0x00DE, 0x00F3, 0x00F4, 0x00F5, 0x00F7, 0x00F8, 0x00FA, 0x00FD, 0x00FE, 0x00FF, 0x0160]]
)


def slot_of(stem):
    """The bank slot a stem is loaded into: its _BANKnn ending; event banks go to slot 6."""
    if "_BANK" in stem:
        return int(stem[-2:])
    return 6


def wave(frequency, seconds=TONE_SECONDS, rate=SAMPLE_RATE, amplitude=8000):
    """A 16-bit mono PCM RIFF/WAVE image of a sine tone, faded in and out."""
    n = int(rate * seconds)
    samples = []
    for i in range(n):
        envelope = min(1.0, i / 40, (n - 1 - i) / 40)
        samples.append(int(round(amplitude * envelope * math.sin(2 * math.pi * frequency * i / rate))))
    data = struct.pack("<%dh" % n, *samples)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def archive(members):
    """An archive of (name, data) members: the magic area, the count, the
    entry table, then each member's zero-terminated name and its data."""
    count = len(members)
    table_end = 16 + 4 + 12 * count
    entries = b""
    payload = b""
    for name, data in members:
        name_offset = table_end + len(payload)
        payload += name.encode() + b"\0"
        data_offset = table_end + len(payload)
        payload += data
        entries += struct.pack("<III", name_offset, data_offset, len(data))
    return MAGIC.ljust(16, b"\0") + struct.pack("<I", count) + entries + payload


def bank(stem, count=MEMBERS_PER_BANK):
    slot = slot_of(stem)
    members = []
    for m in range(count):
        frequency = 220 * 2 ** ((slot * 5 + m % 24) / 24)
        members.append(("B%02d_00_%02d.wav" % (slot, m), wave(frequency)))
    return archive(members)


def write(system):
    folder = system / "SoundData" / "SE"
    folder.mkdir(parents=True, exist_ok=True)
    for stem in BANK_STEMS:
        (folder / (stem + ".dat")).write_bytes(bank(stem))
