#pragma once
// The box around a stretch of a path's points, used by the tasks that wake up
// while a player is near their path.
#include <cstdint>

#include "platform/kv/math.h"

struct PathData;

// The smallest and largest x, y and z of points first .. count - leftOut - 1,
// pushed out by the margin on every side (min - margin, max + margin).
// Returns false, leaving min and max untouched, when the path has no points
// or the first point is not on it; a stretch that ends before it starts
// gives the first point's box.
bool GetPathBounds(uint32_t first, const PathData* path, const Vec3& margin, uint32_t leftOut, Vec3* min, Vec3* max);
