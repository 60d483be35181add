#pragma once
// Model, object-tree and motion records. The game's models are static tables
// used in place; in memory these are native structs (pointer fields make
// their sizes differ from the 32-bit data, and nothing depends on them).
#include <cstdint>

#include "platform/kv/math.h"

struct Model;
struct MeshBufferRecord;

// Node flags.
constexpr uint32_t kNodeNoTranslate = 0x01;
constexpr uint32_t kNodeNoRotate = 0x02;
constexpr uint32_t kNodeNoScale = 0x04;
constexpr uint32_t kNodeNoTransform = 0x07; // all three: no matrix level of its own
constexpr uint32_t kNodeNoDraw = 0x08;
constexpr uint32_t kNodeNoChildren = 0x10;
constexpr uint32_t kNodeRotateZXY = 0x20;
constexpr uint32_t kNodeNoMotion = 0x40; // keeps its own pose and has no key record

struct ObjectNode {
    uint32_t flags;
    void* model; // a Model for the basic drawers, a chunk model for the chunk drawers; may be null
    Vec3 position;
    Angle rotation[3];
    Vec3 scale;
    ObjectNode* child;
    ObjectNode* sibling;
};

// Polygon types of a mesh (bits 14-15 of its first word).
constexpr uint32_t kMeshTriangles = 0;
constexpr uint32_t kMeshQuads = 1;
constexpr uint32_t kMeshNone = 2;
constexpr uint32_t kMeshStrips = 3;
constexpr uint16_t kMeshMaterialMask = 0x3FFF;
constexpr uint16_t kStripLengthMask = 0x3FFF;

struct ModelMesh {
    uint16_t typeMaterial; // bits 0-13 material index, bits 14-15 polygon type
    uint16_t polygonCount; // triangles, quads or strips
    int16_t* polygons;     // vertex indices; strips: a u16 header (bits 0-13 n), then n indices
    void* reserved0;
    void* reserved1;
    uint32_t* colors; // one packed ARGB per polygon vertex, or null
    int16_t* uvs;     // two i16 per polygon vertex in 1/255 units, or null
    MeshBufferRecord* buffers; // run time: the prepared device buffers
};

inline uint32_t meshMaterialIndex(const ModelMesh* m) { return m->typeMaterial & kMeshMaterialMask; }
inline uint32_t meshPolygonType(const ModelMesh* m) { return m->typeMaterial >> 14; }

// Material attribute bits.
constexpr uint32_t kMatSrcBlendShift = 29;
constexpr uint32_t kMatDstBlendShift = 26;
constexpr uint32_t kMatNoLighting = 1u << 25;
constexpr uint32_t kMatEnvironment = 1u << 22;
constexpr uint32_t kMatTextured = 1u << 21;
constexpr uint32_t kMatAlphaBlend = 1u << 20;
constexpr uint32_t kMatClampV = 1u << 16;
constexpr uint32_t kMatClampU = 1u << 15;
constexpr uint32_t kMatMirrorV = 1u << 18;
constexpr uint32_t kMatMirrorU = 1u << 17;

struct ModelMaterial {
    uint32_t diffuse;  // packed ARGB
    uint32_t specular; // packed ARGB
    float exponent;
    uint32_t texture; // number in the current texture list (low 16 bits)
    uint32_t attributes;
};
static_assert(sizeof(ModelMaterial) == 20);

struct Model {
    Vec3* points;
    Vec3* normals; // parallel to the points, or null
    uint32_t vertexCount;
    ModelMesh* meshes;
    ModelMaterial* materials;
    uint16_t meshCount;
    uint16_t materialCount;
    Vec3 center;
    float radius;
    uint32_t runtime; // 0 in data
};

// One entry of a per-node key record: a node's record is k list pointers
// followed by k counts.
union MotionKeyEntry {
    const void* list;
    uintptr_t count;
};

// Key-kind bits of object motions.
constexpr uint16_t kKeyPosition = 0x0001;
constexpr uint16_t kKeyAngles = 0x0002;
constexpr uint16_t kKeyScale = 0x0004;
constexpr uint16_t kKeyQuaternion = 0x2000;
// Key-kind bits of camera motions.
constexpr uint16_t kKeyCameraDirection = 0x0008;
constexpr uint16_t kKeyCameraTarget = 0x0040;
constexpr uint16_t kKeyCameraRoll = 0x0080;
constexpr uint16_t kKeyCameraFov = 0x0100;

// Interpolation modes (bits 6-7 of the list word).
constexpr uint32_t kMotionLinear = 0;
constexpr uint32_t kMotionSpline = 1;
constexpr uint32_t kMotionPlanar = 2;

struct Motion {
    MotionKeyEntry* keys; // per-node key records, one per animated node in walk order
    uint32_t frameCount;  // read by the game, not by the library
    uint16_t kindMask;
    uint16_t listWord; // bits 0-5 and 8-15: key lists per node; bits 6-7: interpolation mode
};

inline uint32_t motionListCount(const Motion* m) { return m->listWord & 0xFF3F; }
inline uint32_t motionInterpolation(const Motion* m) { return (m->listWord >> 6) & 3; }

struct Action {
    ObjectNode* object;
    Motion* motion;
};

// Key formats.
struct MotionKeyVector {
    uint32_t frame;
    float x, y, z;
};
struct MotionKeyRotation {
    uint32_t frame;
    int32_t x, y, z;
};
struct MotionKeyRotationShort {
    uint16_t frame;
    int16_t x, y, z;
};
struct MotionKeyAngle {
    uint32_t frame;
    int32_t angle;
};
struct MotionKeyQuaternion {
    uint32_t frame;
    float w, x, y, z;
};
static_assert(sizeof(MotionKeyVector) == 16);
static_assert(sizeof(MotionKeyRotation) == 16);
static_assert(sizeof(MotionKeyRotationShort) == 8);
static_assert(sizeof(MotionKeyAngle) == 8);
static_assert(sizeof(MotionKeyQuaternion) == 20);
