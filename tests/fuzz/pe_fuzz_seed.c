/* A small data library: the PE reader fuzz target's seed. */
typedef struct { float x, y, z; } V3;
typedef struct { unsigned short typeMat, count; short* polys; void* r0; void* r1; unsigned* colors; short* uvs; void* buf; } Mesh;
typedef struct { V3* points; V3* normals; unsigned vcount; Mesh* meshes; void* mats; unsigned short meshCount, matCount; V3 center; float radius; unsigned rt; } Mdl;
typedef struct Node { unsigned flags; void* model; float p[9]; struct Node* child; struct Node* sibling; } Node;
V3 points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
short strip[4] = {3, 0, 1, 2};
Mesh mesh = {0xC000, 1, strip, 0, 0, 0, 0, 0};
Mdl model = {points, 0, 3, &mesh, 0, 1, 0, {0, 0, 0}, 1, 0};
Node leaf = {8, &model, {0}, 0, 0};
Node root = {0, &model, {1, 2, 3}, &leaf, 0};
struct { void* list; unsigned count; } keys[1] = {{0, 0}};
struct { void* keys; unsigned frames; unsigned short mask, listWord; } motion = {keys, 1, 1, 1};
struct { const char* name; unsigned attr; void* tex; } names[1] = {{"SEED", 0, 0}};
struct { void* entries; unsigned count; } texlist = {names, 1};
__declspec(dllexport) Node* ___SEED_OBJECTS[] = {&root, &leaf};
__declspec(dllexport) void* ___SEED_MOTIONS[] = {&motion};
__declspec(dllexport) void* ___SEED_TEXLISTS[] = {&texlist};
__declspec(dllexport) void SetClip_SEED(int level) { root.flags = level; }
