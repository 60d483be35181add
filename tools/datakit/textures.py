"""Texture packs (.pvm) and single textures (.pvr) of the kit.

Every texture is a 32 x 32 row-order RGB 5-6-5 image. Those of the game's
packs show a frame and a checkerboard in two colours taken from the pack's
name, so that each pack looks different on screen and a picture shows which
one was drawn. Those of the front end's packs and its title cards are
labelled boxes: a frame in the pack's colour around the picture's number in
the kit's 5 x 7 digits, so that a screen shows which picture it put where.
"""
import functools
import struct
import zlib

import fields_past
import gub
import race
import shapes

SIDE = 32
PIXEL_RGB565 = 1
PIXEL_ARGB4444 = 2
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
    # the castle deck's boat, raft and parked plane
    "SK_BOAT", "SK_IKADA", "SK_VORTALK",
    # event packs
    "BRAKKLOD_DEBU", "BRAKKLOD_LONG", "BRAKKLOD_NORMAL", "EV_GRAXMOBLE0", "EV_MURKO0_MANJU", "EV_MURKO1",
    "EV_SKCLOUD", "GEM_BLUE", "GEM_GREEN", "GEM_WHITE", "GEM_PURPLE", "GEM_RED", "GEM_SKY", "GEM_YELLOW", "LAST1A_RUSHVANE_A",
    "MGHAND", "M_EM_RED", "M_EM_SKY", "M_EM_WHITE", "M_EM_YELLOW", "SHAPE_FROG", "VT2CRASH", "WAVE7_WA", "WING_P",
    # the final story's: the wreck by the shore (named VK2CRASH there too),
    # the blue gem on the shrine, the splash by the wreck, the gems drained
    # black before the last fight
    "VK2CRASH", "M_EM_BLUE", "L_SIBUKI", "M_EM_BLACK",
    # a person of Skarnhold outside names it
    "MURKO4_COMMON",
    # the race's lettering and the villain's vehicle
    "FENNORACE", "MRACE_GRAXMOBLE",
    # the console emulator's menus (file names with their extension)
    "hx_texlist.pvm", "hx_texlist_us.pvm", "hx_texlist_fr.pvm", "hx_texlist_sp.pvm", "hx_texlist_ge.pvm",
    "hxmenu_texlist.pvm", "hxmenu_texlist_us.pvm", "hxmenu_texlist_fr.pvm", "hxmenu_texlist_sp.pvm",
    "hxmenu_texlist_ge.pvm",
]

# The front end's packs with their texture counts: the logo, the title and
# character select, the loading picture, game over, the result screens, the
# HUD's common pack and the menus' packs in every text language (counts
# the front end does not fix are 16).
MENU_PACK_DEFAULT = 16
_MENU_PACKS = ["ava_back", "adv_window", "ava_chsel", "ava_suuji", "ava_csr", "ava_dlg", "ava_fsdlg", "ava_filesel",
               "ava_fscmn", "ava_sndtest", "ava_square", "ava_stnam", "ava_trialactsel", "ava_tulsel", "b_chnam",
               "m_chnam", "tx_chnam", "ava_gtitle0_e", "ava_title_cmn", "ava_title", "ava_title_back_e", "ava_option",
               "ava_emblem", "ava_new16no", "ava_san", "ava_emblemview", "ava_inetdemo", "tvsetting", "ava_metal_zibex",
               "ava_title_cmn_small"]
_MENU_VARIANTS = ["ava_chsel_e", "ava_dlg_e", "ava_filesel_e", "ava_fscmn_e", "ava_sndtest_e", "ava_stnam_e",
                  "ava_trialactsel_e", "ava_tulsel_e", "b_chnam_e", "tx_chnam_e", "ava_title_e", "ava_option_e",
                  "ava_emblemview_e", "ava_fsdlg_e", "ava_fsdlg_f", "ava_fsdlg_s", "ava_fsdlg_g"]
_RESULT_PACKS = {"SCORE_BACK": 4, "SCORE_ACT": 7, "SCORE_RESULT": 6, "SCORE_BOSS": 11, "SCORE_MOLE": 4,
                 "SCORE_BOARD": 4, "SCORE_SHOOT": 4, "SCORE_CART": 4}
FRONT_END_PACKS = dict(
    [("BEXULOGO_E", 24), ("TITLE", 6), ("PRESSSTART", 2), ("C_SELECT1", 24), ("C_SELECT2", 24), ("LOADING", 6),
     ("GAMEOVER", 7), ("GAMEOVER_E", 7), ("CON_REGULAR", 74), ("CON_REGULAR_E", 74),
     # the emblem model's crest (0) and body (4) among its five textures
     ("EMBLEM", 5)]
    + [(name, count) for name, count in _RESULT_PACKS.items()]
    + [(name + "_E", count) for name, count in _RESULT_PACKS.items()]
    + [(name, MENU_PACK_DEFAULT) for name in _MENU_PACKS + _MENU_VARIANTS])

# The stage title cards: single pictures named by level, each labelled
# with its level.
_CARDS = {"z": [(1, 1), (2, 2), (3, 9), (4, 8), (5, 3), (6, 4), (7, 5), (8, 6), (9, 7), (10, 10)],
          "f": [(1, 2), (2, 9), (3, 8), (4, 6), (5, 4)], "d": [(1, 4), (2, 9), (3, 5), (4, 7), (5, 6)],
          "r": [(1, 3), (2, 12), (3, 10)], "g": [(1, 3), (2, 8), (3, 1), (4, 12)],
          "q": [(1, 10), (2, 1), (3, 2), (4, 5), (5, 12)], "st": [(1, 36), (2, 37), (3, 35), (4, 38), (5, 0)]}
TITLE_CARD_LEVELS = {}
for _prefix, _cards in _CARDS.items():
    for _n, _level in _cards:
        TITLE_CARD_LEVELS["%s_stage%02d" % (_prefix, _n)] = _level
for _name, _level in (("t_vellgrove", 26), ("t_skarnhold", 29), ("t_orlumbra", 33)):
    TITLE_CARD_LEVELS[_name] = _level
for _name in list(TITLE_CARD_LEVELS):
    TITLE_CARD_LEVELS[_name + "_e"] = TITLE_CARD_LEVELS[_name]
TITLE_CARDS = list(TITLE_CARD_LEVELS)

# Single textures named by the texture lists of the model-data libraries
# (lists that load from their own file names). The common digit list names
# DIGIT_TEXTURES in order, each showing its digit.
SINGLE_TEXTURES = ["kit_tex%02d" % i for i in range(20)]
DIGIT_TEXTURES = SINGLE_TEXTURES[6:16]
# The common flare list's one texture: a glow with its own alpha.
FLARE_TEXTURE = SINGLE_TEXTURES[16]

# The kit's 5 x 7 digits, one string of five columns per row.
DIGITS_5X7 = {
    0: ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    1: ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    2: ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    3: ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    4: ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    5: ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    6: ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    7: ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    8: ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    9: ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
}
DIGIT_SCALE = 4  # texels per font dot
DIGIT_INK = (255, 255, 255)
DIGIT_PAPER = (24, 24, 96)


def digit_image(d):
    """A 32 x 32 texture of the digit d: white 5 x 7 dots, 4 texels each,
    centred on dark blue."""
    ink, paper = rgb565(*DIGIT_INK), rgb565(*DIGIT_PAPER)
    left, top = (SIDE - 5 * DIGIT_SCALE) // 2, (SIDE - 7 * DIGIT_SCALE) // 2
    texels = []
    for y in range(SIDE):
        for x in range(SIDE):
            col, row = (x - left) // DIGIT_SCALE, (y - top) // DIGIT_SCALE
            on = 0 <= col < 5 and 0 <= row < 7 and x >= left and y >= top and DIGITS_5X7[d][row][col] == "1"
            texels.append(ink if on else paper)
    return struct.pack("<%dH" % len(texels), *texels)
# The corner and middle of the window panel (pop-ups and framed message
# windows), each a file of its own.
PANEL_TEXTURES = ["ss_b_kado", "ss_b_naka"]

# The two halves of the emblem-get picture, each labelled with its number.
EMBLEM_PICTURES = ["hyoji_emblem0", "hyoji_emblem1"]


# Packs whose pictures a module of their own paints: name -> (texture
# count, picture(k, side) -> (pixel format, texels)).
PAINTED_PACKS = dict({"FISHING": (len(gub.FISHING_COLOURS), gub.fishing_picture),
                      fields_past.EFFECT_PACK: (fields_past.EFFECT_PICTURES, fields_past.effect_picture)},
                     **race.PAINTED_PACKS)


def rgb565(r, g, b):
    return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3


# Packs whose look is their point: the yellow gem's two packs (the scenes
# bind one or the other) show a yellow stone, whatever their names hash to.
# Light and dark RGB; the dark's green stays under 64 like every other
# pack's (tidemarl.py counts on it).
YELLOW_GEM = ((248, 216, 40), (112, 60, 0))
NAMED_COLOURS = {"GEM_YELLOW": YELLOW_GEM, "M_EM_YELLOW": YELLOW_GEM}


def colours_of(name):
    """Two clearly different colours chosen by the name."""
    if name in NAMED_COLOURS:
        light, dark = NAMED_COLOURS[name]
        return rgb565(*light), rgb565(*dark)
    h = zlib.crc32(name.encode())
    hue = [(h >> 0) & 0xFF, (h >> 8) & 0xFF, (h >> 16) & 0xFF]
    bright = [64 + c * 3 // 4 for c in hue]
    dark = [c // 4 for c in hue]
    return rgb565(*bright), rgb565(*dark)


def image(name, k):
    """Texture k of a pack: a one-texel frame in the light colour, inside a
    checkerboard of 4 x 4 cells whose cell size grows with k; in the packs
    that colour a character's boxes, one solid colour of k."""
    if name in shapes.SOLID_PACKS:
        r, g, b = shapes.rgb(shapes.texture_colour(name, k))
        return struct.pack("<H", rgb565(r, g, b)) * (SIDE * SIDE)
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


def pvrt(pixels, pixel_format=PIXEL_RGB565):
    header = struct.pack("<BBHHH", pixel_format, DATA_RECTANGLE, 0, SIDE, SIDE)
    return chunk(b"PVRT", header + pixels)


def gbix(index):
    return chunk(b"GBIX", struct.pack("<II", index, 0))


def glow_image():
    """A round glow in ARGB 4444: warm white, its alpha falling from the
    middle to nothing at the edge, so that a flare drawn by its alpha shows
    as a soft disc rather than a square."""
    texels = []
    centre = (SIDE - 1) / 2
    for y in range(SIDE):
        for x in range(SIDE):
            r = ((x - centre) ** 2 + (y - centre) ** 2) ** 0.5 / (SIDE / 2)
            alpha = round(15 * max(0.0, 1.0 - r) ** 1.5)
            texels.append(alpha << 12 | 15 << 8 | 15 << 4 | 12)
    return struct.pack("<%dH" % len(texels), *texels)


def pvr_file(name, global_index):
    if name in DIGIT_TEXTURES:
        return gbix(global_index) + pvrt(digit_image(DIGIT_TEXTURES.index(name)))
    if name == FLARE_TEXTURE:
        return gbix(global_index) + pvrt(glow_image(), PIXEL_ARGB4444)
    return gbix(global_index) + pvrt(image(name, 0))


@functools.lru_cache(maxsize=None)
def digits_layout(number):
    """Which colour each texel of a labelled box takes: 0 the dark colour,
    1 the two-texel frame's light colour, 2 the ink of `number`'s white 5 x 7
    digits, two texels a dot."""
    text = str(number)
    scale, advance = 2, 6 * 2
    left = (SIDE - (len(text) * advance - scale)) // 2
    top = (SIDE - 7 * scale) // 2
    layout = []
    for y in range(SIDE):
        for x in range(SIDE):
            which = 0
            if min(x, y, SIDE - 1 - x, SIDE - 1 - y) < 2:
                which = 1
            else:
                i, col = divmod(x - left, advance)
                row = (y - top) // scale
                if x >= left and y >= top and i < len(text) and col < 5 * scale and row < 7:
                    if DIGITS_5X7[int(text[i])][row][col // scale] == "1":
                        which = 2
            layout.append(which)
    return tuple(layout)


def digits_image(name, number):
    """A labelled box: a two-texel frame in the name's light colour around
    `number` in white 5 x 7 digits, two texels a dot, on the dark colour."""
    light, dark = colours_of(name)
    colours = (dark, light, rgb565(*DIGIT_INK))
    layout = digits_layout(number)
    return struct.pack("<%dH" % len(layout), *[colours[which] for which in layout])


def pvm_file(name, first_index, count=TEXTURES_PER_PACK, labelled=False, names=None):
    """A pack of `count` textures with names (`names`, or the pack's name and
    the texture's number), formats, sizes and global indexes in its header;
    labelled packs show each picture's number."""
    flags = 0x0F
    entries = b""
    pictures = []
    for k in range(count):
        if name in PAINTED_PACKS:
            pictures.append(PAINTED_PACKS[name][1](k, SIDE))
        else:
            pictures.append((PIXEL_RGB565, digits_image(name, k) if labelled else image(name, k)))
    for k in range(count):
        own = names[k] if names is not None else "%s_%d" % (name.split(".")[0], k)
        tex_name = own.encode()[:27].ljust(28, b"\0")
        fmt = pictures[k][0] | DATA_RECTANGLE << 8
        dims = 0x55  # 32 x 32
        entries += struct.pack("<H", k) + tex_name + struct.pack("<HHI", fmt, dims, first_index + k)
    out = chunk(b"PVMH", struct.pack("<HH", flags, count) + entries)
    for k, (pixel_format, texels) in enumerate(pictures):
        out += gbix(first_index + k) + pvrt(texels, pixel_format)
    return out


# The event models' and actors' packs, each picture numbered so that a list
# read from the wrong pack or at the wrong number shows. The robots' bodies
# hold 32 pictures; the scene car's 13 come from "VGCAR".
EVENT_ACTOR_PACKS = {
    "EV_GRAXMOBLE1": TEXTURES_PER_PACK, "EV_GRAXMOBLE2": TEXTURES_PER_PACK, "EV_GRAXOL_BODY": TEXTURES_PER_PACK,
    "gxm1jet": TEXTURES_PER_PACK, "gxm1jetb": TEXTURES_PER_PACK, "MURKO2": TEXTURES_PER_PACK,
    "EV_Q701_BODY": TEXTURES_PER_PACK, "EV_Q701_FUN": TEXTURES_PER_PACK,
    "EV_Q703_BODY": 32, "EV_Q704_BODY": 32, "EV_Q705_BODY": 32,
    "RYN_GRAXROBO": TEXTURES_PER_PACK, "M_TR_P": TEXTURES_PER_PACK, "M_HEAD_1": TEXTURES_PER_PACK,
    # Torvy in his plane: the plane and his body (27 pictures), his head from "M_HEAD_1"
    "M_VT_P": 27,
    # the plane going down over the beach and its pilot, one list for both
    "EV_VORTALK_SMOKE": TEXTURES_PER_PACK,
    # the opening's patrol car and helicopter, and its one full-screen picture
    "VGPATCAR_BODY": TEXTURES_PER_PACK, "EV_HELI": TEXTURES_PER_PACK, "ICM0001_3": 1,
    # the small bird that flies beside Ryn, its three models
    "VER1_WING": 12, "VER2_WING": 12, "VER3_WING": 12,
    # Ryn's daydream: her shopping bag, the robot figure and the three pictures
    "FPACK": 8, "EV_Z_MZBODY": 11, "ICM0060": 3,
    # the bird's pendant back in Vellgrove and its two pictures
    "LOCKET": 6, "ICM006D": 2,
    # the grey bird of the bird's family on Skarnhold's deck
    "WING_T": 7,
    # the blue bird's fourth model, coming to after Ryn's fight with the robot
    "VER4_WING": 12,
    # the officers round the first water fight's plaza and their bullets
    "MP_10000_POLICE": TEXTURES_PER_PACK, "BULLET": TEXTURES_PER_PACK,
    # the villain's flying fortress, far up over Orlumbra
    "SK_LIGHT": TEXTURES_PER_PACK,
    # Torvy's aircraft with Zibex riding on it, and changed, landing on
    # Skarnhold
    "EV_VT1_WITH_ZIBEX": TEXTURES_PER_PACK, "EV_VT2CHANGE_WITH_ZIBEX": TEXTURES_PER_PACK,
    # the plane with Torvy at the stick and Zibex riding behind him
    "EV_VT2BEFORE_WITH_ZIBEX": TEXTURES_PER_PACK,
}

# The scenes' effect and prop packs, each picture numbered so that a list read
# from the wrong pack or at the wrong number shows: the capture beam, the
# spotlight, the robot factory, the big frog, the villain's missile, the
# wreckage, the city-roads scenery (12 pictures) and the clouds (3).
EVENT_EFFECT_PACKS = {
    "CAPTUREBEAM": TEXTURES_PER_PACK, "EV_SPOTLIGHT": TEXTURES_PER_PACK, "PVMQ701FACTORY": TEXTURES_PER_PACK,
    "FROG": TEXTURES_PER_PACK, "GRAX_MISSILE": TEXTURES_PER_PACK, "F_GRAX_ZANGAI": TEXTURES_PER_PACK,
    "LAST1A_RUSHVANE_A": 12, "EV_SKCLOUD": 3,
}
# The three frogs before the other robots of the line-up, each its own pack.
EVENT_EFFECT_PACKS.update({"FROG1": TEXTURES_PER_PACK, "FROG2": TEXTURES_PER_PACK, "FROG3": TEXTURES_PER_PACK})
# Q-702's memory pictures over Orlumbra and as it reports the rescue,
# labelled.
EVENT_ACTOR_PACKS.update({"ICM00C3": 5, "ICM00C5": 1})
# The upgraded Q-701 fallen on the deck, and the robot's last memory
# picture, labelled.
EVENT_ACTOR_PACKS.update({"EV_Q701KAI": 32, "ICM00C7": 1})
# The two pictures of the units left, as Q-702 reports the rescue of Q-705,
# labelled.
EVENT_ACTOR_PACKS.update({"ICM0142": 2})
# Single textures the scenes' lists load by name: the splash's three and the
# wave's one, each numbered by its place in its list.
EVENT_EFFECT_TEXTURES = {"620000": 0, "620001": 1, "620002": 2, "w_wave": 0}
# The scenes' eight-picture effect list (a shot's flash, a landing's glow),
# played in turn.
EVENT_EFFECT_TEXTURES.update({"eveffect%d" % k: k for k in range(8)})


# Field packs whose pictures are numbered: the letter puzzle's pack shows
# which of its 18 textures a panel took.
FIELD_LABELLED_PACKS = {"SK_TARAI": 18}
# Vellgrove's two animated signs show pictures 4-9 of their own pack, which
# the sign loads by name: each picture's number shows which one it drew.
FIELD_LABELLED_PACKS["VG_LFINS"] = 10
PACKS.append("VG_LFINS")
# The castle's water pictures, which its pool and reservoir step through by
# number: each shows its number, so a still water shows one number only.
FIELD_LABELLED_PACKS["SK_WATER"] = 14
# Packs whose textures carry names of their own rather than the pack's.
PACK_TEXTURE_NAMES = {"SK_WATER": ["s_vnc_wt%02d" % k for k in range(14)]}


def pack_file_name(name):
    return name if name.lower().endswith(".pvm") else name + ".PVM"


def all_packs():
    """(name, texture count, labelled) of every pack the kit writes."""
    out = []
    for name in PACKS:
        labelled = name in FRONT_END_PACKS or name in EVENT_EFFECT_PACKS or name in FIELD_LABELLED_PACKS
        count = PAINTED_PACKS[name][0] if name in PAINTED_PACKS else EVENT_EFFECT_PACKS.get(
            name, FIELD_LABELLED_PACKS.get(name, TEXTURES_PER_PACK))
        out.append((name, FRONT_END_PACKS.get(name, shapes.SOLID_PACKS.get(name, count)), labelled))
    out += [(name, count, True) for name, count in FRONT_END_PACKS.items() if name not in PACKS]
    out += [(name, count, True) for name, count in EVENT_ACTOR_PACKS.items() if name not in PACKS]
    out += [(name, count, True) for name, count in EVENT_EFFECT_PACKS.items() if name not in PACKS]
    return out


def write(system):
    """Writes every pack and single texture into the data folder."""
    index = GLOBAL_INDEX_BASE
    for name, count, labelled in all_packs():
        (system / pack_file_name(name)).write_bytes(
            pvm_file(name, index, count, labelled, names=PACK_TEXTURE_NAMES.get(name)))
        index += count
    for name in SINGLE_TEXTURES + PANEL_TEXTURES:
        (system / (name + ".pvr")).write_bytes(pvr_file(name, index))
        index += 1
    for name, number in EVENT_EFFECT_TEXTURES.items():
        (system / (name + ".pvr")).write_bytes(gbix(index) + pvrt(digits_image(name, number)))
        index += 1
    for name in TITLE_CARDS:
        (system / (name + ".pvr")).write_bytes(gbix(index) + pvrt(digits_image(name, TITLE_CARD_LEVELS[name])))
        index += 1
    for k, name in enumerate(EMBLEM_PICTURES):
        (system / (name + ".pvr")).write_bytes(gbix(index) + pvrt(digits_image(name, k)))
        index += 1
