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
float kvPointToLineDistance(const Vec3* p, const KvLine* line, Vec3* out);
