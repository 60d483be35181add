"""The seven model-data libraries: 32-bit Windows DLLs compiled from
generated C by the cross-compiler, so that the compiler lays out the records
and writes the relocations the way the game's own libraries have them.

Every data export is an array of pointers; all elements of an export point
to one small record of the export's kind (a textured square, a one-key
motion, texture lists naming the kit's single textures, a one-entry land
table), which keeps the libraries small while any element the program asks
for exists.
"""
import shutil
import subprocess
import tempfile
from pathlib import Path

CROSS_COMPILER = "i686-w64-mingw32-gcc"
ELEMENTS = 216  # above the highest element any of the program's tables reads
TEXLIST_VARIANTS = 4

LIBRARIES = [
    ("chrmodels.dll", [
        "___ZIBEX_MODELS", "___ZIBEX_OBJECTS", "___ZIBEX_ACTIONS", "___ZIBEX_MOTIONS",
        "___FENNO_MODELS", "___FENNO_OBJECTS", "___FENNO_ACTIONS", "___FENNO_MOTIONS",
        "___BRAKKLOD_MODELS", "___BRAKKLOD_OBJECTS", "___BRAKKLOD_ACTIONS", "___BRAKKLOD_MOTIONS",
        "___RYN_MODELS", "___RYN_OBJECTS", "___RYN_ACTIONS", "___RYN_MOTIONS",
        "___GUB_MODELS", "___GUB_OBJECTS", "___GUB_ACTIONS", "___GUB_MOTIONS", "___GUB_POINTS",
        "___Q702_OBJECTS", "___Q702_MATERIALS", "___Q702_ACTIONS", "___Q702_MOTIONS"]),
    ("dad00models.dll", [
        "___LANDTABLEVG", "___DAD00VG00_OBJECTS", "___DAD00VG01_OBJECTS", "___DAD00VG02_OBJECTS",
        "___DAD00VG03_OBJECTS", "___DAD00VG04_OBJECTS", "___MODEL_VG_PEOPLE_OBJECTS", "___MODEL_VG_PEOPLE_MOTIONS",
        "___DAD00_TEXLISTS"]),
    ("zor01models.dll", [
        "___LANDTABLESK", "___ZOR01_OBJECTS", "___ZOR01_TEXLISTS", "___ZOR01_ACTIONS", "___ZOR01_MODELS",
        "___ZOR01_POINTS", "___ZOR01_MOTIONS", "___ZOR01_CACTIONS", "SetClip_SK00", "SetClip_SK01"]),
    ("zev01Omodels.dll", [
        "___LANDTABLESK", "___ZEV01O_OBJECTS", "___ZEV01O_MOTIONS", "___ZEV01O_MODELS", "___ZEV01O_TEXLISTS",
        "___ZEV01O_ACTIONS", "___ZEV01O_CACTIONS", "SetClip_SK31"]),
    ("doz02models.dll", [
        "___LANDTABLEOL", "___DOZ02OL00_OBJECTS", "___DOZ02OL01_OBJECTS", "___DOZ02OL02_OBJECTS",
        "___DOZ02_OBJECTS", "___DOZ02_MOTIONS", "___DOZ02_MODELS", "___DOZ02_ACTIONS", "___DOZ02_TEXLISTS"]),
    ("div03models.dll", [
        "___LANDTABLEPAST", "___DIV03PAST01_OBJECTS", "___DIV03PAST02_OBJECTS", "___DIV03_OBJECTS",
        "___DIV03_MOTIONS", "___DIV03_ACTIONS", "___DIV03_TEXLISTS"]),
    ("bossmurko0models.dll", [
        "___LANDTABLEBOSSMURKO0", "___BOSSMURKO0LAND_OBJECTS", "___BOSSMURKO0_OBJECTS", "___BOSSMURKO0_ACTIONS",
        "___BOSSMURKO0_TEXLISTS"]),
]

# The 32-bit records. Sizes: node 52, model 44, mesh 28, material 20, land
# table 32, land entry 36.
RECORDS = r"""
#define EXPORT __declspec(dllexport)
typedef struct { float x, y, z; } V3;
typedef struct { unsigned diffuse, specular; float exponent; unsigned texture, attributes; } Mat;
typedef struct { unsigned short typeMat, count; short* polys; void* r0; void* r1; unsigned* colors; short* uvs; void* buf; } Mesh;
typedef struct { V3* points; V3* normals; unsigned vcount; Mesh* meshes; Mat* mats; unsigned short meshCount, matCount; V3 center; float radius; unsigned rt; } Mdl;
typedef struct Node { unsigned flags; void* model; V3 pos; int rot[3]; V3 scale; struct Node* child; struct Node* sibling; } Node;
typedef struct { void* keys; unsigned frames; unsigned short mask, listWord; } Mot;
typedef struct { Node* obj; Mot* mot; } Act;
typedef struct { const char* name; unsigned attr; void* tex; } TexEntry;
typedef struct { TexEntry* entries; unsigned count; } Tex;
typedef struct { float v[16]; } Cam;
typedef struct { Cam* cam; Mot* mot; } CAct;
typedef struct { unsigned frame; float x, y, z; } Key;
typedef struct { void* list; unsigned count; } KeyRec1;
typedef struct { float x, y, z, r; unsigned res0, res1; Node* obj; unsigned group, flags; } LandE;
typedef struct { float frame, step, count; Node* obj; Act* act; Tex* tex; } LandA;
typedef struct { short count, animCount; unsigned short flags, loads; float dist; LandE* entries; LandA* anims; const char* pack; Tex* tex; unsigned res; } Land;
_Static_assert(sizeof(Node) == 52, "node");
_Static_assert(sizeof(Mdl) == 44, "model");
_Static_assert(sizeof(Mesh) == 28, "mesh");
_Static_assert(sizeof(Mat) == 20, "material");
_Static_assert(sizeof(LandE) == 36, "land entry");
_Static_assert(sizeof(Land) == 32, "land table");

/* A textured square of two triangles, 20 units a side, facing +z. */
V3 points[4] = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}};
V3 normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
Mat mats[2] = {{0xFFFFFFFF, 0, 8, 0, 0x00300000}, {0xFFC0C0C0, 0, 8, 1, 0x00300000}};
short tris[6] = {0, 1, 2, 0, 2, 3};
unsigned colours[6] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
short uvs[12] = {0, 255, 255, 255, 255, 0, 0, 255, 255, 0, 0, 0};
Mesh mesh = {0, 2, tris, 0, 0, colours, uvs, 0};
Mdl model = {points, normals, 4, &mesh, mats, 1, 2, {0, 0, 0}, 15, 0};
Node node = {0, &model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0, 0};
Key keys[2] = {{0, 0, 0, 0}, {29, 0, 0, 0}};
KeyRec1 rec = {keys, 2};
Mot motion = {&rec, 30, 1, 1};
Act action = {&node, &motion};
Cam camera = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
CAct cameraAction = {&camera, &motion};
TexEntry names[%(texnames)d] = {%(texentries)s};
%(texlists)s
LandE landEntry = {0, 0, 0, 15, 0, 0, &node, 0, 0x80000001};
Land land = {1, 0, 0x0002, 0, 3000, &landEntry, 0, 0, &texlist0, 0};
"""

POINTER_BY_ENDING = [("_OBJECTS", "&node"), ("_MODELS", "&model"), ("_CACTIONS", "&cameraAction"),
                     ("_ACTIONS", "&action"), ("_MOTIONS", "&motion"), ("_MATERIALS", "mats"),
                     ("_POINTS", "points")]


class LibraryError(RuntimeError):
    pass


def element(export, k):
    """The record element k of an export points to."""
    if export.startswith("___LANDTABLE"):
        return "&land"
    if export.endswith("_TEXLISTS"):
        return "&texlist%d" % (k % TEXLIST_VARIANTS)
    for ending, record in POINTER_BY_ENDING:
        if export.endswith(ending):
            return record
    raise LibraryError("no record kind for the export " + export)


def source(exports, texture_names):
    entries = ", ".join('{"%s", 0, 0}' % n for n in texture_names)
    # Texture list v names the first v + 1 single textures.
    texlists = "\n".join("Tex texlist%d = {names, %d};" % (v, v + 1) for v in range(TEXLIST_VARIANTS))
    c = RECORDS % {"texnames": len(texture_names), "texentries": entries, "texlists": texlists}
    for export in exports:
        if export.startswith("SetClip_"):
            # The program keeps its own clip-level code; the library only
            # has to carry the function.
            c += "EXPORT void %s(int level) { (void)level; }\n" % export
            continue
        pointers = ", ".join(element(export, k) for k in range(ELEMENTS))
        c += "EXPORT void* %s[%d] = {%s};\n" % (export, ELEMENTS, pointers)
    return c


def compile_library(c_source, out, image_base):
    compiler = shutil.which(CROSS_COMPILER)
    if compiler is None:
        raise LibraryError(CROSS_COMPILER + " is missing (scripts/deps installs gcc-mingw-w64-i686)")
    with tempfile.TemporaryDirectory(prefix="datakit-") as work:
        c_file = Path(work) / "library.c"
        c_file.write_text(c_source)
        built = Path(work) / "library.dll"
        # No time stamp, no symbols and a fixed image base (the linker would
        # otherwise choose one from the path): the same source gives the same bytes.
        command = [compiler, "-shared", "-s", "-O1", "-Wl,--no-insert-timestamp",
                   "-Wl,--disable-auto-image-base", "-Wl,--image-base,0x%08x" % image_base,
                   "-o", str(built), str(c_file)]
        result = subprocess.run(command, capture_output=True, text=True, cwd=work)
        if result.returncode != 0:
            raise LibraryError("%s failed building %s:\n%s" % (CROSS_COMPILER, out.name, result.stderr))
        shutil.copyfile(built, out)


def write(system, texture_names):
    for i, (file_name, exports) in enumerate(LIBRARIES):
        compile_library(source(exports, texture_names[:TEXLIST_VARIANTS]), system / file_name, 0x10000000 + i * 0x01000000)
