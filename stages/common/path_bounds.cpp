/*
 * Finds the margin-widened box around a stretch of path points by growing it from the first point.
 */
#include "stages/common/path_bounds.h"

#include <algorithm>

#include "objects/path.h"

bool GetPathBounds(uint32_t first, const PathData* path, const Vec3& margin, uint32_t leftOut, Vec3* min, Vec3* max) {
    if (path == nullptr || path->points == nullptr || first >= path->pointCount) return false;
    const PathPoint& start = path->points[first];
    Vec3 lo{start.x, start.y, start.z}, hi = lo;
    // The subtraction is unsigned and would wrap if leftOut exceeded the count, hence the 0. With
    // 10 points, leftOut 2 and first 3, points 3 to 7 are covered.
    const uint32_t end = path->pointCount > leftOut ? path->pointCount - leftOut : 0;
    for (uint32_t i = first + 1; i < end; ++i) {
        const PathPoint& p = path->points[i];
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    if (min != nullptr) *min = {lo.x - margin.x, lo.y - margin.y, lo.z - margin.z};
    if (max != nullptr) *max = {hi.x + margin.x, hi.y + margin.y, hi.z + margin.z};
    return true;
}
