"""Texture packs (.pvm) and single textures (.pvr) of the kit.

Every texture is a 32 x 32 row-order RGB 5-6-5 image: a frame and a
checkerboard in two colours taken from the pack's name, so that each pack
looks different on screen and a picture shows which one was drawn.
"""
import struct
import zlib

SIDE = 32
PIXEL_RGB565 = 1
DATA_RECTANGLE = 9
# Global indexes of the kit's textures start here; each pack has room for
# TEXTURES_PER_PACK of them.
GLOBAL_INDEX_BASE = 0x00100000
TEXTURES_PER_PACK = 4

# The packs the program loads by name: the character sets, the level sets,
# the packs of the bound lists and groups, the event packs and the console
# emulator's menus.
PACKS = [
    # character sets
    "ZIBEX", "ZIB_EFF", "GRAXOL", "FENNO", "BRK_EFF", "BRAKKLOD", "OSSRA", "RYN", "RYN_EFF",
    "Q702", "Q702BEAM", "Q702EFFECT", "Q702TIME", "Q702HIT", "FISHING", "GUB", "GUB_KAERU", "METALZIBEX",
    # level sets
    "OBJ_REGULAR", "EFF_REGULAR", "CON_REGULAR", "CON_REGULAR_E", "HINT", "EXTRA", "EME_KIRAN",
    "OBJ_AL_RACE", "OBJ_AL_RACE_E",
    "MOPI_HYOUJI", "MOPI_HYOUJI_E", "MOPI_HYOUJI_F", "MOPI_HYOUJI_S", "MOPI_HYOUJI_G",
    # field and stage groups and stage-object lists
    "ADVVG00", "ADVVG01", "ADVVG02", "ADVVG03", "ADVVG04", "ADVVG05",
    "ADV_OL00", "ADV_OL01", "ADV_OL02", "ADV_OL03",
    "ADV_SK00", "ADV_SK01", "ADV_SK02", "ADV_SK03", "ADV_SK04", "ADV_SK05",
    "ADV_SK30", "ADV_SK31", "ADV_SK32", "ADV_SK33", "ADV_SK34", "ADV_SK35",
    "ANCIENT_LIGHT", "EFF_PAST", "EMBLEM", "EV_ALIFE", "E_SARU", "K_FAMILY", "K_PATYA",
    "LM_MURKO0", "MOGURATATAKI", "MURKO0", "MURKO0_EFFECT", "MURKO0_OBJECT", "MURKO_BRAINFRAME",
    "MURKO_EFFECT", "MURKO_LIFEGAUGE", "MURKO_SURFACE", "OBJ_PAST", "OLOBJ", "OL_BASE", "OL_FORGEMAW",
    "OL_PYRAMID", "OL_SKY00", "OL_SKY01", "OL_SKY02", "OL_TRAIN", "PAST00", "PAST01", "PAST02",
    "SK_ALIFE", "SK_TRANSFORM", "SK_WATER", "TANKEN", "VGCAR", "VG_BG", "VG_BOAT", "VG_BURGER",
    "VG_DENTOU", "VG_EKIIN", "VG_JACKORRA", "VG_KANBAN", "VG_MIZUGI", "VG_PEOPLE", "VG_TRAIN", "VG_TWINS",
    "OBJ_VG", "OBJ_SK30", "SK_TARAI", "Fluffa",
    # event packs
    "BRAKKLOD_DEBU", "BRAKKLOD_LONG", "BRAKKLOD_NORMAL", "EV_GRAXMOBLE0", "EV_MURKO0_MANJU", "EV_MURKO1",
    "EV_SKCLOUD", "GEM_BLUE", "GEM_GREEN", "GEM_PURPLE", "GEM_RED", "GEM_SKY", "GEM_YELLOW", "LAST1A_RUSHVANE_A",
    "MGHAND", "M_EM_WHITE", "SHAPE_FROG", "WAVE7_WA", "WING_P",
    # the console emulator's menus (file names with their extension)
    "hx_texlist.pvm", "hx_texlist_us.pvm", "hx_texlist_fr.pvm", "hx_texlist_sp.pvm", "hx_texlist_ge.pvm",
    "hxmenu_texlist.pvm", "hxmenu_texlist_us.pvm", "hxmenu_texlist_fr.pvm", "hxmenu_texlist_sp.pvm",
    "hxmenu_texlist_ge.pvm",
]

# Single textures named by the texture lists of the model-data libraries
# (lists that load from their own file names).
SINGLE_TEXTURES = ["kit_tex%02d" % i for i in range(8)]
# The corner and middle of the window panel (pop-ups and framed message
# windows), each a file of its own.
PANEL_TEXTURES = ["ss_b_kado", "ss_b_naka"]


def rgb565(r, g, b):
    return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3


def colours_of(name):
    """Two clearly different colours chosen by the name."""
    h = zlib.crc32(name.encode())
    hue = [(h >> 0) & 0xFF, (h >> 8) & 0xFF, (h >> 16) & 0xFF]
    bright = [64 + c * 3 // 4 for c in hue]
    dark = [c // 4 for c in hue]
    return rgb565(*bright), rgb565(*dark)


def image(name, k):
    """Texture k of a pack: a one-texel frame in the light colour, inside a
    checkerboard of 4 x 4 cells whose cell size grows with k."""
    light, dark = colours_of(name)
    cell = 4 << (k % 3)
    texels = []
    for y in range(SIDE):
        for x in range(SIDE):
            frame = x == 0 or y == 0 or x == SIDE - 1 or y == SIDE - 1
            checker = ((x // cell) + (y // cell)) % 2 == 0
            texels.append(light if frame or checker else dark)
    return struct.pack("<%dH" % len(texels), *texels)


def chunk(tag, data):
    return tag + struct.pack("<I", len(data)) + data


def pvrt(pixels):
    header = struct.pack("<BBHHH", PIXEL_RGB565, DATA_RECTANGLE, 0, SIDE, SIDE)
    return chunk(b"PVRT", header + pixels)


def gbix(index):
    return chunk(b"GBIX", struct.pack("<II", index, 0))


def pvr_file(name, global_index):
    return gbix(global_index) + pvrt(image(name, 0))


def pvm_file(name, first_index):
    """A pack of TEXTURES_PER_PACK textures with names, formats, sizes and
    global indexes in its header."""
    flags = 0x0F
    entries = b""
    for k in range(TEXTURES_PER_PACK):
        tex_name = ("%s_%d" % (name.split(".")[0], k)).encode()[:27].ljust(28, b"\0")
        fmt = PIXEL_RGB565 | DATA_RECTANGLE << 8
        dims = 0x55  # 32 x 32
        entries += struct.pack("<H", k) + tex_name + struct.pack("<HHI", fmt, dims, first_index + k)
    out = chunk(b"PVMH", struct.pack("<HH", flags, TEXTURES_PER_PACK) + entries)
    for k in range(TEXTURES_PER_PACK):
        out += gbix(first_index + k) + pvrt(image(name, k))
    return out


def pack_file_name(name):
    return name if name.lower().endswith(".pvm") else name + ".PVM"


def write(system):
    """Writes every pack and single texture into the data folder."""
    for i, name in enumerate(PACKS):
        (system / pack_file_name(name)).write_bytes(pvm_file(name, GLOBAL_INDEX_BASE + i * TEXTURES_PER_PACK))
    base = GLOBAL_INDEX_BASE + len(PACKS) * TEXTURES_PER_PACK
    for i, name in enumerate(SINGLE_TEXTURES + PANEL_TEXTURES):
        (system / (name + ".pvr")).write_bytes(pvr_file(name, base + i))
