#pragma once
// Geometric tests on the ground: the sphere sweep of every move, the floor,
// axis, object and ray probes on cached triangles, the segment probe, and the
// direct probes that read a piece's root model without the cache.
#include <cstdint>

#include "platform/kv/model.h"

struct LandHit {
    uint32_t found;
    uint32_t flags;      // land flags of the piece that holds the triangle
    int32_t angleX;      // of the unit normal
    int32_t angleZ;
    float coordinate;    // along the probe's axis
    Vec3 normal;         // unit, front side
};

struct LandProbe {
    float x, y, z;
    LandHit hit;
};

struct FloorCeilingProbe {
    float x, y, z;
    LandHit floor;       // nearest plane below the point
    LandHit ceiling;     // nearest plane at or above it
};

// Hits along the three axis lines through the point.
enum AxisProbeHit { kAxisXBelow, kAxisXAbove, kAxisYBelow, kAxisYAbove, kAxisZBelow, kAxisZAbove, kAxisHitCount };
struct AxisProbe {
    float x, y, z;
    LandHit hits[kAxisHitCount];
};

struct RayProbe {
    float maxDistance;
    Vec3 origin;
    Vec3 direction;      // unit
    float hitDistance;
    Vec3 hitPoint;
    LandHit hit;         // its coordinate is not written
};

struct SphereSweepRecord {
    float radius;
    Vec3 position;       // sphere centre
    Vec3 move;
    Vec3 user;           // the caller's own (the player keeps its up vector here)
    uint16_t hitCount;
    uint16_t bestIndex;
    uint32_t userWords[2];
    int32_t angleX;      // of the best hit's oriented normal
    int32_t angleZ;
    Vec3 normal;
    Vec3 orientedNormal;
    Vec3 contact;
    Vec3 rest;
    Vec3 slide;
    Vec3 normalPart;
};

struct SweepContact {
    int32_t angleX, angleZ;
    Vec3 normal;
    Vec3 orientedNormal;
    Vec3 contact;
    Vec3 rest;
    Vec3 slide;
    Vec3 normalPart;
    float startHeight;   // above the triangle's plane
    float endHeight;
};

constexpr int kSweepContactCount = 16;
struct SweepContactData {
    SweepContact contacts[kSweepContactCount];
    int32_t count;
};
extern SweepContactData SweepContactList;

struct GroundSegmentProbe {
    Vec3 origin;
    Vec3 vector;         // the segment runs to origin + vector
    Vec3 hitPoint;
    Vec3 faceNormal;     // not normalised
    int32_t angleX, angleZ;
    uint32_t flags;      // out; on input the flags of the preferred piece
    float t;             // 0 at the origin, 1 at the end
};

// Reads the polygons of one mesh; strips longer than the buffer are read
// whole and keep their first kPolygonVertexLimit vertices.
constexpr int kPolygonVertexLimit = 1024;
struct PolygonReader {
    int32_t type;          // 0x0000 triangles, 0x4000 quads, 0x8000 and 0xC000 strips
    int32_t vertexCount;   // of the polygon just read
    const int16_t* data;
    const Vec3* points;
    uint32_t pointCount;
    int32_t polygonsLeft;
    bool valid;            // every index of the polygon named a vertex
    Vec3 vertices[kPolygonVertexLimit];
};

void StartPolygonReader(PolygonReader* reader, const Model* model, const ModelMesh* mesh);
int32_t ReadPolygonVerticesRaw(PolygonReader* reader);
int32_t ReadPolygonVerticesTransformed(PolygonReader* reader, const Matrix* m);
int32_t ReadPolygonVerticesOffset(PolygonReader* reader, const ObjectNode* node);

int32_t SweepSphereAgainstGround(SphereSweepRecord* sweep, ObjectNode* piece);
int32_t ProbeVerticalHits(AxisProbe* probe, ObjectNode* piece);
int32_t GetFloorOnLandObject(FloorCeilingProbe* probe, ObjectNode* piece);
int32_t ProbeObjectGround(LandProbe* probe, ObjectNode* piece);
int32_t ProbeGroundBelow(RayProbe* ray);
void ResetSweepHitCount();

ObjectNode* ProbeGroundAtPoint(GroundSegmentProbe* probe, ObjectNode* preferred);
ObjectNode* SegmentHitsLandObject(GroundSegmentProbe* probe, ObjectNode* piece, uint32_t flags);
int32_t SphereHitsLandObject(FloorCeilingProbe* probe, ObjectNode* piece);
int32_t ProbeLandObjectNear(FloorCeilingProbe* probe, ObjectNode* piece, uint32_t flags);
int32_t SphereTouchesGround(FloorCeilingProbe* probe, float radius);
// The root-model probes keep the placed triangles of the pieces they probed
// lately; these drop them (all, or one piece's) when land is reset or a
// piece's cached ground is released, so changed geometry is placed anew.
void ForgetPlacedRootModels();
void ForgetPlacedRootModel(const ObjectNode* piece);

void TriangleNormal(const float* a, const float* b, const float* c, float* out);
void TriangleNormalAlt(const float* a, const float* b, const float* c, float* out);
void CrossProduct3(const float* a, const float* b, float* out);
void NormalizeOrUp(float* v);
float PointDistanceSq(const float* a, const float* b);
void VectorToAnglesLand(const float* v, int32_t* angleX, int32_t* angleZ);
