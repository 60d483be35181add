"""The creature garden's data: its texture packs, the 39 creature palettes,
the message sets in five languages, the garden's music and a garden save
file beside the data folder.

The save file is written here by this module's own writer, field by field
at the file's offsets, with zlib's CRC-32 as the check, so that a reader
that takes a field from the wrong place, or checks the wrong bytes, shows.
"""
import struct
import zlib

import cpp_tables
import libraries
import music
import textures

INDEX_BASE = 0x003C0000

# Packs the garden loads, with their texture counts. The common pack's
# pictures are numbered (its cells hold the name font and the digits), so a
# cell taken from the wrong place shows its number.
PACKS = {
    "AL_DX_PARTS_TEX": 16, "AL_BODY": 143, "AL_jewel": 8, "AL_ICON": 58, "AL_EYE": 183, "AL_MOUTH": 172,
    "AL_TEX_COMMON": 7, "AL_DX_ETC": 8, "AL_OBJECT": 16, "AL_TOY": 221, "AL_DX_OBJ_CMN": 8,
    "al_dx_tex_xybutton": 2, "al_garden00vg_2d": 8, "Garden00VGObj": 8, "OBJ_AL_RACE": 16,
    "MopiBlackmarketObj": 8,
}
# The small animals' packs, one per kind in kind order; each picture is drawn
# from its pack's name, so an animal showing another kind's pack shows.
ANIMAL_PACKS = ["GOMA", "PEN", "RAKO", "KUJA", "TUBA", "OUM", "BANB", "USA", "WARA", "GORI", "LION", "ZOU",
                "MOGU", "KOAR", "SUKA"]
PACKS.update({name: 2 for name in ANIMAL_PACKS})
# The face and body packs are numbered too: a frame tells which eye, mouth
# or symbol a creature shows. The eye and mouth packs run on to the race's
# faces (the racers' eye pairs 174-182, their mouths 164-171). The symbol
# pack holds the symbols, the balls, the hero ring's 35 views (7-41) and
# the glowing ball's 16 frames (42-57).
LABELLED = {"AL_TEX_COMMON", "AL_EYE", "AL_MOUTH", "AL_ICON", "AL_BODY"}

# Palette files in the order the game loads them.
PALETTES = ["AL_NC00", "AL_NC01"]
for _first in "CNSFRP":
    for _second in "ZNSFRP":
        PALETTES.append("AL_H%s%s" % (_first, _second))
        if _first == "C" and _second == "P":
            PALETTES.append("AL_DC")
PALETTE_FORMATS = (0, 1, 2, 6)
PALETTE_COLOURS = 48

MESSAGE_SETS = ["MopiDX_Message_System", "MopiDX_Message_Hint", "MopiDX_Message_Odekake",
                "MopiDX_Message_PlayerAction", "MopiDX_Message_Item", "MopiDX_Message_BlackMarket",
                "MopiDX_Message_Race"]
LANGUAGES = "jefsg"
MESSAGES_PER_SET = 8

TRACKS = [16, 113, 114, 115, 124]
# The creatures' banks run past the kit's 48 members: the first
# ("MOPI_A_BANK04", slot 4, sounds from 884) to member 60, so that a look
# at a fruit (935) plays; the second ("MOPI_B_BANK05", slot 5, sounds from
# 1116) to member 66, so that a meal's bites (1175, 1176), gulps and licks
# (up to 1182) play and show in the trace.
CREATURE_BANKS = {"MOPI_A_BANK04": 61, "MOPI_B_BANK05": 67}
# The creature's jingles: a skill's level-up (112), a new type (117-121), the
# end of a life (122) and a pair's meeting (123).
TRACKS += [112, 117, 118, 119, 120, 121, 122, 123]

SAVE_NAME = "ZIBEXIA_DX_MOPIGARDEN.zbx"
SAVE_SIZE = 51232
RECORDS_AT = 2072
RECORD_SIZE = 2048
CHECK_AT = 51224
CHECK_VALUE_BYTES = (1, 6, 3, 4)  # low byte first
CHECK_EARLY_FILLERS = (0, 2, 5)
CHECK_LATE_FILLER = 7
TREES_AT, FRUIT_AT, HATS_AT, ANIMALS_AT, RACE_AT = 28, 148, 948, 1428, 1628
SHOP_COUNT_AT = 1988
TREES_PER_GARDEN = 5
RIPE_FRUIT, GREEN_FRUIT = (60, 70, 80), (20, 30, 40)

# What the kit's garden holds besides the six starting eggs: a named child
# and an adult in the first garden, fruit near its start points, a hat, two
# animals, and ripe fruit on every tree.
STARTING_GARDENS = (4, 4, 5, 5, 6, 6)
CHILD_NAME = "KITCHLD"
ADULT_NAME = "KITADLT"
FRUIT = [(5, 4, 3, (178.0, 1.75, 62.0)), (7, 4, 2, (123.0, 1.75, 42.0)), (10, 4, 4, (-4.0, 0.0, 8.0))]


def garden_start_points(garden):
    """The creature start points of a garden (0 to 2), as the game's table
    (GardenMopiStartPoints) holds them."""
    rows = cpp_tables.table(cpp_tables.source("garden/core/main_task.cpp"), "GardenMopiStartPoints")
    return [tuple(float(v) for v in point) for point in rows[garden]]


# Whole fruit beside the first garden's other creature start points too, so
# that a hungry creature sees one wherever it starts (the first fruit lie by
# points 0, 1 and 7).
FIRST_GARDEN_POINTS = garden_start_points(0)
MORE_START_POINTS = [p for i, p in enumerate(FIRST_GARDEN_POINTS) if i not in (0, 1, 7)]
FRUIT += [(11 + i % 6, 4, 4, (x + 6.0, y, z - 6.0)) for i, (x, y, z) in enumerate(MORE_START_POINTS)]


def _beside_point(i):
    x, y, z = FIRST_GARDEN_POINTS[i]
    return (x, y, z + 4.0)


# The hat and the animals stand 4 beside start points 2, 3 and 5.
HATS = [(3, 4, 0, _beside_point(2))]
ANIMALS = [(0, 4, 0, _beside_point(3)), (7, 4, 0, _beside_point(5))]


def palette_file(number):
    """A PVP palette in the format its number picks: colour i of palette p is
    (p, i, 255 - p) in its format, so each palette's colours are its own."""
    fmt = PALETTE_FORMATS[number % len(PALETTE_FORMATS)]
    colours = b""
    for i in range(PALETTE_COLOURS):
        r, g, b = (number * 6) & 255, (i * 5) & 255, (255 - number * 6) & 255
        if fmt == 0:
            colours += struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | b >> 3)
        elif fmt == 1:
            colours += struct.pack("<H", (r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
        elif fmt == 2:
            colours += struct.pack("<H", 0xF000 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4)
        else:
            colours += bytes((b, g, r, 255))
    header = b"PVPL" + struct.pack("<IHHHH", 8 + len(colours), fmt, 0, 0, PALETTE_COLOURS)
    return header + colours


def message_file(name, language):
    """Offsets big-endian, ended by 0xFFFFFFFF, then each message: the set's
    name, the language letter and the message's number."""
    texts = [("%s %s %d" % (name, language, n)).encode() + b"\0" for n in range(MESSAGES_PER_SET)]
    table = 4 * (MESSAGES_PER_SET + 1)
    out, body, at = b"", b"", table
    for text in texts:
        out += struct.pack(">I", at)
        body += text
        at += len(text)
    return out + struct.pack(">I", 0xFFFFFFFF) + body


def _item(kind, garden, bites, position):
    return struct.pack("<hhHHfff", kind, garden, bites, 0, *position)


FREE_ITEM = struct.pack("<hhHHfff", -1, -1, 0, 0, 0.0, 0.0, 0.0)


def name_bytes(text):
    """A creature's name as its record holds it: seven name-font codes (95
    a blank) and a 0."""
    return bytes(95 if c == " " else ord(c) - 32 for c in text.ljust(7)) + b"\0"


def _record(kind, garden, away=0, name=None, expressed=0, creature=None):
    r = bytearray(RECORD_SIZE)
    r[128] = kind
    r[129] = garden
    r[132] = away & 0xFF
    if name is not None:
        r[18:26] = name_bytes(name)
    r[1080] = expressed
    if creature is not None:
        _creature(r, creature)
    return bytes(r)


# The creatures placed in the first garden, each living (life and its
# maximum), with body values (run-power, swim-fly, alignment, growth), a
# default eye and mouth kind of its own (so each face shows other pictures)
# and a need or two that give its choices something to weigh.
LIFE_AT, BODY_AT, GROWTH_AT, EYE_AT, MOUTH_AT = 138, 168, 192, 209, 210
BALL_AT, HAT_AT, MEDAL_AT = 211, 213, 215
# The record's affection for Zibex (the first character record): the
# hungry child is fond of him, so it comes when he calls. The knowledge
# block keeps a copy of it, which a creature takes back into the record
# when it is made, so both carry it.
AFFECTION_AT, AFFECTION_MIRROR_AT = 1276, 364
SKILLS_AT = {"art": 352, "dances": 353, "songs": 354, "instruments": 355}
NEEDS_AT = 292 + 16   # SLEEPY, SLPDPTH, HUNGER, BREED, TEDIOUS, LONELY, TIRE, ...
NEED_INDEX = {"SLEEPY": 0, "HUNGER": 2, "TEDIOUS": 4, "LONELY": 5, "TIRE": 6}
CREATURES = {
    "KITCHLD": dict(body=(0.0, 0.0, 0.0), growth=0.0, eye=0, mouth=1, needs={"HUNGER": 9000}, fond=80),
    "KITADLT": dict(body=(0.0, 0.0, 0.0), growth=0.5, eye=2, mouth=2, needs={"TIRE": 9500}, hat=3),
    "KITHALF": dict(body=(0.0, 0.0, 0.5), growth=0.0, eye=1, mouth=3, needs={"SLEEPY": 7000}, ball=1),
    "KITHERO": dict(body=(1.0, 0.0, 1.0), growth=1.0, eye=3, mouth=4, needs={"TEDIOUS": 9000}, medal=11,
                    skills=dict(art=0x02, dances=0x01, songs=0x03, instruments=0x01)),
    "KITDARK": dict(body=(0.0, 0.0, -1.0), growth=0.5, eye=4, mouth=5, needs={"HUNGER": 8000}),
}
CREATURE_LIFE = 3000


def _creature(r, c):
    struct.pack_into("<HH", r, LIFE_AT, CREATURE_LIFE, CREATURE_LIFE)
    struct.pack_into("<fff", r, BODY_AT, *c["body"])
    struct.pack_into("<f", r, GROWTH_AT, c["growth"])
    r[EYE_AT] = c["eye"]
    r[MOUTH_AT] = c["mouth"]
    # A hat on the normal adult, a race medal on the hero, the glowing ball
    # over the child halfway to the hero side.
    r[HAT_AT] = c.get("hat", 0)
    r[MEDAL_AT] = c.get("medal", 0)
    r[BALL_AT] = c.get("ball", 0)
    for at in (AFFECTION_AT, AFFECTION_MIRROR_AT):
        struct.pack_into("<b", r, at, c.get("fond", 0))
    for need, value in c["needs"].items():
        struct.pack_into("<H", r, NEEDS_AT + 2 * NEED_INDEX[need], value)
    # The bored hero has learnt to draw (art 2), a dance, two songs and an
    # instrument, so it plays for the others.
    for skill, value in c.get("skills", {}).items():
        r[SKILLS_AT[skill]] = value


def save_image():
    """The kit's garden file, check included."""
    f = bytearray(SAVE_SIZE)
    struct.pack_into("<III", f, 0, 0x4B495447, 0x00C0FFEE, 0)
    for t in range(15):
        # A grown tree: the first garden's five hold three ripe fruits (sizes
        # above 40), the other gardens' ten three green ones, so that the
        # first garden's 16 fruit and 15 ripe on its trees stay under the 40
        # fruit the gardens keep and the market still sells fruit.
        sizes = RIPE_FRUIT if t < TREES_PER_GARDEN else GREEN_FRUIT
        f[TREES_AT + 8 * t:TREES_AT + 8 * t + 8] = bytes((8, 3, 60, 112) + sizes + (0,))
    for i in range(40):
        entry = _item(*FRUIT[i]) if i < len(FRUIT) else FREE_ITEM
        f[FRUIT_AT + 20 * i:FRUIT_AT + 20 * i + 20] = entry
    for i in range(24):
        entry = _item(*HATS[i]) if i < len(HATS) else FREE_ITEM
        f[HATS_AT + 20 * i:HATS_AT + 20 * i + 20] = entry
    for i in range(10):
        entry = _item(*ANIMALS[i]) if i < len(ANIMALS) else FREE_ITEM
        f[ANIMALS_AT + 20 * i:ANIMALS_AT + 20 * i + 20] = entry
    f[RACE_AT:RACE_AT + 13] = bytes((1, 0, 1)) + b"\xff" * 10
    records = [_record(1, g) for g in STARTING_GARDENS]
    records.append(_record(2, 4, away=-1, name=CHILD_NAME, expressed=1, creature=CREATURES[CHILD_NAME]))
    records.append(_record(5, 4, away=-1, name=ADULT_NAME, expressed=1, creature=CREATURES[ADULT_NAME]))
    # A child halfway to the hero side, a grown hero adult (type 6) and a
    # dark adult (type 7).
    for kind, name in ((2, "KITHALF"), (6, "KITHERO"), (7, "KITDARK")):
        records.append(_record(kind, 4, away=-1, name=name, expressed=1, creature=CREATURES[name]))
    for i, r in enumerate(records):
        f[RECORDS_AT + RECORD_SIZE * i:RECORDS_AT + RECORD_SIZE * (i + 1)] = r
    for k, at in enumerate(CHECK_EARLY_FILLERS):
        f[CHECK_AT + at] = 0x5A + k
    value = zlib.crc32(bytes(f)) & 0xFFFFFFFF
    for k, at in enumerate(CHECK_VALUE_BYTES):
        f[CHECK_AT + at] = (value >> (8 * k)) & 0xFF
    f[CHECK_AT + CHECK_LATE_FILLER] = 0xA5
    return bytes(f)


def check_holds(image):
    """The file's check, computed as the game does."""
    if len(image) != SAVE_SIZE:
        return False
    f = bytearray(image)
    stored = 0
    for k, at in enumerate(CHECK_VALUE_BYTES):
        stored |= f[CHECK_AT + at] << (8 * k)
        f[CHECK_AT + at] = 0
    f[CHECK_AT + CHECK_LATE_FILLER] = 0
    return zlib.crc32(bytes(f)) & 0xFFFFFFFF == stored


# A player's files for the road in: the game save resumes Zibex in
# Vellgrove's act 4 at entrance 0, the hotel cabin's inner spot (his second
# scene, as the fields' save), beside the garden file above.
HOTEL_SAVE_FOLDER = "SAVEDATA-hotel"
HOTEL_ENTRANCE = 0


def hotel_save_record():
    import fields_past
    import gamefiles
    r = bytearray(fields_past.scene1_save_record())
    story = fields_past.STORY_STATES + fields_past.STORY_STATE_SIZE * fields_past.ZIBEX
    struct.pack_into("<H", r, story + 6, HOTEL_ENTRANCE)
    import garden_places
    garden_places.add_progress(r)
    r[0:4] = struct.pack("<I", gamefiles.crc16_x25(r[4:]))
    return bytes(r)


def write_save(save_folder):
    """Writes the garden file unless the player's own is there. True when written."""
    save_folder.mkdir(parents=True, exist_ok=True)
    path = save_folder / SAVE_NAME
    if path.exists():
        return False
    path.write_bytes(save_image())
    return True


# The third garden's three time-of-day libraries: a raised terrace where the
# garden puts the player (from its arrivals to the exit at its west end), a
# lower floor round a pool 4 deep, a wall and the pool's water, all in the
# time's colour; 44 textures; the three arrays of the flowing water's
# texture coordinates. The pool is deep enough for a creature to sink 2 past
# the surface and swim, and shallow enough that a player wading in keeps the
# camera, 5 over his feet, above the water.
TIMES = [("Daytime", "daytime", 0xFF60A040), ("Evening", "evening", 0xFFC07030), ("Night", "night", 0xFF304070)]
GARDEN02_TEXTURES = 44
GARDEN02_UVS = 24


def garden02_source(title, lower, colour):
    src = libraries.Source()
    names = ", ".join('{"garden02ol_%s_%d", 0, 0}' % (lower, k) for k in range(GARDEN02_TEXTURES))
    src.add("TexEntry g02names[%d] = {%s};\nTex g02tex = {g02names, %d};" % (GARDEN02_TEXTURES, names, GARDEN02_TEXTURES))
    pieces = [  # (half sizes, centre, flags): the top of each floor is its walking height
        ((180.0, 2.0, 110.0), (140.0, 13.3, -90.0), 0x80000001),  # terrace at 15.3
        # The lower floor at 0, round the pool's hole (x -190..-110, z 110..190).
        ((55.0, 2.0, 160.0), (-245.0, -2.0, 160.0), 0x80000001),
        ((205.0, 2.0, 160.0), (95.0, -2.0, 160.0), 0x80000001),
        ((40.0, 2.0, 55.0), (-150.0, -2.0, 55.0), 0x80000001),
        ((40.0, 2.0, 65.0), (-150.0, -2.0, 255.0), 0x80000001),
        ((4.0, 30.0, 110.0), (324.0, 30.0, -90.0), 0x80000001),   # the wall east of the terrace
        ((40.0, 2.0, 40.0), (-150.0, -6.0, 150.0), 0x80000001),  # the pool's bed at -4
        # The pool: water from its bed up to 0, the garden's water height, so
        # what falls in sinks past its surface and swims.
        ((40.0, 2.0, 40.0), (-150.0, -2.0, 150.0), 0x80000002),
    ]
    entries = []
    for i, (half, centre, flags) in enumerate(pieces):
        shade = colour if flags != 0x80000002 else (0x80000000 | (colour & 0xFFFFFF))
        model = src.box_model(half, shade)
        node = src.node(model, centre, name="g02land%d" % i)
        radius = (half[0] ** 2 + half[1] ** 2 + half[2] ** 2) ** 0.5
        entries.append("{%s, %s, %s, %s, 0, 0, &%s, 0, 0x%08x}" % (
            libraries.num(centre[0]), libraries.num(centre[1]), libraries.num(centre[2]), libraries.num(radius),
            node, flags))
    src.add("LandE g02entries[%d] = {%s};" % (len(entries), ", ".join(entries)))
    src.add("Land g02land = {%d, 0, 0, 0, 3000, g02entries, 0, 0, &g02tex, 0};" % len(entries))
    objects = src.node(src.box_model((6.0, 6.0, 6.0), colour), (0, 6, 0), name="g02object")
    uvs = []
    for a in range(3):
        values = ", ".join("%d" % ((k * 8 + a * 64) & 0xFF) for k in range(2 * GARDEN02_UVS))
        src.add("short g02uv%d[%d] = {%s};" % (a, 2 * GARDEN02_UVS, values))
        uvs.append("g02uv%d" % a)
    src.add("EXPORT void* stg_garden02_ol_objects[1] = {&%s};" % objects)
    src.add("EXPORT void* texlist_garden02ol_%s[1] = {&g02tex};" % lower)
    src.add("EXPORT void* objLandTableGarden02_%s[1] = {&g02land};" % title)
    src.add("EXPORT void* stg_garden02_ol_vertuvs[3] = {%s};" % ", ".join(uvs))
    return src.text()


def write_libraries(system):
    for i, (title, lower, colour) in enumerate(TIMES):
        libraries.compile_library(garden02_source(title, lower, colour),
                                  system / ("MopiStgGarden02OL_%s.dll" % title), 0x18000000 + i * 0x01000000)


def write(system):
    write_libraries(system)
    index = INDEX_BASE
    for name, count in PACKS.items():
        path = system / textures.pack_file_name(name)
        if not path.exists():
            path.write_bytes(textures.pvm_file(name, index, count, name in LABELLED))
        index += count
    for n, stem in enumerate(PALETTES):
        (system / (stem + ".PVP")).write_bytes(palette_file(n))
    for name in MESSAGE_SETS:
        for letter in LANGUAGES:
            (system / ("%s_%s.bin" % (name, letter))).write_bytes(message_file(name, letter))
    folder = system / "SoundData" / "BGM" / "WMA"
    folder.mkdir(parents=True, exist_ok=True)
    import media
    for track in TRACKS:
        path = folder / (music.stem(track) + ".wma")
        if not path.exists() and not media.queued(path):
            media.tone(path, music.pitch(track), music.SECONDS)
    import sounds
    bank_folder = system / "SoundData" / "SE"
    bank_folder.mkdir(parents=True, exist_ok=True)
    for name, count in CREATURE_BANKS.items():
        (bank_folder / (name + ".dat")).write_bytes(sounds.bank(name, count))
    write_save(system.resolve().parent / "SAVEDATA")
    import gamefiles
    hotel = system.resolve().parent / HOTEL_SAVE_FOLDER
    hotel.mkdir(parents=True, exist_ok=True)
    (hotel / gamefiles.SAVE_NAME).write_bytes(hotel_save_record())
    (hotel / SAVE_NAME).write_bytes(save_image())


def check(system, problems):
    import check as kit_check
    import sounds
    for name, count in CREATURE_BANKS.items():
        bank = system / "SoundData" / "SE" / (name + ".dat")
        if not bank.is_file() or bank.read_bytes() != sounds.bank(name, count):
            problems.append("%s: not %d members" % (bank.name, count))
    for name in PACKS:
        path = system / textures.pack_file_name(name)
        if path.exists():
            kit_check.check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)
    for title, _, _ in TIMES:
        if not (system / ("MopiStgGarden02OL_%s.dll" % title)).exists():
            problems.append("MopiStgGarden02OL_%s.dll: missing" % title)
    if len(PALETTES) != 39:
        problems.append("garden: %d palettes, not 39" % len(PALETTES))
    for stem in PALETTES:
        if not (system / (stem + ".PVP")).exists():
            problems.append("%s.PVP: missing" % stem)
    for name in MESSAGE_SETS:
        for letter in LANGUAGES:
            path = system / ("%s_%s.bin" % (name, letter))
            if not path.exists():
                problems.append("%s: missing" % path.name)
                continue
            data = path.read_bytes()
            first = struct.unpack_from(">I", data, 0)[0]
            text = data[first:data.index(b"\0", first)].decode()
            if text != "%s %s 0" % (name, letter):
                problems.append("%s: message 0 reads %r" % (path.name, text))
    import gamefiles
    hotel = system.resolve().parent / HOTEL_SAVE_FOLDER
    game = hotel / gamefiles.SAVE_NAME
    if not game.is_file() or game.read_bytes() != hotel_save_record():
        problems.append("%s: Zibex does not resume at the hotel cabin" % game)
    if not check_holds((hotel / SAVE_NAME).read_bytes() if (hotel / SAVE_NAME).is_file() else b""):
        problems.append("%s: no whole garden file" % (hotel / SAVE_NAME))
    save = system.resolve().parent / "SAVEDATA" / SAVE_NAME
    if not save.exists():
        problems.append("%s: missing" % SAVE_NAME)
        return
    image = save.read_bytes()
    if not check_holds(image):
        problems.append("%s: %d bytes, check does not hold" % (SAVE_NAME, len(image)))
        return
    kinds = [image[RECORDS_AT + RECORD_SIZE * i + 128] for i in range(24)]
    gardens = [image[RECORDS_AT + RECORD_SIZE * i + 129] for i in range(24)]
    if kinds[:6] != [1] * 6 or tuple(gardens[:6]) != STARTING_GARDENS:
        problems.append("%s: the six starting records read %r in gardens %r" % (SAVE_NAME, kinds[:6], gardens[:6]))
