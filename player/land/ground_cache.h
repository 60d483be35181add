#pragma once
// The ground collision cache: once per logic pass the collision pieces near
// the players (land table entries and registered dynamic objects) become
// candidates, and each candidate piece is turned once into world-space
// triangles kept in z order; queries gather the pieces near their point and
// search only those triangles. Also the pool of object nodes that dynamic
// collision objects take their collision tree from.
#include <cstdint>

#include "platform/kv/model.h"
#include "player/land/land_table.h"

struct Task;

constexpr int kGroundListSize = 1024;
constexpr int kDynamicCollisionSize = 256;
constexpr int kDynamicObjectPoolSize = 256;
constexpr int kGroundCandidateSize = 128;
constexpr int kGroundCacheRecordCount = 256;
constexpr int kGroundTriangleCount = 16384;
constexpr int kGroundCollisionListSize = 128;
constexpr int kGroundBucketCount = 128;
constexpr float kDefaultGroundGatherRadius = 400.0f;

// Owner TaskWork flag: the dynamic entry is switched on.
constexpr uint16_t kTaskDynamicCollision = 0x0100;
// Material attribute bit: the surface collides from both sides.
constexpr uint32_t kMaterialTwoSided = 0x00800000;

struct GroundListEntry {
    uint32_t flags;       // land flags of the piece
    ObjectNode* object;   // the piece's root node
    Task* owner;          // null for land table entries
};

struct GroundListData {
    GroundListEntry entries[kGroundListSize];
    int16_t count;
};
extern GroundListData GroundList;

using DynamicCollisionEntry = GroundListEntry;
struct DynamicCollisionData {
    DynamicCollisionEntry entries[kDynamicCollisionSize];
    int16_t count;
};
extern DynamicCollisionData DynamicCollisionList;

struct GroundCandidateData {
    GroundListEntry dynamic[kGroundCandidateSize];
    int32_t dynamicCount;
    LandEntry land[kGroundCandidateSize];
    int32_t landCount;
};
extern GroundCandidateData GroundCandidates;

struct GroundTriangle {
    GroundTriangle* next;
    GroundTriangle* prev;
    Vec3 centroid;       // (a + b + c) x 0.3333
    float radiusSq;      // largest squared centroid-to-vertex distance
    Vec3 a, b, c;        // world coordinates
    uint32_t material;   // the mesh material's attribute word
};

struct GroundCacheRecord {
    GroundCacheRecord* next;
    GroundCacheRecord* prev;
    ObjectNode* key;     // the piece's root node; null matches nothing
    uint32_t flags;
    GroundTriangle* first; // chain in ascending centroid z
    GroundTriangle* last;
    GroundTriangle** listedFirst; // into GroundCollisionList
    int32_t listedCount;
    float windowExtent;  // largest edge z difference of any triangle
    Vec3 centre;         // world position of the root model's centre
};

struct GroundCollisionListData {
    GroundTriangle* entries[kGroundCollisionListSize];
    int32_t count;
};
// Exported for tests.
extern GroundCollisionListData GroundCollisionList;

// Exported for tests.
extern float GroundGatherRadius;

void RegisterDynamicCollision(uint32_t flags, Task* owner, ObjectNode* object);
void UnregisterDynamicCollision(Task* owner, ObjectNode* object);
ObjectNode* AllocDynamicObject();
void FreeDynamicObject(ObjectNode* node);
void FreeAllDynamicObjects();
void SetGroundGatherRadius(float r);
void ResetGroundGatherRadius();
void GatherGroundNearPoint(float x, float y, float z, float radius);
int32_t ResetGroundCollisionCache();
void SetGroundCacheDirty();
int32_t UpdateGroundCollisionCache();
void BuildGroundCandidates();
void BuildAllGroundCandidates();
struct SphereSweepRecord;
int32_t ListGroundForCollision(SphereSweepRecord* sweep);
void ForgetGroundEntry(ObjectNode* object);
// Empties both candidate sets (their pieces belong to a table that changed).
void ClearGroundCandidates();

// The cache record of a piece, or null when it is not cached.
GroundCacheRecord* FindGroundCacheRecord(const ObjectNode* key);
int32_t GroundCacheRecordsInUse();
int32_t GroundTrianglesInUse();

// Walks a record's chain (ascending centroid z) over the window (zmin, zmax):
// from the first triangle past zmin forward while below zmax, or backward
// from the last while above zmin, as the window's place in the chain says.
template <typename Visit>
void WalkGroundWindow(GroundCacheRecord* r, float zmin, float zmax, Visit visit) {
    GroundTriangle* t;
    bool forward = true;
    if (r->first->centroid.z < zmin && r->last->centroid.z > zmax) {
        t = r->first;
        while (t && t->centroid.z <= zmin) t = t->next;
    } else if (r->first->centroid.z > zmin) {
        t = r->first;
    } else {
        t = r->last;
        forward = false;
    }
    while (t && (forward ? t->centroid.z < zmax : t->centroid.z > zmin)) {
        if (!visit(t)) return;
        t = forward ? t->next : t->prev;
    }
}

// The sphere-centre offset of a node's model (rotated with the node when the
// flags ask for it) and the model's radius; both 0 without a model.
Vec3 DynamicObjectCentre(uint32_t flags, const ObjectNode* node, float* radius);
