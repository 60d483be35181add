/*
 * Holds C source as text: the C++ build sees one string constant and none of the structs, so a
 * mistake in a record shows up only when a test library containing the text is compiled. The text
 * has to come before library code that names its types or marks symbols with EXPORT.
 */
#pragma once
// The 32-bit model records as C declarations for test libraries built with
// the cross-compiler; the static asserts pin the layouts the reader expects.
// The data kit builds its libraries on the same declarations.
namespace test_support {

// The size checks hold only with 4-byte pointers: Node is 4 + 4 + 12 + 12 + 12 + 4 + 4 = 52, and a
// 64-bit target would stop at that assert. They compare totals, so swapping two fields of equal
// size still passes, and records such as Mot, Act and Tex have no check. Keep each record after
// those it uses by name, and keep a closing parenthesis followed directly by a double quote out of
// the text, since that ends the raw string.
inline constexpr const char* kDataRecordDeclarations = R"(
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
typedef struct { unsigned frame; int x, y, z; } RKey;
typedef struct { void* list; unsigned count; } KeyRec1;
typedef struct { void* pos; void* ang; unsigned posCount, angCount; } KeyRec2;
typedef struct { float x, y, z, r; unsigned res0, res1; Node* obj; unsigned group, flags; } LandE;
typedef struct { float frame, step, count; Node* obj; Act* act; Tex* tex; } LandA;
typedef struct { short count, animCount; unsigned short flags, loads; float dist; LandE* entries; LandA* anims; const char* pack; Tex* tex; unsigned res; } Land;
typedef struct { unsigned* vertices; unsigned short* polygons; V3 center; float radius; } Cnk;
_Static_assert(sizeof(Node) == 52, "node");
_Static_assert(sizeof(LandE) == 36, "land entry");
_Static_assert(sizeof(LandA) == 24, "land animation");
_Static_assert(sizeof(Land) == 32, "land table");
_Static_assert(sizeof(Cnk) == 24, "chunk model");
_Static_assert(sizeof(Mdl) == 44, "model");
_Static_assert(sizeof(Mesh) == 28, "mesh");
_Static_assert(sizeof(Mat) == 20, "material");
_Static_assert(sizeof(Key) == 16 && sizeof(RKey) == 16, "keys");
)";

} // namespace test_support
