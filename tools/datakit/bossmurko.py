"""The first water fight's files (level 15): its packs, its title's font, its
music and the set file of the city square.

The packs the fight draws with are written at the sizes its code reads:
"MURKO_SURFACE" six surface frames, "MURKO_EFFECT" the 29 water sprites,
"MURKO_EMERALD" the 21 gem frames and "MURKO_LIFEGAUGE" the gauge's two
pictures ("target_hpbar", "target_hp"); each picture shows its number, so a
frame drawn from the wrong texture shows it. "MURKO0", the boss's own pack,
is a checkerboard of its own colours. The title's font is a single texture
of its own under both its names: "b32ascii", and "b32ascii_j" that the game
reads instead while its text language is 0; each in colours of its own, so a
frame shows which of the two was read.

The set file ("set1500Z.bin") places every kind of the level's object list:
a ring before the player's start, the square's four static pieces, the
helicopter over the square's corner where its rotor is heard, a patrol car,
a lamp pole under each of the eight pole tops the creature jumps to, and the
big clock at the square's far side. Read at a wrong offset, the poles leave
their tops and the creature perches in the air.
"""
import gamefiles
import media
import music
import object_lists
import textures

INDEX_BASE = 0x002C0000
TRACK = 20  # the fight's music, started a second after the opening

PACKS = {"MURKO_SURFACE": 6, "MURKO_EFFECT": 29, "MURKO_EMERALD": 21}
GAUGE_PACK = ("MURKO_LIFEGAUGE", ["target_hpbar", "target_hp"])
TITLE_FONT = "b32ascii"
TITLE_FONTS = (TITLE_FONT, TITLE_FONT + "_j")  # the second while the text language is 0

KINDS = object_lists.kinds("murko/form0", folder="bosses")

# The eight pole tops the creature jumps to (all 65 high); the poles stand
# under them on the square's ground.
POLE_TOPS = [(220, 440), (190, 390), (160, 340), (320, 260), (220, 260), (350, 390), (380, 340), (320, 440)]


def kind(name):
    return KINDS.index(name)


def record(name, x, y, z, ry=0, parameters=(0.0, 0.0, 0.0)):
    return (kind(name), x, y, z, 0, ry, 0) + tuple(parameters)


def square_records():
    out = [record("RING   ", 270.0, 10.0, 370.0)]
    for i, (x, z) in enumerate([(200.0, 300.0), (340.0, 300.0), (200.0, 420.0), (340.0, 420.0)]):
        out.append(record("O GRAS%d" % i, x, 0.0, z))
    out.append(record("O HELI0", 171.39, 167.0, 442.65, 0x2000))
    out.append(record("O PATO0", 151.56, 1.0, 393.29, 0x4000))
    out += [record("O_POLE", float(x), 0.0, float(z)) for x, z in POLE_TOPS]
    out.append(record("O BCLOCK", 270.0, 40.0, 470.0, -0x4000))
    return out


def write(system):
    index = INDEX_BASE
    for name, count in PACKS.items():
        (system / textures.pack_file_name(name)).write_bytes(textures.pvm_file(name, index, count, labelled=True))
        index += count
    name, names = GAUGE_PACK
    (system / textures.pack_file_name(name)).write_bytes(
        textures.pvm_file(name, index, len(names), labelled=True, names=names))
    index += len(names)
    for font in TITLE_FONTS:
        (system / (font + ".pvr")).write_bytes(textures.pvr_file(font, index))
        index += 1
    (system / "set1500Z.bin").write_bytes(gamefiles.set_file(square_records()))
    folder = system / "SoundData" / "BGM" / "WMA"
    folder.mkdir(parents=True, exist_ok=True)
    media.tone(folder / (music.stem(TRACK) + ".wma"), music.pitch(TRACK), music.SECONDS)


def check(system, problems):
    """Reads this module's packs and set file back (with the kit's checker)."""
    import check as kit_check
    for name in list(PACKS) + [GAUGE_PACK[0]]:
        path = system / textures.pack_file_name(name)
        if path.exists():
            kit_check.check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)
    for name in [font + ".pvr" for font in TITLE_FONTS] + ["set1500Z.bin"]:
        if not (system / name).exists():
            problems.append("%s: missing" % name)
    if set(KINDS) - {KINDS[r[0]] for r in square_records()}:
        problems.append("set1500Z.bin: a kind of level 15 is not placed")
