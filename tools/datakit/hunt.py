"""Brakklod's hunt: his own set file of Vinecrypt act 1 (level 7, act 1, one
of the acts where he hunts three targets instead of running to a goal). He
starts at the origin on the act's floor of the hunt (stages/vinecrypt/
stage_data.cpp, read through vinecrypt.py), which runs along +x with a band
of soft ground across it.

The hunt draws one id per target at the stage start (0x10 + k for the
first, 0x20 + k buried or 0x30 + k for the second, 0x40 + k for the third;
k below the act's candidate count), so every candidate of every target has a
carrier here, each at its own place: only the carrier of the drawn id
reports a position, and the radar leads to it.

- First target: six hover orbs ("E UNI C", the spiked orb that keeps its set
  height), one per id, across the floor at x = 240; a strike breaks the orb
  and hands its target over.
- Second target: six buried pieces ("O EME P", ids 0x20-0x25) under the
  middle of the act's soft ground (x = 450), found by digging there; and six
  orbs for the ids 0x30-0x35 at x = 600, in a row to the side (z 180 to
  430), out of the way from the soft ground to the third target's orbs.
- Third target: three orbs (0x40-0x42) across the floor at x = 800.

Rings along the start stretch keep him alive through a spike's hit. Kinds
index the ruin's object list (read from the game's rows). Every other
character keeps the act's own set file.
"""
import gamefiles
import vinecrypt

HUNT_STEM = "0701"
HUNT_SET = "set%sD.bin" % HUNT_STEM     # Brakklod's character code is "D"

RING, EMERALD_PIECE, ORB = (vinecrypt.kind(name) for name in ("RING   ", "O EME P", "E UNI C"))
ORB_HEIGHT = 6.0            # the orb's centre, in reach of his punch
ORB_KEEP_HEIGHT = 1000.0    # parameter 3: no ground following, the set height kept

def _soft_middle():
    """The middle of the act's one piece of soft ground, 6 under its top."""
    (_, a, b, _), = [piece for piece in vinecrypt.SOFT_GROUND if piece[0] == 1]
    return ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2 - 6.0, (a[2] + b[2]) / 2)


BURIED_AT = _soft_middle()
ACROSS = (-100.0, -60.0, -20.0, 20.0, 60.0, 100.0)
ASIDE = (180.0, 230.0, 280.0, 330.0, 380.0, 430.0)


def orb(x, z, target):
    return (ORB, x, ORB_HEIGHT, z, 0, 0, target, 0.0, 0.0, ORB_KEEP_HEIGHT)


def records():
    rings = [(RING, 20.0 + 8.0 * i, 5.0, 0.0, 0, 0, 0, 0.0, 0.0, 0.0) for i in range(12)]
    first = [orb(240.0, z, 0x10 + k) for k, z in enumerate(ACROSS)]
    buried = [(EMERALD_PIECE, *BURIED_AT, 0, 0, 0x20 + k, 0.0, 0.0, 0.0) for k in range(6)]
    second = [orb(600.0, z, 0x30 + k) for k, z in enumerate(ASIDE)]
    third = [orb(800.0, z, 0x40 + k) for k, z in enumerate(ACROSS[1:4])]
    return rings + first + buried + second + third


def write(system):
    (system / HUNT_SET).write_bytes(gamefiles.set_file(records()))
