#pragma once
// The library's shared value types and its 16-bit angle math.
#include <cstdint>

struct Vec3 {
    float x, y, z;
};

// Sixteen floats in row order; rows 0-2 are the images of the axes, row 3 the
// translation. Points are row vectors: p' = p * M.
struct Matrix {
    float m[16];
};

// 65536 units per turn; only the low 16 bits count.
using Angle = int32_t;

// a, r, g, b in that order.
struct ColorF {
    float a, r, g, b;
};

static_assert(sizeof(Vec3) == 12);
static_assert(sizeof(Matrix) == 64);
static_assert(sizeof(ColorF) == 16);

// Radians per angle unit (2 pi / 65536).
constexpr float kvAngleToRadians = 9.5873779296875e-05f;

// Exported for tests.
extern const float kvSineTable[1025];

float kvSin(Angle a);
float kvCos(Angle a);
float kvTan(Angle a);

// A line through a point along a direction of any length.
struct kvLine {
    Vec3 origin;
    Vec3 direction;
};
// The distance of a point from the line; the foot of the perpendicular goes
// to nearest when it is not null. A zero direction measures from the origin.
float kvPointLineDistanceN(const Vec3* point, const kvLine* line, Vec3* nearest);
