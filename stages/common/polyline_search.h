#pragma once
// Nearest-point searches over a polyline (an array of points), for the path
// cameras and path followers that carry their own point arrays.
//
// Both keep a best point and a runner-up: the first two points are compared
// first (the nearer is best, the second on a tie), then every later point
// that is not farther than the best takes over and the old best becomes the
// runner-up. The foot point is the foot of the perpendicular from the
// position onto the line through the best point toward the runner-up, and
// the direction is runner-up minus best (not normalised).
#include <cstdint>

#include "platform/kv/math.h"

// The nearest point, in x and z only, among points centre - halfWindow ..
// centre + halfWindow (clipped to the polyline). Returns its index, or -1
// when the window holds no point. The distance is the x/z distance to that
// point; a one-point window gives the point itself as foot and no direction.
int32_t FindNearestPolylinePointXZ(int32_t halfWindow, int32_t centre, const Vec3* position, const Vec3* points,
                                   int32_t count, float* distance, Vec3* foot, Vec3* direction);

// The same over the whole polyline, in x, y and z.
int32_t FindNearestPolylinePoint3D(const Vec3* points, const Vec3* position, int32_t count, float* distance,
                                   Vec3* foot, Vec3* direction);
