/* A small data library: the PE reader fuzz target's seed. */
typedef struct { float x, y, z; } V3;
/* These structs are the bytes the reader gets, so field order and widths matter. A PE32 pointer
   fills one 32-bit word. */
typedef struct { unsigned short typeMat, count; short* polys; void* r0; void* r1; unsigned* colors; short* uvs; void* buf; } Mesh;
typedef struct { V3* points; V3* normals; unsigned vcount; Mesh* meshes; void* mats; unsigned short meshCount, matCount; V3 center; float radius; unsigned rt; } Mdl;
typedef struct Node { unsigned flags; void* model; float p[9]; struct Node* child; struct Node* sibling; } Node;
V3 points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
/* A length, then that many indices into points. */
short strip[4] = {3, 0, 1, 2};
Mesh mesh = {0xC000, 1, strip, 0, 0, 0, 0, 0};
Mdl model = {points, 0, 3, &mesh, 0, 1, 0, {0, 0, 0}, 1, 0};
Node leaf = {8, &model, {0}, 0, 0};
/* Declared after leaf because it takes its address; the two make a tree of one parent and one
   child. */
Node root = {0, &model, {1, 2, 3}, &leaf, 0};
struct { void* list; unsigned count; } keys[1] = {{0, 0}};
struct { void* keys; unsigned frames; unsigned short mask, listWord; } motion = {keys, 1, 1, 1};
struct { const char* name; unsigned attr; void* tex; } names[1] = {{"SEED", 0, 0}};
struct { void* entries; unsigned count; } texlist = {names, 1};
struct { float x, y, z, r; unsigned res0, res1; Node* obj; unsigned group, flags; } landEntries[2] = {
    {0, 0, 0, 10, 0, 0, &root, 0, 0x80000001}, {5, 0, 5, 2, 0, 0, &leaf, 1, 0x80000002}};
struct { float frame, step, count; Node* obj; void* act; void* tex; } landAnims[1] = {{0, 1, 30, &leaf, 0, &texlist}};
/* The two leading counts, 2 and 1, must match the lengths of landEntries and landAnims. */
struct { short count, animCount; unsigned short flags, loads; float dist; void* entries; void* anims; const char* pack; void* tex; unsigned res; } land = {
    2, 1, 0x000D, 0, 3000, landEntries, landAnims, "SEED_LAND", &texlist, 0};
/* The head's upper half counts the words after it up to the end mark: index and 18 floats make 19.
   The index word's upper half is the vertex count, 3, at six floats each: a position, then a
   normal along z. */
struct { unsigned head, index; float v[18]; unsigned end; } chunkVertices = {
    41 | 19 << 16, 3 << 16, {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1}, 0xFF};
/* The 5 after 0x0040 counts the shorts up to the 0x00FF end mark: 0x0001, the strip length 3 and
   its three indices. */
unsigned short chunkPolygons[15] = {0x0001, 0x0008, 0x0002, 0x0011, 2, 0xFFFF, 0xFFFF, 0x0040, 5, 0x0001, 3, 0, 1, 2, 0x00FF};
struct { void* vertices; void* polygons; V3 center; float radius; } chunk = {&chunkVertices, chunkPolygons, {0, 0, 0}, 1};
Node chunkRoot = {0, &chunk, {0}, 0, 0};
/* Each data export is an array of record pointers, and the ending of its name tells the reader
   which kind of record they point to. */
__declspec(dllexport) void* ___LANDTABLESEED[] = {&land};
__declspec(dllexport) void* ___SEEDCNK_MODELS[] = {&chunk};
__declspec(dllexport) Node* ___SEEDCNK_OBJECTS[] = {&chunkRoot};
__declspec(dllexport) Node* ___SEED_OBJECTS[] = {&root, &leaf};
__declspec(dllexport) void* ___SEED_MOTIONS[] = {&motion};
__declspec(dllexport) void* ___SEED_TEXLISTS[] = {&texlist};
/* An export that is code, not a table; the fuzz target asks it for elements as it does the others. */
__declspec(dllexport) void SetClip_SEED(int level) { root.flags = level; }
