"""Reads a written kit back and says what is wrong with it: the libraries'
exports and the records they reach (sizes, counts, pointers, indices), the
texture packs, the set and camera files and the save. Each problem is one
line naming the file and the place; none means the kit reads back whole.
"""
import re
import struct
from pathlib import Path

import gamefiles
import libraries
import media
import textures

NODE, MODEL, MESH, MATERIAL, MOTION, ACTION, TEXLIST, TEXENTRY = 52, 44, 28, 20, 12, 8, 8, 12
LAND_TABLE, LAND_ENTRY = 32, 36
MAX_VERTICES, MAX_TEXLIST, MAX_LAND = 0x100000, 4096, 0x4000


class Image:
    """A 32-bit DLL image: its sections mapped by virtual address and its
    exports by name."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not a DLL (no MZ header)")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE image")
        sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
        opt = pe + 24
        if struct.unpack_from("<H", data, opt)[0] != 0x10B:
            raise ValueError("not a 32-bit image")
        self.base = struct.unpack_from("<I", data, opt + 28)[0]
        export_rva, export_size = struct.unpack_from("<II", data, opt + 96)
        self.sections = []
        for s in range(sections):
            at = opt + optional_size + 40 * s
            vsize, rva, raw_size, raw = struct.unpack_from("<IIII", data, at + 8)
            if raw + raw_size > len(data):
                raise ValueError("section %d runs past the end of the file" % s)
            self.sections.append((rva, vsize or raw_size, raw, raw_size))
        self.exports = {}
        if export_rva:
            count_functions, count_names, functions, names, ordinals = struct.unpack_from(
                "<IIIII", self.bytes_at(export_rva + 20, 20), 0)
            for i in range(count_names):
                name_rva = self.u32(self.base + names + 4 * i)
                ordinal = struct.unpack_from("<H", self.bytes_at(ordinals + 2 * i, 2), 0)[0]
                if ordinal >= count_functions:
                    raise ValueError("an export names a function that does not exist")
                self.exports[self.string(self.base + name_rva)] = self.u32(self.base + functions + 4 * ordinal)

    def offset(self, rva, length):
        """The file offset of bytes that the file holds, else None."""
        for start, size, raw, raw_size in self.sections:
            if start <= rva and rva + length <= start + min(size, raw_size):
                return raw + rva - start
        return None

    def bytes_at(self, rva, length):
        """Bytes of the loaded image: a section's part beyond what the file
        holds (its zero-filled tail) reads as zeros."""
        for start, size, raw, raw_size in self.sections:
            if start <= rva and rva + length <= start + size:
                held = self.data[raw + rva - start:raw + min(rva - start + length, raw_size)] if rva - start < raw_size else b""
                return held + bytes(length - len(held))
        raise ValueError("0x%08x (+%d bytes) lies outside the image" % (self.base + rva, length))

    def read(self, va, length):
        return self.bytes_at(va - self.base, length)

    def u32(self, va):
        return struct.unpack("<I", self.read(va, 4))[0]

    def string(self, va):
        out = b""
        while len(out) < 256:
            c = self.read(va + len(out), 1)
            if c == b"\0":
                return out.decode("latin-1")
            out += c
        raise ValueError("a name at 0x%08x is not ended" % va)

    def extent(self, rva):
        """Bytes from an export's start to the next export or its section's end."""
        after = sorted(r for r in self.exports.values() if r > rva)
        for start, size, _, raw_size in self.sections:
            if start <= rva < start + size:
                return min([start + size] + after) - rva
        return 0


class LibraryChecker:
    def __init__(self, image, name, system, problems):
        self.image, self.name, self.system, self.problems = image, name, system, problems
        self.seen = set()

    def problem(self, where, what):
        self.problems.append("%s: %s: %s" % (self.name, where, what))

    def fields(self, fmt, va, size):
        return struct.unpack("<" + fmt, self.image.read(va, size))

    def node(self, va, where):
        work = [va]
        while work:
            va = work.pop()
            if va == 0 or ("node", va) in self.seen:
                continue
            self.seen.add(("node", va))
            flags, model, *_rest, child, sibling = self.fields("II3f3i3fII", va, NODE)
            if model:
                self.model(model, where)
            work += [child, sibling]
            if len(self.seen) > 200000:
                raise ValueError("an object tree without end")

    def model(self, va, where):
        if ("model", va) in self.seen:
            return
        self.seen.add(("model", va))
        points, normals, count, meshes, materials, mesh_count, material_count = self.fields("IIIIIHH", va, 24)
        radius = self.fields("f", va + 36, 4)[0]
        if count > MAX_VERTICES or radius != radius:
            return self.problem(where, "model 0x%08x has impossible counts" % va)
        self.image.read(points, 12 * count)
        if normals:
            self.image.read(normals, 12 * count)
        if material_count:
            self.image.read(materials, MATERIAL * material_count)
        for m in range(mesh_count):
            type_material, polygons, indices = self.fields("HHI", meshes + MESH * m, 8)
            kind, material = type_material >> 14, type_material & 0x3FFF
            if kind == 0 and polygons:
                for v in struct.unpack("<%dh" % (3 * polygons), self.image.read(indices, 6 * polygons)):
                    if not 0 <= v < count:
                        return self.problem(where, "model 0x%08x mesh %d names vertex %d of %d" % (va, m, v, count))
            if material_count and material >= material_count:
                self.problem(where, "model 0x%08x mesh %d uses material %d of %d" % (va, m, material, material_count))

    def motion(self, va, where):
        if ('motion', va) in self.seen:
            return
        self.seen.add(('motion', va))
        keys, frames, mask, list_word = self.fields("IIHH", va, MOTION)
        lists = list_word & 0xFF3F
        if keys and lists:
            self.image.read(keys, 8 * lists)
        if frames == 0:
            self.problem(where, "motion 0x%08x has no frames" % va)

    def texlist(self, va, where):
        if ('texlist', va) in self.seen:
            return
        self.seen.add(('texlist', va))
        entries, count = self.fields("II", va, TEXLIST)
        if count > MAX_TEXLIST:
            return self.problem(where, "texture list of %d entries" % count)
        for e in range(count):
            name = self.image.string(self.image.u32(entries + TEXENTRY * e))
            if not (self.system / (name + ".pvr")).exists() and not (self.system / (name + ".PVR")).exists():
                self.problem(where, "texture list names %s, which the kit lacks" % name)

    def land(self, va, where):
        if ('land', va) in self.seen:
            return
        self.seen.add(('land', va))
        count, anims, flags, loads, distance, entries, anim_list, pack, tex, reserved = self.fields(
            "hhHHfIIIII", va, LAND_TABLE)
        if not 0 < count <= MAX_LAND or anims < 0:
            return self.problem(where, "land table with %d entries and %d animated pieces" % (count, anims))
        if flags & 2 and tex:
            self.texlist(tex, where)
        for e in range(count):
            x, y, z, r, _, _, node, group, entry_flags = self.fields("4fIIIII", entries + LAND_ENTRY * e, LAND_ENTRY)
            if node == 0:
                self.problem(where, "land entry %d has no object" % e)
                continue
            self.node(node, where)
            self.sphere_holds_piece(node, (x, y, z), r, "%s entry %d" % (where, e))

    def sphere_holds_piece(self, node, centre, radius, where):
        """Every point of the piece's model, placed by its root node, lies
        in the entry's bounding sphere."""
        _, model, px, py, pz = self.fields("II3f", node, 20)
        if not model:
            return
        points, _, count = self.fields("III", model, 12)
        for i in range(count):
            x, y, z = self.fields("3f", points + 12 * i, 12)
            d2 = (x + px - centre[0]) ** 2 + (y + py - centre[1]) ** 2 + (z + pz - centre[2]) ** 2
            if d2 > radius * radius * 1.0001:
                return self.problem(where, "point %d lies outside the bounding sphere" % i)

    def export(self, export):
        rva = self.image.exports.get(export)
        if rva is None:
            return self.problem(export, "missing")
        if export.startswith("SetClip_"):
            return
        count = self.image.extent(rva) // 4
        if count < libraries.element_count(export):
            return self.problem(export, "%d elements, expected %d" % (count, libraries.element_count(export)))
        for k in range(libraries.element_count(export)):
            where = "%s[%d]" % (export, k)
            try:
                va = self.image.u32(self.image.base + rva + 4 * k)
                if va == 0:
                    self.problem(where, "null")
                elif export.startswith("___LANDTABLE"):
                    self.land(va, where)
                elif export.endswith("_TEXLISTS"):
                    self.texlist(va, where)
                elif export.endswith("_CACTIONS"):
                    self.fields("II", va, 8)
                elif export.endswith("_ACTIONS"):
                    obj, mot = self.fields("II", va, ACTION)
                    self.node(obj, where)
                    self.motion(mot, where)
                elif export.endswith("_MOTIONS"):
                    self.motion(va, where)
                elif export.endswith("_MODELS"):
                    self.model(va, where)
                elif export.endswith("_OBJECTS"):
                    self.node(va, where)
                elif export.endswith("_MATERIALS"):
                    self.image.read(va, MATERIAL)
                elif export.endswith("_POINTS"):
                    self.image.read(va, 12)
            except (ValueError, struct.error) as error:
                self.problem(where, str(error))


def check_libraries(system, problems):
    for file_name, exports in libraries.LIBRARIES:
        path = system / file_name
        if not path.exists():
            problems.append("%s: missing" % file_name)
            continue
        try:
            image = Image(path.read_bytes())
        except (ValueError, struct.error) as error:
            problems.append("%s: %s" % (file_name, error))
            continue
        checker = LibraryChecker(image, file_name, system, problems)
        for export in libraries.library_exports(file_name, exports):
            checker.export(export)


# The game's sources: the folders whose code binds library exports.
SOURCE_ROOT = Path(__file__).resolve().parents[2]
GAME_FOLDERS = ("core", "player", "characters", "objects", "enemies", "stages", "fields", "bosses", "frontend",
                "events", "garden", "emulator")
EXPORT_NAME = re.compile(r'"((?:___|SetClip_)[A-Za-z0-9_]+)"')


def game_bound_exports(root=SOURCE_ROOT):
    """The exports the game binds: {library file name: [export, ...]} from
    its table of each library's exports (core/bind/data_modules.cpp), and
    under None the export names any other game source reads, from whichever
    library carries them. Empty when the sources are not beside the kit."""
    bound = {}
    table = root / "core" / "bind" / "data_modules.cpp"
    if not table.exists():
        return bound
    text = table.read_text()
    files = re.search(r"DataModuleFiles\[[^]]*\]\s*=\s*\{(.*?)\};", text, re.S)
    order = re.search(r"kModuleExports\[[^]]*\]\s*=\s*\{(.*?)\};", text, re.S)
    if files and order:
        names = [n.split("\\\\")[-1] for n in re.findall(r'"([^"]+)"', files.group(1))]
        for file_name, array in zip(names, re.findall(r"\w+", order.group(1))):
            rows = re.search(r"%s\[\]\s*=\s*\{(.*?)\};" % re.escape(array), text, re.S)
            bound[file_name] = EXPORT_NAME.findall(rows.group(1)) if rows else []
    elsewhere = set()
    for folder in GAME_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            # The library reader names kinds of exports ("___LANDTABLE"...), not exports.
            if path.suffix in (".cpp", ".h") and path not in (table, table.with_name("data_library.cpp")):
                elsewhere.update(EXPORT_NAME.findall(path.read_text(errors="replace")))
    bound[None] = sorted(elsewhere)
    return bound


def check_bound_exports(system, problems, bound=None):
    """Every export the game binds that the kit's libraries lack."""
    bound = game_bound_exports() if bound is None else bound
    carried = {}
    for file_name, _ in libraries.LIBRARIES:
        path = system / file_name
        try:
            carried[file_name] = set(Image(path.read_bytes()).exports) if path.exists() else set()
        except (ValueError, struct.error):
            carried[file_name] = set()
    everywhere = set().union(*carried.values()) if carried else set()
    for file_name, exports in bound.items():
        if file_name is None:
            for export in exports:
                if export not in everywhere:
                    problems.append("%s: bound by the game, in no library of the kit" % export)
            continue
        for export in exports:
            if export not in carried.get(file_name, set()):
                problems.append("%s: %s: bound by the game, missing from the kit" % (file_name, export))


def check_named_packs(system, names, problems):
    """Reads each named pack of the folder back, or lists it as missing."""
    import textures
    for name in names:
        path = system / textures.pack_file_name(name)
        if path.exists():
            check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)


def check_pack(path, problems):
    data = path.read_bytes()
    try:
        if data[:4] != b"PVMH":
            return problems.append("%s: no PVMH header" % path.name)
        header_size = struct.unpack_from("<I", data, 4)[0]
        flags, count = struct.unpack_from("<HH", data, 8)
        at = 8 + header_size
        for t in range(count):
            if data[at:at + 4] == b"GBIX":
                at += 8 + struct.unpack_from("<I", data, at + 4)[0]
            if data[at:at + 4] != b"PVRT":
                return problems.append("%s: texture %d of %d is missing" % (path.name, t, count))
            size = struct.unpack_from("<I", data, at + 4)[0]
            _, _, _, w, h = struct.unpack_from("<BBHHH", data, at + 8)
            if size < 8 + 2 * w * h or at + 8 + size > len(data):
                return problems.append("%s: texture %d is cut short" % (path.name, t))
            at += 8 + size
    except struct.error:
        problems.append("%s: cut short" % path.name)


# The packs the yellow gem draws from: every texel of theirs is yellow.
YELLOW_GEM_PACKS = ("GEM_YELLOW", "M_EM_YELLOW")


def yellow(texel):
    """An RGB 5-6-5 texel whose red and green both stand well over its blue
    and neither is more than twice the other."""
    r, g, b = (texel >> 11) << 3, ((texel >> 5) & 0x3F) << 2, (texel & 0x1F) << 3
    return min(r, g) >= b + 48 and max(r, g) <= 2 * min(r, g)


def pack_pictures(data):
    """(pixel format, texels) of each picture of a pack the kit wrote."""
    at = 8 + struct.unpack_from("<I", data, 4)[0]
    pictures = []
    while at + 16 <= len(data):
        tag, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        if tag == b"PVRT":
            pixel_format, _, _, w, h = struct.unpack_from("<BBHHH", data, at + 8)
            pictures.append((pixel_format, struct.unpack_from("<%dH" % (w * h), data, at + 16)))
        at += 8 + size
    return pictures


def check_yellow_gem(system, problems):
    for name in YELLOW_GEM_PACKS:
        path = system / textures.pack_file_name(name)
        if not path.exists():
            continue
        for k, (pixel_format, texels) in enumerate(pack_pictures(path.read_bytes())):
            off = sum(1 for t in texels if pixel_format != textures.PIXEL_RGB565 or not yellow(t))
            if off:
                problems.append("%s: picture %d has %d of %d texels that are not yellow" % (
                    path.name, k, off, len(texels)))


def check_records(path, header, record, count_format, problems):
    data = path.read_bytes()
    if len(data) < header:
        return problems.append("%s: shorter than its %d-byte header" % (path.name, header))
    count = struct.unpack_from(count_format, data, 0)[0]
    if len(data) != header + record * count:
        problems.append("%s: %d bytes for %d records of %d" % (path.name, len(data), count, record))


def check_camera_entries(path, problems):
    """Every zone names a mode and an adjust of the camera's tables and a
    shape that can hold the player."""
    data = path.read_bytes()
    count = struct.unpack_from("<H", data, 0)[0] if len(data) >= 2 else 0
    for i in range(count):
        at = 64 + 64 * i
        if at + 64 > len(data):
            return
        mode, _, adjust, shape = struct.unpack_from("<4b", data, at)
        if not 0 <= mode < gamefiles.CAMERA_MODE_COUNT or not 0 <= adjust < gamefiles.CAMERA_ADJUST_COUNT:
            problems.append("%s: entry %d names mode %d and adjust %d, beyond the camera's tables" % (
                path.name, i, mode, adjust))
        if not 0 <= shape <= 2:
            problems.append("%s: entry %d has zone shape %d" % (path.name, i, shape))

def check(system):
    """The problems found in the kit written into `system`."""
    system = Path(system)
    problems = []
    if not system.is_dir():
        return ["%s: not a folder" % system]
    check_libraries(system, problems)
    check_bound_exports(system, problems)
    for name, _, _ in textures.all_packs():
        path = system / textures.pack_file_name(name)
        if path.exists():
            check_pack(path, problems)
        else:
            problems.append("%s: missing" % path.name)
    check_yellow_gem(system, problems)
    for stem in gamefiles.SET_STEMS:
        path = system / ("set%sZ.bin" % stem)
        if path.exists():
            check_records(path, 32, 32, "<I", problems)
        else:
            problems.append("%s: missing" % path.name)
    for stem in gamefiles.CAM_STEMS:
        path = system / ("cam%sZ.bin" % stem)
        if path.exists():
            check_records(path, 64, 64, "<H", problems)
            check_camera_entries(path, problems)
        else:
            problems.append("%s: missing" % path.name)
    for language in ("VOICE_JP", "VOICE_US"):
        for n in media.BRAKKLOD_SCENE_VOICES + media.SHORT_SCENE_VOICES:
            path = system / "SoundData" / language / "WMA" / ("%04d.wma" % n)
            if not path.exists() or path.stat().st_size == 0:
                problems.append("%s/%s: missing or empty" % (language, path.name))
    save = system.resolve().parent / "SAVEDATA" / gamefiles.SAVE_NAME
    if save.exists():
        data = save.read_bytes()
        if len(data) != gamefiles.SAVE_SIZE:
            problems.append("%s: %d bytes, not %d" % (save.name, len(data), gamefiles.SAVE_SIZE))
        elif struct.unpack_from("<I", data, 0)[0] != gamefiles.crc16_x25(data[4:]):
            problems.append("%s: its check sum does not match" % save.name)
    check_story_saves(system, problems)
    return problems


def check_story_saves(system, problems):
    """Each save at a step of Zibex's story: whole, its sum right, and its
    story state the row's (scene, step, entrance, resume point)."""
    import zibex_story_saves as saves
    names, _ = gamefiles._new_game_rows()
    states = names["SaveOffset__StoryStates"] + names["kStoryStateSize"] * saves.ZIBEX
    for folder, (scene, step, level, act, entrance, *_) in saves.SAVES.items():
        path = system.resolve().parent / folder / gamefiles.SAVE_NAME
        data = path.read_bytes() if path.exists() else b""
        if len(data) != gamefiles.SAVE_SIZE:
            problems.append("%s/%s: %d bytes, not %d" % (folder, path.name, len(data), gamefiles.SAVE_SIZE))
        elif struct.unpack_from("<I", data, 0)[0] != gamefiles.crc16_x25(data[4:]):
            problems.append("%s/%s: its check sum does not match" % (folder, path.name))
        elif struct.unpack_from("<hhHH", data, states + 2) != (step, scene, entrance, level << 8 | act):
            problems.append("%s/%s: Zibex's story state is %s" % (folder, path.name,
                                                                 struct.unpack_from("<hhHH", data, states + 2)))

