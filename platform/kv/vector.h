#pragma once
// Vector, scalar, line and plane helpers of the library.
#include <cstdint>

#include "platform/kv/math.h"

// A line {point, direction} and a plane {point, normal}; directions and
// normals of any length.
struct KvLine {
    Vec3 point, direction;
};
struct KvPlane {
    Vec3 point, normal;
};

void kvAddVector(Vec3* a, const Vec3* b);
void kvSubVector(Vec3* a, const Vec3* b);
float kvDotProduct(const Vec3* a, const Vec3* b);
float kvCrossProduct(const Vec3* a, const Vec3* b, Vec3* out);
float kvVectorLength(const Vec3* v);
float kvVectorLengthSq(const Vec3* v);
// seg: two points p0, p1.
void kvPointOnSegment(const Vec3* seg, Vec3* out, float t);
float kvSqrt(float x);
float kvIntegerPart(float x);
float kvFractionalPart(float x);
// Spheres {x, y, z, radius}.
int32_t kvSpheresOverlap(const float* a, const float* b);

int32_t kvIsLineParallelToPlane(const KvLine* line, const KvPlane* plane);
int32_t kvArePlanesParallel(const KvPlane* a, const KvPlane* b);
float kvIntersectLinePlane(const KvLine* line, const KvPlane* plane, Vec3* out);
// out6: a point on the common line and its direction.
float kvIntersectPlanes(const KvPlane* a, const KvPlane* b, float* out6);
float kvPointPlaneDistance(const Vec3* p, const KvPlane* plane, Vec3* out);
// Two lines: unless their directions are nearly parallel (|cos| above
// 0.975, or a direction of length 0), out2[1] = A.direction x B.direction
// (not normalised) and out2[0] the point where the plane through A's point
// across A, the one through B's point across B and the one through B's point
// across out2[1] meet; 0. Nearly parallel: both outputs zero, and the
// distance of A's point from the plane through B's point across B. out2 may
// be null.
float kvDistanceLineLine(const KvLine* a, const KvLine* b, Vec3* out2);
float kvPointToLineDistance(const Vec3* p, const KvLine* line, Vec3* out);
